#include "platform/toolkit/ui/icon.h"

#include "platform/toolkit/ui/mirroring.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QSet>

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
    static QHash<int, QString> families;
    const int key = int(family);
    if (!families.contains(key)) {
        const int id = QFontDatabase::addApplicationFont(fontFile(family));
        const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        families.insert(key, names.value(0));
    }
    return families[key];
}

struct CodeMap {
    QHash<QString, char32_t> codes;
    QHash<QString, QStringList> styles;  // Font Awesome only
};

CodeMap loadMap(const QString& resource) {
    CodeMap map;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return map;
    while (!file.atEnd()) {
        const QList<QByteArray> cols = file.readLine().trimmed().split('\t');
        if (cols.size() < 2) continue;
        const QString name = QString::fromLatin1(cols[0]);
        map.codes.insert(name, char32_t(cols[1].toUInt(nullptr, 16)));
        if (cols.size() > 2) map.styles.insert(name, QString::fromLatin1(cols[2]).split(QLatin1Char(',')));
    }
    return map;
}

const CodeMap& materialMap() {
    static const CodeMap map = loadMap(QStringLiteral(":/qm/icons/material-icons.tsv"));
    return map;
}

const CodeMap& fontAwesomeMap() {
    static const CodeMap map = loadMap(QStringLiteral(":/qm/icons/fontawesome.tsv"));
    return map;
}

// Glyphs that point along the line of text (back, forward, chevrons, sign in and out, send):
// right to left they point the other way, as the text runs.
bool pointsAlongTheLine(const Icon& icon) {
    static const QSet<char32_t> material = [] {
        QSet<char32_t> codes;
        for (const char* name : {"arrow_back", "arrow_back_ios", "arrow_back_ios_new", "arrow_forward", "arrow_forward_ios",
                                 "arrow_left", "arrow_right", "arrow_right_alt", "chevron_left", "chevron_right",
                                 "navigate_before", "navigate_next", "keyboard_arrow_left", "keyboard_arrow_right",
                                 "first_page", "last_page", "login", "logout", "exit_to_app", "send", "reply"})
            codes.insert(materialMap().codes.value(QString::fromLatin1(name)));
        return codes;
    }();
    static const QSet<char32_t> fontAwesome = [] {
        QSet<char32_t> codes;
        for (const char* name : {"arrow-left", "arrow-right", "chevron-left", "chevron-right", "angle-left", "angle-right",
                                 "angles-left", "angles-right", "caret-left", "caret-right", "arrow-right-from-bracket",
                                 "arrow-right-to-bracket", "paper-plane"})
            codes.insert(fontAwesomeMap().codes.value(QString::fromLatin1(name)));
        return codes;
    }();
    if (icon.family == IconFamily::faBrands) return false;
    return (icon.family == IconFamily::material ? material : fontAwesome).contains(icon.codePoint);
}

}  // namespace

Icon Icon::material(QStringView name) {
    return {IconFamily::material, materialMap().codes.value(name.toString())};
}

Icon Icon::fontAwesome(IconFamily style, QStringView name) {
    const QString key = name.toString();
    const QString wanted = style == IconFamily::faSolid     ? QStringLiteral("solid")
                           : style == IconFamily::faRegular ? QStringLiteral("regular")
                                                            : QStringLiteral("brands");
    if (!fontAwesomeMap().styles.value(key).contains(wanted)) return {style, 0};
    return {style, fontAwesomeMap().codes.value(key)};
}

bool isIconFontAvailable(IconFamily family) {
    return !registeredFamily(family).isEmpty();
}

QFont iconFont(IconFamily family, double pixelSize) {
    QFont font(registeredFamily(family));
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    // Solid and regular share one family name and differ by weight.
    font.setWeight(family == IconFamily::faSolid ? QFont::Black : QFont::Normal);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void paintIcon(QPainter& painter, const QRectF& box, const Icon& icon, const QColor& color, double size) {
    if (icon.isNull() || size <= 0) return;
    painter.save();
    painter.setFont(iconFont(icon.family, size));
    painter.setPen(color);
    if (paintDirection(painter) == Qt::RightToLeft && pointsAlongTheLine(icon)) {
        const double centre = box.center().x();
        painter.translate(2 * centre, 0);
        painter.scale(-1, 1);
    }
    const char32_t cp[] = {icon.codePoint};
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(cp, 1));
    painter.restore();
}

}  // namespace qm::ui
