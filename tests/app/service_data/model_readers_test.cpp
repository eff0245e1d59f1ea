/*
 * Checks the readers that turn service JSON into models, and the code that writes request bodies
 * and the device descriptor. Most tests read a small JSON value, then look at whether the read
 * succeeded, which defaults filled the gaps and what toJson writes back. They pin down where a
 * reader is lenient and where a value of the wrong kind makes it fail, which differs from model to
 * model. Tests that depend on time run on a virtual clock with a fixed start, so values such as
 * "now" and the time left can be compared exactly.
 */
#include "app/service/api_response.h"
#include "app/service/auth_models.h"
#include "app/service/commerce_models.h"
#include "app/service/device_descriptor.h"
#include "app/service/device_list.h"
#include "app/service/membership.h"
#include "app/service/public_models.h"
#include "app/service/referral_models.h"
#include "app/service/shop_models.h"
#include "app/service/ticket_models.h"
#include "common/clock.h"
#include "common/iso_time.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// In milliseconds since 1970. It is also where the virtual clock starts, so a field equal to it
// was either read as this time or defaulted to now.
constexpr std::int64_t k20240501T10 = 1'714'557'600'000;  // 2024-05-01T10:00:00Z

class ModelTest : public testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    // The instance is shared by the whole process and points at a member of this fixture, so it
    // has to be unset before the fixture is destroyed.
    void TearDown() override { Clock::setInstance(nullptr); }
    VirtualClock clock{k20240501T10};
};

// Dates are read in UTC unless they say otherwise, with any number of fraction digits.
struct DateCase {
    const char* name;
    const char* text;
    std::optional<std::int64_t> expected;
};

class OrderDateTest : public ModelTest, public testing::WithParamInterface<DateCase> {};

TEST_P(OrderDateTest, ReadsServiceTimes) {
    const auto& c = GetParam();
    const auto order = Order::fromJson(Json{{"id", 1}, {"created_at", c.text}});
    // An unreadable date costs only its field: "yesterday" still yields an order, with createdAt
    // left empty.
    ASSERT_TRUE(order);
    EXPECT_EQ(order->createdAt, c.expected);
}

