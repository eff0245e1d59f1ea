#pragma once

#include <QColor>

class QLabel;
class QWidget;

namespace qm {

// Gives a label's text a colour through its palette (style sheets would cost a re-polish).
void setLabelColor(QLabel* label, const QColor& color);

// Theme colours by their use, for widgets that outlive a switch between light and dark.
enum class ColorRole { text, muted, primary };
QColor colorOf(ColorRole role);
// Gives a label or an icon view the role's colour now, and again on restyleColorRoles().
void setColorRole(QWidget* widget, ColorRole role);
void restyleColorRoles(QWidget* root);

}  // namespace qm
