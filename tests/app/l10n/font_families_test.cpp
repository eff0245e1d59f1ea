/*
 * Checks that the fonts chosen for each language can really draw its catalogue. Texts are read
 * from the JSON data files, the locale is switched through a LocalizationScope, and every line is
 * laid out with the font a live label then has. The resulting glyphs are searched for missing ones
 * and, in joining scripts, for letters that stay isolated where they should connect. A few texts
 * per language are also painted into one picture per font family.
 */
#include "app/l10n/font_families.h"
#include "app/l10n/localization_scope.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <tuple>

namespace qm {
namespace {

// One data file: its tag, the locale made from that tag, and its texts already split into single
// lines.
struct Language {
    QString tag;  // the data file's name, "zh_SG"
    AppLocale locale;
    QStringList texts;
};

// Walks objects and arrays recursively and gathers their string values; object keys, numbers and
// booleans are passed over. Texts are cut at line breaks because Line lays out a single line, so
// "a\n\nb" adds "a" and "b".
void collectTexts(const nlohmann::ordered_json& value, QStringList& texts) {
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (!text.isEmpty()) texts.append(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    } else if (value.is_structured()) {
        for (const auto& item : value) collectTexts(item, texts);
    }
}

// Every catalogue text of every language, as the data files hold them.
std::vector<Language> catalogueLanguages() {
    std::vector<Language> languages;
    const QDir data(QStringLiteral(QM_L10N_DATA_DIR));
    for (const QString& file : data.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        Language language;
        // Drops the five characters of ".json", so "zh_SG.json" leaves "zh_SG".
        language.tag = file.chopped(5);
        language.locale = AppLocale::fromTag(language.tag);
        std::ifstream in(data.filePath(file).toStdString());
        // Parsing throws on an unreadable or malformed file, so a broken catalogue cannot pass as
        // one with no texts.
        collectTexts(nlohmann::ordered_json::parse(in), language.texts);
        languages.push_back(std::move(language));
    }
    return languages;
}

// One line of text as the app would lay it out.
class Line {
public:
    // The direction is set before layout starts, since it decides how the text is ordered and
    // shaped.
    Line(const QString& text, const QFont& font, Qt::LayoutDirection direction) : m_layout(text, font) {
        QTextOption option;
        option.setTextDirection(direction);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        // Only one line is created, and text that did not fit would get no glyphs; the huge width
        // keeps the whole text on it.
        m_layout.createLine().setLineWidth(100'000);
        m_layout.endLayout();
    }

    // The defaults of -1 ask for the runs of the whole text; expectJoinedForms passes a range to
    // see the fonts of one word.
    QList<QGlyphRun> runs(int from = -1, int length = -1) const { return m_layout.glyphRuns(from, length); }

    // Joins the glyph indexes of all runs. An index has meaning only within its own font, but 0
    // stands for a missing glyph in each of them, which is what the catalogue test looks for.
    QList<quint32> glyphs() const {
        QList<quint32> all;
        for (const QGlyphRun& run : runs()) all += run.glyphIndexes();
        return all;
    }

private:
    QTextLayout m_layout;
};

// Unicode names joining sides as seen on the page. In right-to-left text the following letter
// stands to the left, so Joining_Left links onwards. Joining_Causing covers characters such as the
// zero-width joiner, which make neighbours connect.
bool joinsFollowing(QChar c) {
    const auto type = c.joiningType();
    return type == QChar::Joining_Dual || type == QChar::Joining_Left || type == QChar::Joining_Causing;
}

// The mirror of joinsFollowing: the preceding letter stands to the right.
bool joinsPreceding(QChar c) {
    const auto type = c.joiningType();
    return type == QChar::Joining_Dual || type == QChar::Joining_Right || type == QChar::Joining_Causing;
}

// Where a joining script links letter i to its neighbours: the letters around it, past marks.
struct Joins {
    bool before = false;
    bool after = false;
};

// A link needs both sides to agree. For beh followed by alef, beh joins both ways and alef only
// backwards, so beh gets {false, true} and alef {true, false}. Transparent marks are skipped; past
// either end the neighbour is a null QChar, which does not join.
Joins joinsAt(const QString& text, qsizetype i) {
    const auto neighbour = [&](qsizetype from, int step) -> QChar {
        for (qsizetype j = from + step; j >= 0 && j < text.size(); j += step)
            if (text[j].joiningType() != QChar::Joining_Transparent) return text[j];
        return {};
    };
    const QChar c = text[i];
    return {joinsPreceding(c) && joinsFollowing(neighbour(i, -1)), joinsFollowing(c) && joinsPreceding(neighbour(i, +1))};
}

// Leaves out Joining_Causing, which makes others connect but has no joined form of its own to
// check.
bool isLetterThatJoins(QChar c) {
    const auto type = c.joiningType();
    return type == QChar::Joining_Dual || type == QChar::Joining_Right || type == QChar::Joining_Left;
}

// Where the letters join, the font must draw a joined form, not the letter's isolated one. The
// form is asked for with zero-width joiners around the letter alone, as the font shapes it; each
// form is checked once per language.
void expectJoinedForms(const QString& text, const Line& line, const QFont& font,
                       std::set<std::tuple<char16_t, bool, bool>>& checked, const QString& language) {
    static const QString joiner(QChar(0x200D));
    qsizetype wordStart = -1;
    // Runs one step past the last character so that a word ending with the text is closed and
    // checked too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // Marks and joiners count as part of the word here, so a vowel sign does not split it.
        const bool joining = i < text.size() && text[i].joiningType() != QChar::Joining_None;
        if (joining && wordStart < 0) wordStart = i;
        if (!joining && wordStart >= 0) {
            // A word split across fonts cannot be joined where they meet.
            QSet<QString> fonts;
            for (const QGlyphRun& run : line.runs(int(wordStart), int(i - wordStart))) fonts.insert(run.rawFont().familyName());
            EXPECT_LE(fonts.size(), 1) << language.toStdString() << ": \"" << text.mid(wordStart, i - wordStart).toStdString()
                                       << "\" is drawn from " << QStringList(fonts.values()).join(u", ").toStdString();
            wordStart = -1;
        }
        if (!joining || !isLetterThatJoins(text[i])) continue;
        const Joins joins = joinsAt(text, i);
        if (!joins.before && !joins.after) continue;
        // The key is the letter with its two sides, so beh joined only onwards and beh joined on
        // both sides are each checked once. insert reports false for a key already present.
        if (!checked.insert({text[i].unicode(), joins.before, joins.after}).second) continue;
        const QString alone(text[i]);
        // A joiner goes only on the sides that connect: beh before alef becomes beh plus joiner,
        // which asks for its initial form. Shaping the letter alone keeps the neighbours' glyphs
        // out of the comparison.
        const QString inPlace = (joins.before ? joiner : QString()) + alone + (joins.after ? joiner : QString());
        const QList<quint32> isolated = Line(alone, font, Qt::RightToLeft).glyphs();
        const QList<quint32> joined = Line(inPlace, font, Qt::RightToLeft).glyphs();
        // first() below needs an element. A failed assertion leaves only this helper, so the
        // caller goes on with its next text.
        ASSERT_FALSE(isolated.isEmpty());
        EXPECT_FALSE(joined.contains(isolated.first()))
            << language.toStdString() << ": " << alone.toStdString() << " (U+" << QString::number(text[i].unicode(), 16).toStdString()
            << ") keeps its isolated form " << (joins.before ? "after" : "") << (joins.before && joins.after ? " and " : "")
            << (joins.after ? "before" : "") << " a letter it joins, in \"" << text.toStdString() << '"';
    }
}

// A few texts of each language, drawn in its font, one picture per script face, for a person to
// look at.
class ScriptSheets {
public:
    void add(const QString& family, const QString& tag, const QFont& font, Qt::LayoutDirection direction,
             const QStringList& texts) {
        QFont pinned = font;
        pinned.setFamilies(font.families());  // kept when the application's font moves on
        pinned.setPixelSize(22);
        // At most three texts go into a row; mid() simply returns fewer when the language has
        // less. Rows of languages that share a family end up on the same sheet.
        m_rows[family].push_back({tag + QStringLiteral(": ") + texts.mid(0, 3).join(QStringLiteral("  ·  ")), pinned, direction});
    }

