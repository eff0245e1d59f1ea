/*
 * Checks the arithmetic and the checks behind a withdrawal: fee, conversion and net amount from
 * the configuration, the minimum balance, the field validators, and the request built from what
 * was typed. Money goes in as whole cents and comes out as text with two decimals. The same
 * currency table that lays out the form decides which fields are required and which are sent, so
 * the last tests pair one set of fields with several currencies.
 */
#include "app/commerce/payout_currencies.h"
#include "app/commerce/withdrawal_rules.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// Gives a copy of the table's row; the code must be in the table, as the search result is
// dereferenced directly.
PayoutCurrency currency(const char* code) {
    const auto& table = payoutCurrencyTable();
    return *std::find_if(table.begin(), table.end(), [&](const PayoutCurrency& c) { return c.code == QLatin1String(code); });
}

// One balance and configuration with the three results they must give; the fee is in cents, the
// other two are shown text.
struct SummaryCase {
    const char* name;
    std::int64_t balance;
    Json configuration;
    const char* code;
    std::int64_t fee;
    const char* conversion;
    const char* net;
};

class WithdrawalSummary : public testing::TestWithParam<SummaryCase> {};

TEST_P(WithdrawalSummary, ShowsWhatArrives) {
    const SummaryCase& c = GetParam();
    const QString code = QString::fromLatin1(c.code);
    EXPECT_EQ(processingFeeCents(c.configuration), c.fee);
    EXPECT_EQ(conversionFeeText(c.configuration, code), QString::fromLatin1(c.conversion));
    EXPECT_EQ(netPayoutText(c.balance, c.configuration, code), QString::fromLatin1(c.net));
}

// A rate of 0.97 means that 3% is kept. The table below copies this value while it is being
// initialised, so it has to stay above it.
const Json kEuroRates{{"withdrawal_fee_config", 200}, {"rate_fee_config", {{"EUR", 0.97}}}};

// The fee comes off before the rate is applied: (60000 - 200) x 0.97 = 58006, shown as 580.06; the
// other way round would give 580.00. A currency without a rate converts at 1. Halves round away
// from zero: 101 x 0.5 = 50.5 becomes 51 cents, and 2.5% is shown as 3%. A fee above the balance
// is not clamped: 100 - 200 gives -1.00.
const SummaryCase kSummaryCases[] = {
    {"euro_at_97", 60000, kEuroRates, "EUR", 200, "3%", "580.06"},
    {"pound_without_rate", 60000, kEuroRates, "GBP", 200, "0%", "598.00"},
    {"fractional_fee_drops_its_fraction", 60000, Json{{"withdrawal_fee_config", 199.9}}, "AUD", 199, "0%", "598.01"},
    {"no_fee_key", 50000, Json::object(), "AUD", 0, "0%", "500.00"},
    {"half_percent_rounds_away_from_zero", 10000, Json{{"rate_fee_config", {{"JPY", 0.975}}}}, "JPY", 0, "3%", "97.50"},
    {"half_cent_rounds_away_from_zero", 101, Json{{"rate_fee_config", {{"JPY", 0.5}}}}, "JPY", 0, "50%", "0.51"},
    {"fee_above_balance_stays_negative", 100, Json{{"withdrawal_fee_config", 200}}, "AUD", 200, "0%", "-1.00"},
    {"fee_beyond_any_whole_number_reads_as_none", 100, Json{{"withdrawal_fee_config", 1e300}}, "AUD", 0, "0%", "1.00"},
};

