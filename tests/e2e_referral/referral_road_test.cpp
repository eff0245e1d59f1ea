/*
 * Visits the referral pages of the driven app as a guest, then saves the invitation poster and
 * decodes the QR code from the saved file. The friend and the commission that fill the lists are
 * put straight into the demo backend once the app's guest exists and before the pages are opened.
 * The service's request counts then show that the tabs share what was loaded.
 */
#include "support/qr_reader.h"
#include "tests/e2e/app_road_fixture.h"

#include <QDir>
#include <QDirIterator>

namespace qm::test {
namespace {

// The narrow window of the default screen, with the user's pictures folder in the test's
// own home, where the photo gallery keeps its albums.
class ReferralRoadTest : public AppRoadFixture {
protected:
    void SetUp() override {
        AppRoadFixture::SetUp();
        silenceNotices();
        ASSERT_TRUE(QDir().mkpath(pictures()));
        ASSERT_TRUE(QDir().mkpath(path("home/config")));
        // The XDG user folders are read from this file in the config folder, one assignment a line
        // with the path in double quotes. The file is closed, and so written out, when SetUp()
        // returns, before the test launches the app.
        QFile dirs(path("home/config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"" + pictures().toUtf8() + "\"\n");
    }

    QString pictures() const { return path("pictures"); }

    // Searches subfolders too, because the gallery puts its pictures in an album folder below this
    // one.
    QStringList savedPictures() const {
        QStringList saved;
        for (QDirIterator it(pictures(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) saved << it.next();
        return saved;
    }

    std::size_t requests(const char* method, const char* route) const {
        return service.requestsTo({method, QString::fromLatin1(route)}).size();
    }
};

TEST_F(ReferralRoadTest, OpenTheFourTabsAndSaveThePosterWhoseQrCodeHoldsTheInvitation) {
    startDriven();
    // The account appears only after the app has registered, and firstGuest() is null until then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.firstGuest() != nullptr; }, kRoadTimeoutMs)) << log.toStdString();
    DemoBackend::Account& account = *backend.firstGuest();
    // One invited friend whose purchase earned a commission.
    DemoBackend::Account& friendAccount = backend.addAccount(QStringLiteral("friend@example.test"), {}, QStringLiteral("secret"));
    friendAccount.referredBy = account.referralCode;
    account.commissions.push_back({{"id", 9001}, {"aff_id", 1}, {"src_id", 2}, {"amount", 1'998}, {"distance", 1},
                                   {"created_at", "2026-12-01T10:00:00Z"}});

    ASSERT_TRUE(pressTab(2)) << driver.lastError().toStdString() << log.toStdString();
    ASSERT_TRUE(press(QStringLiteral("profile-referral-entry"))) << driver.lastError().toStdString();
    ASSERT_TRUE(driver.waitForText(QStringLiteral("referral-code-text"), account.referralCode)) << log.toStdString();
    ASSERT_TRUE(driver.waitFor(QStringLiteral("referral-poster")));

    struct Tab {
        int index;
        const char* shows;
    };
    // The poster's tab comes last, which tests the way back to it and leaves the poster on screen
    // for the long press. A "#0" names a list's first row, so an empty list fails.
    for (const Tab tab : {Tab{1, "referral-tier-row-1"}, Tab{2, "referral-team-list#0"}, Tab{3, "referral-record-list#0"},
                          Tab{0, "referral-poster"}}) {
        ASSERT_TRUE(press(QStringLiteral("referral-tab-%1").arg(tab.index))) << driver.lastError().toStdString();
        EXPECT_TRUE(driver.waitFor(QString::fromLatin1(tab.shows))) << "tab " << tab.index << " shows " << tab.shows;
        EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_referral_tab%1.png").arg(tab.index)));
    }
    // Counted after the round through the tabs, so a tab that loaded its data again would raise
    // the number.
    EXPECT_EQ(requests("POST", "/v1/affiliate"), 1u) << "the rewards tab loaded the network once for both";
    EXPECT_EQ(requests("POST", "/v1/commission"), 1u);

    // A long press saves the poster into the gallery's album.
    ASSERT_TRUE(driver.longPress(QStringLiteral("referral-poster"), 900)) << driver.lastError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedPictures().size() == 1; }, 10'000)) << log.toStdString();
    const QFileInfo saved(savedPictures().front());
    EXPECT_EQ(saved.path(), pictures() + QStringLiteral("/Quillmoor"));
    // Only the start of the name is fixed, up to the underscore after the code; what follows is
    // left open.
    EXPECT_TRUE(saved.fileName().startsWith(QStringLiteral("quillmoor_referral_") + account.referralCode + QLatin1Char('_')))
        << saved.fileName().toStdString();
    // Read from the saved file and not from the screen, so the picture that a user would pass on
    // is the one tested.
    EXPECT_EQ(readQrCode(QImage(saved.filePath())), QStringLiteral("https://go.demo.test/18978220/") + account.referralCode);
    // QFile::copy refuses to overwrite, so the picture of an earlier run has to go first.
    QFile::remove(QStringLiteral(QM_SHOT_DIR "/e2e_referral_poster.png"));
    QFile::copy(saved.filePath(), QStringLiteral(QM_SHOT_DIR "/e2e_referral_poster.png"));
}

}  // namespace
}  // namespace qm::test
