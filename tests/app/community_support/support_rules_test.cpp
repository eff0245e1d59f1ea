/*
 * Checks the support texts and the conversation rules as plain functions, without opening a page.
 * Error strings, times, statuses, footers and lengths go in as table rows, and each result is
 * compared with the English catalogue text or a fixed value. The conversation tests build small
 * JSON tickets, turn them into message lists, and then test how two lists are compared and how a
 * reply is added. Times are measured against a now passed in by the test, so the system clock
 * plays no part.
 */
#include "app/community/support_error_texts.h"
#include "app/community/ticket_conversation.h"
#include "app/community/ticket_texts.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"
#include "common/iso_time.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace qm {
namespace {

const AppLocalizations& english() {
    // A function-local static is built on the first call and kept until the program ends, so the
    // reference handed out stays valid for every test.
    static const auto catalogue = lookupCatalogue(AppLocale(QStringLiteral("en")));
    return *catalogue;
}

// One service error text with the message expected from each of the two functions. The columns
// differ where a family belongs to one action: validation details show on submitting, the closed
// notice on replying.
struct ErrorCase {
    const char* text;
    const char* submitShows;
    const char* replyShows;
};

// The validation detail is what follows the prefixes: "BadRequest: Validation failed: Subject must
// be..." loses two of them and shows from "Subject" on. "Subject is too short (at least 5
// characters)" has no separator, so there is no detail to show and it ends as the general message.
const ErrorCase kErrorCases[] = {
    {"TooManyRequests: Please wait 3 minutes", "Please wait 3 minutes before sending another message",
     "Please wait 3 minutes before sending another message"},
    {"Please wait 2 minutes before sending another message", "Please wait 2 minutes before sending another message",
     "Please wait 2 minutes before sending another message"},
    {"Please wait a minute", "Please wait", "Please wait"},
    {"tooManyRequests", "Please wait", "Please wait"},
    {"You can only create one ticket per day", "You can only create one ticket per day. Please try again tomorrow",
     "You can only create one ticket per day. Please try again tomorrow"},
    {"Limit reached, try again tomorrow", "You can only create one ticket per day. Please try again tomorrow",
     "You can only create one ticket per day. Please try again tomorrow"},
    {"BadRequest: title must be between 5 and 100 characters", "title must be between 5 and 100 characters", "Something went wrong"},
    {"BadRequest: Validation failed: Subject must be between 5 and 100 characters", "Subject must be between 5 and 100 characters",
     "Something went wrong"},
    {"Subject is too short (at least 5 characters)", "Something went wrong", "Something went wrong"},
    {"Ticket is Closed", "Something went wrong", "This ticket is closed. Please open a new one."},
    {"Request timed out. Please try again.", "Something went wrong", "Something went wrong"},
    {"Database on fire", "Something went wrong", "Something went wrong"},
};

TEST(SupportErrorTexts, EachFamilyShowsItsMessage) {
    for (const auto& c : kErrorCases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ticketSubmitErrorMessage(text, english()), QString::fromUtf8(c.submitShows)) << c.text;
        EXPECT_EQ(ticketReplyErrorMessage(text, english()), QString::fromUtf8(c.replyShows)) << c.text;
    }
    // A reply that failed with no error text at all must still give the user a message.
    EXPECT_EQ(ticketReplyErrorMessage(std::nullopt, english()), QStringLiteral("Something went wrong"));
}

TEST(SupportErrorTexts, MinutesAndDetail) {
    // The number is found whatever the letter case and despite two spaces before "Minutes".
    EXPECT_EQ(waitMinutesFromError(QStringLiteral("Wait 12  Minutes")), 12);
    EXPECT_EQ(waitMinutesFromError(QStringLiteral("wait a minute")), std::nullopt);
    EXPECT_EQ(waitMinutesFromError(QStringLiteral("wait 99999999999 minutes")), std::nullopt) << "too large for an integer";
    EXPECT_EQ(validationDetail(QStringLiteral("no separator")), std::nullopt);
    EXPECT_EQ(validationDetail(QStringLiteral("a: b: c: d")), QStringLiteral("c: d")) << "at most two prefixes are cut";
}

// One age with the text expected in the ticket list and under a message. The age is subtracted
// from now, so a negative one lies in the future.
struct TimeCase {
    const char* name;
    std::int64_t ageMs;
    const char* listText;     // null: the local date
    const char* messageText;
};

