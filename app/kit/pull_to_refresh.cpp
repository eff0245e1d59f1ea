/*
 * Slides its child down under the finger, draws an indicator in the strip this opens and runs a
 * refresh action after a long enough pull. An application-wide event filter feeds mouse and touch
 * input to the gesture object, which holds the pull distance and the refreshing flag; changes of
 * distance go through setPullDistance() so the child's position follows. After release, coroutines
 * animate the distance, await the action and return to rest. They can outlive the widget, so they
 * check a QPointer after suspending before they touch members.
 */
#include "app/kit/pull_to_refresh.h"

#include "app/kit/active_theme.h"
#include "app/kit/logo_pull_indicator.h"
#include "common/async.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/asset_image.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTouchEvent>

#include <cmath>
#include <exception>

namespace qm {
namespace {

// Mouse presses count as one pointer of their own beside the touch points.
constexpr int kMousePointer = -1;

// The application filter also sees objects that are not widgets, such as windows; the cast gives
// null for those and they are skipped.
bool isWithin(const QObject* watched, const QWidget* ancestor) {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget && (widget == ancestor || ancestor->isAncestorOf(widget));
}

}  // namespace

PullToRefresh::PullToRefresh(QWidget* child, RefreshAction onRefresh, const QString& logoAsset, QWidget* parent)
    : PullToRefresh(child, std::move(onRefresh), std::make_unique<LogoPullIndicator>(), parent) {
    // The cast holds because the constructor delegated to above has just stored a
    // LogoPullIndicator. The logo arrives later, and the widget is usable meanwhile.
    detach(loadLogo(static_cast<LogoPullIndicator*>(m_indicator.get()), logoAsset), "pull-to-refresh logo");
}

PullToRefresh::PullToRefresh(QWidget* child, RefreshAction onRefresh, std::unique_ptr<PullIndicatorView> indicator,
                             QWidget* parent)
    : QWidget(parent),
      m_child(child),
      m_onRefresh(std::move(onRefresh)),
      m_indicator(std::move(indicator)),
      m_offsetController(new ui::AnimationController(kOffsetDuration, this)),
      m_spinController(new ui::AnimationController(kSpinPeriod, this)) {
    setObjectName(QStringLiteral("pull-to-refresh"));
    // The child is placed by setGeometry() and not by a layout, which would undo the pull offset.
    m_child->setParent(this);
    // Only the indicator repaints while the logo turns.
    connect(m_spinController, &ui::AnimationController::valueChanged, this, [this] { update(indicatorRect()); });
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    watchScrolling();
    // Installed on the application because presses go to the widgets deep inside the child, not to
    // this wrapper.
    qApp->installEventFilter(this);
}

PullToRefresh::~PullToRefresh() { qApp->removeEventFilter(this); }

void PullToRefresh::watchScrolling() {
    m_scrollArea = qobject_cast<QAbstractScrollArea*>(m_child);
    // The search happens once, at construction. With no scroll area found, the gesture keeps its
    // initial at-top state and a pull can start at any time.
    if (!m_scrollArea) m_scrollArea = m_child->findChild<QAbstractScrollArea*>();
    if (!m_scrollArea) return;
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { m_gesture.onScroll(value - bar->minimum()); });
}

// An event that a widget ignores is offered to its parent and passes here again. The repeats
// change nothing: a second press finds a pointer already active, an equal move gives the same
// distance, and a second release finds no pointer.
bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        if (!isWithin(watched, m_child)) break;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The page moves under the finger, so the pull is measured on the screen.
        const double y = mouse->globalPosition().y();
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) onPointerDown(kMousePointer, y);
        else if (event->type() == QEvent::MouseMove) onPointerMove(kMousePointer, y);
        else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) onPointerUp(kMousePointer);
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        if (!isWithin(watched, m_child)) break;
        const auto* touch = static_cast<QTouchEvent*>(event);
        for (const auto& point : touch->points()) {
            const double y = point.globalPosition().y();
            if (event->type() == QEvent::TouchCancel) onPointerCancel(point.id());
            else if (point.state() == QEventPoint::Pressed) onPointerDown(point.id(), y);
            else if (point.state() == QEventPoint::Updated) onPointerMove(point.id(), y);
            else if (point.state() == QEventPoint::Released) onPointerUp(point.id());
        }
        break;
    }
    default:
        break;
    }
    // Nothing is consumed, so the child still receives its clicks and scrolls.
    return false;
}

void PullToRefresh::onPointerDown(int pointer, double y) { m_gesture.onPointerDown(pointer, y); }

void PullToRefresh::onPointerMove(int pointer, double y) {
    const double before = m_gesture.pullDistance();
    if (m_gesture.onPointerMove(pointer, y)) {
        const double after = m_gesture.pullDistance();
        // The gesture has already stored the new distance, and setPullDistance() returns early
        // when the value is unchanged. Putting the old one back first lets the child move and the
        // strip repaint.
        m_gesture.setPullDistance(before);
        setPullDistance(after);
    }
}

