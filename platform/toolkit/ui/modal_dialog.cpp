/*
 * Puts a panel in the middle of a ModalOverlay, which supplies the barrier, the animation and the
 * closing. panelRect() is the one source of geometry: layoutPanel() places the content by it and
 * paintEvent() draws the background from it, so the two stay aligned. showModalDialog() wraps
 * open() in a coroutine that waits for the result.
 */
#include "platform/toolkit/ui/modal_dialog.h"

#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/transition_effect.h"

#include <QPainter>

namespace qm::ui {

ModalDialog::ModalDialog(OverlayHost* host, QWidget* content, DialogOptions options)
    : ModalOverlay(host, content, options.barrierDismissible, KitTheme::instance().styles().dialog.barrierColor,
                   KitTheme::instance().styles().dialog.enterDuration, KitTheme::instance().styles().dialog.exitDuration),
      m_style(KitTheme::instance().styles().dialog) {
    setObjectName(QStringLiteral("modal-dialog"));
    setOnClose(std::move(options.onClose));
    fadeTransition(content, presence(), Curve::easeOut());
    // Last, because it calls layoutPanel(), which needs m_style, and the close hook should be in
    // place by then.
    ModalOverlay::open();
}

ModalDialog* ModalDialog::open(QWidget* context, QWidget* content, DialogOptions options) {
    auto* host = OverlayHost::of(context);
    if (!host) {
        // Nothing to show it on: it ends at once, and its hook still runs.
        if (options.onClose) options.onClose({});
        // The content is taken over on this path too, so the caller must not use it after a null
        // return.
        delete content;
        return nullptr;
    }
    return new ModalDialog(host, content, std::move(options));
}

QRect ModalDialog::panelRect() const {
    const QRectF area = QRectF(rect()).marginsRemoved(m_style.insetPadding);
    double w = std::min(area.width(), m_style.maxWidth > 0 ? m_style.maxWidth : area.width());
    // The content's hint can narrow the panel but not widen it past the limits: with an area of
    // 800, a maxWidth of 560 and a hint of 400, the panel is 400 wide.
    w = std::min(w, std::max<double>(content()->sizeHint().width(), content()->minimumSizeHint().width()));
    const int forWidth = content()->hasHeightForWidth() ? content()->heightForWidth(int(w)) : -1;
    const double h = std::min<double>(area.height(), forWidth > 0 ? forWidth : content()->sizeHint().height());
    QRectF panel(0, 0, w, h);
    panel.moveCenter(area.center());
    return panel.toAlignedRect();
}

void ModalDialog::layoutPanel() {
    content()->setGeometry(panelRect());
}

void ModalDialog::paintEvent(QPaintEvent* event) {
    ModalOverlay::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same curve as the content's fade, so that panel and content appear together.
    p.setOpacity(Curve::easeOut().transform(presence()->value()));
    // A stroke is centred on its path, so half its width goes inside: a border of 2 insets by 1
    // and stays within the panel.
    const double inset = m_style.borderWidth / 2;
    const QRectF panel = QRectF(panelRect()).adjusted(inset, inset, -inset, -inset);
    p.setBrush(m_style.background);
    p.setPen(m_style.borderWidth > 0 ? QPen(m_style.borderColor, m_style.borderWidth) : QPen(Qt::NoPen));
    p.drawRoundedRect(panel, m_style.radius, m_style.radius);
}

QCoro::Task<QVariant> showModalDialog(QWidget* context, QWidget* content, DialogOptions options) {
    auto* dialog = ModalDialog::open(context, content, std::move(options));
    if (!dialog) co_return QVariant();
    co_return co_await dialog->result();
}

}  // namespace qm::ui
