#include "app/service/settings_store.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/shell/window_title_updater.h"
#include "platform/toolkit/ui/router.h"
#include "tests/app/shell/app_root_fixture.h"
#include "tests/support/render.h"

#include <QDir>
#include <QLabel>

#include <algorithm>
#include <vector>

namespace qm::test {
namespace {

// Where a widget's ink sits, from its pixels: the centre of the ink as a fraction of the width,
// and how much of it lies in the outer thirds of its extent (an arrow's head is the heavier end).
struct Ink {
    double centreX = 0;
    int pixels = 0;
    int leftThird = 0;
    int rightThird = 0;
};

enum class InkKind { dark, light, coloured };

bool isInk(const QColor& colour, InkKind kind) {
    switch (kind) {
    case InkKind::dark: return colour.lightness() < 90;
    case InkKind::light: return colour.lightness() > 215;
    case InkKind::coloured: return colour.hsvSaturation() > 120 && colour.value() > 80;
    }
    return false;
}

Ink inkOf(const QImage& image, InkKind kind) {
    std::vector<int> columns(std::size_t(image.width()), 0);
    Ink ink;
    double sumX = 0;
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y)
            if (isInk(image.pixelColor(x, y), kind)) ++columns[std::size_t(x)];
        if (columns[std::size_t(x)] == 0) continue;
        sumX += double(x) * columns[std::size_t(x)];
        ink.pixels += columns[std::size_t(x)];
        first = std::min(first, x);
        last = std::max(last, x);
    }
    if (ink.pixels == 0) return ink;
    ink.centreX = (sumX / ink.pixels + 0.5) / image.width();
    const int third = (last - first + 1) / 3;
    for (int x = first; x < first + third; ++x) ink.leftThird += columns[std::size_t(x)];
    for (int x = last - third + 1; x <= last; ++x) ink.rightThird += columns[std::size_t(x)];
    return ink;
}

// A page in a language, laid out in the narrow layout the way a person sees it.
class RightToLeftTest : public AppRootFixture, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        AppRootFixture::SetUp();
        root->show();
        SettingsStore* settings = findSettingsStore(root->findChild<WindowTitleUpdater*>());
        ASSERT_TRUE(settings);
        ASSERT_TRUE(drive(settings->setLanguage(QString::fromLatin1(GetParam()))));
        setWidth(390, 844);
        // The demo's guest account opens the pages that need one: wait for it, not for a time.
        ASSERT_TRUE(settleUntil([&] { return api->token().has_value(); })) << "no guest account";
        settleUi();
    }

    bool rightToLeft() const { return root->layoutDirection() == Qt::RightToLeft; }

    // The leading side, as a fraction of the width: near 1 right to left, near 0 left to right.
    double leading() const { return rightToLeft() ? 1 : 0; }

    QWidget* visit(const QString& location, const char* name) {
        EXPECT_EQ(go(location), location);
        const QImage shot = render(*root);
        EXPECT_FALSE(isBlank(shot)) << location.toStdString();
        const QString dir = QStringLiteral(QM_SCREENS_DIR "/pages");
        QDir().mkpath(dir);
        shot.save(dir + QStringLiteral("/%1_%2.png").arg(QString::fromLatin1(GetParam()), location.mid(1)));
        // The one on screen: the shell keeps the tabs it has shown.
        QWidget* front = root->router()->topPage();
        const auto found = front ? front->findChildren<QWidget*>(QString::fromLatin1(name)) : QList<QWidget*>();
        const auto shown = std::find_if(found.begin(), found.end(), [](const QWidget* w) { return w->isVisible(); });
        EXPECT_TRUE(shown != found.end()) << name << " on " << location.toStdString();
        return shown != found.end() ? *shown : nullptr;
    }

    // The widget's horizontal centre in the window, as a fraction of the window's width.
    double placeOf(const QWidget* widget) const {
        return (widget->mapTo(root.get(), QPoint(0, 0)).x() + widget->width() / 2.0) / root->width();
    }
};

TEST_P(RightToLeftTest, BackButtonsLeadAndPointTheWayBack) {
    const struct {
        const char* location;
        const char* button;
    } pages[] = {{"/login", "back-circle-button"}, {"/device", "back-circle-button"},
                 {"/notices", "notice-back-button"}, {"/order", "orders-back"}};
    for (const auto& page : pages) {
        QWidget* back = visit(QString::fromLatin1(page.location), page.button);
        if (!back) continue;
        EXPECT_NEAR(placeOf(back), leading(), 0.2) << page.location;
        const Ink arrow = inkOf(back->grab().toImage(), InkKind::dark);
        ASSERT_GT(arrow.pixels, 0) << page.location;
        // Back points to the leading edge, where the arrow's head carries more ink than its tail.
        if (rightToLeft()) EXPECT_GT(arrow.rightThird, arrow.leftThird) << page.location << " points left";
        else EXPECT_GT(arrow.leftThird, arrow.rightThird) << page.location << " points right";
    }
}

TEST_P(RightToLeftTest, PaintedCardsPutTheirTitlesAndIconsOnTheLeadingSide) {
    // A section title keeps to its bar at the leading edge.
    if (QWidget* header = visit(QStringLiteral("/profile"), "header-card")) {
        EXPECT_NEAR(inkOf(header->grab().toImage(), InkKind::dark).centreX, leading(), 0.35);
    }
    // An entry tile's icon, in the tile's colour, leads; its grey chevron trails.
    if (QWidget* tile = visit(QStringLiteral("/profile"), "profile-orders-entry")) {
        const QImage top = tile->grab().toImage().copy(0, 0, tile->width(), tile->height() / 3);
        EXPECT_NEAR(inkOf(top, InkKind::coloured).centreX, leading(), 0.35) << "icon box";
    }
    // The brand's name stands beside the logo, whichever way the name itself runs.
    if (QWidget* header = visit(QStringLiteral("/dashboard"), "brand-header")) {
        const auto* title = header->findChild<QLabel*>();
        ASSERT_TRUE(title);
        const double titleCentre = (title->geometry().center().x() + 0.5) / header->width();
        EXPECT_NEAR(titleCentre, leading(), 0.4) << title->text().toStdString();
    }
    // The balance card's caption runs from the leading edge (the figure below it, of nearly the
    // card's width, reaches into the band a little).
    if (QWidget* card = visit(QStringLiteral("/wallet"), "wallet-balance-card")) {
        const QImage caption = card->grab().toImage().copy(0, 66, card->width(), 24);
        EXPECT_NEAR(inkOf(caption, InkKind::light).centreX, leading(), 0.45);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, RightToLeftTest, testing::Values("en", "ar"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace qm::test
