#include "app/account/account_buttons.h"

namespace qm {

IconButton* backCircleButton(std::function<void()> onPressed, QWidget* parent) {
    return new IconButton(QStringLiteral("back-circle-button"), ui::Icon::fontAwesome(ui::IconFamily::faSolid, u"arrow-left"),
                          IconButtonStyle::backCircle(), std::move(onPressed), parent);
}

ButtonStyle accountActionStyle(ActionTone tone) {
    ButtonStyle style = ButtonStyle::progress(56);
    style.weight = QFont::Bold;
    style.spinnerSize = 24;
    if (tone == ActionTone::danger) style = style.accented(role(&ColorScheme::error));
    return style;
}

}  // namespace qm
