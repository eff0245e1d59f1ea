#pragma once

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/view_result.h"

#include <QCoroTask>
#include <QColor>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace qm::ui {

class OverlayHost;

// A modal layer over the root: a barrier that takes every input outside its panel,
// closes on a barrier tap (when allowed) and on Escape, and completes its result once,
// however it closes. No nested event loop: callers await result().
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    ~ModalOverlay() override;

    // The overlay that holds `view`, or null.
    static ModalOverlay* of(const QWidget* view);

    // Closes with `result` (an invalid QVariant means dismissed). Later calls do nothing.
    void close(const QVariant& result = {});
    bool isClosing() const { return m_closing; }

    // Runs once when the overlay closes, whichever way, before result() completes.
    void setOnClose(std::function<void(const QVariant&)> hook) { m_onClose = std::move(hook); }

    // The value it closed with, from the event loop after close(); awaitable even when the
    // overlay is gone.
    QCoro::Task<QVariant> result();

    QWidget* content() const { return m_content; }
    // The panel that holds the content, in this widget's coordinates.
    virtual QRect panelRect() const = 0;

Q_SIGNALS:
    void closing(const QVariant& result);

protected:
    ModalOverlay(OverlayHost* host, QWidget* content, bool barrierDismissible, QColor barrierColor,
                 Millis enterDuration, Millis exitDuration);

    // 0 closed .. 1 fully shown; subclasses draw the panel's motion from it.
    AnimationController* presence() const { return m_presence; }
    // Call at the end of the subclass constructor.
    void open();
    virtual void layoutPanel() = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:

    QWidget* m_content;
    bool m_barrierDismissible;
    QColor m_barrierColor;
    AnimationController* m_presence;
    bool m_closing = false;
    bool m_barrierPressed = false;
    std::function<void(const QVariant&)> m_onClose;
    ViewResult m_completion;
};

}  // namespace qm::ui
