#pragma once

#include "app/commerce/bonus_rules.h"
#include "app/kit/tappable.h"
#include "platform/toolkit/ui/icon.h"

#include <functional>

namespace qm {

class AppLocalizations;
class Button;

// One bonus in the shop. Signed in, it shows its state (available, claimed, locked) in the
// bonus colour's strengths and can be tapped only while available; signed out, it invites
// the user to sign up and can always be tapped, on its start bar too.
class BonusCard : public Tappable {
    Q_OBJECT
public:
    enum class Variant { signedIn, signedOut };

    BonusCard(const Json& bonus, Variant variant, const AppLocalizations& texts, std::function<void()> onTap,
              QWidget* parent = nullptr);

    bool isTappable() const;
    QString ribbonText() const { return m_ribbonText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF ribbonRect() const;

    BonusEntry m_bonus;
    Variant m_variant;
    BonusState m_state;
    QColor m_color;
    QString m_ribbonText;
    ui::Icon m_ribbonIcon;
    Button* m_start = nullptr;
};

}  // namespace qm
