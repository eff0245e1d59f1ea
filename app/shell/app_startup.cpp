#include "app/shell/app_startup.h"

#include "app/connection/core_channel_client.h"
#include "app/service/distribution_channel.h"
#include "common/startup_trace.h"
#include "common/async.h"
#include "platform/toolkit/app_context.h"
#include "platform/toolkit/first_frame.h"
#include "platform/toolkit/ui/app_lifecycle.h"
#include "platform/toolkit/ui/asset_image.h"

#include <QWidget>

namespace qm {

AppStartup::AppStartup(toolkit::AppContext& context, Services services)
    : m_context(context), m_services(std::move(services)) {}

AppStartup::~AppStartup() = default;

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
    const Shared<void> painted;
    const toolkit::FirstFrameWatch watch(root, [painted] { painted.complete(); });
    m_context.setRootWidget(root);
    auto framed = waitAtMost(painted, kFirstFrameLimit);
    co_await std::move(framed);
    painted.complete();  // a frame that never came (a hidden window) still lets its waiter go
    firstFrame.complete();
    co_await service;
    markStartup(QStringLiteral("storage ready"));
    detach(m_services.ensureStarted(), "ensureStarted");
}

}  // namespace qm
