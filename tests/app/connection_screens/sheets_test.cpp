/*
 * Opens the zone picker, the route mode picker, the message sheet and the rating sheet over an
 * empty page and uses them as a person would, with mouse clicks. A sheet lives in the overlay host
 * on the root widget, so the tests look for its parts from the root and count open sheets with
 * modals(). Choices come back through callbacks that record them, or are read from the demo
 * backend's account. After opening, tapping or closing, the tests settle so that animations and
 * queued work can finish before anything is checked. One test paints a zone tile straight into an
 * image, without a window.
 */
#include "app/connection/screens/latency_badge.h"
#include "app/connection/screens/message_sheet.h"
#include "app/connection/screens/rating_sheet.h"
#include "app/connection/screens/route_mode_picker.h"
#include "app/connection/screens/zone_list_model.h"
#include "app/connection/screens/zone_picker.h"
#include "app/connection/screens/zone_tile.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/button.h"
#include "platform/toolkit/ui/haptics.h"
#include "support/render.h"
#include "tests/app/connection_screens/screens_fixture.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// The sheets over a bare page under the app's state objects.
class SheetsTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        page = show([] { return new ui::Page; });
        ASSERT_TRUE(page);
    }

    // Searches from the root and not from `page`, because the sheets are shown in an overlay
    // beside the page and are not its children.
    template <typename T = QWidget>
    T* find(const QString& name) const {
        return root->findChild<T*>(name);
    }

    // Clicks the middle of the widget and then settles, which moves virtual time on by 300 ms.
    // Tests with a delayed answer must count that for every tap.
    void tap(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }

    ui::Page* page = nullptr;
};

// Builds the picker and shows it in two separate steps, so a test can attach signal spies to the
// model before its rows are first built. The sheet takes the list over; the guarded pointers turn
// null when it is destroyed, which is how tests see that the picker is gone.
class ZonePickerTest : public SheetsTest {
protected:
    void openPicker() {
        makePicker();
        showPicker();
    }

    void makePicker() {
        // The callback stands where the app would apply the zone. It only records the options, so
        // the tests check what was asked for without starting a connection.
        list = ZonePicker::create([this](ZoneConfigOptions options) -> QCoro::Task<> {
            chosen.push_back(std::move(options));
            co_return;
        });
        picker = list->findChild<ZonePicker*>();
    }

    void showPicker() {
        // The sheet's task is detached and not driven, so the test goes on while the sheet is
        // open.
        detach(showAppBottomSheet(page, QStringLiteral("Select Server Location"), ui::Icon::material(u"dns"), list,
                                  sheetActionButton({.label = QStringLiteral("Close"), .onPressed = [] {}})),
               "zone sheet");
        settle(10);
    }

    // "auto" for the automatic choice, else the country text, with the subtitle.
    QStringList tiles() const {
        QStringList names;
        for (int row = 0; row < picker->model().rowCount(); ++row) {
            const ZoneTileData& tile = picker->model().tile(row);
            if (tile.kind == ZoneTileKind::divider) continue;
            names << (tile.kind == ZoneTileKind::automatic ? QStringLiteral("auto") : tile.country) + u'=' + tile.subtitle;
        }
        return names;
    }

    // An empty country means row 0, the automatic choice. Any other country must be listed under
    // exactly this text. The reference points into the model, so a test that wants to alter the
    // tile takes a copy, as the restricted test does.
    const ZoneTileData& tileOf(const QString& country) const {
        return picker->model().tile(country.isEmpty() ? 0 : picker->model().rowOf(country));
    }

    // A press and release on the row, as a person taps it.
    void tapRow(const QString& country) {
        ASSERT_TRUE(picker);
        const int row = country.isEmpty() ? 0 : picker->model().rowOf(country);
        ASSERT_GE(row, 0) << country.toStdString();
        const QModelIndex index = picker->model().index(row);
        // The rows are items of the list and not widgets, so the click goes to the viewport at the
        // row's place. Without scrolling first, a row further down would have its rectangle
        // outside the viewport and the click would miss it.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        settle();
    }

