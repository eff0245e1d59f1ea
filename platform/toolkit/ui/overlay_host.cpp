/*
 * Keeps modal layers and message bars above a root widget's pages. The host is a direct child of
 * its root, which is how install() and of() find it again without a registry. The modals are
 * likewise looked up among the root's children, so no separate list can go stale.
 */
#include "platform/toolkit/ui/overlay_host.h"

#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/modal_overlay.h"

#include <QEvent>

namespace qm::ui {

OverlayHost::OverlayHost(QWidget* root) : QObject(root), m_root(root), m_messageBars(new MessageBarHost(this)) {
    root->installEventFilter(this);
}

OverlayHost* OverlayHost::install(QWidget* root) {
    if (auto* host = root->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
    return new OverlayHost(root);
}

// Checks direct children at each step up, so the nearest root wins when roots are nested.
OverlayHost* OverlayHost::of(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
    }
    return nullptr;
}

// A closing overlay may still be a child of the root, so it is filtered out here, while raising
// and resizing still include it.
QList<ModalOverlay*> OverlayHost::modals() const {
    QList<ModalOverlay*> open;
    for (auto* m : m_root->findChildren<ModalOverlay*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!m->isClosing()) open.append(m);
    }
    return open;
}

ModalOverlay* OverlayHost::topModal() const {
    const auto open = modals();
    return open.isEmpty() ? nullptr : open.last();
}

// Setting a parent hides a widget, so show() has to come after it.
void OverlayHost::addLayer(QWidget* layer) {
    layer->setParent(m_root);
    layer->setGeometry(m_root->rect());
    layer->show();
    raiseLayers();
}

void OverlayHost::raiseLayers() {
    // Children of the root in creation order: later modals above earlier ones, bars above all.
    for (auto* m : m_root->findChildren<ModalOverlay*>(QString(), Qt::FindDirectChildrenOnly)) m->raise();
    m_messageBars->raiseBars();
}

// Raising is queued because ChildAdded can arrive before the new child is fully constructed.
// Returning false lets the root handle its events as usual.
bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_root) {
        if (event->type() == QEvent::Resize) {
            for (auto* m : m_root->findChildren<ModalOverlay*>(QString(), Qt::FindDirectChildrenOnly))
                m->setGeometry(m_root->rect());
            Q_EMIT rootResized(m_root->size());
        } else if (event->type() == QEvent::ChildAdded) {
            // A page added to the root after an overlay must not cover it.
            QMetaObject::invokeMethod(this, [this] { raiseLayers(); }, Qt::QueuedConnection);
        }
    }
    return false;
}

}  // namespace qm::ui
