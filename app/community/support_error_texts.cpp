/*
 * Sorts the service's error texts into families by searching for fixed phrases, then picks the
 * localized message for each family. Both ticket functions ask for a rate limit first, so a text
 * that also fits a later family still gets a wait message. Only a validation error shows part of
 * the service's own wording; the other answers come from the app's texts.
 */
#include "app/community/support_error_texts.h"

#include "app/l10n/app_localizations.h"

#include <QRegularExpression>

namespace qm {
namespace {

bool holdsAny(const QString& text, std::initializer_list<const char*> parts) {
    const QString lower = text.toLower();
    return std::any_of(parts.begin(), parts.end(), [&](const char* part) { return lower.contains(QLatin1String(part)); });
}

// Call this only with a text that holds ": ". Without one, indexOf gives -1, the cut starts at 1
// and the first character is lost.
QString afterFirstSeparator(const QString& text) {
    const QLatin1String separator(": ");
    return text.mid(text.indexOf(separator) + separator.size());
}

}  // namespace

bool isRateLimitError(const QString& text) {
    const QString lower = text.toLower();
    // "Please wait 3 minutes" matches through its two words together; "wait" alone does not.
    return lower.contains(QLatin1String("toomanyrequests")) ||
           (lower.contains(QLatin1String("wait")) && lower.contains(QLatin1String("minute"))) || isDailyTicketLimit(text);
}

bool isDailyTicketLimit(const QString& text) { return holdsAny(text, {"one ticket per day", "try again tomorrow"}); }

std::optional<int> waitMinutesFromError(const QString& text) {
    static const QRegularExpression minutes(QStringLiteral("(\\d+)\\s*minute"));
    const auto match = minutes.match(text.toLower());
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    // A number too large for int counts as none, so the caller falls back to the general wait
    // message.
    if (!ok) return std::nullopt;
    return value;
}

bool isValidationError(const QString& text) { return holdsAny(text, {"badrequest", "must be between", "at least", "characters"}); }

std::optional<QString> validationDetail(const QString& text) {
    if (!text.contains(QLatin1String(": "))) return std::nullopt;
    const QString rest = afterFirstSeparator(text);
    // "A: B: C: D" gives "C: D", and "A: B" gives "B".
    return rest.contains(QLatin1String(": ")) ? afterFirstSeparator(rest) : rest;
}

QString rateLimitMessage(const QString& text, const AppLocalizations& texts) {
    if (isDailyTicketLimit(text)) return texts.ticketDailyLimit();
    if (const auto minutes = waitMinutesFromError(text)) return texts.waitMinutesBeforeSending(*minutes);
    return texts.pleaseWait();
}

QString ticketSubmitErrorMessage(const QString& text, const AppLocalizations& texts) {
    if (isRateLimitError(text)) return rateLimitMessage(text, texts);
    // A validation error without ": " has no detail to show and gets the general message.
    if (isValidationError(text)) return validationDetail(text).value_or(texts.somethingWentWrong());
    return texts.somethingWentWrong();
}

QString ticketReplyErrorMessage(const std::optional<QString>& error, const AppLocalizations& texts) {
    if (!error) return texts.somethingWentWrong();
    if (isRateLimitError(*error)) return rateLimitMessage(*error, texts);
    if (error->toLower().contains(QLatin1String("closed"))) return texts.ticketClosedOpenNew();
    return texts.somethingWentWrong();
}

}  // namespace qm
