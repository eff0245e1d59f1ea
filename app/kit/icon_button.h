#pragma once

#include "app/kit/scheme_color.h"
#include "app/kit/glue/haptic_feedback.h"
#include "platform/toolkit/ui/icon.h"

#include "app/kit/busy_button.h"

#include <functional>

class QPainter;

namespace qm {

enum class IconFace { none, circle, rounded };

// How an icon button looks: lengths at design size (scaled through the responsive metrics when
// drawn), colours as roles of the active scheme. The named styles are the app's header back
// arrows, header actions, bare compact icons and the round steppers.
struct IconButtonStyle {
    double iconSize = 24;
    double side = 40;  // the square it takes, room for its shadow included
    IconFace face = IconFace::none;
    double radius = 0;  // of a rounded face
    SchemeColor glyph = role(&ColorScheme::onSurfaceVariant);
    SchemeColor fill;    // unset: no face fill, a faint highlight under the pointer instead
    SchemeColor border;  // unset: no border
    double borderWidth = 1;
    SchemeColor shadow;  // unset: no shadow; else drawn in a few widening rings below the face
    double shadowBlur = 0;
    double shadowDrop = 0;
    TapFeedback feedback = TapFeedback::none;
    double spinnerShare = 0.45;  // of the side, while busy
    double spinnerStroke = 2;

    // The account pages' round-cornered back arrow on a translucent surface box with a shadow.
    static IconButtonStyle backCircle();
    // The back arrow of the other pages' headers: a rounded box on the surface.
    static IconButtonStyle headerBack(double iconSize = 18);
    // A header's actions (bell, refresh, compose): a circle on the surface, faintly outlined.
    static IconButtonStyle headerAction(double iconSize = 20);
    // The glyph alone in a square target.
    static IconButtonStyle compact(double iconSize, double side, SchemeColor glyph = role(&ColorScheme::onSurfaceVariant));
    // A round minus or plus tinted with `accent`.
    static IconButtonStyle stepper(SchemeColor accent);
    // A glyph on a filled circle (a send button).
    static IconButtonStyle filled(SchemeColor fill, double iconSize, double side);
};

// What a paint of an icon button depends on besides its style.
struct IconButtonState {
    bool enabled = true;
    bool hovered = false;
    bool down = false;
    bool busy = false;
    double spin = 0;  // the busy spinner's phase, 0..1
};

// The painter view: the face, the glyph (mirrored right to left when it points along the line)
// or, while busy, a spinner in the glyph's colour.
void paintIconButton(QPainter& painter, const QRectF& rect, const ui::Icon& icon, const IconButtonStyle& style,
                     const ColorScheme& colors, const IconButtonState& state);

// An icon that acts when clicked: press and release on it, or the keyboard's space. While busy
// it shows a spinner and takes no press.
class IconButton : public BusyButton {
    Q_OBJECT
public:
    IconButton(const QString& viewKey, ui::Icon icon, IconButtonStyle style, std::function<void()> onPressed = {},
               QWidget* parent = nullptr);

    void setIcon(ui::Icon icon);
    const ui::Icon& icon() const { return m_icon; }
    void setButtonStyle(IconButtonStyle style);
    const IconButtonStyle& buttonStyle() const { return m_style; }
    // The tooltip that shows while the pointer rests on the button (and its accessible name).
    void setTooltip(const QString& text);
    QString tooltip() const { return m_tooltip; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ui::Icon m_icon;
    IconButtonStyle m_style;
    QString m_tooltip;
};

}  // namespace qm
