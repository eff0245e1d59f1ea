#pragma once

#include "common/clock.h"
#include "platform/toolkit/ui/animate.h"

#include <QPointer>
#include <QWidget>

namespace qm::ui {

class AnimationController;

// Shows one child at a time. A child with a new key cross-fades and scales in while the
// old one fades and shrinks out; the same key keeps the child in place.
class KeyedSwitcher : public QWidget {
    Q_OBJECT
public:
    explicit KeyedSwitcher(Millis duration, QWidget* parent = nullptr);

    // Takes ownership of `child`. With the current key the new child is deleted and nothing changes.
    void setChild(const QString& key, QWidget* child, Animate animate = Animate::Yes);
    QString key() const { return m_key; }
    QWidget* child() const { return m_current; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Millis m_duration;
    QString m_key;
    QPointer<QWidget> m_current;
    QPointer<AnimationController> m_running;
};

}  // namespace qm::ui
