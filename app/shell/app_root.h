#pragma once

#include "common/liveness.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

namespace qm {

namespace toolkit { class BinaryMessenger; }
namespace ui { class Router; }

class ApiService;
class ApiTransport;
class CoreChannelClient;
class KeyValueStore;
class LocalizationScope;
class RuleSetHelper;
class TlxTunnelControl;
class WindowTitleUpdater;

// Process-wide: what the service's unauthorised callback runs. The app root fills it with
// its session-notice check and never clears it.
extern std::function<void()> sessionNoticeHook;

// App's root view: it provides the settings store, the tunnel provider, the app state and
// the links between screens to every page, follows the settings' theme and language, and
// holds the routed application with the window-title updater around it.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ApiService& apiService;
        ApiTransport& transport;
        KeyValueStore& preferences;
        CoreChannelClient& coreChannelClient;
        toolkit::BinaryMessenger& messenger;
    };

    explicit AppRoot(Services services, QWidget* parent = nullptr);
    ~AppRoot() override;

    ui::Router* router() const { return m_router; }
    LocalizationScope* localization() const { return m_localization; }
    bool noticeShowing() const { return m_noticeShowing; }

    // One session notice at a time: it is shown after the next frame unless one is already
    // scheduled or on screen.
    void scheduleSessionNoticeCheck();

private:
    QObject* createApiProvider();
    void applySettings();
    void showSessionNotice();
    QCoro::Task<> signOut(bool goToLogin);

    Services m_services;
    std::unique_ptr<RuleSetHelper> m_ruleSets;
    std::unique_ptr<TlxTunnelControl> m_tunnelControl;
    LocalizationScope* m_localization;
    QWidget* m_scope;  // the views below the providers
    ui::Router* m_router = nullptr;
    WindowTitleUpdater* m_titleUpdater = nullptr;
    bool m_noticeShowing = false;
    LifeToken m_life;  // last member: ends first, before the widget tears down its children
};

}  // namespace qm
