#pragma once

#include "app/shell/kit/label_color.h"

#include <QColor>
#include <QFont>
#include <QLabel>

namespace qm {

// A label for text that comes from the service, a user or the catalogue: always plain text,
// never rich text, wrapped unless `wrap` is false.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap = true,
                   QWidget* parent = nullptr);

}  // namespace qm

namespace qm {

// Theme colours by their use, for widgets that outlive a switch between light and dark.
enum class ColorRole { text, muted, primary };
QColor colorOf(ColorRole role);
// Gives a label or an icon view the role's colour now, and again on restyleColorRoles().
void setColorRole(QWidget* widget, ColorRole role);
void restyleColorRoles(QWidget* root);

}  // namespace qm
