/*
 * Holds the fixed table of payout currencies and turns its ids into texts for the withdrawal form.
 * The table stores ids, not texts, so one shared copy serves every language, and the resolve
 * functions translate with the catalogue the caller passes. To choose a currency,
 * supportedPayoutCodes reads the allowed codes from the configuration, orderPayoutCurrencies sorts
 * a copy of the table, and defaultPayoutCurrency picks from that list using those codes. Ordering
 * leaves unsupported currencies in the list.
 */
#include "app/commerce/payout_currencies.h"

#include "app/l10n/app_localizations.h"

#include <algorithm>

namespace qm {
namespace {

using Text = QString (AppLocalizations::*)() const;

// Pairs an id with a catalogue getter instead of a finished text, so the language is decided at
// lookup time and the tables can stay constant.
struct TextId {
    const char* id;
    Text text;
};

// These ids must match the field labels in buildTable() letter for letter; an id without a row
// here is shown untranslated.
const TextId kFieldLabels[] = {
    {"bankCode", &AppLocalizations::bankCode},
    {"bsb", &AppLocalizations::bsb},
    {"alipayAccount", &AppLocalizations::alipayAccount},
    {"iban", &AppLocalizations::iban},
    {"sortCode", &AppLocalizations::sortCode},
    {"abaRouting", &AppLocalizations::abaRouting},
    {"ifsc", &AppLocalizations::ifsc},
    {"swiftCode", &AppLocalizations::swiftCode},
    {"clabe", &AppLocalizations::clabe},
    {"institutionNumber", &AppLocalizations::institutionNumber},
    {"transitNumber", &AppLocalizations::transitNumber},
    {"branchCode", &AppLocalizations::branchCode},
    {"accountNumber", &AppLocalizations::accountNumber},
};

// An id and its getter may differ in name: alipayAccountHint leads to phoneOrEmail, while the
// getter called alipayAccountHint serves as the CNY description below. AUD has its own account
// number hint, separate from the one the other currencies share.
const TextId kFieldHints[] = {
    {"bankCodeHint", &AppLocalizations::bankCodeHint},
    {"bsbHint", &AppLocalizations::bsbHint},
    {"alipayAccountHint", &AppLocalizations::phoneOrEmail},
    {"ibanHint", &AppLocalizations::ibanHint},
    {"sortCodeHint", &AppLocalizations::sortCodeHint},
    {"abaRoutingHint", &AppLocalizations::abaRoutingHint},
    {"ifscHint", &AppLocalizations::ifscHint},
    {"swiftCodeHint", &AppLocalizations::swiftCodeHint},
    {"clabeHint", &AppLocalizations::clabeHint},
    {"institutionNumberHint", &AppLocalizations::institutionNumberHint},
    {"transitNumberHint", &AppLocalizations::transitNumberHint},
    {"branchCodeHint", &AppLocalizations::branchCodeHint},
    {"accountNumberHint", &AppLocalizations::accountNumberLongExample},
    {"accountNumberHintAud", &AppLocalizations::accountNumberExample},
};

// Keyed by currency code, not by a text id. A currency added to the table without a row here gets
// an empty description.
const TextId kDescriptions[] = {
    {"HKD", &AppLocalizations::hkBankDetailsHint},  {"AUD", &AppLocalizations::auBankDetailsHint},
    {"CNY", &AppLocalizations::alipayAccountHint},  {"EUR", &AppLocalizations::sepaIbanHint},
    {"GBP", &AppLocalizations::gbSortCodeHint},     {"USD", &AppLocalizations::usAbaHint},
    {"JPY", &AppLocalizations::jpBankHint},         {"INR", &AppLocalizations::inIfscHint},
    {"IDR", &AppLocalizations::idBankHint},         {"MYR", &AppLocalizations::swiftAccountHint},
    {"THB", &AppLocalizations::thBankHint},         {"VND", &AppLocalizations::vnBankHint},
    {"PHP", &AppLocalizations::phBankHint},         {"TRY", &AppLocalizations::trIbanHint},
    {"PKR", &AppLocalizations::pkIbanHint},         {"SGD", &AppLocalizations::sgBankHint},
    {"AED", &AppLocalizations::aeIbanHint},         {"MXN", &AppLocalizations::mxClabeHint},
    {"CAD", &AppLocalizations::caBankHint},         {"NZD", &AppLocalizations::nzAccountHint},
    {"BDT", &AppLocalizations::bdBankHint},
};

// Scans the table for an exact, case-sensitive match. A miss gives nullopt instead of a text, so
// each caller picks its own fallback: the id itself for labels and hints, an empty string for
// descriptions.
template <std::size_t N>
std::optional<QString> lookUp(const TextId (&table)[N], const QString& id, const AppLocalizations& texts) {
    for (const TextId& entry : table) {
        if (id == QLatin1String(entry.id)) return (texts.*entry.text)();
    }
    return std::nullopt;
}

QString s(const char* text) { return QString::fromLatin1(text); }

// Rows of the table: one account field, two, or three; every currency but CNY asks for
// the street address, the city and a postal code.
PayoutCurrency bank(const char* code, const char* name, const char* label1, const char* hint1) {
    // The values follow the member order of PayoutCurrency, so a member inserted there must be
    // inserted here too. The first four empty braces leave the second and third fields unset, the
    // last two the second postal field.
    return PayoutCurrency{s(code), s(name), true, true, s(label1), s(hint1), {}, {}, {}, {},
                          s("postalCode"), s("enterPostalCode"), {}, {}};
}

PayoutCurrency bank(const char* code, const char* name, const char* label1, const char* hint1, const char* label2,
                    const char* hint2) {
    // Building on the shorter overload keeps the address flags and postal defaults in one place.
    PayoutCurrency currency = bank(code, name, label1, hint1);
    currency.field2Label = s(label2);
    currency.field2Hint = s(hint2);
    return currency;
}

PayoutCurrency bank(const char* code, const char* name, const char* label1, const char* hint1, const char* label2,
                    const char* hint2, const char* label3, const char* hint3) {
    PayoutCurrency currency = bank(code, name, label1, hint1, label2, hint2);
    currency.field3Label = s(label3);
    currency.field3Hint = s(hint3);
    return currency;
}

QList<PayoutCurrency> buildTable() {
    // AUD uses both postal slots: the state takes the first, replacing the postal code, and the
    // postcode takes the second. It is the one row for which hasPostal2() is true.
    PayoutCurrency aud = bank("AUD", "Australian Dollar", "bsb", "bsbHint", "accountNumber", "accountNumberHintAud");
    aud.postalLabel = s("stateProvince");
    aud.postalHint = s("stateHint");
    aud.postal2Label = s("postcode");
    aud.postal2Hint = s("postcodeHint");
    // CNY is paid to an account name without an address, so both address flags are turned off and
    // the postal ids from bank() are cleared, which makes the postal resolvers return empty text.
    PayoutCurrency cny = bank("CNY", "Chinese Yuan", "alipayAccount", "alipayAccountHint");
    cny.streetAddressRequired = false;
    cny.cityPostalRequired = false;
    cny.postalLabel.clear();
    cny.postalHint.clear();
    return {
        bank("HKD", "Hong Kong Dollar", "bankCode", "bankCodeHint", "accountNumber", "accountNumberHint"),
        aud,
        cny,
        bank("EUR", "Euro (SEPA)", "iban", "ibanHint"),
        bank("GBP", "British Pound", "sortCode", "sortCodeHint", "accountNumber", "accountNumberHint"),
        bank("USD", "US Dollar", "abaRouting", "abaRoutingHint", "accountNumber", "accountNumberHint"),
        bank("JPY", "Japanese Yen", "bankCode", "bankCodeHint", "branchCode", "branchCodeHint", "accountNumber",
             "accountNumberHint"),
        bank("INR", "Indian Rupee", "ifsc", "ifscHint", "accountNumber", "accountNumberHint"),
        bank("IDR", "Indonesian Rupiah", "bankCode", "bankCodeHint", "accountNumber", "accountNumberHint"),
        bank("MYR", "Malaysian Ringgit", "swiftCode", "swiftCodeHint", "accountNumber", "accountNumberHint"),
        bank("THB", "Thai Baht", "bankCode", "bankCodeHint", "accountNumber", "accountNumberHint"),
        bank("VND", "Vietnamese Dong", "bankCode", "bankCodeHint", "branchCode", "branchCodeHint", "accountNumber",
             "accountNumberHint"),
        bank("PHP", "Philippine Peso", "bankCode", "bankCodeHint", "accountNumber", "accountNumberHint"),
        bank("TRY", "Turkish Lira", "iban", "ibanHint"),
        bank("PKR", "Pakistani Rupee", "iban", "ibanHint"),
        bank("SGD", "Singapore Dollar", "bankCode", "bankCodeHint", "accountNumber", "accountNumberHint"),
        bank("AED", "UAE Dirham", "iban", "ibanHint"),
        bank("MXN", "Mexican Peso", "clabe", "clabeHint"),
        bank("CAD", "Canadian Dollar", "institutionNumber", "institutionNumberHint", "transitNumber",
             "transitNumberHint", "accountNumber", "accountNumberHint"),
        bank("NZD", "New Zealand Dollar", "accountNumber", "accountNumberHint"),
        bank("BDT", "Bangladeshi Taka", "bankCode", "bankCodeHint", "branchCode", "branchCodeHint", "accountNumber",
             "accountNumberHint"),
    };
}

}  // namespace

const QList<PayoutCurrency>& payoutCurrencyTable() {
    // Built on the first call and kept for the life of the program, so references to it and its
    // entries stay valid.
    static const QList<PayoutCurrency> table = buildTable();
    return table;
}

QString resolveFieldLabel(const QString& labelId, const AppLocalizations& texts) {
    // An id missing from the table comes back unchanged, so a new field shows its raw id rather
    // than a blank label.
    return lookUp(kFieldLabels, labelId, texts).value_or(labelId);
}

QString resolveFieldHint(const QString& hintId, const AppLocalizations& texts) {
    return lookUp(kFieldHints, hintId, texts).value_or(hintId);
}

QString resolvePostalLabel(const PayoutCurrency& currency, const AppLocalizations& texts) {
    // Postal ids are not in kFieldLabels and are matched here instead. Empty stays empty, as for
    // CNY, and an unknown id is returned as it stands.
    if (currency.postalLabel.isEmpty()) return {};
    if (currency.postalLabel == QLatin1String("postalCode")) return texts.postalCode();
    if (currency.postalLabel == QLatin1String("stateProvince")) return texts.stateProvince();
    return currency.postalLabel;
}

QString resolvePostalHint(const PayoutCurrency& currency, const AppLocalizations& texts) {
    if (currency.postalHint.isEmpty()) return {};
    if (currency.postalHint == QLatin1String("enterPostalCode")) return texts.enterPostalCode();
    if (currency.postalHint == QLatin1String("stateHint")) return texts.stateHint();
    return currency.postalHint;
}

std::optional<QString> resolvePostal2Label(const PayoutCurrency& currency, const AppLocalizations& texts) {
    // Nullopt means the currency has no second postal field, which differs from a field whose text
    // is empty.
    if (!currency.postal2Label) return std::nullopt;
    if (*currency.postal2Label == QLatin1String("postcode")) return texts.postcode();
    return currency.postal2Label;
}

std::optional<QString> resolvePostal2Hint(const PayoutCurrency& currency, const AppLocalizations& texts) {
    if (!currency.postal2Hint) return std::nullopt;
    if (*currency.postal2Hint == QLatin1String("postcodeHint")) return texts.postcodeHint();
    return currency.postal2Hint;
}

QString payoutCurrencyDescription(const PayoutCurrency& currency, const AppLocalizations& texts) {
    return lookUp(kDescriptions, currency.code, texts).value_or(QString());
}

QSet<QString> supportedPayoutCodes(const nlohmann::ordered_json& payoutConfiguration) {
    QSet<QString> codes;
    // Anything but an object yields end(), so it is handled like an object without the key.
    const auto found = payoutConfiguration.is_object() ? payoutConfiguration.find("supported_currencies")
                                                       : payoutConfiguration.end();
    if (found != payoutConfiguration.end() && found->is_array()) {
        for (const auto& element : *found) {
            // A non-string element is kept as its JSON text: the number 5 becomes "5". It matches
            // no table code, yet it makes the set non-empty and so prevents the fallback below.
            const std::string text = element.is_string() ? element.get<std::string>() : element.dump();
            // Table codes are upper case and later compared exactly, so "aud" has to become "AUD";
            // both spellings then count once.
            codes.insert(QString::fromStdString(text).toUpper());
        }
    }
    // Reached for a missing key, a value that is not an array, and an empty array alike.
    if (codes.isEmpty()) codes = {QStringLiteral("HKD"), QStringLiteral("AUD"), QStringLiteral("CNY")};
    return codes;
}

QList<PayoutCurrency> orderPayoutCurrencies() {
    // A copy, because the shared table has to keep its own order.
    QList<PayoutCurrency> ordered = payoutCurrencyTable();
    std::sort(ordered.begin(), ordered.end(),
              [](const PayoutCurrency& a, const PayoutCurrency& b) { return a.code < b.code; });
    const auto isCode = [](const char* code) {
        return [code](const PayoutCurrency& entry) { return entry.code == QLatin1String(code); };
    };
    const auto cny = std::find_if(ordered.begin(), ordered.end(), isCode("CNY"));
    if (cny == ordered.end()) return ordered;
    // Copied out first, since erase() invalidates the iterator and removes the entry it points to.
    const PayoutCurrency moved = *cny;
    ordered.erase(cny);
    // Searched after the erase, because removing CNY shifts the entries behind it. The list then
    // ends TRY, USD, CNY, VND; without USD, CNY would go last.
    const auto usd = std::find_if(ordered.begin(), ordered.end(), isCode("USD"));
    ordered.insert(usd == ordered.end() ? ordered.end() : usd + 1, moved);
    return ordered;
}

PayoutCurrency defaultPayoutCurrency(const QList<PayoutCurrency>& ordered, const QSet<QString>& supported) {
    const auto has = [&](const PayoutCurrency& entry) { return supported.contains(entry.code); };
    if (supported.contains(QStringLiteral("AUD"))) {
        const auto aud = std::find_if(ordered.begin(), ordered.end(),
                                      [](const PayoutCurrency& entry) { return entry.code == QLatin1String("AUD"); });
        if (aud != ordered.end()) return *aud;
    }
    // List order decides, not the set's: with HKD and CNY supported, HKD wins because it sorts
    // ahead of the moved CNY.
    const auto first = std::find_if(ordered.begin(), ordered.end(), has);
    if (first != ordered.end()) return *first;
    // With no supported entry the first one is still returned; an empty list gives a currency with
    // an empty code.
    return ordered.isEmpty() ? PayoutCurrency{} : ordered.first();
}

}  // namespace qm
