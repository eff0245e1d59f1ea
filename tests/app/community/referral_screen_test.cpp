/*
 * Drives the referral page inside the whole app root and checks its tab loading, theme switches,
 * clipboard texts, poster files and painted lists. The tests begin with open(), which signs in and
 * waits for tab 0, then click widgets by object name and wait with runUntil() for the outcome.
 * Counts of backend requests tell a fresh load from a reused one. The active theme and the folder
 * picker outlive a single test, so the tests that switch the theme end on the light one, and
 * TearDown removes the picker.
 */
#include "common/build_settings.h"
#include "app/community/referral_poster.h"
#include "app/community/referral_screen.h"
#include "app/kit/active_theme.h"
#include "app/kit/button.h"
#include "app/kit/row_list.h"
#include "platform/sharing/share_sheet.h"
#include "tests/app/community/app_root_fixture.h"
#include "support/qr_reader.h"
#include "tests/support/render.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QMenu>
#include <QTest>

namespace qm::test {
namespace {

// Adds a temporary home to the app root, so that posters saved to the gallery land where a test
// can list them.
class ReferralScreenTest : public AppRootFixture {
protected:
    void SetUp() override {
        // The photo gallery's folders, before anything reads them.
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        QDir().mkpath(home.filePath(QStringLiteral("config")));
        QFile dirs(home.filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // On Linux Qt reads the pictures folder from this entry of user-dirs.dirs under
        // XDG_CONFIG_HOME. The file is written and closed before the base SetUp builds the app.
        dirs.write("XDG_PICTURES_DIR=\"" + pictures().toUtf8() + "\"\n");
        dirs.close();
        AppRootFixture::SetUp();
    }

    void TearDown() override {
        // The picker is static, and the one a test installs captures that test's locals by
        // reference, so it must not stay for the next test.
        sharing::ShareSheet::setFolderPicker(nullptr);
        AppRootFixture::TearDown();
    }

    QString pictures() const { return home.filePath(QStringLiteral("Pictures")); }

    // Signs in, opens the referral page and waits for the overview's first load.
    ReferralScreen* open(const QString& code = {}) {
        account = &backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret"));
        // The code is replaced before the login, so the page's first load already carries it. An
        // empty argument keeps the code the backend gave the account.
        if (!code.isEmpty()) account->referralCode = code;
        EXPECT_EQ(drive(api->login(QStringLiteral("ada@example.test"), QStringLiteral("secret")))["code"], 0);
        EXPECT_EQ(go(QStringLiteral("/referral")), QStringLiteral("/referral"));
        // ASSERT macros need a void function, so this one only records failures and may return
        // null; the callers assert on the result.
        auto* screen = qobject_cast<ReferralScreen*>(page());
        EXPECT_TRUE(screen);
        if (screen) {
            EXPECT_TRUE(runUntil([&] { return screen->loadedTabs().contains(0); }));
        }
        settleUi();
        return screen;
    }

    void click(const QString& name) {
        auto* target = page()->findChild<QWidget*>(name);
        // A failed ASSERT leaves only this helper: the test is marked as failed but goes on with
        // its next line.
        ASSERT_TRUE(target) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // The count runs from the start of the test, so callers take a value first and compare against
    // it.
    std::size_t downlineLoads() const { return requestsTo("POST", "/v1/affiliate"); }

    QTemporaryDir home;
    // Null until open() has run, and owned by the backend. Tests change the account through it,
    // and later loads show the change.
    DemoBackend::Account* account = nullptr;
};

TEST_F(ReferralScreenTest, TabsLoadOnceAndOnlyAfterTheirAnimation) {
    auto* screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->loadedTabs(), (std::set<int>{0}));
    const std::size_t before = downlineLoads();
    click(QStringLiteral("referral-tab-2"));
    EXPECT_EQ(screen->currentTab(), 2);
    // The tab counts as current right after the click, but its request must not be out yet. The
    // clock is moved by hand because settleUi() would run a full second.
    clock.advance(Millis(100));
    test::settle();
    EXPECT_EQ(downlineLoads(), before) << "the load waits for the tab animation";
    ASSERT_TRUE(runUntil([&] { return screen->loadedTabs().contains(2); }));
    EXPECT_EQ(downlineLoads(), before + 1);

    click(QStringLiteral("referral-tab-0"));
    settleUi();
    click(QStringLiteral("referral-tab-2"));
    settleUi();
    EXPECT_EQ(downlineLoads(), before + 1) << "a loaded tab is not loaded again";
}

// The tabs' content once filled itself with the window's flat grey over the branded background.
TEST_F(ReferralScreenTest, TabContentLetsThePageBackgroundShowThrough) {
    auto* screen = open();
    ASSERT_TRUE(screen);
    const auto views = screen->findChildren<QScrollArea*>();
    ASSERT_FALSE(views.isEmpty());
    for (const QScrollArea* view : views) {
        ASSERT_TRUE(view->widget()) << view->objectName().toStdString();
        // QScrollArea::setWidget() turns this flag on for the content, so it has to be cleared
        // after the content is set. The viewport lies behind the content and would hide the
        // background just as well.
        EXPECT_FALSE(view->widget()->autoFillBackground()) << view->objectName().toStdString();
        EXPECT_FALSE(view->viewport()->autoFillBackground()) << view->objectName().toStdString();
    }
}

// The headings kept the light theme's ink after a switch to the dark one.
TEST_F(ReferralScreenTest, HeadingsTakeTheInkOfAThemeSwitchedToWhileOpen) {
    auto* screen = open();
    ASSERT_TRUE(screen);
    // Finds the label by its text anew on each call, so it works whether a theme switch recolours
    // the labels or replaces them. Without a match it records a failure and returns an invalid
    // colour.
    const auto ink = [&](const QString& text) -> QColor {
        for (const QLabel* label : page()->findChildren<QLabel*>()) {
            if (label->text() == text) return label->palette().color(QPalette::WindowText);
        }
        ADD_FAILURE() << "no label says " << text.toStdString();
        return {};
    };
    const QString title = QStringLiteral("Referral");
    const QString heading = QStringLiteral("Your Referral Code");
    // The light ink is asserted first, so the checks after the switch start from a known colour.
    ASSERT_EQ(ink(title), lightTheme().colors.onSurface);
    ASSERT_EQ(ink(heading), lightTheme().colors.onSurface);
    ActiveTheme::instance().setTheme(darkTheme(), ui::Animate::No);
    settleUi();
    EXPECT_EQ(ink(title), darkTheme().colors.onSurface);
    EXPECT_EQ(ink(heading), darkTheme().colors.onSurface);
    ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
    settleUi();
    EXPECT_EQ(ink(title), lightTheme().colors.onSurface);
}

// Every answer for one tab once rebuilt all four, the overview's poster among them.
TEST_F(ReferralScreenTest, AnswersRebuildOnlyTheShownTabAndAHiddenOneCatchesUpWhenSelected) {
    auto* screen = open();
    ASSERT_TRUE(screen);
    // A QPointer turns null when its widget is destroyed. A rebuilt overview therefore never
    // compares equal to the old one, even if the new widget lands at the same address.
    const auto content = [&](const char* view) -> QPointer<QWidget> {
        return page()->findChild<QScrollArea*>(QString::fromLatin1(view))->widget();
    };
    const QPointer<QWidget> overview = content("referral-overview");
    click(QStringLiteral("referral-tab-2"));
    ASSERT_TRUE(runUntil([&] { return screen->loadedTabs().contains(2); }));
    settleUi();
    // The team card shows that the downline's answer has reached the screen, so the comparison
    // that follows is made after the rebuild it looks for.
    ASSERT_TRUE(page()->findChild<QWidget*>(QStringLiteral("referral-team")));
    EXPECT_EQ(content("referral-overview"), overview) << "the hidden overview was rebuilt by the downline's answer";

    // The theme changes while the overview is hidden. Selecting its tab must then replace the
    // content, and the new heading must have the dark ink.
    ActiveTheme::instance().setTheme(darkTheme(), ui::Animate::No);
    settleUi();
    click(QStringLiteral("referral-tab-0"));
    settleUi();
    EXPECT_NE(content("referral-overview"), overview);
    bool found = false;
    for (const QLabel* label : content("referral-overview")->findChildren<QLabel*>()) {
        if (label->text() != QStringLiteral("Your Referral Code")) continue;
        found = true;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), darkTheme().colors.onSurface);
    }
    // Without this flag the loop would also pass when no label carries the heading.
    EXPECT_TRUE(found);
    ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
}

TEST_F(ReferralScreenTest, RefreshForgetsTheMarksAndForceLoadsTheCurrentTab) {
    auto* screen = open();
    ASSERT_TRUE(screen);
    click(QStringLiteral("referral-tab-3"));
    ASSERT_TRUE(runUntil([&] { return screen->loadedTabs().contains(3); }));
    const std::size_t stats = requestsTo("GET", "/v1/commission");
    click(QStringLiteral("referral-refresh"));
    // Both conditions are needed. A higher count shows that tab 3 was asked for again although it
    // was loaded, and the set shrinking from {0, 3} to {3} shows that the mark of tab 0 is gone.
    ASSERT_TRUE(runUntil([&] { return requestsTo("GET", "/v1/commission") > stats && screen->loadedTabs() == std::set<int>{3}; }));
    const std::size_t downline = downlineLoads();
    click(QStringLiteral("referral-tab-2"));
    ASSERT_TRUE(runUntil([&] { return screen->loadedTabs().contains(2); }));
    EXPECT_EQ(downlineLoads(), downline + 1) << "the network loads again after a refresh";
}

TEST_F(ReferralScreenTest, CopyButtonsPutTheCodeAndTheLinkOnTheClipboard) {
    auto* screen = open();
    ASSERT_TRUE(screen);
    const QString code = account->referralCode;
    EXPECT_EQ(page()->findChild<QLabel*>(QStringLiteral("referral-code-text"))->text(), code);
    click(QStringLiteral("referral-copy-code"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), code);
    EXPECT_EQ(messageShown(), QStringLiteral("Code copied!"));
    // The page also has a card for the short link, so the button is looked up inside the site
    // link's card.
    auto* siteCard = page()->findChild<QWidget*>(QStringLiteral("referral-site-link-card"));
    ASSERT_TRUE(siteCard);
    auto* copy = siteCard->findChild<QWidget*>(QStringLiteral("referral-copy-link"));
    QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
    // Plain joining matches the built link only while the website address has no trailing slash
    // and the code needs no encoding.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), buildSettings().websiteUrl + QStringLiteral("/r/") + code);
    // Two steps are 100 ms of virtual time, enough for the second message to become the last bar,
    // which is the one messageShown() reads.
    settleUi(2);
    EXPECT_EQ(messageShown(), QStringLiteral("Link copied!"));
    EXPECT_TRUE(page()->findChild<QWidget*>(QStringLiteral("referral-short-link-card")));
}

TEST_F(ReferralScreenTest, PosterQrCodeDecodesToTheInvitationLinkAlsoUnderTheLogo) {
    auto* screen = open();
    ASSERT_TRUE(screen && screen->poster());
    // The demo backend offers a domain, so the poster carries the short link and not the site
    // link.
    const QString expected = QStringLiteral("https://go.demo.test/18978220/") + account->referralCode;
    EXPECT_EQ(screen->poster()->panel().link(), expected);
    QImage logo(64, 64, QImage::Format_ARGB32);
    logo.fill(QColor(0xff13795b));
    // The bare poster has to come first, because a logo once set is not taken off again.
    for (bool withLogo : {false, true}) {
        if (withLogo) screen->poster()->setLogo(logo);
        const QImage captured = QImage::fromData(screen->poster()->capturePng(1), "PNG");
        ASSERT_FALSE(captured.isNull());
        // The capture holds the panel alone, so the frame's inset is taken off on both sides.
        EXPECT_EQ(captured.width(), screen->poster()->width() - 2 * int(ReferralPoster::kFrameInset)) << "one pixel per logical pixel";
        EXPECT_EQ(readQrCode(captured), expected) << (withLogo ? "with the logo" : "without the logo");
    }
}

TEST_F(ReferralScreenTest, LongPressSavesThePosterUnderASanitisedName) {
    auto* screen = open(QStringLiteral("../x/y"));
    ASSERT_TRUE(screen && screen->poster());
    ReferralPoster* poster = screen->poster();
    QTest::mousePress(poster, Qt::LeftButton, {}, poster->rect().center());
    // The press is timed on the virtual clock, which has to pass the long-press limit before the
    // release, or the gesture would end too early.
    clock.advance(Tappable::kLongPress + Millis(50));
    QTest::mouseRelease(poster, Qt::LeftButton, {}, poster->rect().center());
    // The message comes after the save, so the folders are searched only once it shows.
    ASSERT_TRUE(runUntil([&] { return messageShown() == QStringLiteral("QR code saved to gallery"); })) << messageShown().toStdString();
    QStringList saved;
    // The whole temporary home is searched, not just the pictures folder, so a poster written to
    // the wrong place inside it is found too. The config folder is left out because SetUp wrote
    // its file there.
    for (QDirIterator it(home.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) saved << it.next();
    saved.removeIf([](const QString& path) { return path.contains(QStringLiteral("/config/")); });
    ASSERT_EQ(saved.size(), 1) << saved.join(QLatin1Char(' ')).toStdString();
    const QFileInfo file(saved.front());
    EXPECT_EQ(file.path(), pictures() + QStringLiteral("/Quillmoor"));
    // Only the start is compared, since the gallery name ends in a number that differs from save
    // to save.
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("quillmoor_referral_xy_"))) << file.fileName().toStdString();
    // The link keeps the code that the file name had to strip: "../x/y" is "xy" in the name but
    // "..%2Fx%2Fy" in the link.
    EXPECT_EQ(readQrCode(QImage(file.filePath())), QStringLiteral("https://go.demo.test/18978220/..%2Fx%2Fy"));
}

