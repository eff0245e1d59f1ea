#include "app/shell/app_startup.h"

#include "app/connection/core_channel_client.h"
#include "app/service/distribution_channel.h"
#include "common/startup_trace.h"
#include "common/async.h"
#include "platform/toolkit/app_context.h"
#include "platform/toolkit/ui/app_lifecycle.h"
#include "platform/toolkit/ui/asset_image.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace qm {

AppStartup::AppStartup(toolkit::AppContext& context, Services services)
    : m_context(context), m_services(std::move(services)) {}

AppStartup::~AppStartup() = default;

namespace {

// Completes once a widget inside `root` has been painted and that paint pass has ended.
class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(QWidget* root) : m_root(root) { qApp->installEventFilter(this); }
    ~FirstFrameWatch() override { qApp->removeEventFilter(this); }

    Shared<void> painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_seen || event->type() != QEvent::Paint || !m_root) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != m_root && !m_root->isAncestorOf(widget))) return false;
        m_seen = true;
        // Queued: the frame is drawn and flushed first.
        QMetaObject::invokeMethod(this, [painted = m_painted] { painted.complete(); }, Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QWidget> m_root;
    Shared<void> m_painted;
    bool m_seen = false;
};

}  // namespace

QCoro::Task<> AppStartup::run() {
    beginStartupTrace();
    // The binding is the lifecycle observer list that providers register with.
    ui::AppLifecycle::instance();
    ui::ImageCache::instance().setMaximumBytes(kImageCacheBytes);
    // The desktop window has no system bars to draw under, so there is no edge-to-edge mode to ask for.
    m_client = std::make_unique<CoreChannelClient>(m_context.messenger());
    rememberDistributionChannel(co_await m_client->getDistributionChannel());
    const Shared<void> firstFrame;
    const auto service = Shared<void>::run(m_services.initializeService(firstFrame));
    QWidget* root = m_services.buildRoot(*m_client);
    const FirstFrameWatch watch(root);
    m_context.setRootWidget(root);
    auto painted = waitAtMost(watch.painted(), kFirstFrameLimit);
    co_await std::move(painted);
    firstFrame.complete();
    co_await service;
    markStartup(QStringLiteral("storage ready"));
    detach(m_services.ensureStarted(), "ensureStarted");
}

}  // namespace qm
