/*
 * Works out the amounts of a withdrawal and checks and packs what the user typed, without keeping
 * any state. The amounts come from loosely shaped JSON: a missing or mistyped entry gives a
 * fallback value instead of an error. The processing fee and the conversion factor both feed the
 * net payout text, while the fee percentage uses the factor alone. The completeness check and the
 * submission read the same flags of the currency, so a new field has to be added to both. The
 * validators are separate from that check: they pick the message for a single text and also look
 * at its length.
 */
#include "app/commerce/withdrawal_rules.h"

#include "app/l10n/app_localizations.h"
#include "common/json.h"

#include <cmath>
#include <limits>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// Rounds halves away from zero after dropping the noise that binary fractions add (0.97
// of 59800 cents must give 58006, not 58005.999...).
double roundHalfAway(double value, int decimals) {
    // Rounding first at six further decimals removes the binary noise but keeps real fractions.
    // For 1.005 and two decimals the product is 100.49999999999999, which is cleaned to 100.5 and
    // becomes 1.01, while 100.4999 still rounds down to 100.
    const double scale = std::pow(10.0, decimals);
    const double cleaned = std::round(value * scale * 1e6) / 1e6;
    return std::round(cleaned) / scale;
}

QString fixed(double value, int decimals) {
    const double rounded = roundHalfAway(value, decimals);
    // Negative zero compares equal to 0.0, so a value such as -0.3 without decimals is written as
    // "0" and carries no minus sign.
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', decimals);
}

std::optional<QString> limited(const QString& text, int maxLength, const QString& emptyMessage, const QString& tooLong) {
    if (text.isEmpty()) return emptyMessage;
    // size() counts UTF-16 units, so an emoji outside the basic plane uses up two. A text of
    // exactly maxLength passes.
    if (text.size() > maxLength) return tooLong;
    return std::nullopt;
}

QString joined(std::initializer_list<QString> parts) {
    QStringList list;
    // Each part is trimmed on its own, so " 12 " and "34 " give "12 34". An empty part would still
    // add its blank.
    for (const QString& part : parts) list.append(part.trimmed());
    return list.join(QLatin1Char(' '));
}

}  // namespace

std::int64_t minimumWithdrawalCents(const Json& payoutRules) {
    constexpr std::int64_t kDefaultMinimum = 50'000;
    const auto found = payoutRules.is_object() ? payoutRules.find("min_withdraw_config") : payoutRules.end();
    if (found == payoutRules.end() || !found->is_number()) return kDefaultMinimum;
    // The largest value stands for "not allowed" here. Falling back to the default instead would
    // open withdrawals under a rule that could not be read.
    return wholeNumber(*found).value_or(std::numeric_limits<std::int64_t>::max());
}

std::int64_t processingFeeCents(const Json& payoutConfiguration) {
    if (!payoutConfiguration.is_object()) return 0;
    const auto fee = payoutConfiguration.find("withdrawal_fee_config");
    if (fee == payoutConfiguration.end()) return 0;
    // Unlike the minimum, a fee that cannot be made whole counts as no fee.
    return wholeNumber(*fee).value_or(0);
}

double conversionFactor(const Json& payoutConfiguration, const QString& code) {
    if (!payoutConfiguration.is_object()) return 1.0;
    const auto rates = payoutConfiguration.find("rate_fee_config");
    if (rates == payoutConfiguration.end() || !rates->is_object()) return 1.0;
    const auto rate = rates->find(code.toStdString());
    if (rate == rates->end() || !rate->is_number()) return 1.0;
    const double factor = rate->get<double>();
    // A factor that is not finite would spread into every amount computed from it, whereas 1.0
    // means that nothing is lost in conversion.
    return std::isfinite(factor) ? factor : 1.0;
}