    void save(const QString& folder) const {
        QDir().mkpath(folder);
        for (const auto& [family, rows] : m_rows) {
            // The image cannot grow while it is painted, so the rows are measured first with the
            // same rowHeight that places them later.
            int height = 0;
            for (const Row& row : rows) height += rowHeight(row);
            QImage sheet(1200, height, QImage::Format_RGB32);
            sheet.fill(Qt::white);
            QPainter painter(&sheet);
            int top = 0;
            for (const Row& row : rows) {
                painter.setFont(row.font);
                painter.setLayoutDirection(row.direction);
                painter.setPen(Qt::black);
                // AlignAbsolute stops the painter from mirroring left and right for right-to-left
                // rows, since the side has already been picked from the row's direction.
                painter.drawText(QRect(12, top, sheet.width() - 24, rowHeight(row)),
                                 Qt::AlignAbsolute | (row.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                                 row.text);
                top += rowHeight(row);
            }
            // Ends painting before the sheet is written, while the painter object is still in
            // scope.
            painter.end();
            // Blanks in the family name become hyphens, so "Noto Sans CJK TC" is saved as
            // "Noto-Sans-CJK-TC.png".
            EXPECT_TRUE(sheet.save(QDir(folder).filePath(QString(family).replace(u' ', u'-') + QStringLiteral(".png"))));
        }
    }

private:
    struct Row {
        QString text;
        QFont font;
        Qt::LayoutDirection direction;
    };
    // Half a line of extra space separates the rows: a font height of 30 gives a row of 45 pixels.
    static int rowHeight(const Row& row) { return int(QFontMetricsF(row.font).height() * 1.5); }

    std::map<QString, std::vector<Row>> m_rows;
};

// Order matters in the family list: the script's own face comes first and Noto Sans last. For
// languages written in Latin or Cyrillic both ends may be the same face.
TEST(FontFamilies, ChineseFollowsTheCatalogueAndOtherLanguagesTheirScript) {
    struct Case {
        const char* tag;
        const char* family;
    };
    for (const Case& c : {Case{"zh", "Noto Sans CJK TC"}, Case{"zh_SG", "Noto Sans CJK SC"}, Case{"zh_TW", "Noto Sans CJK TC"},
                          Case{"ur", "Noto Naskh Arabic"}, Case{"fa", "Noto Sans Arabic"}, Case{"ja", "Noto Sans CJK JP"},
                          Case{"pt_BR", "Noto Sans"}, Case{"ru", "Noto Sans"}}) {
        const QStringList families = fontFamiliesFor(AppLocale::fromTag(QString::fromLatin1(c.tag)));
        EXPECT_EQ(families.value(0), QString::fromLatin1(c.family)) << c.tag;
        EXPECT_EQ(families.last(), QStringLiteral("Noto Sans")) << c.tag << ": Latin names and digits need a face";
    }
}

// Every catalogue text of every language, laid out in the font the app sets for it: no glyph is
// missing, and in the joining scripts no letter is left in its isolated form.
TEST(FontFamilies, EveryCatalogueTextIsDrawnWholeInItsLanguagesFont) {
    const std::vector<Language> languages = catalogueLanguages();
    // Fixes the number of data files, so an empty or wrong data folder cannot let the loop below
    // pass without checking anything.
    ASSERT_EQ(languages.size(), 27u);
    QWidget root;
    auto* scope = new LocalizationScope(&root);
    // Created once, before any language is set, so each pass shows that a font change reaches
    // widgets that already exist.
    auto* label = new QLabel(&root);
    ScriptSheets sheets;
    for (const Language& language : languages) {
        scope->setLocale(language.locale);
        const QStringList families = fontFamiliesFor(language.locale);
        ASSERT_EQ(QApplication::font().families(), families) << language.tag.toStdString();
        // Without this, Qt would quietly substitute another font and the glyph checks would judge
        // the wrong face.
        for (const QString& family : families)
            ASSERT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString() << " is missing: scripts/setup installs it";
        const QFont font = label->font();
        ASSERT_EQ(font.families(), families) << language.tag.toStdString() << ": a page shown before the change keeps the old faces";
        const Qt::LayoutDirection direction = layoutDirectionFor(language.locale.canonicalLanguageCode());
        // Starts empty for each language, because the same letter may be drawn by a different font
        // in the next one.
        std::set<std::tuple<char16_t, bool, bool>> checkedForms;
        for (const QString& text : language.texts) {
            const Line line(text, font, direction);
            EXPECT_FALSE(line.glyphs().contains(0u))
                << language.tag.toStdString() << ": a glyph is missing in \"" << text.toStdString() << '"';
            expectJoinedForms(text, line, font, checkedForms, language.tag);
        }
        sheets.add(families.first(), language.tag, font, direction, language.texts);
    }
    sheets.save(QStringLiteral(QM_SCRIPT_SHOT_DIR));
}

}  // namespace
}  // namespace qm
