/*
 * Colours labels and icon views by theme role. The role is kept on the widget as a dynamic
 * property, so a later pass over a widget tree can look it up and apply the colour of the theme
 * then active. That pass has to be called after a theme switch, as nothing here listens for one.
 */
#include "app/kit/label_color.h"

#include "app/kit/active_theme.h"
#include "platform/toolkit/ui/icon_view.h"

#include <QLabel>

namespace qm {

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

namespace {
constexpr char kRoleProperty[] = "qmColorRole";

void applyRole(QWidget* widget, ColorRole role) {
    if (auto* label = qobject_cast<QLabel*>(widget)) setLabelColor(label, colorOf(role));
    if (auto* icon = qobject_cast<ui::IconView*>(widget)) icon->setColor(colorOf(role));
}
}  // namespace

QColor colorOf(ColorRole role) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    switch (role) {
    case ColorRole::text: return colors.onSurface;
    case ColorRole::muted: return colors.onSurfaceVariant;
    case ColorRole::primary: return colors.primary;
    }
    return colors.onSurface;
}

void setColorRole(QWidget* widget, ColorRole role) {
    widget->setProperty(kRoleProperty, int(role));
    applyRole(widget, role);
}

void restyleColorRoles(QWidget* root) {
    // Searches all levels below the root, but the root itself is not among the results.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        const QVariant role = widget->property(kRoleProperty);
        // A widget that was given no role returns an invalid property and keeps its colours.
        if (role.isValid()) applyRole(widget, ColorRole(role.toInt()));
    }
}

}  // namespace qm
