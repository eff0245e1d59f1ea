/*
 * Shows a text bubble below an anchor widget in response to the pointer. An event filter on the
 * anchor turns hover events into timed calls of show() and hide(), while a mouse press or the
 * anchor being hidden removes the bubble at once. The bubble is a child of the overlay's root, and
 * the pointer to it doubles as the showing state.
 */
#include "platform/toolkit/ui/tooltip.h"

#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/overlay_host.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace qm::ui {

namespace {

class Bubble : public QLabel {
public:
    Bubble(const QString& text, QWidget* parent) : QLabel(parent) {
        const TooltipStyle& s = KitTheme::instance().styles().tooltip;
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(s.font);
        setContentsMargins(s.padding.toMargins());
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, s.foreground);
        setPalette(pal);
        // Keeps the bubble from taking mouse events meant for the widgets beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const TooltipStyle& s = KitTheme::instance().styles().tooltip;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(s.background);
        p.drawRoundedRect(rect(), s.radius, s.radius);
        // Ended before the label paints its text, as a widget can have only one active painter at
        // a time.
        p.end();
        QLabel::paintEvent(event);
    }
};

}  // namespace

Tooltip::Tooltip(QWidget* anchor, const QString& text) : QObject(anchor), m_anchor(anchor), m_text(text) {
    setObjectName(QStringLiteral("tooltip"));
    anchor->installEventFilter(this);
    anchor->setAttribute(Qt::WA_Hover);
}

Tooltip* Tooltip::attach(QWidget* anchor, const QString& text) {
    // Searches direct children only, so a tooltip on a widget nested inside the anchor is not
    // mistaken for the anchor's own.
    if (auto* tip = anchor->findChild<Tooltip*>(QString(), Qt::FindDirectChildrenOnly)) {
        tip->m_text = text;
        if (tip->m_bubble) tip->m_bubble->setText(text);
        return tip;
    }
    return new Tooltip(anchor, text);
}

bool Tooltip::isShowing() const { return !m_bubble.isNull(); }

void Tooltip::show() {
    auto* host = OverlayHost::of(m_anchor);
    if (!host || m_bubble || m_text.isEmpty()) return;
    const TooltipStyle& s = KitTheme::instance().styles().tooltip;
    QWidget* root = host->root();
    m_bubble = new Bubble(m_text, root);
    m_bubble->setMaximumWidth(root->width());
    m_bubble->adjustSize();
    QPoint at = m_anchor->mapTo(root, QPoint(m_anchor->width() / 2, m_anchor->height()));
    at.rx() -= m_bubble->width() / 2;
    at.ry() += int(s.verticalOffset);
    // Keeps the bubble inside the root's width: with an anchor 40 wide at x 10 and a bubble 100
    // wide, 10 + 20 - 50 gives -20, which becomes 0. The inner max keeps the upper bound from
    // falling below 0, which std::clamp does not allow.
    at.setX(std::clamp(at.x(), 0, std::max(0, root->width() - m_bubble->width())));
    m_bubble->move(at);
    m_bubble->show();
    m_bubble->raise();
}

void Tooltip::hide() {
    m_timer.cancel();
    // Deleting the bubble also nulls the QPointer, so isShowing() turns false and show() can build
    // a new one.
    delete m_bubble;
}

bool Tooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_anchor) return false;
    const TooltipStyle& s = KitTheme::instance().styles().tooltip;
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::Enter:
        m_timer = Clock::instance().singleShot(s.waitDuration, [this] { show(); });
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        // A visible bubble lingers for showDuration; with none showing the wait is zero.
        m_timer = Clock::instance().singleShot(isShowing() ? s.showDuration : Millis(0), [this] { hide(); });
        break;
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
        hide();
        break;
    default: break;
    }
    return false;
}

}  // namespace qm::ui