void PullToRefresh::onPointerUp(int pointer) {
    switch (m_gesture.onPointerUp(pointer)) {
    case PullRelease::refresh:
        // Nobody awaits the reload: a failure of the action is logged, never thrown out of the loop.
        detach(runPullRefresh(), "pull-to-refresh");
        break;
    case PullRelease::returnToRest:
        detach(animateRefreshOffsetBack(0), "pull-to-refresh return");
        break;
    case PullRelease::nothing:
        break;
    }
}

void PullToRefresh::onPointerCancel(int pointer) {
    if (m_gesture.onPointerCancel(pointer)) detach(animateRefreshOffsetBack(0), "pull-to-refresh return");
}

void PullToRefresh::setPullDistance(double distance) {
    if (distance == m_gesture.pullDistance()) return;
    m_gesture.setPullDistance(distance);
    // The child keeps its full height, so its lower end slides out below the wrapper. At a
    // distance of 50.4 its top is at 50, and the update below covers 52 rows, past the rounded
    // edge.
    m_child->setGeometry(0, int(std::lround(distance)), width(), height());
    update(QRect(0, 0, width(), int(std::ceil(distance)) + 1));
}

QCoro::Task<> PullToRefresh::animateRefreshOffsetBack(double target) {
    QPointer self(this);
    m_offsetController->stop();
    const double start = m_gesture.pullDistance();
    const ui::Curve curve = ui::Curve::easeOutCubic();
    // Interpolates from wherever the finger let go: from 130 to 100, a curve value of 0.5 gives
    // 115.
    const auto following = connect(m_offsetController, &ui::AnimationController::valueChanged, this,
                                   [this, start, target, curve](double value) {
                                       setPullDistance(start + curve.transform(value) * (target - start));
                                   });
    m_offsetController->forward(0);
    co_await m_offsetController->whenSettled();
    if (!self) co_return;
    // Without this, the next animation would still drive this run's start and target as well.
    disconnect(following);
}

QCoro::Task<> PullToRefresh::runPullRefresh() {
    QPointer self(this);
    // Set before anything is awaited, so that new touches are ignored from here until
    // resetAfterRefresh() clears it.
    m_gesture.setRefreshing(true);
    update();
    // Not awaited, so the action starts at once while the indicator is still moving to its resting
    // place.
    detach(animateRefreshOffsetBack(PullGesture::kRefreshingDistance), "pull-to-refresh hold");
    m_spinController->repeat(false);

    // A copy: the action must outlive this wrapper if the page closes meanwhile.
    const RefreshAction action = m_onRefresh;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the failure is kept until the
        // indicator has returned and is rethrown for the caller. If the wrapper is gone by then,
        // only locals are used.
        failure = std::current_exception();
    }
    if (self) co_await resetAfterRefresh();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> PullToRefresh::resetAfterRefresh() {
    QPointer self(this);
    m_spinController->stop();  // the logo stays at its angle while it returns
    co_await animateRefreshOffsetBack(0);
    if (!self) co_return;
    // Cleared only after the return animation, so no new pull can compete with it over the
    // distance.
    m_gesture.setRefreshing(false);
    update();
}

// The asset name is taken by value, so the coroutine has its own copy while it is suspended. The
// indicator is owned by the wrapper, which is why checking self also covers that pointer.
QCoro::Task<> PullToRefresh::loadLogo(LogoPullIndicator* indicator, QString asset) {
    QPointer self(this);
    // Decoded at the size the badge is drawn from, not at the file's full size.
    const QImage logo = co_await ui::loadAssetImage(asset, QSize(LogoPullIndicator::kLogoDecodeSize,
                                                                  LogoPullIndicator::kLogoDecodeSize));
    if (!self) co_return;
    indicator->setLogo(logo);
    update(indicatorRect());
}

QRect PullToRefresh::indicatorRect() const {
    return QRect(0, 0, width(), int(std::ceil(m_gesture.pullDistance())));
}

void PullToRefresh::resizeEvent(QResizeEvent*) {
    // Keeps the current offset, so a resize during a pull or reload does not snap the child back
    // to the top.
    m_child->setGeometry(0, int(std::lround(m_gesture.pullDistance())), width(), height());
}

void PullToRefresh::paintEvent(QPaintEvent*) {
    // Empty at rest, when the child covers the whole wrapper and there is nothing to draw.
    const QRect area = indicatorRect();
    if (area.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(area);
    m_indicator->paint(painter, area,
                       {m_gesture.pullDistance(), m_gesture.progress(), m_gesture.isRefreshing(), m_spinController->value()});
}

}  // namespace qm