// "Save files…" opened in the working folder, said nothing after saving and wrote a poster of
// one pixel per logical pixel (306 px wide), blurred wherever it was shown or printed.
TEST_F(ReferralScreenTest, SharedPosterSavesFromThePicturesFolderAtTwiceItsSizeAndNamesTheFile) {
    auto* screen = open(QStringLiteral("AB12CD"));
    ASSERT_TRUE(screen && screen->poster());
    QTemporaryDir folder;
    QStringList offered;
    // Notes the folder the dialog would open in and answers with a temporary one. `start` is taken
    // by value, so the coroutine holds its own copy.
    sharing::ShareSheet::setFolderPicker([&](QWidget*, QString start) -> QCoro::Task<std::optional<QString>> {
        offered << start;
        co_return folder.path();
    });
    click(QStringLiteral("referral-share-poster"));
    ASSERT_TRUE(runUntil([&] { return topModal() && topModal()->findChild<QWidget*>(QStringLiteral("share-sheet-save")); }));
    auto* save = topModal()->findChild<QWidget*>(QStringLiteral("share-sheet-save"));
    QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    const QString name = QStringLiteral("quillmoor_referral_AB12CD.png");
    EXPECT_TRUE(runUntil([&] { return messageShown() == QStringLiteral("Saved as ") + name; })) << messageShown().toStdString();
    // Equality with a list of one also proves that the picker was asked exactly once.
    EXPECT_EQ(offered, QStringList{pictures()});

    const QImage saved(folder.filePath(name));
    ASSERT_FALSE(saved.isNull());
    const int panelWidth = screen->poster()->width() - 2 * int(ReferralPoster::kFrameInset);
    // The height follows from the width and is rounded up before doubling. A panel 306 wide is
    // saved 612 wide, and its height is twice the rounded one.
    const int panelHeight = int(std::ceil(screen->poster()->panel().heightFor(panelWidth)));
    EXPECT_EQ(saved.size(), QSize(2 * panelWidth, 2 * panelHeight)) << "twice the logical size on a screen of ratio 1";
    EXPECT_EQ(readQrCode(saved), screen->poster()->panel().link());
}

