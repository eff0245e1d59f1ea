#pragma once

#include <QAbstractButton>

namespace qm {

namespace ui { class AnimationController; }

// What the kit's buttons share: while busy a button takes no press, from the pointer or the
// keyboard, and turns the phase of the spinner it paints in place of its content.
class BusyButton : public QAbstractButton {
    Q_OBJECT
public:
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    explicit BusyButton(QWidget* parent);

    double spin() const;
    bool hitButton(const QPoint& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_busy = false;
    ui::AnimationController* m_turn;
};

}  // namespace qm
