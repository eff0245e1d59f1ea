/*
 * Turns an Error into one line for display: the switch settles three kinds outright, and the
 * others go through substring tests whose order decides ties.
 */
#include "app/service/friendly_error.h"

namespace qm {

QString friendlyErrorMessage(const Error& error) {
    switch (error.kind) {
    case Error::Kind::Network: return QStringLiteral("Network connection error. Please check your internet connection.");
    case Error::Kind::Timeout: return QStringLiteral("Request timed out. Please try again.");
    case Error::Kind::Format: return QStringLiteral("Invalid data format received from server.");
    default: break;
    }
    const QString& text = error.message;
    const auto has = [&](const char* part) { return text.contains(QLatin1String(part)); };
    // The tests are case-sensitive and stop at the first hit: "401 Forbidden" gives the login
    // text, since 401 is tested before Forbidden.
    if (has("401") || has("Unauthorized")) return QStringLiteral("Authentication failed. Please login again.");
    if (has("403") || has("Forbidden")) return QStringLiteral("You do not have permission to perform this action.");
    if (has("404") || has("Not Found")) return QStringLiteral("The requested resource was not found.");
    if (has("500") || has("Internal Server Error")) return QStringLiteral("Server error occurred. Please try again later.");
    if (has("insufficient balance")) return QStringLiteral("Insufficient balance to complete this transaction.");
    // Must stay ahead of the length test, which would swap a long message of this kind for the
    // general line; other text gets that line from 101 characters on.
    if (error.kind == Error::Kind::Other) return text.trimmed();
    if (text.size() <= 100) return text;
    return QStringLiteral("An error occurred. Please try again.");
}

}  // namespace qm
