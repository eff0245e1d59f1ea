/*
 * Checks the payout currency table and the functions built on it: picker order, the fields each
 * currency asks for, the texts looked up for them, and the currency the form opens on. Expected
 * values are written out by hand rather than derived from the table, so a changed row shows up as
 * a failure. The configuration cases go through the supported set first and then pass that set,
 * with the ordered list, to the choice of the default.
 */
#include "app/commerce/payout_currencies.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// Keeps the list's order, which is what the picker test compares.
QStringList codesOf(const QList<PayoutCurrency>& list) {
    QStringList codes;
    for (const PayoutCurrency& entry : list) codes.append(entry.code);
    return codes;
}

TEST(PayoutCurrencies, PickerListsAllInAlphabetWithCnyAfterUsd) {
    EXPECT_EQ(codesOf(orderPayoutCurrencies()).join(QLatin1Char(',')),
              QStringLiteral("AED,AUD,BDT,CAD,EUR,GBP,HKD,IDR,INR,JPY,MXN,MYR,NZD,PHP,PKR,SGD,THB,TRY,USD,CNY,VND"));
}

TEST(PayoutCurrencies, TableAsksEachCurrencyForItsFields) {
    struct Row {
        const char* code;
        int accountFields;
        bool address;
        bool postal2;
    };
    const Row rows[] = {{"HKD", 2, true, false}, {"AUD", 2, true, true},  {"CNY", 1, false, false},
                        {"EUR", 1, true, false}, {"JPY", 3, true, false}, {"CAD", 3, true, false},
                        {"NZD", 1, true, false}, {"MYR", 2, true, false}, {"BDT", 3, true, false}};
    // The picker order above also names 21 codes, so a currency added to the table changes both
    // expectations.
    ASSERT_EQ(payoutCurrencyTable().size(), 21);
    for (const Row& row : rows) {
        const auto& table = payoutCurrencyTable();
        const auto entry = std::find_if(table.begin(), table.end(),
                                        [&](const PayoutCurrency& c) { return c.code == QLatin1String(row.code); });
        // Has to stop the test here, since the lines below dereference the entry.
        ASSERT_NE(entry, table.end()) << row.code;
        // The first account field counts as given and each further one adds a bool as 0 or 1: JPY
        // has both, so 1 + 1 + 1 = 3.
        EXPECT_EQ(1 + entry->hasField2() + entry->hasField3(), row.accountFields) << row.code;
        EXPECT_EQ(entry->streetAddressRequired, row.address) << row.code;
        EXPECT_EQ(entry->cityPostalRequired, row.address) << row.code;
        EXPECT_EQ(entry->hasPostal2(), row.postal2) << row.code;
    }
}

TEST(PayoutCurrencies, LabelsAndHintsComeFromTheCatalogue) {
    const auto texts = lookupCatalogue(AppLocale(QStringLiteral("en")));
    const auto& table = payoutCurrencyTable();
    // Returns a copy and dereferences the search result directly, so the code passed in must be in
    // the table.
    const auto find = [&](const char* code) {
        return *std::find_if(table.begin(), table.end(), [&](const PayoutCurrency& c) { return c.code == QLatin1String(code); });
    };
    const PayoutCurrency nzd = find("NZD");
    EXPECT_EQ(resolveFieldLabel(nzd.field1Label, *texts), QStringLiteral("Account Number"));
    EXPECT_EQ(resolveFieldHint(nzd.field1Hint, *texts), QStringLiteral("e.g., 123456789012"));
    const PayoutCurrency aud = find("AUD");
    // The second field's hint is optional and may be dereferenced only for a currency that has
    // that field, as AUD does.
    EXPECT_EQ(resolveFieldHint(*aud.field2Hint, *texts), QStringLiteral("e.g., 12345678"));
    EXPECT_EQ(resolvePostalLabel(aud, *texts), QStringLiteral("State"));
    EXPECT_EQ(resolvePostal2Label(aud, *texts), QStringLiteral("Postcode"));
    EXPECT_EQ(resolvePostal2Hint(aud, *texts), QStringLiteral("e.g., 2000"));
    const PayoutCurrency cny = find("CNY");
    EXPECT_EQ(resolveFieldHint(cny.field1Hint, *texts), QStringLiteral("Phone or email"));
    // The two postal texts report absence differently: the first gives an empty string, the second
    // no value.
    EXPECT_EQ(resolvePostalLabel(cny, *texts), QString());
    EXPECT_EQ(resolvePostal2Label(cny, *texts), std::nullopt);
    EXPECT_TRUE(payoutCurrencyDescription(cny, *texts).startsWith(QStringLiteral("Enter your Alipay account")));
    // An id the catalogue does not know comes back as it is, so a label is still shown.
    EXPECT_EQ(resolveFieldLabel(QStringLiteral("unknownId"), *texts), QStringLiteral("unknownId"));
}

struct SupportCase {
    const char* name;
    Json configuration;
    const char* supported;  // sorted, comma separated
    const char* defaultCode;
};

class SupportedCodes : public testing::TestWithParam<SupportCase> {};

TEST_P(SupportedCodes, DecideWhatTheFormOpensOn) {
    const SupportCase& c = GetParam();
    const QSet<QString> supported = supportedPayoutCodes(c.configuration);
    // A QSet has no fixed order, so the codes are sorted before they are joined and compared.
    QStringList sorted(supported.begin(), supported.end());
    sorted.sort();
    EXPECT_EQ(sorted.join(QLatin1Char(',')), QString::fromLatin1(c.supported));
    EXPECT_EQ(defaultPayoutCurrency(orderPayoutCurrencies(), supported).code, QString::fromLatin1(c.defaultCode));
}

// A missing, empty or wrongly typed list falls back to AUD, CNY and HKD. Codes are put in upper
// case, and the default is the first supported one in picker order: EUR comes before USD although
// the configuration names USD first. When nothing supported is in the table, as with XYZ, the
// first picker entry, AED, is taken.
const SupportCase kSupportCases[] = {
    {"absent", Json::object(), "AUD,CNY,HKD", "AUD"},
    {"empty_list", Json{{"supported_currencies", Json::array()}}, "AUD,CNY,HKD", "AUD"},
    {"lower_case", Json{{"supported_currencies", {"usd", "eur"}}}, "EUR,USD", "EUR"},
    {"no_table_code", Json{{"supported_currencies", {"XYZ"}}}, "XYZ", "AED"},
    {"not_a_list", Json{{"supported_currencies", "AUD"}}, "AUD,CNY,HKD", "AUD"},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Configurations, SupportedCodes, testing::ValuesIn(kSupportCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
