#pragma once

#include "app/account/account_page.h"

#include <QCoroTask>
#include <QPointer>

namespace qm {

namespace ui { class AnimationController; }

class ConfirmDialog;
class ExpandableSectionCard;

// The profile tab ("/profile"): the account card with its entry tiles (or, signed out, the
// sign-in card that pulses with the login guide), the theme and language settings, the legal
// texts and support, the speed rating, the homepage and the about card, and the sign-out.
class ProfileScreen : public AccountPage {
    Q_OBJECT
public:
    explicit ProfileScreen(bool showLoginGuide);

    bool showLoginGuide() const { return m_showLoginGuide; }
    QString expandedSection() const { return m_expandedSection; }
    bool isPulsing() const;

    // The refresh of the header button and the pull: the account, then (signed in) the
    // membership, devices, referral code and statistics, then the configuration and the
    // support tickets' cache.
    QCoro::Task<> refreshProfile();

protected:
    void shown() override;
    void closed() override;
    void build() override;
    void stateChanged() override;
    void routeStateChanged() override;

private:
    QWidget* buildAccountSection();
    QWidget* buildSignedInAccount();
    QWidget* buildSignedOutAccount();
    QWidget* buildSupportEntry();
    QWidget* buildLogoutRow();
    void refreshState();
    void followLoginGuide();

    QCoro::Task<> refreshProfileData(QPointer<ApiProvider> provider);
    QCoro::Task<> refreshTicketCache(QPointer<ApiProvider> provider);
    void copyUserId();
    void supportEntryTapped();
    void showLogoutDialog();
    QCoro::Task<> performLogout(QPointer<ConfirmDialog> dialog, bool guest);
    void toggleAbout();

    bool m_showLoginGuide;
    QString m_expandedSection;
    ui::AnimationController* m_pulse = nullptr;
    bool m_statePending = false;

    QPointer<QWidget> m_accountSlot;
    QPointer<QWidget> m_supportSlot;
    QPointer<QWidget> m_rateSlot;
    QPointer<QWidget> m_logoutSlot;
    QPointer<ExpandableSectionCard> m_aboutCard;
};

}  // namespace qm