QString conversionFeeText(const Json& payoutConfiguration, const QString& code) {
    // A factor of 0.97 gives "3%", 0.975 gives 2.5 and so "3%", and the fallback of 1.0 gives
    // "0%".
    return fixed((1.0 - conversionFactor(payoutConfiguration, code)) * 100.0, 0) + QLatin1Char('%');
}

// The fee comes off before the conversion, so the order matters: 60000 cents less a fee of 200 are
// 59800, times 0.97 are 58006, shown as "580.06".
QString netPayoutText(std::int64_t balanceCents, const Json& payoutConfiguration, const QString& code) {
    // Whole cents first, so the two decimals are the cents that arrive.
    const double cents = static_cast<double>(balanceCents - processingFeeCents(payoutConfiguration)) *
                         conversionFactor(payoutConfiguration, code);
    return fixed(roundHalfAway(cents, 0) / 100.0, 2);
}

bool isWithdrawalFormComplete(const PayoutCurrency& currency, const WithdrawalFields& fields) {
    // Blanks alone do not count as filled, which matches the trimming done for the submission.
    const auto filled = [](const QString& text) { return !text.trimmed().isEmpty(); };
    if (!filled(fields.name) || !filled(fields.account1)) return false;
    if (currency.hasField2() && !filled(fields.account2)) return false;
    if (currency.hasField3() && !filled(fields.account3)) return false;
    if (currency.streetAddressRequired && !filled(fields.address)) return false;
    if (currency.cityPostalRequired && !filled(fields.city)) return false;
    if (!currency.postalLabel.isEmpty() && !filled(fields.postal1)) return false;
    if (currency.hasPostal2() && !filled(fields.postal2)) return false;
    return true;
}

WithdrawalRequest withdrawalSubmission(const PayoutCurrency& currency, const WithdrawalFields& fields) {
    WithdrawalRequest submission;
    submission.name = fields.name.trimmed();
    // Three parts are tested before two, because a currency that answers yes to both would
    // otherwise lose its third part.
    if (currency.hasField3()) {
        submission.account = joined({fields.account1, fields.account2, fields.account3});
    } else if (currency.hasField2()) {
        submission.account = joined({fields.account1, fields.account2});
    } else {
        submission.account = fields.account1.trimmed();
    }
    // Texts the currency does not ask for are left out even when the caller passes them in.
    if (currency.streetAddressRequired) submission.address = fields.address.trimmed();
    if (currency.cityPostalRequired) {
        submission.city = fields.city.trimmed();
        submission.post = currency.hasPostal2() ? joined({fields.postal1, fields.postal2}) : fields.postal1.trimmed();
    }
    submission.targetCurrency = currency.code;
    return submission;
}

// The caller supplies the message for an empty name; the other validators take theirs from the
// catalogue.
std::optional<QString> validateHolderName(const QString& text, const QString& emptyMessage, const AppLocalizations& texts) {
    return limited(text.trimmed(), 100, emptyMessage, texts.nameTooLong());
}

std::optional<QString> validateSingleAccount(const QString& text, const AppLocalizations& texts) {
    return limited(text.trimmed(), 100, texts.enterAccountNumber(), texts.accountNumberTooLong());
}

// Sets no upper length, unlike its neighbours.
std::optional<QString> validateRequired(const QString& text, const AppLocalizations& texts) {
    if (text.trimmed().isEmpty()) return texts.required();
    return std::nullopt;
}

std::optional<QString> validateStreetAddress(const QString& text, const AppLocalizations& texts) {
    return limited(text.trimmed(), 200, texts.enterStreetAddress(), texts.addressTooLong());
}

std::optional<QString> validateCity(const QString& text, const AppLocalizations& texts) {
    return limited(text.trimmed(), 100, texts.enterCity(), texts.cityNameTooLong());
}

std::optional<QString> validatePostalCode(const QString& text, const AppLocalizations& texts) {
    return limited(text.trimmed(), 20, texts.enterPostalCode(), texts.postalCodeTooLong());
}

}  // namespace qm