    std::vector<ZoneConfigOptions> chosen;
    QPointer<RowList> list;
    QPointer<ZonePicker> picker;
};

TEST_F(ZonePickerTest, CountriesByDisplayNameWithOffsetCountsAndTheirOwnProgress) {
    // Servers are grouped by the country text as sent, so "Japan" and "JP" stay two rows although
    // both name the same country. The shown count is the real one plus 50: "Japan" has two servers
    // and shows 52, "DE" and "JP" have one each and show 51. The last server has no country and so
    // no row.
    const Json servers = Json::array({{{"zone", "DE"}, {"country", "DE"}},
                                      {{"zone", "JP"}, {"country", "Japan"}},
                                      {{"zone", "JP2"}, {"country", "JP"}},
                                      {{"zone", "JP3"}, {"country", "Japan"}},
                                      {{"zone", "XX"}, {"addr", "nowhere.test"}}});
    service.on({"GET", "/v1/public/server"}, FakeService::json(0, QStringLiteral("ok"), {{"servers", servers}}));
    run(provider->loadServers());
    openPicker();
    EXPECT_EQ(tiles(), (QStringList{"auto=Automatically choose the best server", "DE=51 servers available",
                                    "Japan=52 servers available", "JP=51 servers available"}));
    ASSERT_TRUE(picker->probingStarted());
    EXPECT_EQ(picker->countryProgress().value(QStringLiteral("Japan")).total, 2);
    EXPECT_EQ(tileOf(QStringLiteral("Japan")).progress, picker->countryProgress().value(QStringLiteral("Japan")));
    EXPECT_FALSE(picker->countryProgress().contains(QString())) << "a server without a country is probed but listed nowhere";
    EXPECT_TRUE(tileOf({}).selected);
    EXPECT_EQ(list->rowTexts().front(), QStringLiteral("Smart Selection\nAutomatically choose the best server"));
    render(*root).save(test::renderDir(QStringLiteral("screens")) + QStringLiteral("/zone_picker.png"));
}

// Each result once rebuilt the whole list; now only its country's row changes.
TEST_F(ZonePickerTest, AProbeResultChangesItsCountrysRowAndRebuildsNone) {
    run(provider->loadServers());
    makePicker();
    // The spies are attached between making and showing the picker, so they also catch the one
    // reset that fills the model.
    QSignalSpy changed(&picker->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&picker->model(), &QAbstractItemModel::modelReset);
    QSignalSpy layout(&picker->model(), &QAbstractItemModel::layoutChanged);
    showPicker();
    ASSERT_TRUE(picker->probingStarted());
    // Waits until every country has all its results, for at most 400 steps or 20 s of virtual
    // time. With no countries at all this would hold at once, which is why a positive number of
    // results is demanded afterwards.
    ASSERT_TRUE(settleUntil([&] {
        for (const auto& progress : picker->countryProgress()) {
            if (progress.finished < progress.total) return false;
        }
        return true;
    }, 400));
    // Each country's row changes when its probes start and at most once per result after.
    int finished = 0;
    for (const auto& progress : picker->countryProgress()) finished += progress.finished;
    ASSERT_GT(finished, 0);
    // With three countries and four results, for example, there must be more than 3 changes and at
    // most 7. More than the countries alone proves that results reach the rows; the upper bound
    // leaves room for a result that causes no change of its own.
    EXPECT_GT(changed.size(), picker->countryProgress().size());
    EXPECT_LE(changed.size(), picker->countryProgress().size() + finished);
    for (const auto& args : changed) {
        const auto from = args.at(0).value<QModelIndex>();
        const auto to = args.at(1).value<QModelIndex>();
        EXPECT_EQ(from, to) << "one row per result";
        EXPECT_EQ(picker->model().tile(from.row()).kind, ZoneTileKind::country);
    }
    EXPECT_EQ(reset.size(), 1) << "built once when shown";
    EXPECT_EQ(layout.size(), 0);
}

