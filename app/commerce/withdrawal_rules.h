#pragma once

#include "app/commerce/payout_currencies.h"
#include "app/service/commerce_models.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace qm {

class AppLocalizations;

// The least available balance that may be withdrawn: "min_withdraw_config" made whole,
// A$500.00 when it is missing or not a number; one no whole number holds allows nothing.
std::int64_t minimumWithdrawalCents(const nlohmann::ordered_json& payoutRules);

// What the withdrawal form's summary shows, from the payout configuration.
std::int64_t processingFeeCents(const nlohmann::ordered_json& payoutConfiguration);
double conversionFactor(const nlohmann::ordered_json& payoutConfiguration, const QString& code);
// "3%": the share lost in conversion, a whole number (halves away from zero).
QString conversionFeeText(const nlohmann::ordered_json& payoutConfiguration, const QString& code);
// "580.06": what arrives, in AUD, two decimals (halves away from zero).
QString netPayoutText(std::int64_t balanceCents, const nlohmann::ordered_json& payoutConfiguration, const QString& code);

// The eight texts of the form, as typed.
struct WithdrawalFields {
    QString name;
    QString account1;
    QString account2;
    QString account3;
    QString address;
    QString city;
    QString postal1;
    QString postal2;
};

// Every field the currency shows is filled (lengths play no part).
bool isWithdrawalFormComplete(const PayoutCurrency& currency, const WithdrawalFields& fields);
// The six texts handed to the submit action: trimmed, the account parts and the two
// postal fields joined by blanks, empty where the currency asks for nothing.
WithdrawalRequest withdrawalSubmission(const PayoutCurrency& currency, const WithdrawalFields& fields);

// Validators of the form's fields; each sees the trimmed text and answers the message to
// show, or none.
std::optional<QString> validateHolderName(const QString& text, const QString& emptyMessage, const AppLocalizations& texts);
std::optional<QString> validateSingleAccount(const QString& text, const AppLocalizations& texts);
std::optional<QString> validateRequired(const QString& text, const AppLocalizations& texts);
std::optional<QString> validateStreetAddress(const QString& text, const AppLocalizations& texts);
std::optional<QString> validateCity(const QString& text, const AppLocalizations& texts);
std::optional<QString> validatePostalCode(const QString& text, const AppLocalizations& texts);

}  // namespace qm
