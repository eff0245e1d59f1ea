#include "platform/toolkit/ui/message_bar_host.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/transition_effect.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

namespace qm::ui {
namespace {

constexpr char kKeepClear[] = "qmKeepClearOfMessageBars";
constexpr char kPressTarget[] = "qmPressTarget";

// What a user presses or types into. Other surfaces that take taps take the focus too, and those
// held for their action are marked; a scroll area or a modal layer takes the focus only to hand
// it on to the controls it holds.
bool isControl(const QWidget* widget) {
    if (widget->property(kPressTarget).toBool()) return true;
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget))
        return true;
    return (widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<const QAbstractScrollArea*>(widget) &&
           !qobject_cast<const ModalOverlay*>(widget);
}

bool insideMessageBar(const QWidget* widget, const QWidget* root) {
    for (const QWidget* up = widget; up && up != root; up = up->parentWidget()) {
        if (qobject_cast<const MessageBar*>(up)) return true;
    }
    return false;
}

// The part of `widget` that shows in `root`: every ancestor, a scrolled viewport too, cuts it.
QRectF shownIn(const QWidget* widget, QWidget* root) {
    QRect shown(widget->mapTo(root, QPoint(0, 0)), widget->size());
    for (const QWidget* up = widget->parentWidget(); up && up != root; up = up->parentWidget())
        shown &= QRect(up->mapTo(root, QPoint(0, 0)), up->size());
    return QRectF(shown & root->rect());
}

struct Obstacles {
    QList<QRectF> keepClear;
    QList<QRectF> controls;
};

// The visible marked widgets and controls below `root`, in its coordinates; the bars' own are left out.
Obstacles obstaclesIn(QWidget* root) {
    Obstacles found;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || insideMessageBar(widget, root)) continue;
        const bool keepClear = widget->property(kKeepClear).toBool();
        if (!keepClear && !isControl(widget)) continue;
        const QRectF shown = shownIn(widget, root);
        if (shown.isEmpty()) continue;
        (keepClear ? found.keepClear : found.controls).push_back(shown);
    }
    return found;
}

qsizetype countCovered(const QRectF& bar, const QList<QRectF>& rects) {
    return std::count_if(rects.begin(), rects.end(), [&](const QRectF& rect) { return bar.intersects(rect); });
}

double distance(const QRectF& a, const QRectF& b) { return std::hypot(a.left() - b.left(), a.top() - b.top()); }

// Where a bar of `size` at `left` rests nearest `wanted` without touching any of `obstacles`: in
// a free band between them, a `gap` from each when the band has room for it, less when not.
std::optional<QRectF> freePlaceAt(const QRectF& area, QSizeF size, double left, const QRectF& wanted,
                                  const QList<QRectF>& obstacles, double gap) {
    QList<std::pair<double, double>> taken;
    for (const QRectF& rect : obstacles) {
        if (rect.right() > left && rect.left() < left + size.width()) taken.push_back({rect.top(), rect.bottom()});
    }
    std::sort(taken.begin(), taken.end());
    std::optional<QRectF> best;
    // The area's own edges have their margins already.
    const auto tryBand = [&](double from, double to) {
        const double room = to - from - size.height();
        if (room < 0) return;
        const double margin = std::floor(std::min(gap, room / 2));
        const double top = std::clamp(wanted.top(), from == area.top() ? from : from + margin,
                                      to == area.bottom() ? to - size.height() : to - margin - size.height());
        const QRectF bar(left, top, size.width(), size.height());
        if (!best || distance(bar, wanted) < distance(*best, wanted)) best = bar;
    };
    double from = area.top();
    for (const auto& [top, bottom] : taken) {
        if (top > from) tryBand(from, std::min(top, area.bottom()));
        from = std::max(from, bottom);
    }
    tryBand(from, area.bottom());
    return best;
}

}  // namespace

void keepClearOfMessageBars(QWidget* widget) { widget->setProperty(kKeepClear, true); }

void setPressTarget(QWidget* widget, bool pressTarget) { widget->setProperty(kPressTarget, pressTarget); }

