#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace qm::ui {

class MessageBarHost;
class ModalOverlay;

// The layer above a root view's pages: the message-bar host and the stack of modal
// sheets and dialogs. Overlays are children of the root, kept above its pages and
// resized with it.
class OverlayHost : public QObject {
    Q_OBJECT
public:
    // The host of `root`, made on first call.
    static OverlayHost* install(QWidget* root);
    // The host of the nearest root at or above `context`, or null.
    static OverlayHost* of(const QWidget* context);

    QWidget* root() const { return m_root; }
    MessageBarHost* messageBars() const { return m_messageBars; }

    // Modal overlays open on this root (closing ones excluded), bottom first.
    QList<ModalOverlay*> modals() const;
    ModalOverlay* topModal() const;

    // Adds a full-size layer over the pages (used by modal overlays).
    void addLayer(QWidget* layer);

Q_SIGNALS:
    void rootResized(QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayHost(QWidget* root);
    void raiseLayers();

    QWidget* m_root;
    MessageBarHost* m_messageBars;
};

}  // namespace qm::ui
