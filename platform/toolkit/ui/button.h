#pragma once

#include "platform/toolkit/ui/button_style.h"
#include "platform/toolkit/ui/icon.h"

#include <QAbstractButton>

#include <optional>

namespace qm::ui {

class AnimationController;

enum class ButtonKind { filled, elevated, outlined, text, tonal };

// The painter view of a button: its size and its look, usable without a widget.
QSizeF buttonSize(const ButtonStyle& style, const QString& label, bool hasIcon);
// `overlay` is the hover/press tint from 0 (none) to the pressed opacity.
void paintButton(QPainter& painter, const QRectF& rect, const ButtonStyle& style, const QString& label,
                 const Icon& icon, bool enabled, double overlay);

// A Material-style button of one kind, drawn with that kind's theme style unless given its own.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    Button(ButtonKind kind, const QString& label, QWidget* parent = nullptr);

    void setIcon(const Icon& icon);
    void setButtonStyle(std::optional<ButtonStyle> style);
    ButtonStyle buttonStyle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateOverlay();

    ButtonKind m_kind;
    Icon m_icon;
    std::optional<ButtonStyle> m_style;
    AnimationController* m_overlay;
};

}  // namespace qm::ui
