#include "app/connection/screens/latency_badge.h"
#include "app/connection/screens/message_sheet.h"
#include "app/connection/screens/rating_sheet.h"
#include "app/connection/screens/route_mode_picker.h"
#include "app/connection/screens/zone_picker.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/button.h"
#include "support/render.h"
#include "tests/app/connection_screens/screens_fixture.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>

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

    template <typename T = QWidget>
    T* find(const QString& name) const {
        return root->findChild<T*>(name);
    }

    void tap(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }

    ui::Page* page = nullptr;
};

class ZonePickerTest : public SheetsTest {
protected:
    void openPicker() {
        picker = new ZonePicker([this](ZoneConfigOptions options) -> QCoro::Task<> {
            chosen.push_back(std::move(options));
            co_return;
        });
        detach(showAppBottomSheet(page, QStringLiteral("Select Server Location"), ui::Icon::material(u"dns"), picker,
                                  sheetActionButton({.label = QStringLiteral("Close"), .onPressed = [] {}})),
               "zone sheet");
        settle(10);
    }

    QStringList tiles() const {
        QStringList names;
        for (auto* tile : root->findChildren<QWidget*>()) {
            if (tile->objectName().startsWith(QStringLiteral("zone-tile-")) && tile->findChild<QLabel*>(QStringLiteral("zone-tile-title")))
                names << tile->objectName().mid(10) + u'=' + tile->findChild<QLabel*>(QStringLiteral("zone-tile-subtitle"))->text();
        }
        return names;
    }

    std::vector<ZoneConfigOptions> chosen;
    QPointer<ZonePicker> picker;
};

TEST_F(ZonePickerTest, CountriesByDisplayNameWithOffsetCountsAndTheirOwnProgress) {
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
    EXPECT_FALSE(picker->countryProgress().contains(QString())) << "a server without a country is probed but listed nowhere";
    EXPECT_TRUE(find(QStringLiteral("zone-tile-auto"))->findChild<QWidget*>(QStringLiteral("zone-tile-check")));
    render(*root).save(test::renderDir(QStringLiteral("screens")) + QStringLiteral("/zone_picker.png"));
}

TEST_F(ZonePickerTest, ChoosingACountryClosesTheSheetAndAppliesItEvenWhenAlreadySelected) {
    signedInMember();
    run(provider->loadServers());
    provider->selectZone(QStringLiteral("JP"));
    provider->setZoneLabel(QStringLiteral("JP"));
    openPicker();
    EXPECT_TRUE(find(QStringLiteral("zone-tile-JP"))->findChild<QWidget*>(QStringLiteral("zone-tile-check")));
    tap(find(QStringLiteral("zone-tile-JP")));
    settle(10);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].zone, QStringLiteral("JP"));
    EXPECT_TRUE(chosen[0].restartIfStarted);
    EXPECT_FALSE(chosen[0].useStoredZone);
    EXPECT_TRUE(modals().isEmpty());
    EXPECT_FALSE(picker) << "the picker went with its sheet";

    openPicker();
    tap(find(QStringLiteral("zone-tile-auto")));
    settle(10);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1].zone, std::nullopt);
    EXPECT_TRUE(provider->isAutoZone());
}

TEST_F(ZonePickerTest, RestrictedCountryIsDimmedAndOnlyExplainsTheLimit) {
    auto& account = signedInMember();
    account.membership["usage"]["over_quota"] = true;
    account.membership["usage"]["allowed_countries"] = Json::array({"US"});
    run(provider->refreshMembership());
    run(provider->loadServers());
    openPicker();
    auto* japan = find(QStringLiteral("zone-tile-JP"));
    ASSERT_TRUE(japan);
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(japan->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.4);
    EXPECT_FALSE(find(QStringLiteral("zone-tile-US"))->graphicsEffect());
    tap(japan);
    settle(10);
    EXPECT_TRUE(chosen.empty());
    ASSERT_EQ(modals().size(), 2) << "the usage sheet over the zone sheet";
    EXPECT_TRUE(modals().last()->findChild<QLabel*>(QStringLiteral("message-sheet-text"))->text().contains(
        QStringLiteral("Your monthly usage is used up")));
}

TEST_F(ZonePickerTest, ClosingTheSheetWhileProbingStopsTheUpdates) {
    run(provider->loadServers());
    openPicker();
    ASSERT_TRUE(picker);
    modals().first()->close();
    settle(20);
    EXPECT_FALSE(picker);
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

    run(settings->setGlobalRouteMode(true));
    RouteModePicker::open(page, [&](bool global) { chosen.push_back(global); });
    settle(10);
    tap(find(QStringLiteral("route-mode-global")));
    EXPECT_EQ(chosen, (std::vector{true, true})) << "the mode in force is handed on too; the flow ignores it";
}

// Before, the routing-mode sheet's Close lay below the bottom of a short window.
TEST_F(SheetsTest, EverySheetKeepsItsActionInsideTheSmallestWindow) {
    resize(QSize(728, 450));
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
                                       new ZonePicker([](ZoneConfigOptions) -> QCoro::Task<> { co_return; }),
                                       closeSheetAction(QStringLiteral("Close"))),
                    "zone sheet");
         },
         nullptr},
        {"rating", [this] { showRatingSheet(page); }, "rating-close"},
    };
    for (const auto& sheet : sheets) {
        sheet.open();
        settle(10);
        ASSERT_EQ(modals().size(), 1) << sheet.name;
        QWidget* action = sheet.action ? find(QString::fromLatin1(sheet.action)) : modals().front()->findChild<Button*>();
        ASSERT_TRUE(action) << sheet.name;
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