// The network's members and the latest records are painted rows inside their cards, which the
// tab scrolls: each list is as tall as its rows.
TEST_F(ReferralScreenTest, NetworkAndEarningsShowTheirRowsInOrderAtFullHeight) {
    auto* screen = open();
    ASSERT_TRUE(screen);
    // The friends and the commissions are added after the overview has loaded. Tabs 2 and 3 load
    // when first selected, so their first answers already contain them.
    for (const char* friendName : {"bo@example.test", "cy@example.test"}) {
        backend->addAccount(QString::fromLatin1(friendName), {}, QStringLiteral("secret")).referredBy = account->referralCode;
    }
    // Amounts run from 100 to 1200, shown as A$1.00 to A$12.00, and only the first record has
    // distance 7, so the order can be read from the rows. The time given is 18:00 on 5 March in
    // UTC, and the rows are expected to say 5 Mar.
    for (int i = 0; i < 12; ++i) {
        account->commissions.push_back({{"id", 9000 + i}, {"amount", 100 * (i + 1)}, {"distance", i == 0 ? 7 : 1},
                                        {"created_at", "2025-03-06T02:00:00+08:00"}});
    }
    // A list passes when it has nothing to scroll and the summed heights of its rows fit its
    // viewport.
    const auto fullHeight = [](const RowList* list) {
        int rows = 0;
        for (int i = 0; i < list->model()->rowCount(); ++i) rows += list->visualRect(list->model()->index(i, 0)).height();
        return list->verticalScrollBar()->maximum() == 0 && rows <= list->viewport()->height();
    };

    click(QStringLiteral("referral-tab-2"));
    ASSERT_TRUE(runUntil([&] { return page()->findChild<RowList*>(QStringLiteral("referral-team-list")) != nullptr; }));
    settleUi();
    auto* team = page()->findChild<RowList*>(QStringLiteral("referral-team-list"));
    EXPECT_EQ(team->rowTexts(), (QStringList{QStringLiteral("1\n0\nA$0.00"), QStringLiteral("2\n0\nA$0.00")}));
    EXPECT_TRUE(fullHeight(team));
    EXPECT_FALSE(isBlank(render(*root, QStringLiteral("referral_network_rows"))));

    click(QStringLiteral("referral-tab-3"));
    ASSERT_TRUE(runUntil([&] { return page()->findChild<RowList*>(QStringLiteral("referral-record-list")) != nullptr; }));
    settleUi();
    auto* records = page()->findChild<RowList*>(QStringLiteral("referral-record-list"));
    ASSERT_EQ(records->model()->rowCount(), 10) << "the first ten as received";
    EXPECT_EQ(records->rowTexts().first(), QStringLiteral("D7\nCommission Earned\n5 Mar 2025\n+A$1.00"));
    // The tenth record has the amount 10 × 100, so the last row reads A$10.00. The count beside
    // the list still says 12, as it covers the records that are not shown.
    EXPECT_EQ(records->rowTexts().last(), QStringLiteral("D1\nCommission Earned\n5 Mar 2025\n+A$10.00"));
    EXPECT_EQ(page()->findChild<QLabel*>(QStringLiteral("referral-records-count"))->text(), QStringLiteral("12"));
    EXPECT_TRUE(fullHeight(records));
    EXPECT_FALSE(isBlank(render(*root, QStringLiteral("referral_record_rows"))));

    // The period picker's menu: "Year" labels the amount as the total.
    click(QStringLiteral("referral-earnings-period"));
    auto* periods = page()->findChild<QMenu*>(QStringLiteral("referral-earnings-periods"));
    ASSERT_TRUE(periods && periods->isVisible());
    ASSERT_EQ(periods->actions().size(), 2);
    EXPECT_EQ(page()->findChild<QLabel*>(QStringLiteral("referral-earnings-caption"))->text(), QStringLiteral("This Month"));
    // Menu entries are actions and not widgets, so the click goes to the menu at the place of its
    // second entry.
    QTest::mouseClick(periods, Qt::LeftButton, {}, periods->actionGeometry(periods->actions()[1]).center());
    ASSERT_TRUE(runUntil([&] {
        // The caption is looked up on each poll and checked for null, so the wait does not hold on
        // to a label from before the choice.
        auto* caption = page()->findChild<QLabel*>(QStringLiteral("referral-earnings-caption"));
        return caption && caption->text() == QStringLiteral("Total Earnings");
    }));
    EXPECT_EQ(page()->findChild<Button*>(QStringLiteral("referral-earnings-period"))->text(), QStringLiteral("Year"));
    EXPECT_FALSE(isBlank(render(*root, QStringLiteral("referral_earnings_year"))));
}

