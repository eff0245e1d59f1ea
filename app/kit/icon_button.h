#pragma once

#include "app/kit/color_scheme.h"
#include "platform/toolkit/ui/icon.h"

#include <QAbstractButton>

#include <functional>

namespace qm {

// An icon that acts when clicked: press and release on it, or the keyboard's space. It
// paints the icon in a colour of the active theme, with a faint round highlight under the
// pointer; a button with a look of its own paints itself and keeps the click handling.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    using ColorRole = QColor (*)(const ColorScheme&);

    static QColor onSurface(const ColorScheme& colors) { return colors.onSurface; }
    static QColor primary(const ColorScheme& colors) { return colors.primary; }

    IconButton(const QString& viewKey, ui::Icon icon, double iconSize, std::function<void()> onPressed,
               ColorRole color = &IconButton::onSurface, QWidget* parent = nullptr);

    // The tooltip that shows while the pointer rests on the button (and its accessible name).
    void setTooltip(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    const ui::Icon& icon() const { return m_icon; }
    double iconSize() const { return m_iconSize; }
    QColor iconColor() const;

private:
    ui::Icon m_icon;
    double m_iconSize;
    ColorRole m_color;
};

}  // namespace qm
