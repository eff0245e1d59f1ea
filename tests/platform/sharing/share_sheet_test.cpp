/*
 * Drives the share sheet as a person would: it opens a share on a shown window, finds the buttons
 * by object name, presses them and reads the outcome. The share is a coroutine that stays pending
 * until the sheet is answered or goes away, so the tests keep the event loop turning between a
 * press and the check. The folder dialog is replaced by a picker function, which lets the save
 * path run without a real dialog.
 */
#include "platform/sharing/share_sheet.h"

#include "common/async.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/overlay_host.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace qm::sharing {
namespace {

// The overlay host has to be installed on the window before a share is opened, since the sheet is
// shown as its top modal. A widget without a host makes the share fail.
class ShareSheetTest : public testing::Test {
protected:
    void SetUp() override {
        root.resize(600, 800);
        ui::OverlayHost::install(&root);
        root.show();
    }
    // The picker is static and its lambda refers to locals of a test, so it must not outlive that
    // test.
    void TearDown() override { ShareSheet::setFolderPicker(nullptr); }

    // Starts the share and gives the sheet time to appear. As a shown sheet keeps the share
    // pending, this normally runs the full 200 ms and returns an outcome that is not done yet.
    Shared<Result<ShareOutcome>> open(ShareRequest request) {
        auto outcome = Shared<Result<ShareOutcome>>::run(ShareSheet::share(&root, std::move(request)));
        settle(outcome, 200);
        return outcome;
    }

    // Runs the event loop until the share has ended, or for at most `ms`.
    static void settle(const Shared<Result<ShareOutcome>>& outcome, int ms = 3000) {
        // Running out of time is not reported here, so a caller that depends on the end must check
        // isDone() before it reads the value.
        QElapsedTimer timer;
        timer.start();
        while (!outcome.isDone() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    ui::ModalOverlay* sheet() const { return ui::OverlayHost::of(&root)->topModal(); }
    void press(const char* name) const {
        auto* button = sheet()->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QWidget root;
};

TEST_F(ShareSheetTest, CopyPutsTheTextOnTheClipboardAndAnswersDone) {
    auto outcome = open({QStringLiteral("Use my code\nhttps://x.example/r/A"), {}, {}});
    ASSERT_TRUE(sheet());
    EXPECT_FALSE(sheet()->findChild<QAbstractButton*>(QStringLiteral("share-sheet-save"))) << "no files, nothing to save";
    // Plain text keeps the label from interpreting markup in the shared text.
    EXPECT_EQ(sheet()->findChild<QLabel*>(QStringLiteral("share-sheet-text"))->textFormat(), Qt::PlainText);
    press("share-sheet-copy");
    settle(outcome);
    ASSERT_TRUE(outcome.isDone());
    EXPECT_EQ(outcome.value()->status, ShareStatus::done);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Use my code\nhttps://x.example/r/A"));
}

TEST_F(ShareSheetTest, CancelAndEscapeAnswerDismissed) {
    auto cancelled = open({QStringLiteral("a"), {}, {}});
    press("share-sheet-cancel");
    settle(cancelled);
    EXPECT_EQ(cancelled.value()->status, ShareStatus::dismissed);

    auto escaped = open({QStringLiteral("b"), {}, {}});
    QTest::keyClick(sheet(), Qt::Key_Escape);
    settle(escaped);
    EXPECT_EQ(escaped.value()->status, ShareStatus::dismissed);
}

TEST_F(ShareSheetTest, ASheetThatGoesAwayWithoutAnAnswerCannotTell) {
    auto outcome = open({QStringLiteral("a"), {}, {}});
    // Destroying the sheet must still end the waiting share. The answer differs from dismissed,
    // because nobody made a choice.
    delete sheet();
    settle(outcome);
    ASSERT_TRUE(outcome.isDone());
    EXPECT_EQ(outcome.value()->status, ShareStatus::unavailable);
}

// The folder dialog once opened in the app's working folder, and the sheet did not say what it saved.
TEST_F(ShareSheetTest, SaveOffersThePicturesFolderWritesThereAndAnswersThePaths) {
    QTemporaryDir home;
    // The variable points at the temporary folder only while startFolder() reads the user folders,
    // and is put back before a sheet opens. That is why the offered folders are later compared
    // with a fresh startFolder() call and not with `pictures`.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QFile dirs(home.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"" + home.filePath(QStringLiteral("Bilder")).toUtf8() + "\"\n");
    dirs.close();
    const QString pictures = ShareSheet::startFolder();
    qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_EQ(pictures, home.filePath(QStringLiteral("Bilder")));

    QTemporaryDir folder;
    int picks = 0;
    QStringList offered;
    ShareSheet::setFolderPicker([&](QWidget*, QString start) -> QCoro::Task<std::optional<QString>> {
        offered << start;
        // The first time the person cancels the folder dialog: the sheet stays open.
        co_return ++picks == 1 ? std::nullopt : std::optional<QString>(folder.path());
    });
    auto outcome = open({QStringLiteral("link"), {{"PNGDATA", QStringLiteral("image/png"), QStringLiteral("poster.png")}}, {}});
    press("share-sheet-save");
    settle(outcome, 200);
    // A cancelled folder dialog does not answer the share, so the save button can be pressed
    // again.
    EXPECT_FALSE(outcome.isDone());
    press("share-sheet-save");
    settle(outcome);
    ASSERT_TRUE(outcome.isDone());
    EXPECT_EQ(outcome.value()->status, ShareStatus::done);
    EXPECT_EQ(outcome.value()->savedFiles, QStringList{folder.filePath(QStringLiteral("poster.png"))});
    // Two presses give two entries, so the second dialog starts in the same folder as the first.
    EXPECT_EQ(offered, QStringList(2, ShareSheet::startFolder()));
    QFile saved(folder.filePath(QStringLiteral("poster.png")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("PNGDATA"));
}

TEST_F(ShareSheetTest, FailsWithoutAWindowOrWithAPathForAName) {
    QWidget loose;
    // These three shares lack an overlay host, carry a file name with a path, and have nothing to
    // share. Each has to fail before it shows a sheet, as waitFor would otherwise wait for an
    // answer that no one gives.
    EXPECT_FALSE(QCoro::waitFor(ShareSheet::share(&loose, {QStringLiteral("a"), {}, {}})));
    EXPECT_FALSE(QCoro::waitFor(ShareSheet::share(&root, {QStringLiteral("a"), {{"x", {}, QStringLiteral("../x.png")}}, {}})));
    EXPECT_FALSE(QCoro::waitFor(ShareSheet::share(&root, {})));
    EXPECT_FALSE(sheet());
}

}  // namespace
}  // namespace qm::sharing