QRectF messageBarRect(const QRectF& area, QSizeF size, const QList<QRectF>& keepClear, const QList<QRectF>& controls,
                      double gap) {
    const double left = area.center().x() - size.width() / 2;
    const double lowest = area.bottom() - size.height();
    const auto barAt = [&](double top) { return QRectF(left, top, size.width(), size.height()); };

    QList<double> rising{lowest};
    for (const QRectF& rect : keepClear) rising.push_back(std::min(lowest, rect.top() - gap - size.height()));
    std::sort(rising.begin(), rising.end(), std::greater<>());
    QRectF usual = barAt(lowest);
    for (double top : rising) {
        if (top < area.top()) break;
        if (countCovered(barAt(top), keepClear) == 0) {
            usual = barAt(top);
            break;
        }
    }
    if (countCovered(usual, controls) == 0) return usual;

    // A free place nearest the usual one: above, below or beside the controls.
    const QList<QRectF> obstacles = keepClear + controls;
    QList<double> lefts{left, area.left(), area.right() - size.width()};
    for (const QRectF& rect : obstacles) {
        lefts.push_back(rect.right() + gap);
        lefts.push_back(rect.left() - gap - size.width());
    }
    std::optional<QRectF> free;
    for (double each : lefts) {
        const auto place = freePlaceAt(area, size, std::clamp(each, area.left(), std::max(area.left(), area.right() - size.width())),
                                       usual, obstacles, gap);
        if (place && (!free || distance(*place, usual) < distance(*free, usual))) free = place;
    }
    if (free) return *free;

    // None: the place covering the fewest, a marked widget weighing more than any control.
    QList<double> tops{lowest, area.top()};
    for (const QRectF& rect : obstacles) {
        tops.push_back(rect.top() - gap - size.height());
        tops.push_back(rect.bottom() + gap);
    }
    const auto score = [&](const QRectF& bar) {
        return std::tuple(countCovered(bar, keepClear), countCovered(bar, controls), std::abs(bar.top() - usual.top()));
    };
    QRectF best = usual;
    auto bestScore = score(usual);
    for (double top : tops) {
        if (top < area.top() || top > lowest) continue;
        const QRectF bar = barAt(top);
        if (const auto barScore = score(bar); barScore < bestScore) {
            best = bar;
            bestScore = barScore;
        }
    }
    return best;
}

MessageBarHost::MessageBarHost(OverlayHost* host)
    : QObject(host), m_host(host), m_presence(new AnimationController(Millis(0), this)) {
    connect(host, &OverlayHost::rootResized, this, [this] { layoutBar(); });
    connect(m_presence, &AnimationController::settled, this, [this] {
        if (!m_leaving) return;
        // The exit has ended: the bar goes and the next one may enter.
        m_leaving = false;
        releaseBand();
        if (m_current) {
            Q_EMIT barHidden(m_current);
            m_current->deleteLater();
            m_current = nullptr;
        }
        qApp->removeEventFilter(this);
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
    // The page under the bar may change while it shows; watching costs nothing between bars.
    qApp->installEventFilter(this);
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
    QWidget* root = m_host->root();
    const QRectF area = QRectF(root->rect()).marginsRemoved(style.margin);
    const double width = style.maxWidth > 0 ? std::min(area.width(), style.maxWidth) : area.width();
    const int height = m_current->heightForWidth(int(width));
    if (m_band && !m_band->layout) m_band.reset();
    if (!m_band) {
        const Obstacles obstacles = obstaclesIn(root);
        const QRectF bar = messageBarRect(area, QSizeF(width, height), obstacles.keepClear, obstacles.controls, style.margin.bottom());
        const bool covers = countCovered(bar, obstacles.keepClear) + countCovered(bar, obstacles.controls) > 0;
        if (!covers || !root->layout()) {
            m_current->setGeometry(bar.toAlignedRect());
            return;
        }
        // No free place: the pages give up a band at the bottom while the bar shows.
        m_band = Band{root->layout(), root->layout()->contentsMargins()};
    }
    const int below = int(style.margin.bottom());
    QMargins margins = m_band->before;
    margins.setBottom(margins.bottom() + height + below + below / 2);
    m_band->layout->setContentsMargins(margins);
    m_current->setGeometry(QRectF(area.center().x() - width / 2, root->height() - below - height, width, height).toAlignedRect());
}

void MessageBarHost::releaseBand() {
    if (const auto band = std::exchange(m_band, std::nullopt); band && band->layout) band->layout->setContentsMargins(band->before);
}

bool MessageBarHost::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Move && type != QEvent::Resize) return false;
    if (!m_current || m_layoutQueued || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* root = m_host->root();
    if (!root->isAncestorOf(widget) || insideMessageBar(widget, root)) return false;
    // One placement after the page has finished moving, not one per widget.
    m_layoutQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_layoutQueued = false;
        layoutBar();
    }, Qt::QueuedConnection);
    return false;
}

void MessageBarHost::raiseBars() {
    if (m_current) m_current->raise();
}

}  // namespace qm::ui
