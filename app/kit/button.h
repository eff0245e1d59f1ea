#pragma once

#include "app/kit/busy_button.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/scheme_color.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/icon.h"

#include <functional>
#include <optional>

class QPainter;

namespace qm {

// How a button is filled. Solid and gradient carry their label in the fill's ink; outline draws
// only a border; tonal a pale container; destructive a pale error tint with an error label.
enum class ButtonFill { solid, gradient, outline, tonal, destructive };

// How a button looks: lengths at design size (scaled when drawn), colours as roles of the
// active scheme. Unset colours come from the fill: the theme's primary for every primary button.
struct ButtonStyle {
    ButtonFill fill = ButtonFill::solid;
    double height = 52;
    double radius = 12;
    TextRole text = TextRole::body;
    QFont::Weight weight = QFont::Bold;
    double iconSize = 15;
    double iconGap = 8;
    double sidePadding = 16;
    double borderWidth = 1.5;
    double spinnerSize = 20;
    double spinnerStroke = 2;
    SchemeColor accent;    // the fill (the border of an outline); unset: primary, or error when destructive
    SchemeColor accentTo;  // where a gradient ends
    SchemeColor ink;       // label, icon and spinner; unset: what reads on the fill
    TapFeedback feedback = TapFeedback::none;

    // The full-width primary action that shows a spinner while it works (`ProgressButton`).
    static ButtonStyle progress(double height = 52);
    // The action at the foot of an app sheet (`SheetActionButton`).
    static ButtonStyle sheetAction(ButtonFill fill = ButtonFill::solid);
    // The same look in another colour (a role, or a view's own colour), with a white label.
    ButtonStyle accented(SchemeColor color) const;
};

struct ButtonState {
    bool enabled = true;
    bool down = false;
    bool busy = false;
    double spin = 0;  // the busy spinner's phase, 0..1
};

// The fill's background (the first stop of a gradient), border and ink in a scheme.
struct ButtonColors {
    QColor background, backgroundTo, border, ink;
};
ButtonColors buttonColors(const ButtonStyle& style, const ColorScheme& colors);

// The painter view: the fill, then the icon and label centred (the icon leads, right to left
// too) or, while busy, only a spinner.
void paintButton(QPainter& painter, const QRectF& rect, const QString& label, const ui::Icon& icon,
                 const ButtonStyle& style, const ColorScheme& colors, const ButtonState& state,
                 Qt::LayoutDirection direction);

// A labelled button. While busy it shows a spinner and ignores presses; the label returns when
// busy ends.
class Button : public BusyButton {
    Q_OBJECT
    // How it is filled and in what colour now, for automation that compares buttons.
    Q_PROPERTY(QString fill READ fillName)
    Q_PROPERTY(QColor fillColor READ fillColor)
public:
    Button(const QString& viewKey, const QString& label, ButtonStyle style, std::function<void()> onPressed = {},
           QWidget* parent = nullptr);

    void setIcon(ui::Icon icon);
    void setButtonStyle(ButtonStyle style);
    const ButtonStyle& buttonStyle() const { return m_style; }
    QString fillName() const;
    QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    ui::Icon m_icon;
    ButtonStyle m_style;
};

// A sheet's action: runs `onPressed`, or is disabled without one.
struct SheetAction {
    QString label{};
    std::function<void()> onPressed{};
    ButtonFill fill = ButtonFill::solid;
    std::optional<QColor> color{};  // the sheet's own colour in place of the primary
};
Button* sheetActionButton(SheetAction action);

}  // namespace qm
