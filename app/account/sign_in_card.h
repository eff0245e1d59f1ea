#pragma once

#include "app/account/profile_ring_painter.h"
#include "app/kit/tappable.h"

#include <QPointer>

#include <functional>

namespace qm {

namespace ui { class AnimationController; }

// The profile's card for a signed-out visitor: an avatar, "Guest" and the sign-in prompt. With
// the login guide it glows and the avatar's ring turns with the page's pulse; a tap stops the
// pulse before it acts.
class SignInCard : public Tappable {
    Q_OBJECT
public:
    SignInCard(const QString& title, const QString& prompt, ui::AnimationController* pulse, bool showLoginGuide,
               std::function<void()> onTap, QWidget* parent = nullptr);

    double pulseValue() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ui::AnimationController> m_pulse;
    bool m_guide;
    ProfileRingPainter m_ring;
    QWidget* m_avatar;
};

}  // namespace qm
