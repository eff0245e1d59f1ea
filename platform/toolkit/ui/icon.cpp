/*
 * Turns icon names into code points and paints them as text in bundled fonts. A lookup goes
 * through a name table, loaded on first use, and yields an Icon that holds only family and code
 * point; painting later asks for the font, which is registered on first need. Failures travel as
 * empty values: a missing table or unknown name gives code point 0, which paintIcon() skips, and a
 * font that fails to register has an empty family name. Tables and registrations are kept in
 * function statics for the whole process.
 */
#include "platform/toolkit/ui/icon.h"

#include "platform/toolkit/ui/mirroring.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace qm::ui {

namespace {

// Built into the library, so no run depends on what a user's home holds.
QString fontFile(IconFamily family) {
    switch (family) {
    case IconFamily::material: return QStringLiteral(":/qm/fonts/MaterialIcons-Regular.ttf");
    case IconFamily::faSolid: return QStringLiteral(":/qm/fonts/fa-solid-900.ttf");
    case IconFamily::faRegular: return QStringLiteral(":/qm/fonts/fa-regular-400.ttf");
    case IconFamily::faBrands: return QStringLiteral(":/qm/fonts/fa-brands-400.ttf");
    }
    return {};
}

// Family name of each registered font; empty when its file is missing.
const QString& registeredFamily(IconFamily family) {
    // Keyed by the enum value because two families can report the same font name.
    static QHash<int, QString> families;
    const int key = int(family);
    if (!families.contains(key)) {
        const int id = QFontDatabase::addApplicationFont(fontFile(family));
        const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        // value(0) gives an empty string when there are no names; storing it too means a failed
        // registration is not tried again. The returned reference holds until another insertion,
        // which may move the entries.
        families.insert(key, names.value(0));
    }
    return families[key];
}

// The glyph table of one icon font, read once from its file: rows of name, code point (hex)
// and, for Font Awesome, the styles that draw it (comma-separated). The rows point into the
// file's text, so reading the table builds no string per icon.
class CodeMap {
public:
    struct Row {
        std::string_view name;
        char32_t code = 0;
        std::string_view styles;
    };

    // Rows keep views into m_text, so the buffer must stay unchanged once they are built. If the
    // resource can't be opened the table stays empty and each lookup fails normally.
    explicit CodeMap(const QString& resource) {
        QFile file(resource);
        if (!file.open(QIODevice::ReadOnly)) return;
        m_text = file.readAll();
        std::string_view rest(m_text.constData(), size_t(m_text.size()));
        while (!rest.empty()) {
            // A last line without a newline is still read: find() returns npos, which min() cuts
            // to the remaining size. The same clamp keeps remove_prefix() from running past the
            // end.
            const size_t end = std::min(rest.find('\n'), rest.size());
            addRow(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        // find() does a binary search and depends on this order.
        std::sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
    }

    const Row* find(QStringView name) const {
        const QByteArray key = name.toLatin1();
        const std::string_view wanted(key.constData(), size_t(key.size()));
        const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), wanted, [](const Row& row, std::string_view n) { return row.name < n; });
        // lower_bound() stops at the first name not less than the wanted one, which may be a
        // different name, hence the equality test.
        return it != m_rows.end() && it->name == wanted ? &*it : nullptr;
    }

    char32_t code(QStringView name) const {
        const Row* row = find(name);
        return row ? row->code : 0;
    }

private:
    void addRow(std::string_view line) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        // Lines with no tab or an empty name are skipped, as are those whose code doesn't parse as
        // hex below.
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0) return;
        Row row{line.substr(0, tab)};
        std::string_view rest = line.substr(tab + 1);
        const size_t second = rest.find('\t');
        // Without a second tab this takes the whole remainder, and styles stays empty. The digits
        // carry no 0x prefix, which from_chars() would not accept.
        const std::string_view hex = rest.substr(0, second);
        std::uint32_t code = 0;
        if (std::from_chars(hex.data(), hex.data() + hex.size(), code, 16).ec != std::errc()) return;
        row.code = char32_t(code);
        if (second != std::string_view::npos) row.styles = rest.substr(second + 1);
        m_rows.push_back(row);
    }

    QByteArray m_text;
    std::vector<Row> m_rows;  // by name
};

