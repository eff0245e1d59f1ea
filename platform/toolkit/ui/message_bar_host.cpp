#include "platform/toolkit/ui/message_bar_host.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/transition_effect.h"

#include <QWidget>

#include <algorithm>
#include <functional>

namespace qm::ui {
namespace {

constexpr char kKeepClear[] = "qmKeepClearOfMessageBars";

// The visible marked widgets below `root`, in its coordinates.
QList<QRectF> keepClearRects(QWidget* root) {
    QList<QRectF> rects;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->property(kKeepClear).toBool() || !widget->isVisible()) continue;
        rects.push_back(QRectF(QRect(widget->mapTo(root, QPoint(0, 0)), widget->size())));
    }
    return rects;
}

}  // namespace

void keepClearOfMessageBars(QWidget* widget) { widget->setProperty(kKeepClear, true); }

QRectF messageBarRect(const QRectF& area, QSizeF size, const QList<QRectF>& keepClear, double gap) {
    const double left = area.center().x() - size.width() / 2;
    const auto barAt = [&](double bottom) { return QRectF(left, bottom - size.height(), size.width(), size.height()); };
    QList<double> bottoms{area.bottom()};
    for (const QRectF& rect : keepClear) bottoms.push_back(std::min(area.bottom(), rect.top() - gap));
    std::sort(bottoms.begin(), bottoms.end(), std::greater<>());
    for (double bottom : bottoms) {
        const QRectF bar = barAt(bottom);
        if (bar.top() < area.top()) break;
        if (std::none_of(keepClear.begin(), keepClear.end(), [&](const QRectF& rect) { return bar.intersects(rect); }))
            return bar;
    }
    return barAt(area.bottom());
}

MessageBarHost::MessageBarHost(OverlayHost* host)
    : QObject(host), m_host(host), m_presence(new AnimationController(Millis(0), this)) {
    connect(host, &OverlayHost::rootResized, this, [this] { layoutBar(); });
    connect(m_presence, &AnimationController::settled, this, [this] {
        if (!m_leaving) return;
        // The exit has ended: the bar goes and the next one may enter.
        m_leaving = false;
        if (m_current) {
            Q_EMIT barHidden(m_current);
            m_current->deleteLater();
            m_current = nullptr;
        }
        presentNext();
    });
}

MessageBarHost::~MessageBarHost() {
    for (auto* bar : m_queue) delete bar;
}

void MessageBarHost::show(MessageBar* bar) {
    bar->hide();
    bar->setParent(m_host->root());
    m_queue.push_back(bar);
    if (!m_current) presentNext();
}

MessageBar* MessageBarHost::current() const {
    return m_leaving ? nullptr : m_current.data();
}

void MessageBarHost::hideCurrent() {
    if (!m_current || m_leaving) return;
    m_timer.cancel();
    m_leaving = true;
    m_presence->setReverseDuration(KitTheme::instance().styles().messageBar.exitDuration);
    m_presence->reverse();  // settles at once when the exit has no duration
}

void MessageBarHost::clear() {
    for (auto* bar : m_queue) delete bar;
    m_queue.clear();
    hideCurrent();
}

void MessageBarHost::presentNext() {
    if (m_current || m_queue.empty()) return;
    m_current = m_queue.front();
    m_queue.pop_front();
    const auto& style = KitTheme::instance().styles().messageBar;
    fadeTransition(m_current, m_presence);
    layoutBar();
    m_current->show();
    m_current->raise();
    m_presence->setDuration(style.enterDuration);
    m_presence->forward(0);
    const Millis shownFor = m_current->duration();
    m_timer = Clock::instance().singleShot(shownFor, [this] { hideCurrent(); });
    Q_EMIT barShown(m_current);
}

void MessageBarHost::layoutBar() {
    if (!m_current) return;
    const auto& style = KitTheme::instance().styles().messageBar;
    const QRectF area = QRectF(m_host->root()->rect()).marginsRemoved(style.margin);
    const double width = style.maxWidth > 0 ? std::min(area.width(), style.maxWidth) : area.width();
    const int height = m_current->heightForWidth(int(width));
    const QRectF bar = messageBarRect(area, QSizeF(width, height), keepClearRects(m_host->root()), style.margin.bottom());
    m_current->setGeometry(bar.toAlignedRect());
}

void MessageBarHost::raiseBars() {
    if (m_current) m_current->raise();
}

}  // namespace qm::ui
