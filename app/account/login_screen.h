#pragma once

#include "app/account/account_page.h"
#include "app/kit/glue/entry_animation.h"

#include <QCoroTask>
#include <QPointer>

class QLabel;
class QStackedWidget;

namespace qm {

namespace ui {
class AnimationController;
class Form;
class TextField;
}  // namespace ui

class CodeInput;
class Button;
class IconDisc;
class SegmentedProgress;
class Text;

// The page of "/login": the sign-in view (account and password) and, on the same page, the
// password reset (e-mail and new password, then the six-digit code from the e-mail). A
// successful sign-in or reset ends on the dashboard.
class LoginScreen : public AccountPage {
    Q_OBJECT
public:
    LoginScreen();

    bool resetMode() const { return m_resetMode; }
    int resetStep() const { return m_resetStep; }

protected:
    void shown() override;
    void build() override;
    void stateChanged() override;

private:
    QWidget* buildSignInView();
    QWidget* buildResetView();
    void applyResetStep();
    void updateBusy();

    void signInTapped();
    QCoro::Task<> submitLogin();
    void openPasswordReset();
    void backPressed();
    QCoro::Task<> leaveResetMode();
    void resetActionTapped();
    QCoro::Task<> sendPasswordResetCodeAction();
    QCoro::Task<> confirmPasswordReset();

    // What outlives a rebuild of the views.
    QString m_account, m_password, m_resetEmail, m_newPassword, m_confirmPassword;
    bool m_resetMode = false;
    int m_resetStep = 0;
    EntryAnimation m_entry;
    ui::AnimationController* m_mode = nullptr;

    // The views of the current build.
    QPointer<QStackedWidget> m_views;
    QPointer<QWidget> m_signInView;
    QPointer<QWidget> m_resetView;
    QPointer<ui::Form> m_signInForm;
    QPointer<ui::Form> m_resetForm;
    QPointer<ui::TextField> m_resetEmailField, m_newPasswordField, m_confirmField;
    QPointer<CodeInput> m_code;
    QPointer<Button> m_signInButton, m_sendCodeButton, m_resetButton;
    QPointer<IconDisc> m_resetIcon;
    QPointer<Text> m_resetTitle, m_resetSubtitle, m_delayHint;
    QPointer<SegmentedProgress> m_stepIndicator;
};

}  // namespace qm
