#include "platform/toolkit/ui/message_bar_host.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/transition_effect.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

namespace qm::ui {
namespace {

constexpr char kKeepClear[] = "qmKeepClearOfMessageBars";

// What a user presses or types into. Other surfaces that take taps take the focus too; a scroll
// area or a modal layer takes it only to hand it on to the controls it holds.
bool isControl(const QWidget* widget) {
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

}  // namespace

void keepClearOfMessageBars(QWidget* widget) { widget->setProperty(kKeepClear, true); }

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

    // Beside the controls, nearest the usual place; a marked widget weighs more than any control.
    QList<double> tops{lowest, area.top()};
    for (const auto* rects : {&keepClear, &controls}) {
        for (const QRectF& rect : *rects) {
            tops.push_back(rect.top() - gap - size.height());
            tops.push_back(rect.bottom() + gap);
        }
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
    const QRectF area = QRectF(m_host->root()->rect()).marginsRemoved(style.margin);
    const double width = style.maxWidth > 0 ? std::min(area.width(), style.maxWidth) : area.width();
    const int height = m_current->heightForWidth(int(width));
    const Obstacles obstacles = obstaclesIn(m_host->root());
    const QRectF bar = messageBarRect(area, QSizeF(width, height), obstacles.keepClear, obstacles.controls, style.margin.bottom());
    m_current->setGeometry(bar.toAlignedRect());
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