TEST_F(ZonePickerTest, ChoosingACountryClosesTheSheetAndAppliesItEvenWhenAlreadySelected) {
    signedInMember();
    run(provider->loadServers());
    // The zone is in force before the sheet opens, so the tap below picks what is already selected
    // and must still be handed on.
    provider->selectZone(QStringLiteral("JP"));
    provider->setZoneLabel(QStringLiteral("JP"));
    openPicker();
    EXPECT_TRUE(tileOf(QStringLiteral("JP")).selected);
    EXPECT_FALSE(tileOf({}).selected);
    // Forgets the haptics recorded so far, so that only those of the tap are compared.
    ui::Haptics::instance().clearRecord();
    tapRow(QStringLiteral("JP"));
    settle(10);
    EXPECT_EQ(ui::Haptics::instance().performed(), std::vector{ui::HapticKind::lightImpact}) << "one tap, one haptic";
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].zone, QStringLiteral("JP"));
    EXPECT_TRUE(chosen[0].restartIfStarted);
    EXPECT_FALSE(chosen[0].useStoredZone);
    EXPECT_TRUE(modals().isEmpty());
    EXPECT_FALSE(picker) << "the picker went with its sheet";

    // The first picker was destroyed with its sheet, so a new one is made. Row 0 hands on no zone
    // at all, rather than an empty text, and the provider is back on automatic.
    openPicker();
    tapRow({});
    settle(10);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1].zone, std::nullopt);
    EXPECT_TRUE(provider->isAutoZone());
}

