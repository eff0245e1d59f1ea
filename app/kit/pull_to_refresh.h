#pragma once

#include "app/kit/pull_gesture.h"
#include "app/kit/pull_indicator_view.h"
#include "common/clock.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractScrollArea;

namespace qm {

class LogoPullIndicator;
namespace ui { class AnimationController; }

// Wraps a scrolling page so that dragging it down from its top reloads it: the page
// follows the finger at half its travel, a release past 120 holds the indicator at 100
// while the action runs, and the indicator returns over 400 ms afterwards. Pointer
// events and scrolling reach the page untouched; the wrapper only watches them.
class PullToRefresh : public QWidget {
    Q_OBJECT
public:
    using RefreshAction = std::function<QCoro::Task<>()>;

    // The app's own indicator: the logo in a growing glow, decoded from `logoAsset`.
    PullToRefresh(QWidget* child, RefreshAction onRefresh, const QString& logoAsset, QWidget* parent = nullptr);
    PullToRefresh(QWidget* child, RefreshAction onRefresh, std::unique_ptr<PullIndicatorView> indicator,
                  QWidget* parent = nullptr);
    ~PullToRefresh() override;

    double pullDistance() const { return m_gesture.pullDistance(); }
    bool isRefreshing() const { return m_gesture.isRefreshing(); }

    // Holds the indicator at the refreshing distance and spins it while the action runs,
    // then returns it to rest, also when the action fails; the failure is passed on.
    QCoro::Task<> runPullRefresh();
    // Moves the pull to `target` over 400 ms (ease-out-cubic); completes when it arrives.
    QCoro::Task<> animateRefreshOffsetBack(double target);

    static constexpr Millis kOffsetDuration{400};
    static constexpr Millis kSpinPeriod{1200};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void watchScrolling();
    void onPointerDown(int pointer, double y);
    void onPointerMove(int pointer, double y);
    void onPointerUp(int pointer);
    void onPointerCancel(int pointer);
    void setPullDistance(double distance);
    QCoro::Task<> resetAfterRefresh();
    QCoro::Task<> loadLogo(LogoPullIndicator* indicator, QString asset);
    QRect indicatorRect() const;

    QWidget* m_child;
    RefreshAction m_onRefresh;
    std::unique_ptr<PullIndicatorView> m_indicator;
    PullGesture m_gesture;
    ui::AnimationController* m_offsetController;
    ui::AnimationController* m_spinController;
    QPointer<QAbstractScrollArea> m_scrollArea;
};

}  // namespace qm
