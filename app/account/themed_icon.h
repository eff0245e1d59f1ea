#pragma once

#include "app/kit/text.h"
#include "platform/toolkit/ui/icon_view.h"

namespace qm {

// An icon glyph whose colour comes from the active theme and follows every theme change,
// as the account labels beside it do.
class ThemedIcon : public ui::IconView {
    Q_OBJECT
public:
    ThemedIcon(ui::Icon icon, double size, Text::ColorOf color, QWidget* parent = nullptr);

    // The colour the glyph is drawn in.
    QColor shownColor() const { return m_shown; }

private:
    void applyTheme();

    Text::ColorOf m_color;
    QColor m_shown;
};

}  // namespace qm
