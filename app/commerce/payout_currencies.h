#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace qm {

class AppLocalizations;

// One currency the wallet can be paid out in, and what the withdrawal form asks for it.
// Labels and hints are ids that the resolve functions below turn into catalogue texts.
struct PayoutCurrency {
    QString code;
    QString name;  // English, shown unchanged in every language
    bool streetAddressRequired = true;
    bool cityPostalRequired = true;
    QString field1Label;
    QString field1Hint;
    std::optional<QString> field2Label;
    std::optional<QString> field2Hint;
    std::optional<QString> field3Label;
    std::optional<QString> field3Hint;
    QString postalLabel;
    QString postalHint;
    std::optional<QString> postal2Label;
    std::optional<QString> postal2Hint;

    bool hasField2() const { return field2Label.has_value(); }
    bool hasField3() const { return field3Label.has_value(); }
    bool hasPostal2() const { return postal2Label.has_value(); }
};

// The 21 payout currencies in table order.
const QList<PayoutCurrency>& payoutCurrencyTable();

QString resolveFieldLabel(const QString& labelId, const AppLocalizations& texts);
QString resolveFieldHint(const QString& hintId, const AppLocalizations& texts);
QString resolvePostalLabel(const PayoutCurrency& currency, const AppLocalizations& texts);
QString resolvePostalHint(const PayoutCurrency& currency, const AppLocalizations& texts);
std::optional<QString> resolvePostal2Label(const PayoutCurrency& currency, const AppLocalizations& texts);
std::optional<QString> resolvePostal2Hint(const PayoutCurrency& currency, const AppLocalizations& texts);
QString payoutCurrencyDescription(const PayoutCurrency& currency, const AppLocalizations& texts);

// Upper-cased codes of the configuration's "supported_currencies"; HKD, AUD and CNY when
// it names none.
QSet<QString> supportedPayoutCodes(const nlohmann::ordered_json& payoutConfiguration);
// Every currency, alphabetical by code, with CNY moved to just after USD.
QList<PayoutCurrency> orderPayoutCurrencies();
// AUD when supported, else the first supported entry, else the first entry.
PayoutCurrency defaultPayoutCurrency(const QList<PayoutCurrency>& ordered, const QSet<QString>& supported);

}  // namespace qm