// 12:00 at +02:00 is 10:00 UTC, the same instant as the first two cases. Of the nine fraction
// digits, .123456789 keeps 123 ms and the rest is cut.
INSTANTIATE_TEST_SUITE_P(Dates, OrderDateTest,
    testing::Values(DateCase{"no_zone_is_utc", "2024-05-01T10:00:00", k20240501T10},
                    DateCase{"zulu", "2024-05-01T10:00:00Z", k20240501T10},
                    DateCase{"numeric_offset_is_kept", "2024-05-01T12:00:00+02:00", k20240501T10},
                    DateCase{"nine_fraction_digits", "2024-05-01T10:00:00.123456789Z", k20240501T10 + 123},
                    DateCase{"not_a_date", "yesterday", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelTest, OrderReadsLenientlyExceptTheAmount) {
    const auto order = Order::fromJson(Json{{"id", 12}});
    ASSERT_TRUE(order);
    // The numeric id becomes the text "12", and the missing amount and status become 1 and
    // "pending".
    EXPECT_EQ(order->toString(), QStringLiteral("Order(id: 12, productId: , amount: 1, status: pending)"));
    EXPECT_TRUE(order->paymentMethods.isEmpty());
    // ordered_json compares objects in key order, so this fixes the order in which the keys are
    // written too.
    EXPECT_EQ(order->toJson(), Json::parse(R"({"id":"12","product_id":"","amount":1,"status":"pending","payment_methods":[]})"));
    // A missing amount has a default, but one given as text makes the whole order fail.
    EXPECT_FALSE(Order::fromJson(Json{{"id", 12}, {"amount", "2"}}));
    // listReader takes the key and the reader for one entry and returns a reader for the list. A
    // null list counts as an empty one.
    const auto list = listReader<Order>(QStringLiteral("orders"), &Order::fromJson)(Json{{"orders", nullptr}});
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isEmpty());
}

struct WalletCase {
    const char* name;
    Json json;
    // Empty when the wallet must be refused. `available` is then empty as well and is not looked
    // at, because the test returns first.
    std::optional<std::int64_t> held;
    std::optional<std::int64_t> available;
    bool hasNextAvailable = false;
};

class WalletReaderTest : public ModelTest, public testing::WithParamInterface<WalletCase> {};

TEST_P(WalletReaderTest, ReadsBalances) {
    const auto& c = GetParam();
    const auto wallet = Wallet::fromJson(c.json);
    ASSERT_EQ(wallet.has_value(), c.held.has_value());
    if (!wallet) return;
    EXPECT_EQ(wallet->heldBalance, *c.held);
    EXPECT_EQ(wallet->availableBalance, *c.available);
    EXPECT_EQ(wallet->nextAvailableAt.has_value(), c.hasNextAvailable);
}

// Has neither a held nor an available balance. Read as it stands, it gives 0 held and the full
// 1000 available.
const Json kWallet = Json::parse(R"({"id":"w1","balance":1000,"currency":"AUD","status":"active"})");
Json walletWith(const Json& extra) {
    Json json = kWallet;
    // update() overwrites keys that are already there, so walletWith({{"id", 7}}) replaces the
    // text id. It works on a copy and leaves kWallet as it was.
    json.update(extra);
    return json;
}

// When both held keys are present, clearing_balance is taken: 300, not 500. The held amount is not
// subtracted from the balance, so "held_key" still has 1000 available. An unreadable next time
// leaves that field empty, while a missing currency or a numeric id fails the wallet.
INSTANTIATE_TEST_SUITE_P(Wallets, WalletReaderTest,
    testing::Values(WalletCase{"held_key", walletWith({{"held_balance", 500}}), 500, 1000},
                    WalletCase{"clearing_wins", walletWith({{"held_balance", 500}, {"clearing_balance", 300}}), 300, 1000},
                    WalletCase{"neither_held", kWallet, 0, 1000},
                    WalletCase{"available_given", walletWith({{"available_balance", 200}, {"next_available_at", "2024-06-01"}}), 0, 200, true},
                    WalletCase{"unreadable_next_time", walletWith({{"next_available_at", "soon"}}), 0, 1000},
                    WalletCase{"missing_currency", Json::parse(R"({"id":"w1","balance":1,"status":"x"})"), std::nullopt, std::nullopt},
                    WalletCase{"id_as_number", walletWith({{"id", 7}}), std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct LimitCase {
    const char* name;
    Json data;
    std::optional<int> limit;
    int devices;
    // False when the reader must report an error, which differs from reading an empty list.
    bool readable = true;
};

class DeviceListTest : public ModelTest, public testing::WithParamInterface<LimitCase> {};

// The shapes are a bare array of devices and an object with `devices` and `device_limit`. The bare
// array has no place for a limit, so it reads as none.
TEST_P(DeviceListTest, ReadsBothShapes) {
    const auto& c = GetParam();
    const auto list = DeviceList::fromJson(c.data);
    ASSERT_EQ(list.has_value(), c.readable);
    if (!list) return;
    EXPECT_EQ(list->limit, c.limit);
    EXPECT_EQ(list->devices.size(), c.devices);
}

const Json kDevice = Json::parse(R"({"id":5,"name":"box","serial":"s1","system":"linux 6.1"})");

// The limit may be a text or a real number: "3" gives 3 and 4.7 is cut to 4. Zero and "many" mean
// no limit. A `total` that is not an integer or a serial that is not a text fails the list,
// whereas a value of another kind altogether reads as an empty one.
INSTANTIATE_TEST_SUITE_P(Lists, DeviceListTest,
    testing::Values(LimitCase{"bare_list", Json::array({kDevice}), std::nullopt, 1},
                    LimitCase{"limit_as_text", Json{{"devices", {kDevice}}, {"device_limit", "3"}}, 3, 1},
                    LimitCase{"limit_as_real", Json{{"devices", nullptr}, {"device_limit", 4.7}}, 4, 0},
                    LimitCase{"zero_limit", Json{{"device_limit", 0}}, std::nullopt, 0},
                    LimitCase{"text_without_integer", Json{{"device_limit", "many"}}, std::nullopt, 0},
                    LimitCase{"total_not_integer", Json{{"total", "1"}}, std::nullopt, 0, false},
                    LimitCase{"serial_not_text", Json::array({Json{{"serial", 5}}}), std::nullopt, 0, false},
                    LimitCase{"anything_else", Json("devices"), std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelTest, DeviceKeepsIdsAsTextAndDefaultsItsTimesToNow) {
    const auto device = Device::fromJson(kDevice);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->id, QStringLiteral("5"));
    // kDevice has no times, so the created_at written here is the clock's current time.
    EXPECT_EQ(device->toJson()["created_at"], formatIsoUtc(k20240501T10).toStdString());
}

TEST_F(ModelTest, MembershipReadsUsageAndDefaults) {
    const auto membership = Membership::fromJson(Json::parse(
        R"({"status":"active","expired_at":"2030-01-01T00:00:00","usage":{"month_bytes":1999999999.9,"allowed_countries":["JP",5]}})"));
    ASSERT_TRUE(membership);
    // A real byte count is cut, not rounded: 1999999999.9 gives 1999999999.
    EXPECT_EQ(membership->usage.monthBytes, 1'999'999'999);
    EXPECT_EQ(membership->usage.allowedCountries, (QStringList{QStringLiteral("JP"), QStringLiteral("5")}));
    // All six usage keys are written, although the input named only two.
    EXPECT_EQ(membership->toJson()["usage"].size(), 6u);
    EXPECT_FALSE(membership->isExpired());

    // A usage of the wrong kind is passed over. With no expiry the membership counts as expired,
    // with no days left and 0 as its instant.
    const auto bare = Membership::fromJson(Json{{"usage", "none"}});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, QStringLiteral("inactive"));
    EXPECT_TRUE(bare->isExpired());
    EXPECT_EQ(bare->daysLeft(), 0);
    EXPECT_EQ(bare->expiryInstant(), 0);
    // Flags must be real booleans: neither the text "yes" nor the number 1 is taken for true.
    EXPECT_FALSE(Membership::fromJson(Json{{"paid", "yes"}}));
    EXPECT_FALSE(Membership::fromJson(Json{{"usage", {{"over_quota", 1}}}}));
}

TEST_F(ModelTest, MembershipCountsTimeLeftTruncated) {
    Membership membership;
    // Sets the expiry 47 h 30 min 30 s ahead. Each unit is cut down from the whole span: 47 h is 1
    // full day, and 47 * 60 + 30 gives 2850 minutes with the 30 seconds dropped.
    membership.expiredAt = formatIsoUtc(k20240501T10 + (47 * 3600 + 30 * 60 + 30) * std::int64_t{1000});
    EXPECT_EQ(membership.daysLeft(), 1);
    EXPECT_EQ(membership.hoursLeft(), 47);
    EXPECT_EQ(membership.minutesLeft(), 2850);
    membership.status = QStringLiteral("trial");
    EXPECT_TRUE(membership.isTrial());
}

TEST_F(ModelTest, PlanPageShapes) {
    const Json plan = Json::parse(R"({"id":3,"name":"Two years","price":15999,"period":730,"apple_sku":""})");
    const auto page = readPlanPage(Json{{"products", {plan}}, {"total", 1}});
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 1);
    const Json written = page->front().toJson();
    // An empty SKU is left out when writing, the integer period 730 comes back as a real number,
    // and the missing created_at becomes the current time.
    EXPECT_FALSE(written.contains("apple_sku"));
    EXPECT_TRUE(written["period"].is_number_float());
    EXPECT_EQ(written["created_at"], formatIsoUtc(k20240501T10).toStdString());
    // A `total` given as text, or products that are not a list, fail the page. The list may also
    // stand under `data`, and a bare number reads as an empty page.
    EXPECT_FALSE(readPlanPage(Json{{"products", {plan}}, {"total", "1"}}));
    EXPECT_FALSE(readPlanPage(Json{{"products", "x"}}));
    EXPECT_EQ(readPlanPage(Json{{"data", {plan, plan}}})->size(), 2);
    EXPECT_TRUE(readPlanPage(Json(5))->isEmpty());
}

TEST_F(ModelTest, BonusAndServerReaders) {
    const auto bonuses = readBonusList(Json::parse(R"([{"name":"welcome_bonus","days":7}])"));
    ASSERT_TRUE(bonuses);
    // The text is compared, not the value, because 7 and 7.0 are equal as JSON numbers and only
    // dump() shows that days are written as a real number.
    EXPECT_EQ(bonuses->front().toJson().dump(), R"({"name":"welcome_bonus","days":7.0})");
    EXPECT_FALSE(readBonusList(Json::parse(R"([{"days":"7"}])")));
    EXPECT_TRUE(readBonusList(Json{{"bonuses", Json::array()}})->isEmpty());

    const auto server = Server::fromJson(Json::parse(R"({"id":9,"zone":"JP","city":"Tokyo","country":"JP","premium":true})"));
    ASSERT_TRUE(server);
    const Json entry = serverEntry(server->toJson());
    // The entry's id is "JP", not the server's own id 9, and its name joins city and country. With
    // both missing, the separator is all that remains.
    EXPECT_EQ(entry["id"], "JP");
    EXPECT_EQ(entry["name"], "Tokyo, JP");
    EXPECT_EQ(serverEntry(Json::object())["name"], ", ");
    EXPECT_FALSE(Server::fromJson(Json{{"id", "9"}}));
}

TEST_F(ModelTest, RuleAndShortDomains) {
    // An empty list of rules is a failure. Otherwise a `rule` object is preferred, and the first
    // entry of `rules` is used when there is none.
    EXPECT_FALSE(readRule(Json{{"rules", Json::array()}}));
    EXPECT_EQ((*readRule(Json{{"rule", {{"a", 1}}}, {"rules", {{{"a", 2}}}}}))["a"], 1);
    EXPECT_EQ((*readRule(Json{{"rules", {{{"a", 2}}}}}))["a"], 2);
    // Only a list is accepted; a text with one domain per line gives nothing. Entries are texts,
    // which are trimmed, or objects with a `domain` text. Blank entries and those of another kind
    // are skipped without failing the rest.
    EXPECT_TRUE(readReferralShortDomains(Json{{"referral_short_domains", "a.test\nb.test"}}).isEmpty());
    EXPECT_EQ(readReferralShortDomains(Json::parse(R"({"referral_short_domains":["  a.test ",{"domain":"b.test"},{"domain":3},"  ",7]})")),
              (QStringList{QStringLiteral("a.test"), QStringLiteral("b.test")}));
}

TEST_F(ModelTest, LegalDocumentsAndFilter) {
    const Json first = Json::parse(R"({"id":1,"hash":"h1","user_agreement":"ua","privacy_policy":"pp"})");
    const Json blank = Json::parse(R"({"id":2,"user_agreement":"ua","privacy_policy":"   "})");
    const auto legal = readLegalAnswer(Json{{"legals", {first, blank}}});
    ASSERT_TRUE(legal);
    // The first document of the list supplies the hash, and an empty list is a failure.
    EXPECT_EQ(legal->hash, QStringLiteral("h1"));
    EXPECT_FALSE(readLegalAnswer(Json{{"legals", Json::array()}}));
    // An unreadable created_at fails this reader, whereas an order with such a date is still read.
    EXPECT_FALSE(readLegalAnswer(Json{{"legal", {{"hash", "h"}, {"created_at", "not a date"}}}}));
    // `blank` goes, having a privacy policy of spaces only and no hash, and so does the number 3.
    // The filter expects a list: a single document, even a complete one, yields an empty list.
    EXPECT_EQ(filterLegalDocuments(Json{first, blank, 3}), Json::array({first}));
    EXPECT_EQ(filterLegalDocuments(first), Json::array());
}

TEST_F(ModelTest, RatingTruncatesStarsAndReadsZonelessTimesAsUtc) {
    const auto rating = Rating::fromJson(Json::parse(R"({"stars":4.6,"created_at":"2024-05-01T10:00:00","updated_at":"later"})"));
    ASSERT_TRUE(rating);
    // Stars are cut, not rounded: 4.6 gives 4. The unreadable updated_at is left empty and does
    // not fail the rating.
    EXPECT_EQ(rating->stars, 4);
    EXPECT_EQ(rating->createdAt, k20240501T10);
    EXPECT_FALSE(rating->updatedAt);
    EXPECT_EQ(Rating().toJson(), Json::object());
}

TEST_F(ModelTest, ReferralCodeNamesTheFirstMissingKey) {
    Json code = Json::parse(R"({"id":1,"code":"R1","tier":2,"total_count":3,"total_commission":400,"created_at":"2024-05-01"})");
    const auto missing = ReferralCode::fromJson(code);
    ASSERT_FALSE(missing);
    // The message names the missing key. Adding just that key makes the same object readable,
    // which shows that nothing else was wrong with it.
    EXPECT_EQ(missing.error().message, QStringLiteral("API missing required field: status"));
    code["status"] = "active";
    ASSERT_TRUE(ReferralCode::fromJson(code));
    // A number written as text is not converted here, unlike the device limit above.
    code["tier"] = "2";
    EXPECT_FALSE(ReferralCode::fromJson(code));
}

TEST_F(ModelTest, DownlineAndCommissionRoundTrip) {
    const Json downline = Json::parse(R"({"levels":2,"downline":[[{"id":1,"code":"a","user_id":9,"referrer_id":3}],null]})");
    const auto read = Downline::fromJson(downline);
    ASSERT_TRUE(read);
    // The null level still counts, so the levels after it would keep their positions.
    EXPECT_EQ(read->levels.size(), 2);
    EXPECT_EQ(read->levels[0][0].userId, QStringLiteral("9"));
    // Compares the second write with the first and not with the input, since reading already
    // changes values, such as the user id 9 into a text.
    EXPECT_EQ(Downline::fromJson(read->toJson())->toJson(), read->toJson());

    const auto stats = CommissionStats::fromJson(Json::parse(R"({"total_earned":5,"by_distance":{"1":100,"2":null}})"));
    ASSERT_TRUE(stats);
    // A null amount becomes 0, but a distance key that is not a number, such as "near", fails the
    // stats.
    EXPECT_EQ(stats->toJson()["by_distance"], Json::parse(R"({"1":100,"2":0})"));
    EXPECT_FALSE(CommissionStats::fromJson(Json::parse(R"({"by_distance":{"near":1}})")));
    EXPECT_EQ(CommissionPage::fromJson(Json::object())->toJson(), Json::parse(R"({"total":0,"commissions":[]})"));
}

struct ResponsesCase {
    const char* name;
    Json responses;
    int count;
};

class TicketResponsesTest : public ModelTest, public testing::WithParamInterface<ResponsesCase> {};

TEST_P(TicketResponsesTest, ReadsEveryShape) {
    const auto& c = GetParam();
    const auto ticket = SupportTicket::fromJson(Json{{"id", 1}, {"responses", c.responses}});
    // The ticket is read whatever the responses look like; unusable ones cost only the list.
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->toJson()["responses"].size(), std::size_t(c.count));
}

// Json("[]") is a JSON text that holds brackets, while Json::parse gives a real list. The
// service's responses may take either form, so both are covered.
INSTANTIATE_TEST_SUITE_P(Shapes, TicketResponsesTest,
    testing::Values(ResponsesCase{"json_text", Json(R"([{"from":"support","txt":"hi"}])"), 1},
                    ResponsesCase{"empty_list_text", Json("[]"), 0},
                    ResponsesCase{"not_json", Json("{oops"), 0},
                    ResponsesCase{"empty_text", Json(""), 0},
                    ResponsesCase{"number", Json(5), 0},
                    ResponsesCase{"list", Json::parse(R"([{"txt":"a"},{"txt":"b"}])"), 2},
                    ResponsesCase{"unreadable_entry", Json::parse(R"([{"txt":1}])"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelTest, TicketResponseTimesKeepSixFractionDigitsAndFallBackToNow) {
    const auto response = TicketResponse::fromJson(Json{{"time", "2024-05-01T09:00:00.123456789Z"}});
    ASSERT_TRUE(response);
    // 09:00 is one hour, or 3,600,000 ms, before the clock's time, and the fraction adds 123 ms. A
    // response without a time gets the current one.
    EXPECT_EQ(response->time, k20240501T10 - 3'600'000 + 123);
    EXPECT_EQ(TicketResponse::fromJson(Json::object())->time, k20240501T10);
    EXPECT_EQ(TicketResponse::fromJson(Json{{"time", "2024-05-01T09:00:00"}})->time, k20240501T10 - 3'600'000);
}

TEST_F(ModelTest, NoticeReadsLeniently) {
    // This reader returns a notice and not a result that can fail, so bad fields fall back: an
    // unreadable date becomes 0, and the text "true" does not count as read.
    const Notice notice = Notice::fromJson(Json::parse(R"({"id":7,"title":"t","content":"c","created_at":"soon","is_read":"true"})"));
    EXPECT_EQ(notice.id, QStringLiteral("7"));
    EXPECT_EQ(notice.created, 0);
    EXPECT_FALSE(notice.read);
    EXPECT_FALSE(notice.updated);
    EXPECT_TRUE(notice.copyMarkedRead().read);
}

TEST(RequestBodies, SignInSendsEmailOrUsernameAndTheDescriptor) {
    const Json descriptor{{"name", "box"}, {"serial", "s1"}, {"system", "linux 6.1"}, {"extra", "x"}};
    // The trimmed name is sent as `email` when it is an address and as `username` when it is not.
    // Of the descriptor only name, serial and system go along, so `extra` is dropped; without a
    // descriptor the three are sent as empty texts.
    EXPECT_EQ(loginRequest(QStringLiteral("  ada@example.test "), QStringLiteral("pw"), descriptor).dump(),
              R"({"email":"ada@example.test","password":"pw","name":"box","serial":"s1","system":"linux 6.1"})");
    EXPECT_EQ(loginRequest(QStringLiteral("ada"), QStringLiteral("pw"), std::nullopt).dump(),
              R"({"username":"ada","password":"pw","name":"","serial":"","system":""})");
    // Has both an email address and a user name; only the user name is sent. The optional value
    // left empty adds no key to the body.
    const RegisterRequest withUsername{QStringLiteral("a@b.test"), QStringLiteral("ada"), QStringLiteral("pw"), descriptor,
                                       std::nullopt, QStringLiteral("R1")};
    EXPECT_EQ(withUsername.toJson().dump(),
              R"({"username":"ada","password":"pw","name":"box","serial":"s1","system":"linux 6.1","referrer":"R1"})");
}

struct DescriptorCase {
    const char* name;
    MachineFacts facts;
    const char* expected;
};

class DeviceDescriptorTest : public testing::TestWithParam<DescriptorCase> {};

TEST_P(DeviceDescriptorTest, DescribesTheMachine) {
    EXPECT_EQ(describeDevice(GetParam().facts).dump(), GetParam().expected);
}

// The system is the lower-cased name with the first two parts of the version: "Linux" and
// "6.1.0-18-amd64" give "linux 6.1". A missing machine id affects the serial alone, while a
// missing model or a version without numbers replaces all three values.
INSTANTIATE_TEST_SUITE_P(Machines, DeviceDescriptorTest,
    testing::Values(
        DescriptorCase{"full", {QStringLiteral("ThinkPad X1"), QStringLiteral("abc123"), QStringLiteral("Linux"), QStringLiteral("6.1.0-18-amd64")},
                       R"({"name":"ThinkPad X1","serial":"abc123","system":"linux 6.1"})"},
        DescriptorCase{"no_machine_id", {QStringLiteral("VM"), std::nullopt, QStringLiteral("linux"), QStringLiteral("13.4")},
                       R"({"name":"VM","serial":"unknown","system":"linux 13.4"})"},
        DescriptorCase{"no_model", {std::nullopt, QStringLiteral("abc"), QStringLiteral("linux"), QStringLiteral("6.1")},
                       R"({"name":"Unknown Device","serial":"unknown","system":"unknown"})"},
        DescriptorCase{"odd_version", {QStringLiteral("VM"), QStringLiteral("abc"), QStringLiteral("linux"), QStringLiteral("six")},
                       R"({"name":"Unknown Device","serial":"unknown","system":"unknown"})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the machine the tests run on, so the values vary and only their kind can be checked.
TEST(RequestBodies, DescriptorOfThisMachineHasItsThreeKeys) {
    const Json descriptor = deviceDescriptor();
    for (const char* key : {"name", "serial", "system"}) EXPECT_TRUE(descriptor[key].is_string()) << key;
}

}  // namespace
}  // namespace qm
