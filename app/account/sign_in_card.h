#pragma once

#include "app/account/profile_ring_painter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace qm {

namespace ui { class AnimationController; }

// The profile's card for a signed-out visitor: an avatar, "Guest" and the sign-in prompt. With
// the login guide it glows and the avatar's ring turns with the page's pulse.
class SignInCard : public QWidget {
    Q_OBJECT
public:
    SignInCard(const QString& title, const QString& prompt, ui::AnimationController* pulse, bool showLoginGuide,
               std::function<void()> onTap, QWidget* parent = nullptr);

    double pulseValue() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<ui::AnimationController> m_pulse;
    bool m_guide;
    std::function<void()> m_onTap;
    ProfileRingPainter m_ring;
    QWidget* m_avatar;
};

}  // namespace qm
