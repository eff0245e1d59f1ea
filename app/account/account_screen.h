#pragma once

#include "app/account/account_page.h"

#include <QCoroTask>
#include <QPointer>

class QStackedWidget;

namespace qm {

namespace ui {
class AnimationController;
class TextField;
}  // namespace ui

class Button;
class CodeVerifyPanel;
class EmailCodeStep;

// The page of "/user": the signed-in account's details with copy actions, and its deletion:
// in one step with the password for a username account, with a code e-mailed to the address
// otherwise. For a guest the same button signs out on this computer, after a warning that
// the guest's data goes with it.
class AccountScreen : public AccountPage {
    Q_OBJECT
public:
    AccountScreen();

    bool deletionView() const { return m_deletionView; }
    bool codeStep() const { return m_codeStep; }
    QString codeError() const;

protected:
    void shown() override;
    void build() override;
    void stateChanged() override;

private:
    QWidget* buildInformationView();
    QWidget* buildDeletionView();
    QWidget* buildPasswordStep();
    QWidget* accountRow(const QString& icon, const QString& label, const QString& value, const QString& viewKey,
                        std::function<void()> copy = {});
    void updateButtons();

    void accountBottomAction();
    void signOutGuest();
    QCoro::Task<> signOutGuestLocally();
    void copyAccountValue(const QString& value, const QString& message);
    void openDeletion();
    void cancelDeletion();
    void continueTapped();
    QCoro::Task<> continueAccountDeletion();
    void verifyTapped();
    QCoro::Task<> verifyDeletionCode(QString code);
    void resendTapped();
    QCoro::Task<> resendDeletionCode();
    void backPressed();
    QCoro::Task<> leaveCodeStep();
    QCoro::Task<> leaveForProfile();

    bool m_deletionView = false;
    bool m_codeStep = false;
    QString m_deletionPassword;
    // Set while this page's own deletion or sign-out ends the session: it leaves by itself.
    bool m_leaving = false;
    EmailCodeStep* m_code;
    ui::AnimationController* m_mode = nullptr;

    QPointer<QStackedWidget> m_steps;
    QPointer<QWidget> m_passwordStep;
    QPointer<ui::TextField> m_passwordField;
    QPointer<Button> m_continue;
    QPointer<CodeVerifyPanel> m_verify;
};

}  // namespace qm
