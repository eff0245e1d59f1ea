/*
 * Supplies the back button and the action style shared by the account pages. One function creates
 * the bare button for use in a layout; the other pins it over a page.
 */
#include "app/account/account_buttons.h"

#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/mirroring.h"

namespace qm {

IconButton* backCircleButton(std::function<void()> onPressed, QWidget* parent) {
    return new IconButton(QStringLiteral("back-circle-button"), ui::Icon::fontAwesome(ui::IconFamily::faSolid, u"arrow-left"),
                          IconButtonStyle::backCircle(), std::move(onPressed), parent);
}

void addBackCircleButton(QWidget* page, std::function<void()> onPressed) {
    auto* back = backCircleButton(std::move(onPressed), page);
    const int inset = int(scaledSpacing(16));
    ui::pinToLeadingCorner(back, QPoint(inset, inset));
    back->raise();
}

ButtonStyle accountActionStyle(ActionTone tone) {
    ButtonStyle style = ButtonStyle::progress(56);
    style.weight = QFont::Bold;
    style.spinnerSize = 24;
    // accented() returns a new style, so the weight and spinner size are set first and carried
    // into it.
    if (tone == ActionTone::danger) style = style.accented(role(&ColorScheme::error));
    return style;
}

}  // namespace qm
