#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringView>

class QPainter;

namespace qm::ui {

enum class IconFamily { material, faSolid, faRegular, faBrands };

// One glyph of an icon font. A null icon draws nothing.
struct Icon {
    IconFamily family = IconFamily::material;
    char32_t codePoint = 0;

    bool isNull() const { return codePoint == 0; }
    bool operator==(const Icon&) const = default;

    static Icon fromCodePoint(IconFamily family, char32_t codePoint) { return {family, codePoint}; }
    // By the font's own names ("check_circle"; "user", "github"); null when the name is unknown
    // or the glyph is not drawn in that style.
    static Icon material(QStringView name);
    static Icon fontAwesome(IconFamily style, QStringView name);
};

// The icon font of a family at a pixel size; the fonts, built into this library, are
// registered on first use.
QFont iconFont(IconFamily family, double pixelSize);
// False when the family's font did not register (its glyphs then draw nothing).
bool isIconFontAvailable(IconFamily family);

// Draws the icon `size` pixels high, centred in `box`; a glyph that points along the line of
// text is mirrored when the painter lays out right to left.
void paintIcon(QPainter& painter, const QRectF& box, const Icon& icon, const QColor& color, double size);

}  // namespace qm::ui