// The 64-bit type matters for the products: 30 * kDay is 2,592,000,000 ms, more than a 32-bit
// integer holds.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// Units are cut, not rounded: 5 min 59 s gives "5m ago" and 7 days 23 hours still gives "7d ago".
// From 8 full days the list changes to a date while messages keep counting days.
const TimeCase kTimeCases[] = {
    {"AheadOfNow", -5 * kMinute, "Just now", "Just now"},
    {"ThirtySeconds", 30'000, "Just now", "Just now"},
    {"FiveMinutes", 5 * kMinute + 59'000, "5m ago", "5m ago"},
    {"TwoHours", 2 * kHour + 59 * kMinute, "2h ago", "2h ago"},
    {"SevenDaysAndTwentyThreeHours", 7 * kDay + 23 * kHour, "7d ago", "7d ago"},
    {"EightDays", 8 * kDay, nullptr, "8d ago"},
    {"ThirtyDays", 30 * kDay, nullptr, "30d ago"},
};

TEST(TicketTimeTexts, RelativeUpToSevenDaysInTheListAlwaysUnderMessages) {
    const std::int64_t now = 1'740'000'000'000;
    for (const auto& c : kTimeCases) {
        const std::int64_t at = now - c.ageMs;
        const QString iso = formatIsoUtc(at);
        // The expected date goes through the machine's own time zone, because the local day can
        // differ from the UTC day. This lets the test pass in any zone.
        const QDate local = QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).toLocalTime().date();
        const QString date = QStringLiteral("%1/%2/%3").arg(local.day()).arg(local.month()).arg(local.year());
        EXPECT_EQ(ticketListTimeText(iso, now, english()), c.listText ? QString::fromUtf8(c.listText) : date) << c.name;
        EXPECT_EQ(messageTimeText(iso, now, english()), QString::fromUtf8(c.messageText)) << c.name;
    }
    // Text that is no time comes back unchanged, and empty text stays empty.
    EXPECT_EQ(ticketListTimeText(QStringLiteral("last week"), now, english()), QStringLiteral("last week"));
    EXPECT_EQ(ticketListTimeText(QString(), now, english()), QString());
    EXPECT_EQ(messageTimeText(QStringLiteral("2025-02-19T21:20:00.123456789"), parseIso8601(u"2025-02-19T21:20:30Z").value(), english()),
              QStringLiteral("Just now"))
        << "nine fractional digits are cut to six";
}

TEST(TicketTexts, StatusLooksByLowerCasedStatus) {
    EXPECT_EQ(ticketStatusLook(QStringLiteral("Admin_Responded"), english()).label, QStringLiteral("RESPONDED"));
    EXPECT_EQ(ticketStatusLook(QStringLiteral("Admin_Responded"), english()).color, QColor(0x21, 0x96, 0xF3));
    EXPECT_EQ(ticketStatusLook(QStringLiteral("user_responded"), english()).label, QStringLiteral("PENDING"));
    // A status outside the known ones keeps its own name in capitals, underscore included, with a
    // grey colour and a default icon.
    const TicketStatusLook other = ticketStatusLook(QStringLiteral("pending_review"), english());
    EXPECT_EQ(other.label, QStringLiteral("PENDING_REVIEW"));
    EXPECT_EQ(other.color, QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(other.icon, ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 61529));
}

// The footer is a blank line, three dashes and one "Device:" line that ends the text. Another
// line, a final newline or a missing blank line keeps it in place. The newline case rules out a
// plain regex "$", which also matches just before a last newline.
TEST(TicketTexts, DeviceFooterGoesOnlyFromTheVeryEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"Help\n\n---\nDevice: Mac 14.2", "Help"},
        {"Help\n\n---\nDevice: Mac\nmore", "Help\n\n---\nDevice: Mac\nmore"},
        {"Help\n\n---\nDevice: Mac\n", "Help\n\n---\nDevice: Mac\n"},
        {"Help\n---\nDevice: Mac", "Help\n---\nDevice: Mac"},
        {"Plain", "Plain"},
    };
    for (const auto& [content, shown] : cases) EXPECT_EQ(stripDeviceFooter(QString::fromUtf8(content)), QString::fromUtf8(shown)) << content;
}

// The level follows from the characters left: 100 - 80 = 20 is not below 20 and stays normal, 81
// leaves 19 and warns. Likewise 950 leaves 50 and only warns, 951 leaves 49 and is danger. With
// dangerAt 0 even a full field stays at warning, since 0 is not below 0.
TEST(TicketTexts, CountersTurnOrangeThenRed) {
    const struct {
        qsizetype length, maximum, warnAt, dangerAt;
        CounterLevel level;
    } cases[] = {
        {80, 100, 20, 0, CounterLevel::normal},   {81, 100, 20, 0, CounterLevel::warning},
        {100, 100, 20, 0, CounterLevel::warning}, {900, 1000, 100, 50, CounterLevel::normal},
        {901, 1000, 100, 50, CounterLevel::warning}, {950, 1000, 100, 50, CounterLevel::warning},
        {951, 1000, 100, 50, CounterLevel::danger}, {450, 500, 50, 20, CounterLevel::normal},
        {481, 500, 50, 20, CounterLevel::danger},
    };
    for (const auto& c : cases) EXPECT_EQ(counterLevel(c.length, c.maximum, c.warnAt, c.dangerAt), c.level) << c.length << "/" << c.maximum;
}