TEST(WithdrawalMinimum, ReadsTheConfigurationMadeWhole) {
    EXPECT_EQ(minimumWithdrawalCents(Json::object()), 50'000);
    // A number written as text is not read, so the default of 50,000 cents holds just as when the
    // key is missing.
    EXPECT_EQ(minimumWithdrawalCents(Json{{"min_withdraw_config", "100"}}), 50'000);
    EXPECT_EQ(minimumWithdrawalCents(Json{{"min_withdraw_config", 20'000.9}}), 20'000);
    // Regression: such a value was converted to a whole number with undefined behaviour.
    EXPECT_EQ(minimumWithdrawalCents(Json{{"min_withdraw_config", 1e300}}), std::numeric_limits<std::int64_t>::max());
}

// Case names end up in the test names, which allow only letters, digits and underscores and must
// differ.
INSTANTIATE_TEST_SUITE_P(Rows, WithdrawalSummary, testing::ValuesIn(kSummaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tries each limit at its last accepted length and one beyond: 100 for the name, 20 for the postal
// code and 200 for the address.
TEST(WithdrawalValidators, CountTrimmedLengths) {
    const auto texts = lookupCatalogue(AppLocale(QStringLiteral("en")));
    // The caller supplies the message for an empty name, and the validator hands that same text
    // back.
    const QString hint = texts->enterAccountHolderName();
    EXPECT_EQ(validateHolderName(QString(100, QLatin1Char('a')), hint, *texts), std::nullopt);
    EXPECT_EQ(validateHolderName(QString(101, QLatin1Char('a')), hint, *texts), texts->nameTooLong());
    EXPECT_EQ(validateHolderName(QStringLiteral("   "), hint, *texts), hint);
    // 104 characters with the spaces but 100 once trimmed, so it passes.
    EXPECT_EQ(validateHolderName(QStringLiteral("  ") + QString(100, QLatin1Char('a')) + QStringLiteral("  "), hint, *texts),
              std::nullopt);
    EXPECT_EQ(validatePostalCode(QString(20, QLatin1Char('9')), *texts), std::nullopt);
    EXPECT_EQ(validatePostalCode(QString(21, QLatin1Char('9')), *texts), texts->postalCodeTooLong());
    EXPECT_EQ(validateStreetAddress(QString(200, QLatin1Char('x')), *texts), std::nullopt);
    EXPECT_EQ(validateStreetAddress(QString(201, QLatin1Char('x')), *texts), texts->addressTooLong());
    EXPECT_EQ(validateCity(QString(), *texts), texts->enterCity());
    EXPECT_EQ(validateSingleAccount(QStringLiteral(" "), *texts), texts->enterAccountNumber());
    EXPECT_EQ(validateRequired(QStringLiteral(" \t"), *texts), texts->required());
    // This validator only asks for something other than white space; 500 characters are no problem
    // for it.
    EXPECT_EQ(validateRequired(QString(500, QLatin1Char('1')), *texts), std::nullopt);
}

TEST(WithdrawalSubmission, JoinsPartsAndLeavesOutWhatTheCurrencyDoesNotAsk) {
    // Values are given by position: name, three account parts, address, city and two postal parts.
    // The stray spaces show that each part is trimmed before the parts are joined with one space.
    WithdrawalFields fields{QStringLiteral(" Ada "), QStringLiteral(" 0001"), QStringLiteral("123 "), QStringLiteral("4567890"),
                            QStringLiteral("1 Main St"), QStringLiteral("Tokyo"), QStringLiteral("100-0001"), QString()};
    const WithdrawalRequest jpy = withdrawalSubmission(currency("JPY"), fields);
    EXPECT_EQ(jpy.toJson(), (Json{{"name", "Ada"}, {"account", "0001 123 4567890"}, {"address", "1 Main St"},
                                  {"city", "Tokyo"}, {"post", "100-0001"}, {"target_currency", "JPY"}}));

    // The third account part is empty and AUD does not ask for it, so the joined account must not
    // end in a space.
    fields = {QStringLiteral("Ada"), QStringLiteral("062000"), QStringLiteral("12345678"), QString(),
              QStringLiteral("1 George St"), QStringLiteral("Sydney"), QStringLiteral("NSW"), QStringLiteral("2000")};
    const WithdrawalRequest aud = withdrawalSubmission(currency("AUD"), fields);
    EXPECT_EQ(aud.account, QStringLiteral("062000 12345678"));
    EXPECT_EQ(aud.post, QStringLiteral("NSW 2000"));

    // The same filled fields with a currency that asks for one account part only: the rest is
    // dropped even though it was typed, so nothing left over from another currency is sent.
    const WithdrawalRequest cny = withdrawalSubmission(currency("CNY"), fields);
    EXPECT_EQ(cny.account, QStringLiteral("062000"));
    EXPECT_EQ(cny.address, QString());
    EXPECT_EQ(cny.city, QString());
    EXPECT_EQ(cny.post, QString());
    EXPECT_EQ(cny.targetCurrency, QStringLiteral("CNY"));
}

TEST(WithdrawalSubmission, CompleteOnlyWhenEveryShownFieldIsFilled) {
    WithdrawalFields cny{QStringLiteral("Wang"), QStringLiteral("wang@example.test"), {}, {}, {}, {}, {}, {}};
    EXPECT_TRUE(isWithdrawalFormComplete(currency("CNY"), cny));
    // The same entries fall short for HKD, which also wants a second account part and an address.
    EXPECT_FALSE(isWithdrawalFormComplete(currency("HKD"), cny));
    // Everything AUD asks for is filled except the second postal part, where spaces alone count as
    // empty. The empty third account part does not matter, as AUD has no such field.
    WithdrawalFields aud{QStringLiteral("Ada"), QStringLiteral("062000"), QStringLiteral("1"), {},
                         QStringLiteral("street"), QStringLiteral("city"), QStringLiteral("NSW"), QStringLiteral("  ")};
    EXPECT_FALSE(isWithdrawalFormComplete(currency("AUD"), aud));
    // Filling that one field turns the result, which shows that it alone was holding the form
    // back.
    aud.postal2 = QStringLiteral("2000");
    EXPECT_TRUE(isWithdrawalFormComplete(currency("AUD"), aud));
}

}  // namespace
}  // namespace qm
