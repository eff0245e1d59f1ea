/*
 * Runs the life of a modal layer over the host's root. open() adds it to the host, places the
 * content and starts the presence animation, whose value sets the barrier's alpha. close() hands
 * the result to the hook, the signal and the completion in that order, then plays the exit, after
 * which the layer deletes itself. m_closing makes the ending happen once, whether it starts in
 * close() or in the destructor.
 */
#include "platform/toolkit/ui/modal_overlay.h"

#include "platform/toolkit/ui/overlay_host.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qm::ui {

ModalOverlay::ModalOverlay(OverlayHost* host, QWidget* content, bool barrierDismissible, QColor barrierColor,
                           Millis enterDuration, Millis exitDuration)
    : QWidget(host->root()),
      m_content(content),
      m_barrierDismissible(barrierDismissible),
      m_barrierColor(barrierColor),
      m_presence(new AnimationController(enterDuration, this)) {
    m_presence->setReverseDuration(exitDuration);
    content->setParent(this);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_presence, &AnimationController::valueChanged, this, [this] {
        layoutPanel();
        update();
    });
    setAttribute(Qt::WA_NoSystemBackground);
}

ModalOverlay::~ModalOverlay() {
    // Deleted without close() (its root went away): the caller still hears that it ended.
    if (!m_closing) {
        // Set before the hook runs, so a close() called from inside it returns at once.
        m_closing = true;
        if (m_onClose) m_onClose({});
        completeLater(m_completion);
    }
}

ModalOverlay* ModalOverlay::of(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        if (auto* overlay = qobject_cast<const ModalOverlay*>(w)) return const_cast<ModalOverlay*>(overlay);
    }
    return nullptr;
}

void ModalOverlay::open() {
    OverlayHost::of(parentWidget())->addLayer(this);
    m_content->show();
    layoutPanel();
    // With the focus here, Escape reaches keyPressEvent() even before any control in the content
    // is used.
    setFocus(Qt::OtherFocusReason);
    m_presence->forward(0);
}

void ModalOverlay::close(const QVariant& result) {
    // The first call decides the result; later ones, also those made from the hook or the signal,
    // do nothing.
    if (std::exchange(m_closing, true)) return;
    setAttribute(Qt::WA_TransparentForMouseEvents);  // the page below is live again at once
    if (m_onClose) m_onClose(result);
    Q_EMIT closing(result);
    completeLater(m_completion, result);
    connect(m_presence, &AnimationController::settled, this, &QObject::deleteLater);
    m_presence->reverse();
    // Covers an exit that has nothing left to animate; a second deleteLater() on the same object
    // does no harm.
    if (!m_presence->isAnimating()) deleteLater();
}

QCoro::Task<QVariant> ModalOverlay::result() {
    return awaitResult(m_completion);
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor barrier = m_barrierColor;
    // A barrier alpha of 0.5 at presence 0.4 is painted at 0.2.
    barrier.setAlphaF(float(m_barrierColor.alphaF() * m_presence->value()));
    p.fillRect(rect(), barrier);
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    // Presses that reach the overlay itself are outside the content's widgets.
    m_barrierPressed = !panelRect().contains(event->position().toPoint());
    event->accept();
}

void ModalOverlay::mouseReleaseEvent(QMouseEvent* event) {
    // Both press and release must fall outside the panel, so a drag that starts on the panel and
    // ends on the barrier does not close it.
    const bool tapOutside = m_barrierPressed && !panelRect().contains(event->position().toPoint());
    m_barrierPressed = false;
    event->accept();
    if (tapOutside && m_barrierDismissible) close();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    // Escape closes the layer whatever m_barrierDismissible says; that flag governs taps on the
    // barrier only.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    event->accept();  // keys never leak to the page below
}

void ModalOverlay::resizeEvent(QResizeEvent*) {
    layoutPanel();
}

bool ModalOverlay::event(QEvent* event) {
    // Content that asks for another size (its window changed) is placed again.
    if (event->type() == QEvent::LayoutRequest) layoutPanel();
    return QWidget::event(event);
}

}  // namespace qm::ui
