/*
 * Checks what is typed into the account forms and picks the localized text to show when it is
 * wrong; an empty optional means the value passes. Two patterns carry the format rules for
 * usernames and addresses, and the validators choose between them or compare lengths and
 * confirmations. Two helpers deal with failures instead: one decides whether a failed code check
 * concerns the code, the other fills a table of contact texts. Nothing is kept between calls
 * except the compiled patterns.
 */
#include "app/account/account_validation.h"

#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"

namespace qm {
bool isValidUsername(const QString& text) {
    // Without the anchoring a match inside the text would do, and "ab cdefgh12" would pass on its
    // second part.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{8,20}")));
    return pattern.match(text).hasMatch();
}

const QRegularExpression& emailPattern() {
    // Without the Unicode-properties option \w is [A-Za-z0-9_]; the hyphen stands last in
    // each class so it is a character, not a range.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([\w.-]+@([\w-]+\.)+[\w-]{2,4})")));
    return pattern;
}

bool matchesEmailPattern(const QString& text) { return emailPattern().match(text).hasMatch(); }

FieldProblem validateLoginAccount(const AppLocalizations& texts, const QString& text) {
    const QString account = text.trimmed();
    if (account.isEmpty()) return texts.enterEmailOrUsername();
    const bool valid = account.contains(QLatin1Char('@')) ? matchesEmailPattern(account) : isValidUsername(account);
    if (!valid) return texts.enterValidEmailOrUsername();
    return std::nullopt;
}

FieldProblem validateResetEmail(const AppLocalizations& texts, const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return texts.enterEmail();
    if (!trimmed.contains(QLatin1Char('@')) && isValidUsername(trimmed)) return texts.usernameAccountNoReset();
    if (!matchesEmailPattern(text)) return texts.enterValidEmail();
    return std::nullopt;
}

FieldProblem resetPasswordProblem(const AppLocalizations& texts, const QString& password, const QString& confirmation) {
    // A mismatch is reported before the length, so "abc" against "abd" shows the mismatch text.
    if (password != confirmation) return texts.passwordsMismatch();
    if (password.size() < kMinPasswordLength) return texts.passwordTooShort();
    return std::nullopt;
}

FieldProblem validateSignupUsername(const AppLocalizations& texts, const QString& text) {
    const QString username = text.trimmed();
    if (username.isEmpty()) return texts.enterUsername();
    if (!isValidUsername(username)) return texts.usernameRule();
    return std::nullopt;
}

FieldProblem validateSignupEmail(const AppLocalizations& texts, const QString& text) {
    if (text.isEmpty() || !matchesEmailPattern(text)) return texts.enterValidEmail();
    return std::nullopt;
}

FieldProblem validateSignupPassword(const AppLocalizations& texts, const QString& text) {
    if (text.size() < kMinPasswordLength) return texts.passwordTooShortAlt(kMinPasswordLength);
    return std::nullopt;
}

FieldProblem validateSignupConfirmation(const AppLocalizations& texts, const QString& password, const QString& confirmation) {
    // Two blank fields do not count as a match.
    if (confirmation.isEmpty() || confirmation != password) return texts.passwordsMismatch();
    return std::nullopt;
}

bool namesTheCode(const QString& failure, CodeWord codeWord) {
    const QString lower = failure.toLower();
    return lower.contains(QLatin1String("verification")) || lower.contains(QLatin1String("invalid")) ||
           (codeWord == CodeWord::counts && lower.contains(QLatin1String("code")));
}

DiagnosisTexts discoveryFailureTexts(const AppLocalizations& texts, const QString& supportAddress) {
    DiagnosisTexts diagnosis;
    const auto set = [&](DiscoveryFailureReason reason, QString text) {
        // The enumerator's value is the index, so a reason without a call below keeps whatever
        // text DiagnosisTexts starts with.
        diagnosis.texts[static_cast<std::size_t>(reason)] = std::move(text);
    };
    set(DiscoveryFailureReason::noNetwork, texts.errorNoNetworkContact(supportAddress));
    set(DiscoveryFailureReason::serverUnreachable, texts.errorServerUnreachableContact(supportAddress));
    set(DiscoveryFailureReason::bitlyBlocked, texts.errorShortenerBlockedContact(supportAddress));
    set(DiscoveryFailureReason::cloudflareBlocked, texts.errorCloudflareBlockedContact(supportAddress));
    set(DiscoveryFailureReason::githubBlocked, texts.errorCdnBlockedContact(supportAddress));
    set(DiscoveryFailureReason::unknown, texts.errorUnknownContact(supportAddress));
    return diagnosis;
}

}  // namespace qm
