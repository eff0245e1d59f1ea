#pragma once

#include "app/shell/kit/app_theme.h"

#include <QLabel>

#include <functional>

namespace qm {

// A label of plain text (service and user texts never become rich text) whose colour comes
// from the active theme and follows every theme change.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const AppTheme&)>;

    ThemedLabel(const QString& text, const QFont& font, ColorOf color, QWidget* parent = nullptr);

    void setColor(ColorOf color);

    // The usual colours: the on-surface colour at an opacity, the primary, the error.
    static ColorOf onSurface(double opacity = 1);
    static ColorOf primary(double opacity = 1);
    static ColorOf error(double opacity = 1);
    static ColorOf fixed(QColor color);

private:
    void applyTheme();

    ColorOf m_color;
};

// A font of the app's family at a scaled size (text-scale clamped) and a weight.
QFont accountFont(double size, int weight = QFont::Normal, double maxTextScale = 1.3);

}  // namespace qm
