/*
 * Shows content in a panel that rises from the bottom edge and can be dragged down to dismiss.
 * panelRect() derives the panel from presence(), the height limit and m_dragOffset; layoutPanel()
 * and paintEvent() both read it, so content and surface move together. Mouse moves change
 * m_dragOffset, and a release either closes the sheet or lets m_settle run the offset back to 0.
 * Code that changes the offset must follow with layoutPanel() and update().
 */
#include "platform/toolkit/ui/modal_sheet.h"

#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/overlay_host.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qm::ui {
namespace {

// Copied once, at construction, with each set option winning over the theme; a later theme change
// does not alter m_style.
ModalSheetStyle sheetStyle(const SheetOptions& options) {
    ModalSheetStyle style = KitTheme::instance().styles().modalSheet;
    style.showDragHandle = options.showDragHandle.value_or(style.showDragHandle);
    style.background = options.background.value_or(style.background);
    style.maxHeightFraction = options.maxHeightFraction.value_or(style.maxHeightFraction);
    return style;
}

}  // namespace

// The base is built before m_style exists, so its barrier colour and durations come straight from
// the theme. m_settle reads m_style, which must stay declared before it.
ModalSheet::ModalSheet(OverlayHost* host, QWidget* content, SheetOptions options)
    : ModalOverlay(host, content, options.dismissOnTapOutside, KitTheme::instance().styles().modalSheet.barrierColor,
                   KitTheme::instance().styles().modalSheet.enterDuration,
                   KitTheme::instance().styles().modalSheet.exitDuration),
      m_options(options),
      m_style(sheetStyle(options)),
      m_settle(new AnimationController(m_style.exitDuration, this)) {
    setObjectName(QStringLiteral("modal-sheet"));
    connect(m_settle, &AnimationController::valueChanged, this, [this](double v) {
        // From an offset of 80, an eased value of 0.75 leaves 20.
        m_dragOffset = m_settleFrom * (1 - Curve::easeOutCubic().transform(v));
        layoutPanel();
        update();
    });
    // Qualified because the static ModalSheet::open() hides the base's open().
    ModalOverlay::open();
}

// Takes over `content` even on failure: without a host it is deleted, so a caller that gets null
// must not use it again.
ModalSheet* ModalSheet::open(QWidget* context, QWidget* content, SheetOptions options) {
    auto* host = OverlayHost::of(context);
    if (!host) {
        delete content;
        return nullptr;
    }
    return new ModalSheet(host, content, options);
}

double ModalSheet::handleSpace() const {
    return m_style.showDragHandle ? m_style.dragHandleSize.height() + 2 * m_style.dragHandleMargin : 0;
}

// In a root 800 high, a fully shown panel of height 300 has its top at 500; a drag offset of 40
// moves it to 540. A positive heightForWidth() wins over the size hint, and the height limit
// counts the handle's space too.
QRect ModalSheet::panelRect() const {
    const double w = m_style.maxWidth > 0 ? std::min<double>(width(), m_style.maxWidth) : width();
    const double h = std::min(content()->hasHeightForWidth() && content()->heightForWidth(int(w)) > 0
                                  ? content()->heightForWidth(int(w)) + handleSpace()
                                  : content()->sizeHint().height() + handleSpace(),
                              height() * m_style.maxHeightFraction);
    const double shown = Curve::easeOutCubic().transform(presence()->value());
    const double top = height() - h * shown + m_dragOffset;
    return QRectF((width() - w) / 2, top, w, h).toAlignedRect();
}

void ModalSheet::layoutPanel() {
    const QRect panel = panelRect();
    const int space = int(std::round(handleSpace()));
    content()->setGeometry(panel.adjusted(0, space, 0, 0));
}

void ModalSheet::paintEvent(QPaintEvent* event) {
    ModalOverlay::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    const double r = m_style.topRadius;
    QPainterPath path;
    path.moveTo(panel.bottomLeft());
    path.lineTo(panel.left(), panel.top() + r);
    // Qt's angles run counter-clockwise, so -90 from 180 goes clockwise from the left edge to the
    // top. Only the top corners are rounded.
    path.arcTo(QRectF(panel.left(), panel.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(panel.right() - r, panel.top());
    path.arcTo(QRectF(panel.right() - 2 * r, panel.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(panel.bottomRight());
    path.closeSubpath();
    p.fillPath(path, m_style.background);
    if (m_style.showDragHandle) {
        const QSizeF size = m_style.dragHandleSize;
        const QRectF handle(panel.center().x() - size.width() / 2, panel.top() + m_style.dragHandleMargin, size.width(),
                            size.height());
        p.setPen(Qt::NoPen);
        p.setBrush(m_style.dragHandleColor);
        p.drawRoundedRect(handle, size.height() / 2, size.height() / 2);
    }
}

void ModalSheet::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (!m_options.enableDrag || isClosing() || !panelRect().contains(pos.toPoint())) {
        ModalOverlay::mousePressEvent(event);
        return;
    }
    m_settle->stop();
    m_dragging = true;
    // Counts the current offset in, so grabbing a panel that is still settling does not make it
    // jump: a press at 500 with offset 30 gives 470, and a move to 510 gives 40.
    m_dragStartY = pos.y() - m_dragOffset;
    m_lastY = pos.y();
    m_lastAt = Clock::instance().monotonic();
    m_velocity = 0;
    event->accept();
}

void ModalSheet::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    const double y = event->position().y();
    const Millis now = Clock::instance().monotonic();
    // In px/s: 12 px in 8 ms is 1500. Moves within one clock tick keep the previous speed, which
    // avoids dividing by zero.
    if (now > m_lastAt) m_velocity = (y - m_lastY) * 1000.0 / double((now - m_lastAt).count());
    m_lastY = y;
    m_lastAt = now;
    // The panel cannot be pulled above its resting place.
    m_dragOffset = std::max(0.0, y - m_dragStartY);
    layoutPanel();
    update();
}

void ModalSheet::mouseReleaseEvent(QMouseEvent* event) {
    // A press that started no drag belongs to the base, which must also get its release.
    if (!std::exchange(m_dragging, false)) {
        ModalOverlay::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // A finger that rested before lifting has no fling left.
    if (Clock::instance().monotonic() - m_lastAt > Millis(100)) m_velocity = 0;
    const double h = panelRect().height();
    // Either distance or speed is enough: with a height of 400 and a fraction of 0.5, the drag
    // must pass 200 px unless it is a fling. The offset is kept on closing, so the panel does not
    // jump back up.
    if (m_dragOffset > h * m_style.dismissDragFraction || m_velocity > m_style.dismissVelocity) {
        close();
        return;
    }
    settleBack();
}

void ModalSheet::settleBack() {
    if (m_dragOffset <= 0) return;
    m_settleFrom = m_dragOffset;
    m_settle->forward(0);
}

// With no host this completes with an invalid QVariant, just as a dismissal does.
QCoro::Task<QVariant> showModalSheet(QWidget* context, QWidget* content, SheetOptions options) {
    auto* sheet = ModalSheet::open(context, content, options);
    if (!sheet) co_return QVariant();
    co_return co_await sheet->result();
}

}  // namespace qm::ui
