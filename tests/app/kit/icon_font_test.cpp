#include "app/kit/active_theme.h"
#include "app/kit/icon_button.h"
#include "app/kit/responsive_metrics.h"
#include "support/render.h"

#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

namespace qm {
namespace {

// Two icons of one font, by their names. A font that did not load draws the same empty box
// for both, so the pair must draw ink and differ.
struct IconPair {
    const char* name;
    ui::IconFamily family;
    const char16_t* first;
    const char16_t* second;

    ui::Icon icon(const char16_t* glyph) const {
        return family == ui::IconFamily::material ? ui::Icon::material(glyph) : ui::Icon::fontAwesome(family, glyph);
    }
};

void PrintTo(const IconPair& pair, std::ostream* out) { *out << pair.name; }

const IconPair kPairs[] = {
    {"solidBackAndRefresh", ui::IconFamily::faSolid, u"arrow-left", u"rotate-right"},
    {"solidSendAndWallet", ui::IconFamily::faSolid, u"paper-plane", u"wallet"},
    {"regularUserAndBell", ui::IconFamily::faRegular, u"user", u"bell"},
    {"brandPaymentLogos", ui::IconFamily::faBrands, u"cc-visa", u"alipay"},
    {"materialBackAndRefresh", ui::IconFamily::material, u"arrow_back", u"refresh"},
};

constexpr double kIconSize = 32;

// The button as drawn, on white; pixels that are not white are ink.
QImage drawButton(const ui::Icon& icon, const QString& name) {
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, Qt::white);
    frame.setPalette(palette);
    frame.resize(48, 48);
    auto* button = new IconButton(QStringLiteral("icon-under-test"), icon, IconButtonStyle::compact(kIconSize, kIconSize), [] {}, &frame);
    button->setGeometry(8, 8, int(kIconSize), int(kIconSize));
    return test::render(frame, name).convertToFormat(QImage::Format_RGB32);
}

// The box around the ink, empty when nothing was drawn.
QRect inkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    return box;
}

class IconFontTest : public testing::TestWithParam<IconPair> {
protected:
    IconFontTest() {
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        updateResponsiveMetrics(MetricsMedia{390, 844, 1});  // the design size: the icon at 32
    }
};

// ctest also runs this alone with an empty home (kit_icons_empty_home), as a new user's first
// start does: nothing of the fonts may come from a home folder.
TEST_P(IconFontTest, IconButtonsDrawTheirGlyphsFromTheFontsBuiltIn) {
    const IconPair& pair = GetParam();
    const ui::Icon firstIcon = pair.icon(pair.first), secondIcon = pair.icon(pair.second);
    ASSERT_FALSE(firstIcon.isNull());
    ASSERT_FALSE(secondIcon.isNull());
    ASSERT_TRUE(ui::isIconFontAvailable(pair.family));
    const QFontMetricsF metrics(ui::iconFont(pair.family, kIconSize));
    EXPECT_TRUE(metrics.inFontUcs4(firstIcon.codePoint));
    EXPECT_TRUE(metrics.inFontUcs4(secondIcon.codePoint));

    const QImage first = drawButton(firstIcon, QStringLiteral("icon-%1-first").arg(QLatin1String(pair.name)));
    const QImage second = drawButton(secondIcon, QStringLiteral("icon-%1-second").arg(QLatin1String(pair.name)));
    const QRect button(8, 8, int(kIconSize), int(kIconSize));
    for (const QImage& image : {first, second}) {
        const QRect ink = inkBox(image);
        EXPECT_TRUE(button.contains(ink)) << "ink outside the button";
        EXPECT_GE(ink.width(), kIconSize / 3);
        EXPECT_GE(ink.height(), kIconSize / 4);
    }
    EXPECT_NE(first, second) << "both glyphs drew the same shape: the font is missing";
}

INSTANTIATE_TEST_SUITE_P(Families, IconFontTest, testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