// Responses may be a JSON array or a string holding JSON text; the tests pass both forms.
Json ticketWith(Json responses) {
    return Json{{"id", 3}, {"content", "Hi\n\n---\nDevice: Box"}, {"created_at", "2025-01-01T00:00:00Z"}, {"responses", std::move(responses)}};
}

TEST(TicketConversation, BuiltFromTheTicketAndItsResponses) {
    // Without responses the conversation is still one message: the ticket's content, sent by the
    // user at its creation time, with the footer cut.
    const auto plain = buildTicketConversation(ticketWith(Json::array()));
    ASSERT_EQ(plain.messages.size(), 1);
    EXPECT_EQ(plain.messages[0], (Json{{"from", "user"}, {"time", "2025-01-01T00:00:00Z"}, {"txt", "Hi"}}));

    // The count covers both entries, but the bare 4 is not an object and makes no message: the
    // ticket's content plus one reply gives 2.
    const auto fromText = buildTicketConversation(ticketWith(R"([{"from":"support","txt":"a"}, 4])"));
    EXPECT_EQ(fromText.source, TicketConversation::Source::text);
    EXPECT_EQ(fromText.responseCount, 2);
    EXPECT_EQ(fromText.messages.size(), 2);

    const auto emptyText = buildTicketConversation(ticketWith("[]"));
    EXPECT_EQ(emptyText.responseCount, 0);
    EXPECT_EQ(emptyText.messages.size(), 1);

    // Unreadable responses set the flag and cost only the replies; the ticket's own message
    // remains.
    const auto broken = buildTicketConversation(ticketWith("not json"));
    EXPECT_TRUE(broken.parseError);
    EXPECT_EQ(broken.messages.size(), 1);

    EXPECT_TRUE(isUserMessage(Json{{"txt", "no sender"}}));
    EXPECT_FALSE(isUserMessage(Json{{"from", "User"}})) << "only exactly \"user\" is the user's";
}

struct MergeCase {
    const char* name;
    QList<Json> fresh;
    bool changed;
};

// Must stand above kMergeCases, which copies from it: objects in one source file are initialised
// in the order they are defined.
const QList<Json> kShown{Json{{"from", "user"}, {"time", "t1"}, {"txt", "Hi"}}, Json{{"from", "support"}, {"time", "t2"}, {"txt", "Yes?"}}};

// A change means a different number of messages or a different sender, time or text in the last
// one. An edit to an earlier message alone goes unnoticed, as the final case records.
const MergeCase kMergeCases[] = {
    {"SameMessages", kShown, false},
    {"OneMore", {kShown[0], kShown[1], Json{{"from", "support"}, {"time", "t3"}, {"txt", "Fixed"}}}, true},
    {"OneFewer", {kShown[0]}, true},
    {"LastTextDiffers", {kShown[0], Json{{"from", "support"}, {"time", "t2"}, {"txt", "Yes!"}}}, true},
    {"LastSenderDiffers", {kShown[0], Json{{"from", "user"}, {"time", "t2"}, {"txt", "Yes?"}}}, true},
    {"LastTimeDiffers", {kShown[0], Json{{"from", "support"}, {"time", "t9"}, {"txt", "Yes?"}}}, true},
    {"EarlierMessageDiffersOnly", {Json{{"from", "user"}, {"time", "t1"}, {"txt", "Edited"}}, kShown[1]}, false},
};

class MergeRuleTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeRuleTest, DecidesChange) { EXPECT_EQ(conversationChanged(kShown, GetParam().fresh), GetParam().changed); }

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Conversation, MergeRuleTest, testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TicketConversation, AReplyIsAppendedToItsOwnTicketAsAList) {
    // The responses start as text here, so appending has to parse them first and store a real
    // array. The id is the number 3 and is looked up by the string "3".
    const Json tickets = Json::array({Json{{"id", 1}}, ticketWith(R"([{"from":"support","txt":"a"}])")});
    ASSERT_EQ(indexOfTicket(tickets, QStringLiteral("3")), 1);
    EXPECT_EQ(indexOfTicket(tickets, QStringLiteral("9")), -1);
    const Json updated = withAppendedResponse(tickets[1], Json{{"from", "user"}, {"txt", "b"}});
    ASSERT_TRUE(updated["responses"].is_array());
    EXPECT_EQ(updated["responses"].size(), 2u);
    EXPECT_EQ(updated["responses"][1]["txt"], "b");
}

}  // namespace
}  // namespace qm
