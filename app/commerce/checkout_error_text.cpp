/*
 * Turns a failure's code and raw text into one localized message through ordered substring tests.
 * checkoutErrorMessage and promoErrorText try paymentKeywordMessage first, then let isNetworkError
 * decide whether networkErrorKind picks the text, and end in a general message.
 * paymentErrorMessage has no code to go by and starts at the network test. The order of the tests
 * decides the result whenever a message holds several keywords.
 */
#include "app/commerce/checkout_error_text.h"

#include "app/l10n/app_localizations.h"

#include <initializer_list>

namespace qm {
namespace {

// The match is case-sensitive and finds parts of words, so callers pass lower-cased text and the
// words must be lower case too.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* word : words) {
        if (text.contains(QLatin1String(word))) return true;
    }
    return false;
}

}  // namespace

QString stripServerPrefix(QStringView message) {
    static const char* const prefixes[] = {"BadRequest:", "Unauthorized:", "Forbidden:", "NotFound:", "TooManyRequests:",
                                           "ServiceUnavailable:", "InternalServerError"};
    const QString trimmed = message.trimmed().toString();
    for (const char* prefix : prefixes) {
        const QLatin1String p(prefix);
        // Only one prefix goes: "BadRequest: NotFound: x" becomes "NotFound: x". Trimming first
        // keeps leading spaces from hiding the prefix.
        if (trimmed.startsWith(p, Qt::CaseInsensitive)) return trimmed.mid(p.size()).trimmed();
    }
    return trimmed;
}

std::optional<QString> paymentKeywordMessage(const AppLocalizations& texts, qint64 code, QStringView message) {
    // These codes give none whatever the text says, so a 403 that mentions the balance goes on to
    // the caller's later tests.
    if (code == 401 || code == 403 || code == 429) return std::nullopt;
    const QString m = stripServerPrefix(message).toLower();
    if (m.isEmpty()) return std::nullopt;
    const bool balance = containsAny(m, {"balance", "wallet"});
    // Must come before the two tests below, which would each claim part of such a message: "Promo
    // cannot be combined with wallet balance" holds both "promo" and "balance".
    if (m.contains(QLatin1String("promo")) && balance) return texts.promoNotWithBalance();
    // "insufficient" counts only beside a balance word; "insufficient rights" gives none.
    if ((m.contains(QLatin1String("insufficient")) && balance) || m.contains(QLatin1String("no wallet available"))) {
        return texts.insufficientBalance();
    }
    if (m.contains(QLatin1String("promo"))) return texts.promoCodeInvalid();
    return std::nullopt;
}

bool isNetworkError(QStringView text) {
    const QString t = text.toString().toLower();
    return containsAny(t, {"timeout", "unable to connect", "connection", "network", "handshake", "ssl", "tls", "empty response",
                           "invalid response"}) ||
           (t.contains(QLatin1String("server")) && t.contains(QLatin1String("unavailable")));
}

// Tests run from specific to general: "connection refused" and "secure connection" must be tried
// before the bare "connection", or they would end as connectionFailed. "Connection timeout"
// answers requestTimedOut, because the time-out is tested first.
QString networkErrorKind(const AppLocalizations& texts, QStringView text) {
    const QString t = text.toString().toLower();
    if (t.contains(QLatin1String("timeout"))) return texts.requestTimedOut();
    if (containsAny(t, {"unable to connect", "connection refused"})) return texts.unableConnectServer();
    if (containsAny(t, {"secure connection", "handshake", "ssl", "tls"})) return texts.secureConnectionFailed();
    if (t.contains(QLatin1String("empty response"))) return texts.emptyServerResponse();
    if (containsAny(t, {"invalid response", "format"})) return texts.invalidServerResponse();
    if (containsAny(t, {"network", "connection"})) return texts.connectionFailed();
    if (t.contains(QLatin1String("server")) && containsAny(t, {"unavailable", "may be"})) return texts.serverMayBeUnavailable();
    // Text that isNetworkError accepts has been answered above, so this line is for text passed in
    // without that test.
    return texts.checkInternetConnection();
}

QString checkoutErrorMessage(const AppLocalizations& texts, qint64 code, QStringView message) {
    if (auto keyword = paymentKeywordMessage(texts, code, message)) return *keyword;
    if (isNetworkError(message)) return networkErrorKind(texts, message);
    return texts.paymentNotCompleted();
}

QString paymentErrorMessage(const AppLocalizations& texts, QStringView error) {
    if (isNetworkError(error)) return networkErrorKind(texts, error);
    return texts.paymentNotCompleted();
}

QString promoErrorText(const AppLocalizations& texts, qint64 code, QStringView message) {
    if (auto keyword = paymentKeywordMessage(texts, code, message)) return *keyword;
    if (isNetworkError(message)) return networkErrorKind(texts, message);
    // The code is consulted last: a 400 whose text mentions "connection" still gets a network
    // message.
    if (code == 400 || code == 404) return texts.promoCodeInvalid();
    return texts.paymentNotCompleted();
}

bool isMethodUnavailableError(QStringView message) {
    const QString m = message.toString().toLower();
    // "min" also matches inside "minimum", as in "payment method requires a minimum amount".
    return containsAny(m, {"invalid payment_method", "payment_method_data", "must be one of", "validation error"}) ||
           (m.contains(QLatin1String("method")) && m.contains(QLatin1String("min")));
}

}  // namespace qm
