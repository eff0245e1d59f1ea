#pragma once

#include "app/kit/text.h"
#include "platform/toolkit/ui/icon.h"

#include <QWidget>

class QPainter;

namespace qm {

// How an icon disc looks. Colours are roles of the active theme; lengths are final pixels,
// filled in by the named looks below from the responsive metrics.
struct IconDiscStyle {
    double side = 0;
    double radius = -1;  // below 0: a circle
    double iconSize = 0;
    Text::ColorOf tone{};  // the icon's colour, and the fill's unless `fill` is set
    double tint = 0.12;  // the fill: `tone` at this opacity
    Text::ColorOf fill{};
    Text::ColorOf fillEnd{};  // set: the fill runs diagonally from `fill` to this
    Text::ColorOf ring{};     // set: a ring of `ringWidth` inside the edge
    double ringWidth = 0;
    double glow = 0;        // above 0: a soft halo of `tone` at this opacity, `glowSpread` wide
    double glowSpread = 0;
    Text::ColorOf glowColor{};  // set: the halo in this colour instead of `tone` (a shadow)
    QFont glyphFont{};      // for a text glyph (a flag, an initial) in place of the icon
    Text::ColorOf glyphColor{};  // unset: the on-surface colour
};

// The painter: an icon (or a glyph) centred in a round or rounded tinted box.
class IconDiscView {
public:
    explicit IconDiscView(IconDiscStyle style, ui::Icon icon = {}) : m_style(std::move(style)), m_icon(icon) {}

    const IconDiscStyle& style() const { return m_style; }
    const ui::Icon& icon() const { return m_icon; }
    void setIcon(ui::Icon icon) { m_icon = icon; }
    void setGlyph(QString glyph) { m_glyph = std::move(glyph); }

    // The disc and its halo.
    QSizeF size() const;
    // Paints the disc into `box` (the halo, when there is one, spreads outside it).
    void paint(QPainter& painter, const QRectF& box) const;

private:
    IconDiscStyle m_style;
    ui::Icon m_icon;
    QString m_glyph;
};

// The host: a fixed-size disc that repaints on theme switches.
class IconDisc : public QWidget {
    Q_OBJECT
public:
    IconDisc(IconDiscStyle style, ui::Icon icon, QWidget* parent = nullptr);

    void setIcon(ui::Icon icon);
    void setGlyph(QString glyph);
    const IconDiscView& view() const { return m_view; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconDiscView m_view;
};

// The named looks.
// An icon in `tone` on a faint tint of it, `side` across with corners of `radius` (below 0: round).
IconDiscStyle tintedDiscStyle(Text::ColorOf tone, double side, double radius, double iconSize, double tint = 0.12);
// The leading mark of a card: `tone` on a faint tint of it in a rounded square, 40 across.
IconDiscStyle cardLeadingDiscStyle(Text::ColorOf tone);
// The icon alone in `tone`, `size` across, without a disc: a glyph beside words.
IconDiscStyle bareIconStyle(Text::ColorOf tone, double size);
// The large round mark at the head of a step: white on the brand gradient.
IconDiscStyle heroDiscStyle();
// The same for a destructive step: the error colour on a faint tint of it, ringed.
IconDiscStyle dangerDiscStyle();

}  // namespace qm