// Compares whole entries of the comma-separated list: for "solid,regular" and "regular", the first
// entry fails, six characters are dropped and the second matches. An empty list matches nothing.
bool drawsStyle(std::string_view styles, std::string_view wanted) {
    while (!styles.empty()) {
        const size_t comma = std::min(styles.find(','), styles.size());
        if (styles.substr(0, comma) == wanted) return true;
        styles.remove_prefix(std::min(comma + 1, styles.size()));
    }
    return false;
}

const CodeMap& materialMap() {
    static const CodeMap map(QStringLiteral(":/qm/icons/material-icons.tsv"));
    return map;
}

const CodeMap& fontAwesomeMap() {
    static const CodeMap map(QStringLiteral(":/qm/icons/fontawesome.tsv"));
    return map;
}

// Glyphs that point along the line of text (back, forward, chevrons, sign in and out, send):
// right to left they point the other way, as the text runs.
bool pointsAlongTheLine(const Icon& icon) {
    // Built once, on the first right-to-left paint. A name absent from the table adds 0, which
    // does no harm because paintIcon() has already returned for a null icon.
    static const QSet<char32_t> material = [] {
        QSet<char32_t> codes;
        for (const char* name : {"arrow_back", "arrow_back_ios", "arrow_back_ios_new", "arrow_forward", "arrow_forward_ios",
                                 "arrow_left", "arrow_right", "arrow_right_alt", "chevron_left", "chevron_right",
                                 "navigate_before", "navigate_next", "keyboard_arrow_left", "keyboard_arrow_right",
                                 "first_page", "last_page", "login", "logout", "exit_to_app", "send", "reply"})
            codes.insert(materialMap().code(QString::fromLatin1(name)));
        return codes;
    }();
    static const QSet<char32_t> fontAwesome = [] {
        QSet<char32_t> codes;
        for (const char* name : {"arrow-left", "arrow-right", "chevron-left", "chevron-right", "angle-left", "angle-right",
                                 "angles-left", "angles-right", "caret-left", "caret-right", "arrow-right-from-bracket",
                                 "arrow-right-to-bracket", "paper-plane"})
            codes.insert(fontAwesomeMap().code(QString::fromLatin1(name)));
        return codes;
    }();
    // Needed because the choice below sends each family other than material to the Font Awesome
    // set, and brand glyphs are not to be mirrored.
    if (icon.family == IconFamily::faBrands) return false;
    return (icon.family == IconFamily::material ? material : fontAwesome).contains(icon.codePoint);
}

}  // namespace

Icon Icon::material(QStringView name) { return {IconFamily::material, materialMap().code(name)}; }

Icon Icon::fontAwesome(IconFamily style, QStringView name) {
    const std::string_view wanted = style == IconFamily::faSolid     ? "solid"
                                    : style == IconFamily::faRegular ? "regular"
                                                                     : "brands";
    const CodeMap::Row* row = fontAwesomeMap().find(name);
    // The table lists a name once for several fonts, so the style is checked as well: a row marked
    // only "brands" requested as faSolid gives a null icon rather than a code for the wrong font.
    if (!row || !drawsStyle(row->styles, wanted)) return {style, 0};
    return {style, row->code};
}

bool isIconFontAvailable(IconFamily family) {
    return !registeredFamily(family).isEmpty();
}

QFont iconFont(IconFamily family, double pixelSize) {
    QFont font(registeredFamily(family));
    // Qt accepts only pixel sizes above zero, so 0.4, which rounds to 0, becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    // Solid and regular share one family name and differ by weight.
    font.setWeight(family == IconFamily::faSolid ? QFont::Black : QFont::Normal);
    // Stops Qt from borrowing a glyph from some other font when this one lacks the code point.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void paintIcon(QPainter& painter, const QRectF& box, const Icon& icon, const QColor& color, double size) {
    if (icon.isNull() || size <= 0) return;
    painter.save();
    painter.setFont(iconFont(icon.family, size));
    painter.setPen(color);
    // Reflects about the box's vertical centre line, x to 2 * centre - x: in a box from 10 to 30,
    // 10 lands on 30. The translation must precede the scale, since Qt applies the latest
    // transform to the points first.
    if (paintDirection(painter) == Qt::RightToLeft && pointsAlongTheLine(icon)) {
        const double centre = box.center().x();
        painter.translate(2 * centre, 0);
        painter.scale(-1, 1);
    }
    const char32_t cp[] = {icon.codePoint};
    // Converting from UCS-4 produces a surrogate pair for code points above U+FFFF, which a single
    // QChar can't hold.
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(cp, 1));
    painter.restore();
}

}  // namespace qm::ui