TEST_F(ReferralScreenTest, ScreenshotsOfEveryTabInBothThemesAndSizes) {
    auto* screen = open();
    ASSERT_TRUE(screen);
    const QString dir = test::renderDir(QStringLiteral("renders/referral"));
    struct Size { const char* name; int width; int height; };
    // Two sizes, two themes and four tabs make 16 pictures, with names such as
    // tab0_light_narrow.png. A tab loads in the first round, and later rounds find its mark
    // already set.
    for (const Size size : {Size{"narrow", 390, 844}, Size{"wide", 1280, 800}}) {
        setSize(size.width, size.height);
        for (bool dark : {false, true}) {
            ActiveTheme::instance().setTheme(dark ? darkTheme() : lightTheme(), ui::Animate::No);
            for (int tab = 0; tab < ReferralScreen::kTabCount; ++tab) {
                screen->selectTab(tab);
                runUntil([&] { return screen->loadedTabs().contains(tab); });
                // Thirty steps are 1.5 s of virtual time, longer than the default, so that
                // animations have ended before the picture is taken.
                settleUi(30);
                const QImage shot = render(*root);
                EXPECT_FALSE(isBlank(shot));
                shot.save(QStringLiteral("%1/tab%2_%3_%4.png").arg(dir).arg(tab).arg(QLatin1String(dark ? "dark" : "light"),
                                                                                     QLatin1String(size.name)));
            }
            // The poster is part of the overview, so that tab is selected again before the poster
            // is grabbed on its own.
            screen->selectTab(0);
            settleUi(30);
            if (screen->poster()) screen->poster()->grab().save(dir + QStringLiteral("/poster_") + (dark ? "dark_" : "light_") + size.name + ".png");
        }
    }
    ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
}

}  // namespace
}  // namespace qm::test
