#pragma once

#include <QString>

#include <optional>

// How the support pages read the service's error texts, and the message each family shows.
namespace qm {

class AppLocalizations;

// All tests are plain substring tests on the lower-cased text.
bool isRateLimitError(const QString& text);
bool isDailyTicketLimit(const QString& text);
// The number before the first "minute"; none without one.
std::optional<int> waitMinutesFromError(const QString& text);
bool isValidationError(const QString& text);
// The text after at most two "<prefix>: " parts; none when it holds no ": ".
std::optional<QString> validationDetail(const QString& text);

// The daily-limit, the wait-minutes or the general wait message.
QString rateLimitMessage(const QString& text, const AppLocalizations& texts);
// A failed new ticket: rate limit, validation detail, else "Something went wrong".
QString ticketSubmitErrorMessage(const QString& text, const AppLocalizations& texts);
// A failed reply: rate limit, a closed ticket, else "Something went wrong".
QString ticketReplyErrorMessage(const std::optional<QString>& error, const AppLocalizations& texts);

}  // namespace qm
