/*
 * Checks the rules that turn typed text and loosely shaped JSON into accepted input, error texts,
 * labels, colours and icons for the account pages. The table-driven groups share one form: a case
 * struct holds the input and the expected result, a TestWithParam fixture feeds it to the test
 * body, and the case's name becomes the end of the test's name. The other tests call the rules
 * directly. Expected error texts come from one shared English catalogue, and a few are spelled out
 * so that a change of wording shows up.
 */
#include "app/account/account_display_rules.h"
#include "app/account/account_records.h"
#include "app/account/account_validation.h"
#include "app/account/device_rules.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"
#include "app/service/api_provider.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// The static keeps the catalogue alive for the whole run, so the reference stays valid across
// tests, and the lookup happens just once.
const AppLocalizations& english() {
    static const auto texts = lookupCatalogue(AppLocale(QStringLiteral("en")));
    return *texts;
}

// One text with the expected verdict of both the username rule and the address rule.
struct PatternCase {
    const char* name;
    const char* text;
    bool username;
    bool email;
};

class PatternTest : public testing::TestWithParam<PatternCase> {};

// Both rules see the same text, so each row also shows that one rule does not accept what belongs
// to the other. The text is read as UTF-8 because some rows contain accented letters.
TEST_P(PatternTest, UsernameAndEmailRules) {
    const auto& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(isValidUsername(text), c.username);
    EXPECT_EQ(matchesEmailPattern(text), c.email);
}

