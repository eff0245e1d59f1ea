#pragma once

#include "app/account/account_page.h"
#include "app/kit/glue/entry_animation.h"

#include <QCoroTask>
#include <QPointer>

class QStackedWidget;

namespace qm {

namespace ui {
class AnimationController;
class Form;
}  // namespace ui

class CodeVerifyPanel;
class Button;
class EmailCodeStep;

// How a new account signs up: a username (registered at once) or an e-mail address (confirmed
// by a six-digit code sent there).
enum class SignupMode { username, email };

// The page of "/register": the form (either mode, the two consents, an optional invite code)
// and, for an e-mail address, the code step. Opened from a purchase, it closes with true
// after a registration and with false when left; otherwise a registration ends on the
// dashboard.
class RegisterScreen : public AccountPage {
    Q_OBJECT
public:
    explicit RegisterScreen(bool fromPurchase);

    bool fromPurchase() const { return m_fromPurchase; }
    SignupMode mode() const { return m_mode; }
    bool verifyStep() const { return m_verifyStep; }
    int resendCountdown() const;

protected:
    void shown() override;
    void build() override;
    void stateChanged() override;

private:
    QWidget* buildFormView();
    QWidget* buildVerifyView();
    QWidget* buildConsents();
    void setMode(SignupMode mode);
    void updateBusy();
    bool validateSignupForm();

    void submitTapped();
    QCoro::Task<> registerWithUsername();
    QCoro::Task<> sendSignupCode();
    void submitCodeIfComplete();
    QCoro::Task<> verifySignupCode(QString code);
    void resendTapped();
    QCoro::Task<> resendSignupCode();
    void backPressed();
    QCoro::Task<> leaveVerifyStep();
    void finishRegistration();
    std::optional<QString> inviteCode() const;

    const bool m_fromPurchase;
    SignupMode m_mode = SignupMode::username;
    QString m_username, m_email, m_password, m_confirm, m_invite;
    bool m_ageConfirmed = true;
    bool m_termsAccepted = true;
    bool m_verifyStep = false;
    EntryAnimation m_entry;
    ui::AnimationController* m_modeAnimation = nullptr;
    EmailCodeStep* m_code;

    QPointer<QStackedWidget> m_views;
    QPointer<QWidget> m_formView;
    QPointer<QWidget> m_verifyView;
    QPointer<ui::Form> m_form;
    QPointer<Button> m_submit;
    QPointer<CodeVerifyPanel> m_verify;
};

}  // namespace qm
