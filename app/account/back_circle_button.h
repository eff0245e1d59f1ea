#pragma once

#include <QWidget>

#include <functional>

namespace qm {

// The round-cornered back arrow at the top left of the account pages; each page gives it
// its own action (pop, go to a route, leave a step). A tap gives haptic feedback first.
class BackCircleButton : public QWidget {
    Q_OBJECT
public:
    explicit BackCircleButton(std::function<void()> onPressed, QWidget* parent = nullptr);

    void setOnPressed(std::function<void()> onPressed) { m_onPressed = std::move(onPressed); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onPressed;
    bool m_pressed = false;
};

}  // namespace qm
