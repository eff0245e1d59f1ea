#pragma once

#include "common/clock.h"
#include "platform/toolkit/ui/page.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>

namespace qm {

class ApiProvider;
class LandingScene;
class LandingStatusStrip;
namespace ui { class AnimationController; }

// The first page: while it shows four readiness checks it brings the app to a usable state
// (service start-up, account refresh, silent guest account, the shop's public data), then
// fades out and goes to the dashboard. With a verified session and a cached membership at
// hand it leaves at once and lets that work finish in the background.
class LandingScreen : public ui::Page {
    Q_OBJECT
public:
    static constexpr Millis kExitDuration{420};
    static constexpr Millis kSettingsLimit{1500};
    static constexpr Millis kStartLimit{8000};
    static constexpr Millis kRefreshLimit{8000};
    static constexpr Millis kGuestLimit{10'000};
    static constexpr Millis kShopLimit{8000};

    LandingScreen();

    void markCheckReady(const QString& id);
    void enterDashboard();
    const QSet<QString>& readyChecks() const { return m_readyChecks; }

    // The account checks; they run on after the page has gone, when its calls do nothing.
    static QCoro::Task<> runAccountChecks(QPointer<LandingScreen> page, QPointer<ApiProvider> api);

protected:
    void shown() override;
    void afterFirstFrame() override;
    void closed() override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    QCoro::Task<> runStartupChecks();
    QCoro::Task<bool> canEnterFast(QPointer<ApiProvider> api);
    QString versionText() const;

    ui::AnimationController* m_exitController;
    QSet<QString> m_readyChecks;
    Timer m_enterTimer;
    LandingScene* m_scene = nullptr;
    LandingStatusStrip* m_strip = nullptr;
    bool m_leaving = false;
    bool m_framed = false;
};

}  // namespace qm
