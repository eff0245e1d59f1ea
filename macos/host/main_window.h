#pragma once

#include "common/clock.h"
#include "common/result.h"
#include "macos/host/core_bridge.h"
#include "macos/host/store_kit_bridge.h"
#include "macos/host/window_geometry.h"
#include "platform/toolkit/engine.h"
#include "platform/toolkit/method_channel.h"

#include <QMainWindow>

#include <memory>
#include <optional>

namespace qm {

// The host's only window: it creates the engine that runs App and the two bridges App talks
// to, shows the engine's view as its content, sizes itself as a golden rectangle and serves
// the branding channel "tarbeck/branding".
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The bridges' system is the running host's unless a test gives its own.
    explicit MainWindow(std::optional<CoreBridge::System> system = std::nullopt, storekit::Store* store = nullptr);
    ~MainWindow() override;

    // The window's start-up: engine, bridges, App, size, place, title, branding channel; the
    // core bridge's launch adoption once App's first frame is up (or kAdoptionLimit passed).
    // Fails when App cannot be run; the engine has logged why.
    Result<void> awakeFromNib();
    // A window that is not painted (hidden, minimised) holds the adoption back no longer.
    static constexpr Millis kAdoptionLimit{500};

    toolkit::Engine& engine() { return *m_engine; }
    CoreBridge& coreBridge() { return *m_coreBridge; }
    StoreKitBridge& storeKitBridge() { return *m_storeKitBridge; }

    void installScreenChangeObserver();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sizeWindow();
    void centreWindow();
    void publishPackageInfo();
    void takeTitleFromBundle();
    void openBrandingChannel();
    void adoptAfterFirstFrame();
    void adoptOnce();
    std::optional<ScreenFrames> screenFrames() const;

    std::optional<CoreBridge::System> m_system;
    storekit::Store* m_store;
    std::optional<toolkit::MethodChannel> m_brandingChannel;
    std::unique_ptr<toolkit::Engine> m_engine;
    std::unique_ptr<CoreBridge> m_coreBridge;
    std::unique_ptr<StoreKitBridge> m_storeKitBridge;
    bool m_quarterScreenMinSizeEnabled = false;
    Timer m_adoptionLimit;
    bool m_adopted = false;
    QMetaObject::Connection m_screenChangeObserver;
};

}  // namespace qm
