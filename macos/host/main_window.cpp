#include "macos/host/main_window.h"

#include "platform/foundation/bundle.h"
#include "platform/toolkit/first_frame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace qm {

MainWindow::MainWindow(std::optional<CoreBridge::System> system, storekit::Store* store) : m_system(std::move(system)), m_store(store) {
    setWindowTitle(QStringLiteral("Quillmoor"));  // until the bundle or App names it
}

MainWindow::~MainWindow() {
    QObject::disconnect(m_screenChangeObserver);
    // The channels go before the engine whose messenger they were made on.
    m_brandingChannel.reset();
    m_storeKitBridge.reset();
    m_coreBridge.reset();
}

Result<void> MainWindow::awakeFromNib() {
    // The bridges come before App runs, so App's first calls find their handlers.
    m_engine = std::make_unique<toolkit::Engine>(QStringLiteral("main engine"));
    toolkit::BinaryMessenger& messenger = m_engine->messenger();
    m_coreBridge = std::make_unique<CoreBridge>(m_system ? *m_system : CoreBridge::hostSystem());
    m_coreBridge->setup(messenger);
    m_storeKitBridge = std::make_unique<StoreKitBridge>(m_store ? *m_store : storekit::Store::shared());
    m_storeKitBridge->setup(messenger);
    publishPackageInfo();
    if (auto ran = m_engine->run(); !ran) return ran;
    setCentralWidget(m_engine->view());
    sizeWindow();
    centreWindow();
    takeTitleFromBundle();
    openBrandingChannel();
    adoptAfterFirstFrame();
    // No other platform plugins to register: the toolkit's services (URL launcher, clipboard,
    // haptics) are process-wide and App, in this process, calls them directly.
    return {};
}

void MainWindow::adoptAfterFirstFrame() {
    new toolkit::FirstFrameWatch(m_engine->view(), [this] { adoptOnce(); }, this);
    m_adoptionLimit = (m_system ? m_system->clock : Clock::instance()).singleShot(kAdoptionLimit, [this] { adoptOnce(); });
}

void MainWindow::adoptOnce() {
    if (std::exchange(m_adopted, true)) return;
    m_adoptionLimit.cancel();
    m_coreBridge->adoptAtLaunch();
}

std::optional<ScreenFrames> MainWindow::screenFrames() const {
    const QScreen* screen = this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return ScreenFrames{screen->geometry(), screen->availableGeometry()};
}

void MainWindow::sizeWindow() {
    const auto frames = screenFrames();
    const WindowGeometry geometry = initialWindowGeometry(frames);
    if (geometry.minimumSize) {
        m_quarterScreenMinSizeEnabled = true;
        setMinimumSize(*geometry.minimumSize);
        installScreenChangeObserver();
        // No zoom: the window keeps its golden shape.
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    }
    resize(geometry.contentSize);
}

void MainWindow::centreWindow() {
    if (const auto frames = screenFrames()) move(centredOrigin(*frames, size()));
}

// App, in this process, reads the package information from the application: its version text
// is the bundle's, so the About card and the landing can show it.
void MainWindow::publishPackageInfo() {
    const QVariant version = foundation::Bundle::main().infoValue(QStringLiteral("CFBundleShortVersionString"));
    if (version.typeId() == QMetaType::QString) QCoreApplication::setApplicationVersion(version.toString());
}

void MainWindow::takeTitleFromBundle() {
    const QVariant name = foundation::Bundle::main().infoValue(QStringLiteral("CFBundleDisplayName"));
    if (name.typeId() == QMetaType::QString) setWindowTitle(name.toString());
}

void MainWindow::openBrandingChannel() {
    m_brandingChannel.emplace(QStringLiteral("tarbeck/branding"), m_engine->messenger());
    const QPointer<MainWindow> self(this);
    m_brandingChannel->setMethodCallHandler([self](const toolkit::MethodCall& call, toolkit::MethodReply reply) {
        if (call.method != QLatin1String("setTitle")) return reply.notImplemented();
        const auto title = call.arguments.string();
        if (!title || title->isEmpty()) return reply.error(QStringLiteral("invalid_title"), QStringLiteral("A title is required"));
        if (self) self->setWindowTitle(*title);
        reply.success();
    });
}

void MainWindow::installScreenChangeObserver() {
    if (m_screenChangeObserver) return;
    winId();  // the native window exists from here on, and with it its screen
    const QPointer<MainWindow> self(this);
    m_screenChangeObserver = connect(windowHandle(), &QWindow::screenChanged, this, [self] {
        if (!self || !self->m_quarterScreenMinSizeEnabled) return;
        self->setMinimumSize(quarterScreenContentMinSize(self->screenFrames()));
    });
}

// The content keeps the golden ratio: the height follows the width.
void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!m_quarterScreenMinSizeEnabled) return;
    const int height = int(std::round(event->size().width() / kGoldenRatio));
    if (std::abs(height - event->size().height()) > 1) resize(event->size().width(), height);
}

}  // namespace qm