// The rows sit on the edges of the rules. Usernames of 8 and 20 characters pass, 7 and 21 do not,
// and an underscore or "é" is refused even at a good length. For addresses, last labels of two,
// three and four letters pass, while the seven letters of "example" do not. The trailing line
// break matters because a "$" in a regular expression may match just before it. The names given by
// the lambda must be unique and limited to letters, digits and underscores, as googletest
// requires.
INSTANTIATE_TEST_SUITE_P(Rules, PatternTest,
    testing::Values(
        PatternCase{"eight_letters_and_digits", "abcd1234", true, false},
        PatternCase{"twenty", "abcdefghij0123456789", true, false},
        PatternCase{"twenty_one", "abcdefghij01234567890", false, false},
        PatternCase{"seven", "abcd123", false, false},
        PatternCase{"underscore", "abcd_1234", false, false},
        PatternCase{"non_ascii_letter", "abcdéfgh", false, false},
        PatternCase{"plain_address", "ada@example.com", false, true},
        PatternCase{"dots_and_hyphens", "a.b-c@mail-host.example.org", false, true},
        PatternCase{"last_label_two", "ada@example.io", false, true},
        PatternCase{"last_label_four", "ada@example.info", false, true},
        PatternCase{"last_label_seven", "ada@example.example", false, false},
        PatternCase{"no_dot_after_at", "ada@localhost", false, false},
        PatternCase{"trailing_line_break", "ada@example.com\n", false, false},
        PatternCase{"leading_blank", " ada@example.com", false, false},
        PatternCase{"non_ascii_local_part", "adé@example.com", false, false},
        PatternCase{"two_ats", "ada@@example.com", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared by the login and reset tables. The expected problem is a pointer to a catalogue getter
// rather than a text, so the rows need no catalogue when they are built; the test calls the getter
// on english().
struct FieldCase {
    const char* name;
    const char* text;
    QString (AppLocalizations::*problem)() const;  // null: accepted
};

class LoginAccountTest : public testing::TestWithParam<FieldCase> {};

// A null getter means the validator must answer no problem at all, which is different from an
// empty text.
TEST_P(LoginAccountTest, AcceptsAddressesAndUsernames) {
    const auto& c = GetParam();
    const FieldProblem problem = validateLoginAccount(english(), QString::fromUtf8(c.text));
    if (c.problem) EXPECT_EQ(problem, (english().*c.problem)());
    else EXPECT_EQ(problem, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Fields, LoginAccountTest,
    testing::Values(
        FieldCase{"empty", "", &AppLocalizations::enterEmailOrUsername},
        FieldCase{"blanks_only", "   ", &AppLocalizations::enterEmailOrUsername},
        FieldCase{"username", "abcd1234", nullptr},
        FieldCase{"short_username", "abc", &AppLocalizations::enterValidEmailOrUsername},
        FieldCase{"address_with_blanks_is_trimmed", "  ada@example.com ", nullptr},
        FieldCase{"bad_address", "ada@example", &AppLocalizations::enterValidEmailOrUsername}),
    [](const auto& info) { return std::string(info.param.name); });

class ResetEmailTest : public testing::TestWithParam<FieldCase> {};

// Unlike the login field, this one does not forgive blanks around an address.
TEST_P(ResetEmailTest, WantsAnAddressAsTyped) {
    const auto& c = GetParam();
    const FieldProblem problem = validateResetEmail(english(), QString::fromUtf8(c.text));
    if (c.problem) EXPECT_EQ(problem, (english().*c.problem)());
    else EXPECT_EQ(problem, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Fields, ResetEmailTest,
    testing::Values(
        FieldCase{"empty", " ", &AppLocalizations::enterEmail},
        FieldCase{"username_is_explained", "abcd1234", &AppLocalizations::usernameAccountNoReset},
        FieldCase{"address", "ada@example.com", nullptr},
        FieldCase{"address_with_blank_is_refused", "ada@example.com ", &AppLocalizations::enterValidEmail},
        FieldCase{"short_name_without_at", "abc", &AppLocalizations::enterValidEmail}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the sign-up fields one by one, then the rule that judges both reset passwords together.
TEST(SignupFields, EachFieldHasItsRule) {
    const auto& t = english();
    EXPECT_EQ(validateSignupUsername(t, QStringLiteral("  ")), t.enterUsername());
    EXPECT_EQ(validateSignupUsername(t, QStringLiteral("abc_defgh")), t.usernameRule());
    // The username is judged without its surrounding blanks, so these ten characters pass as the
    // eight of "abcd1234".
    EXPECT_EQ(validateSignupUsername(t, QStringLiteral(" abcd1234 ")), std::nullopt);
    // An empty address has no message of its own; it gets the same one as a malformed address.
    EXPECT_EQ(validateSignupEmail(t, QString()), t.enterValidEmail());
    EXPECT_EQ(validateSignupEmail(t, QStringLiteral("ada@example.com")), std::nullopt);
    // The lower limit is inclusive: seven characters are refused and eight accepted.
    EXPECT_EQ(validateSignupPassword(t, QStringLiteral("1234567")), QStringLiteral("Password must be at least 8 characters"));
    EXPECT_EQ(validateSignupPassword(t, QStringLiteral("12345678")), std::nullopt);
    // Two empty entries are equal but still count as a mismatch, so an untouched confirmation
    // cannot pass.
    EXPECT_EQ(validateSignupConfirmation(t, QString(), QString()), QStringLiteral("Passwords do not match"));
    EXPECT_EQ(validateSignupConfirmation(t, QStringLiteral("secret12"), QStringLiteral("secret13")), t.passwordsMismatch());
    EXPECT_EQ(validateSignupConfirmation(t, QStringLiteral("secret12"), QStringLiteral("secret12")), std::nullopt);
    // Both entries are under eight characters, yet the mismatch is reported: the comparison comes
    // before the length check. Only when the two agree, as on the next line, is the length
    // mentioned.
    EXPECT_EQ(resetPasswordProblem(t, QStringLiteral("short"), QStringLiteral("shorter")), t.passwordsMismatch());
    EXPECT_EQ(resetPasswordProblem(t, QStringLiteral("short"), QStringLiteral("short")), t.passwordTooShort());
    EXPECT_EQ(resetPasswordProblem(t, QStringLiteral("longer12"), QStringLiteral("longer12")), std::nullopt);
}

// "Verification" marks the boxes in either mode and in any case. The bare word "code" does so only
// with CodeWord::counts, which is why "Code expired" gives two different answers. A message with
// neither word, such as "Network error", does not mark them.
TEST(CodeFailure, WordsThatMarkTheBoxes) {
    EXPECT_TRUE(namesTheCode(QStringLiteral("Invalid verification code"), CodeWord::ignored));
    EXPECT_TRUE(namesTheCode(QStringLiteral("VERIFICATION failed"), CodeWord::ignored));
    EXPECT_FALSE(namesTheCode(QStringLiteral("Code expired"), CodeWord::ignored));
    EXPECT_TRUE(namesTheCode(QStringLiteral("Code expired"), CodeWord::counts));
    EXPECT_FALSE(namesTheCode(QStringLiteral("Network error"), CodeWord::counts));
}

// The first reason is compared in full, which fixes where the contact address goes. The others are
// checked by their opening, or by one word, just enough to tell the reasons apart.
TEST(DiscoveryTexts, OneTextPerReasonEndingWithTheAddress) {
    const DiagnosisTexts texts = discoveryFailureTexts(english(), QStringLiteral("help@demo.test"));
    EXPECT_EQ(texts.textFor(DiscoveryFailureReason::noNetwork),
              QStringLiteral("No network connection. Please check your Wi-Fi or mobile data. For assistance, contact: help@demo.test"));
    EXPECT_TRUE(texts.textFor(DiscoveryFailureReason::bitlyBlocked).startsWith(QStringLiteral("Network restricted. URL shortener")));
    EXPECT_TRUE(texts.textFor(DiscoveryFailureReason::githubBlocked).startsWith(QStringLiteral("Network restricted. Content delivery")));
    EXPECT_TRUE(texts.textFor(DiscoveryFailureReason::cloudflareBlocked).contains(QStringLiteral("Cloudflare")));
    EXPECT_TRUE(texts.textFor(DiscoveryFailureReason::serverUnreachable).startsWith(QStringLiteral("Server is currently unreachable")));
    EXPECT_TRUE(texts.textFor(DiscoveryFailureReason::unknown).startsWith(QStringLiteral("Connection failed due to an unknown error")));
}

// An input and the text to be shown for it, used by both masking tables.
struct TextCase {
    const char* name;
    const char* input;
    const char* shown;
};

class MaskIdTest : public testing::TestWithParam<TextCase> {};
TEST_P(MaskIdTest, ShowsFirstAndFifthGroup) {
    EXPECT_EQ(maskAccountId(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().shown));
}
// With five or more groups, the first and the fifth remain and a single "****" stands for what is
// hidden. The six-part row tells the fifth group from the last: "a-b-c-d-e-f" shows "e", not "f".
// With fewer than five groups the id is shown as it is.
INSTANTIATE_TEST_SUITE_P(Ids, MaskIdTest,
    testing::Values(TextCase{"uuid", "123e4567-e89b-12d3-a456-426614174000", "123e4567-****-426614174000"},
                    TextCase{"five_parts", "a1-b2-c3-d4-e5", "a1-****-e5"},
                    TextCase{"six_parts", "a-b-c-d-e-f", "a-****-e"},
                    TextCase{"four_parts", "a1-b2-c3-d4", "a1-b2-c3-d4"},
                    TextCase{"no_hyphen", "u100", "u100"},
                    TextCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class SerialTest : public testing::TestWithParam<TextCase> {};
TEST_P(SerialTest, LongSerialsShowTheirEnds) {
    EXPECT_EQ(maskSerial(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().shown));
}
// Up to eight characters are shown whole. From nine on, the first four and last four remain around
// four bullets, however many characters are hidden: "ABCD12345" loses only its "1", and
// "ABCD1234EFGH" loses "1234".
INSTANTIATE_TEST_SUITE_P(Serials, SerialTest,
    testing::Values(TextCase{"eight", "ABCD1234", "ABCD1234"}, TextCase{"nine", "ABCD12345", "ABCD••••2345"},
                    TextCase{"twelve", "ABCD1234EFGH", "ABCD••••EFGH"}, TextCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The time part is dropped, and a date shorter than a full day, such as "2023-05", is shown as
// given. An empty and an absent date both give the dash.
TEST(RegistrationDate, DayOfTheDateOrADash) {
    EXPECT_EQ(registrationDateText(QStringLiteral("2023-05-06T10:20:30Z")), QStringLiteral("2023-05-06"));
    EXPECT_EQ(registrationDateText(QStringLiteral("2023-05")), QStringLiteral("2023-05"));
    EXPECT_EQ(registrationDateText(QString()), QStringLiteral("-"));
    EXPECT_EQ(registrationDateText(std::nullopt), QStringLiteral("-")) << "no made-up date for a missing one";
}

// An absent membership (nullopt) is kept apart from an empty object, because the label treats them
// differently while loading.
struct LabelCase {
    const char* name;
    std::optional<Json> membership;
    bool loading;
    const char* label;
};

class StatusLabelTest : public testing::TestWithParam<LabelCase> {};
TEST_P(StatusLabelTest, ChipFollowsTheMembership) {
    const auto& c = GetParam();
    EXPECT_EQ(membershipStatusLabel(c.membership, c.loading), QString::fromUtf8(c.label));
}
// Loading matters only when there is no membership yet: it gives an empty label instead of
// "Expired". The "active" row sets loading as well and still reads "Member". An unknown status, a
// missing one, or one that is not text falls back to "Expired".
INSTANTIATE_TEST_SUITE_P(Labels, StatusLabelTest,
    testing::Values(LabelCase{"loading_without_map", std::nullopt, true, ""},
                    LabelCase{"loaded_without_map", std::nullopt, false, "Expired"},
                    LabelCase{"trial", Json{{"status", "trial"}}, false, "Trial"},
                    LabelCase{"active", Json{{"status", "active"}}, true, "Member"},
                    LabelCase{"missing_status", Json::object(), false, "Expired"},
                    LabelCase{"other_status", Json{{"status", "paused"}}, false, "Expired"},
                    LabelCase{"status_not_text", Json{{"status", 1}}, false, "Expired"}),
    [](const auto& info) { return std::string(info.param.name); });

// "Member" and "ACTIVE" share one gradient, so the raw status works as well as the label, in
// capitals too.
TEST(StatusChipColors, GradientByLabel) {
    EXPECT_EQ(statusChipColors(QStringLiteral("Member")), std::pair(QColor(0xFF062763), QColor(0xFF55BDF6)));
    EXPECT_EQ(statusChipColors(QStringLiteral("ACTIVE")), std::pair(QColor(0xFF062763), QColor(0xFF55BDF6)));
    EXPECT_EQ(statusChipColors(QStringLiteral("Trial")), std::pair(QColor(0xFF1269E8), QColor(0xFF55BDF6)));
    EXPECT_EQ(statusChipColors(QStringLiteral("Expired")), std::pair(QColor(0xFF78909C), QColor(0xFF546E7A)));
    // The expected colours go through fromRgba because QColor's constructor from a plain QRgb
    // ignores alpha. Here alpha counts: 0x4D is 77 of 255, about 30 percent.
    EXPECT_EQ(membershipPalette(QStringLiteral("active")).borderColor, QColor::fromRgba(0x4DFFD700));
    EXPECT_EQ(membershipPalette(QStringLiteral("whatever")).shadowColor, QColor::fromRgba(0x1A000000));
}

// The entry is found by its name, so the three days of the welcome bonus are passed over.
// Fractions are cut off, not rounded: 7.9 gives 7. The text "7" is not accepted as a number, and a
// null value is treated like an empty list.
TEST(ReferBonus, DaysOfTheReferBonusOnly) {
    EXPECT_EQ(referBonusDays(Json::array({{{"name", "welcome_bonus"}, {"days", 3}}, {{"name", "refer_bonus"}, {"days", 7.9}}})), 7);
    EXPECT_EQ(referBonusDays(Json::array({{{"name", "refer_bonus"}}})), std::nullopt);
    EXPECT_EQ(referBonusDays(Json::array({{{"name", "refer_bonus"}, {"days", "7"}}})), std::nullopt);
    EXPECT_EQ(referBonusDays(Json::array()), std::nullopt);
    EXPECT_EQ(referBonusDays(Json()), std::nullopt);
    // A number far beyond the range of int must be refused before it is converted, since
    // converting such a double to int is undefined in C++.
    EXPECT_EQ(referBonusDays(Json::array({{{"name", "refer_bonus"}, {"days", 1e300}}})), std::nullopt);
}

// The system text as received, with the name and icon expected for it.
struct PlatformCase {
    const char* name;
    const char* system;
    const char* shown;
    ui::Icon icon;
};

const ui::Icon kHomeButtonPhone = ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF3CF);
const ui::Icon kAndroid = ui::Icon::fromCodePoint(ui::IconFamily::faBrands, 0xF17B);
const ui::Icon kLaptop = ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF109);
const ui::Icon kMonitor = ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF390);
// Also the icon for systems the icon rule does not recognise, as the rows for "DESKTOP", "mac",
// "iPadOS" and the empty text show.
const ui::Icon kPhone = ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF3CD);

class PlatformTest : public testing::TestWithParam<PlatformCase> {};
TEST_P(PlatformTest, NameAndIcon) {
    const auto& c = GetParam();
    EXPECT_EQ(platformName(english(), QString::fromUtf8(c.system)), QString::fromUtf8(c.shown));
    EXPECT_EQ(platformIcon(QString::fromUtf8(c.system)), c.icon);
}
// Name and icon follow separate rules. The name is replaced only when the whole text is known,
// ignoring case: "MacOS" becomes "macOS", but "macos 14.5" is shown as received. The icon rule
// tolerates a version behind the name, so "macos 14.5" still gets the laptop. "mac" shows the
// split the other way round: it has a proper name but only the fallback icon.
INSTANTIATE_TEST_SUITE_P(Systems, PlatformTest,
    testing::Values(PlatformCase{"mobile", "Mobile", "Mobile", kPhone},
                    PlatformCase{"desktop", "DESKTOP", "Desktop", kPhone},
                    PlatformCase{"ios", "iOS", "iOS", kHomeButtonPhone},
                    PlatformCase{"android", "android", "Android", kAndroid},
                    PlatformCase{"windows", "Windows", "Windows", kMonitor},
                    PlatformCase{"mac", "mac", "macOS", kPhone},
                    PlatformCase{"mixed_case_macos", "MacOS", "macOS", kLaptop},
                    PlatformCase{"macos_with_version", "macos 14.5", "macos 14.5", kLaptop},
                    PlatformCase{"linux_with_version", "linux 6.1", "linux 6.1", kMonitor},
                    PlatformCase{"ipados", "iPadOS", "iPadOS", kPhone},
                    PlatformCase{"empty", "", "", kPhone}),
    [](const auto& info) { return std::string(info.param.name); });

// Begin and end are fractions of the whole animation. Card 5 begins at 480 / 1200 = 0.4, which is
// 0.08 per card. At that pace card 12 would begin at 0.96, so the expected 0.9 is the cap, and its
// end, 0.3 later, is held at 1.0. Card 40 begins no later than card 12, so a long list still
// finishes in time.
TEST(DeviceStagger, EachCardStartsLaterUpToAFloor) {
    const auto at = [](int i) { return deviceItemInterval(i); };
    EXPECT_DOUBLE_EQ(at(0).begin, 0);
    EXPECT_DOUBLE_EQ(at(0).end, 0.3);
    EXPECT_NEAR(at(5).begin * 1200, 480, 1e-9);
    EXPECT_DOUBLE_EQ(at(12).begin, 0.9);
    EXPECT_DOUBLE_EQ(at(12).end, 1.0);
    EXPECT_DOUBLE_EQ(at(40).begin, 0.9);
}

// A bad value costs only its own field, and a bad entry still keeps its place in the list.
TEST(DeviceEntries, OutsideValuesReadTolerantly) {
    const Json list = Json::array({{{"name", "Box"}, {"system", "linux"}, {"serial", 12345}, {"is_current", true},
                                    {"created_at", "2024-02-03"}},
                                   {{"name", 5}, {"is_current", "yes"}},
                                   "not an object"});
    const QList<DeviceEntry> entries = readDeviceEntries(list);
    // An assertion rather than an expectation, because the indexing below needs three entries.
    ASSERT_EQ(entries.size(), 3);
    // The numeric serial is turned into text. The empty string is the one field the input does not
    // supply.
    EXPECT_EQ(entries[0], (DeviceEntry{QStringLiteral("Box"), QStringLiteral("linux"), QStringLiteral("12345"),
                                       QStringLiteral("2024-02-03"), QString(), true}));
    // A numeric name is dropped, not turned into text as the serial is, and "yes" is not taken for
    // true; what remains equals a default entry.
    EXPECT_EQ(entries[1], DeviceEntry{});
    EXPECT_EQ(entries[2], DeviceEntry{});
    // Anything but an array has no entries to read, so an object gives an empty list.
    EXPECT_TRUE(readDeviceEntries(Json::object()).isEmpty());
}

// A document counts only if both texts are present and non-empty strings. A has an empty policy, C
// a numeric one and "text" is no object, so B and D remain, in their original order.
TEST(LegalDocuments, OnlyCompleteOnesInOrder) {
    const Json value = Json::array({{{"user_agreement", "Terms A"}, {"privacy_policy", ""}},
                                    {{"user_agreement", "Terms B"}, {"privacy_policy", "Privacy B"}},
                                    {{"user_agreement", "Terms C"}, {"privacy_policy", 3}},
                                    "text",
                                    {{"user_agreement", "Terms D"}, {"privacy_policy", "Privacy D"}}});
    const QList<LegalDocument> complete = completeLegalDocuments(value);
    ASSERT_EQ(complete.size(), 2);
    EXPECT_EQ(complete[0].userAgreement, QStringLiteral("Terms B"));
    EXPECT_EQ(complete[0].privacyPolicy, QStringLiteral("Privacy B"));
    EXPECT_EQ(complete[1].userAgreement, QStringLiteral("Terms D"));
    // A single object is refused although both its texts are filled: the documents must come in an
    // array.
    EXPECT_TRUE(completeLegalDocuments(Json{{"user_agreement", "x"}, {"privacy_policy", "y"}}).isEmpty());
}

}  // namespace
}  // namespace qm
