/*
 * Makes plain-text labels, and lets widgets remember a colour role so that their colours can be
 * set again after a theme switch. setColorRole() stores the role as a dynamic property and applies
 * it; restyleColorRoles() finds widgets by that property and applies the role from the active
 * theme.
 */
#include "app/community/plain_label.h"

#include "app/shell/kit/active_theme.h"
#include "platform/toolkit/ui/icon_view.h"

namespace qm {

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Qt's default, AutoText, would render text that looks like markup; this shows it as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(wrap);
    label->setFont(font);
    setLabelColor(label, color);
    return label;
}

}  // namespace qm

namespace qm {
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
    // Covers the whole tree below root, but not root itself.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        const QVariant role = widget->property(kRoleProperty);
        // ColorRole::text is stored as 0, so isValid(), not the number, tells whether a role was
        // set.
        if (role.isValid()) applyRole(widget, ColorRole(role.toInt()));
    }
}

}  // namespace qm
