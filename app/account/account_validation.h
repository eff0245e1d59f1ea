#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace qm {

class AppLocalizations;
struct DiagnosisTexts;

// Eight to twenty ASCII letters and digits, nothing else.
bool isValidUsername(const QString& text);
// An e-mail address as the forms accept it. The whole text must match (a trailing line break
// does not slip through) and \w stays ASCII.
const QRegularExpression& emailPattern();
bool matchesEmailPattern(const QString& text);

// A form validator's answer: the text to show under the field, or none when the value is fine.
using FieldProblem = std::optional<QString>;

// The sign-in account: an address (by its "@") or a username, trimmed.
FieldProblem validateLoginAccount(const AppLocalizations& texts, const QString& text);
// The reset address: a username is explained; the address is checked as typed.
FieldProblem validateResetEmail(const AppLocalizations& texts, const QString& text);
// The new password and its confirmation of a reset, checked after the form.
FieldProblem resetPasswordProblem(const AppLocalizations& texts, const QString& password, const QString& confirmation);

// The registration form's fields.
FieldProblem validateSignupUsername(const AppLocalizations& texts, const QString& text);
FieldProblem validateSignupEmail(const AppLocalizations& texts, const QString& text);
FieldProblem validateSignupPassword(const AppLocalizations& texts, const QString& text);
FieldProblem validateSignupConfirmation(const AppLocalizations& texts, const QString& password, const QString& confirmation);

inline constexpr int kMinPasswordLength = 8;

// Whether a failed code check names the code, so the code boxes are marked: "verification"
// or "invalid" in any case, and "code" too when it counts.
enum class CodeWord { ignored, counts };
bool namesTheCode(const QString& failure, CodeWord codeWord);

// The sign-in's texts for each reason the service could not be found, each ending with the
// support address.
DiagnosisTexts discoveryFailureTexts(const AppLocalizations& texts, const QString& supportAddress);

}  // namespace qm
