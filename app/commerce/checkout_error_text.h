#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The checkout never shows the service's raw failure text: these turn a failure into one of
// a fixed set of catalogue texts by keywords of its lower-case form.
namespace qm {

class AppLocalizations;

// A failed call that answered (code other than 0).
QString checkoutErrorMessage(const AppLocalizations& texts, qint64 code, QStringView message);
// A failure raised on the way, by its text.
QString paymentErrorMessage(const AppLocalizations& texts, QStringView error);
// A failed promo request: like checkoutErrorMessage, and codes 400 and 404 say the code is invalid.
QString promoErrorText(const AppLocalizations& texts, qint64 code, QStringView message);

// The text for a message about promo codes or the balance; none for 401, 403 and 429.
std::optional<QString> paymentKeywordMessage(const AppLocalizations& texts, qint64 code, QStringView message);
bool isNetworkError(QStringView text);
QString networkErrorKind(const AppLocalizations& texts, QStringView text);
// Drops the first of the service's prefixes ("BadRequest:", ...) the trimmed message begins with.
QString stripServerPrefix(QStringView message);
// The service's complaint about a payment method it cannot take.
bool isMethodUnavailableError(QStringView message);

}  // namespace qm