TEST_F(ZonePickerTest, RestrictedCountryIsFaintAndOnlyExplainsTheLimit) {
    auto& account = signedInMember();
    // These lines change the backend's account through the reference. The provider holds its own
    // view of the membership and learns of the limit only from the refresh below, which must come
    // before the picker is opened.
    account.membership["usage"]["over_quota"] = true;
    account.membership["usage"]["allowed_countries"] = Json::array({"US"});
    run(provider->refreshMembership());
    run(provider->loadServers());
    openPicker();
    EXPECT_TRUE(tileOf(QStringLiteral("JP")).restricted);
    EXPECT_FALSE(tileOf(QStringLiteral("US")).restricted);
    // Faint: the same row drawn restricted and not differs, and its darkest ink is lighter.
    const ZoneTileStyle style = zoneTileStyle(ActiveTheme::instance().theme());
    // Paints the tile on white and returns its darkest grey, from 0 for black to 255 for white.
    // Only the restricted flag differs between the two calls, so the gap of more than 60 comes
    // from the fading alone. The image is filled first because a new QImage holds undefined
    // pixels.
    const auto draw = [&](bool restricted) {
        ZoneTileData data = tileOf(QStringLiteral("JP"));
        data.restricted = restricted;
        QImage image(360, ZoneTileView(data, style).heightForWidth(360), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        ZoneTileView(data, style).paint(painter, image.rect(), Qt::LeftToRight, false, 0);
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    EXPECT_GT(draw(true), draw(false) + 60);
    tapRow(QStringLiteral("JP"));
    settle(10);
    EXPECT_TRUE(chosen.empty());
    // Both sheets are open and the last one is on top, so the text is looked for there.
    ASSERT_EQ(modals().size(), 2) << "the usage sheet over the zone sheet";
    EXPECT_TRUE(modals().last()->findChild<QLabel*>(QStringLiteral("message-sheet-text"))->text().contains(
        QStringLiteral("Your monthly usage is used up")));
}

// The disc leads and the check mark trails in either direction.
TEST(ZoneTile, RightToLeftPutsTheDiscOnTheRight) {
    const ZoneTileStyle style = zoneTileStyle(ActiveTheme::instance().theme());
    const ZoneTileData data{.kind = ZoneTileKind::country, .title = QStringLiteral("Japan"), .subtitle = QStringLiteral("52")};
    const int width = 360;
    // Only the direction changes between the two images, so any difference in the sampled pixels
    // comes from the mirroring.
    const auto draw = [&](Qt::LayoutDirection direction) {
        QImage image(width, ZoneTileView(data, style).heightForWidth(width), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        ZoneTileView(data, style).paint(painter, image.rect(), direction, false, 0);
        return image;
    };
    // The middle of the disc is filled; the middle of the empty check circle is not.
    const int y = draw(Qt::LeftToRight).height() / 2;
    // The disc's centre is measured from the left edge and the mark's from the right, as they lie
    // when reading left to right. For the other direction x becomes width - 1 - x, since the
    // columns run from 0 to 359: a point at 40 is looked for at 319.
    const int discX = int(style.padding.left() + style.leadingSize / 2);
    const int markX = int(width - style.padding.right() - style.markSize / 2);
    const QImage ltr = draw(Qt::LeftToRight);
    const QImage rtl = draw(Qt::RightToLeft);
    EXPECT_NE(ltr.pixel(discX, y), qRgb(255, 255, 255));
    EXPECT_EQ(ltr.pixel(markX, y), qRgb(255, 255, 255));
    EXPECT_NE(rtl.pixel(width - 1 - discX, y), qRgb(255, 255, 255));
    EXPECT_EQ(rtl.pixel(width - 1 - markX, y), qRgb(255, 255, 255));
}

TEST_F(ZonePickerTest, ClosingTheSheetWhileProbingStopsTheUpdates) {
    run(provider->loadServers());
    openPicker();
    ASSERT_TRUE(picker);
    // Closed right after opening, without waiting for the probes to finish.
    modals().first()->close();
    settle(20);
    EXPECT_FALSE(picker);
    // Nothing is checked after this wait. It gives late probe results time to arrive, so that one
    // still reaching for the destroyed picker would show up as a crash in this test.
    elapse(5s);
}

TEST_F(SheetsTest, RouteModeSheetChecksTheModeInForceAndHandsOnTheChoice) {
    std::vector<bool> chosen;
    RouteModePicker::open(page, [&](bool global) { chosen.push_back(global); });
    settle(10);
    auto* smart = find(QStringLiteral("route-mode-smart"));
    ASSERT_TRUE(smart) << "smart routing when nothing is stored";
    render(*root).save(test::renderDir(QStringLiteral("screens")) + QStringLiteral("/route_mode_sheet.png"));
    tap(find(QStringLiteral("route-mode-global")));
    settle(10);
    EXPECT_EQ(chosen, std::vector{true});
    EXPECT_TRUE(modals().isEmpty());

    // The callback above only records the choice and stores nothing, so the mode is put in force
    // here before the sheet is opened again.
    run(settings->setGlobalRouteMode(true));
    RouteModePicker::open(page, [&](bool global) { chosen.push_back(global); });
    settle(10);
    tap(find(QStringLiteral("route-mode-global")));
    EXPECT_EQ(chosen, (std::vector{true, true})) << "the mode in force is handed on too; the flow ignores it";
}

// Before, the routing-mode sheet's Close lay below the bottom of a short window.
TEST_F(SheetsTest, EverySheetKeepsItsActionInsideTheSmallestWindow) {
    resize(QSize(728, 450));
    // Forty lines are far more than a window 450 high can show, so the message sheet has to fit
    // its text without pushing the button out.
    const QString longText = QStringLiteral("A line of the explanation.\n").repeated(40);
    const struct {
        const char* name;
        std::function<void()> open;
        const char* action;  // the action's key; none: the sheet's filled action
    } sheets[] = {
        {"route mode", [this] { RouteModePicker::open(page, {}); }, nullptr},
        {"message", [this, longText] { detach(showMessageSheet(QStringLiteral("Usage"), longText, page), "message"); }, nullptr},
        {"zone picker",
         [this] {
             detach(showAppBottomSheet(page, QStringLiteral("Select Server Location"), ui::Icon::material(u"dns"),
                                       ZonePicker::create([](ZoneConfigOptions) -> QCoro::Task<> { co_return; }),
                                       closeSheetAction(QStringLiteral("Close"))),
                    "zone sheet");
         },
         nullptr},
        {"rating", [this] { showRatingSheet(page); }, "rating-close"},
    };
    // Each sheet is closed and settled before the next opens; the count of one and front() both
    // rely on that.
    for (const auto& sheet : sheets) {
        sheet.open();
        settle(10);
        ASSERT_EQ(modals().size(), 1) << sheet.name;
        // Without a key, the first Button found in the sheet is taken as its action.
        QWidget* action = sheet.action ? find(QString::fromLatin1(sheet.action)) : modals().front()->findChild<Button*>();
        ASSERT_TRUE(action) << sheet.name;
        // The button's rectangle is carried over to the root's coordinates, and contains() asks
        // for all of it: a button with its lower edge cut off fails as well.
        const QRect inWindow(action->mapTo(root.get(), QPoint(0, 0)), action->size());
        EXPECT_TRUE(action->isVisible()) << sheet.name;
        EXPECT_TRUE(root->rect().contains(inWindow)) << sheet.name << ": " << inWindow.y() << "+" << inWindow.height();
        render(*root, QStringLiteral("smallest_window_") + QString::fromLatin1(sheet.name).replace(u' ', u'_'));
        modals().front()->close();
        settle(10);
    }
}

class RatingSheetTest : public SheetsTest {
protected:
    RatingSheet* openSheet() {
        showRatingSheet(page);
        settle(10);
        return find<RatingSheet>(QStringLiteral("rating-sheet"));
    }
};

TEST_F(RatingSheetTest, ShowsTheEarlierRatingAndSendsATapAtOnce) {
    auto& account = signedInMember();
    // Set before the sheet opens, because the sheet asks for the earlier rating when it is shown.
    // The same reference later shows that the tapped rating reached the backend.
    account.stars = 4;
    auto* sheet = openSheet();
    ASSERT_TRUE(sheet);
    settle(10);
    EXPECT_FALSE(sheet->isLoading());
    EXPECT_EQ(sheet->stars(), 4);
    render(*root).save(test::renderDir(QStringLiteral("screens")) + QStringLiteral("/rating_sheet.png"));
    tap(find(QStringLiteral("rating-star-3")));
    settle(10);
    EXPECT_EQ(account.stars, 3);
    EXPECT_TRUE(modals().isEmpty());
    EXPECT_EQ(shownMessage(), QStringLiteral("Thanks for your rating!"));
}

TEST_F(RatingSheetTest, RefusedRatingKeepsTheStarsAndTheSheetAndCloseWaitsForTheSend) {
    signedInMember();
    // The refusal is held back for 2 s of virtual time. The three taps below settle 300 ms each,
    // about 900 ms together, so they all fall within the send; the 2.5 s that follow carry the
    // test past the answer.
    service.on({"POST", "/v1/review"},
               [](const RecordedRequest&) { return FakeService::json(500, QStringLiteral("no")).after(2s); });
    auto* sheet = openSheet();
    settle(10);
    tap(find(QStringLiteral("rating-star-3")));
    EXPECT_TRUE(sheet->isSubmitting());
    EXPECT_EQ(sheet->stars(), 3) << "the choice shows at once";
    tap(find(QStringLiteral("rating-close")));
    EXPECT_EQ(modals().size(), 1) << "close is disabled while sending";
    tap(find(QStringLiteral("rating-star-5")));
    EXPECT_EQ(sheet->stars(), 3) << "a second tap during a send is ignored";
    elapse(2500ms);
    EXPECT_FALSE(sheet->isSubmitting());
    EXPECT_EQ(sheet->stars(), 3);
    EXPECT_EQ(shownMessage(), QStringLiteral("Failed to submit rating. Please try again."));
    EXPECT_EQ(modals().size(), 1);
}

// No account is signed in here, so there is no earlier rating to show, and the tap ends in the
// same message as a refused rating.
TEST_F(RatingSheetTest, SignedOutShowsNoStarsAndEveryTapFails) {
    auto* sheet = openSheet();
    settle(10);
    EXPECT_EQ(sheet->stars(), 0);
    tap(find(QStringLiteral("rating-star-2")));
    settle(5);
    EXPECT_EQ(shownMessage(), QStringLiteral("Failed to submit rating. Please try again."));
}

}  // namespace
}  // namespace qm::test
