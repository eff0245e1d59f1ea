/*
 * Runs the real program offscreen in a temporary home and judges it by the pictures and the log it
 * leaves behind. Environment variables name the files for its first and latest frames. The test
 * polls those files, ends the process, and then makes its checks, so a failure can print the
 * collected error output.
 */
#include "support/render.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The first frame the host paints is the landing page itself, not a flat colour.
TEST(FirstWindow, HostShowsAppsFirstFrameThenItsPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString firstFrame = dir.filePath("first-frame.png");
    const QString latestFrame = dir.filePath("latest-frame.png");

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QM_FIRST_FRAME_FILE", firstFrame);
    environment.insert("QM_FRAME_FILE", latestFrame);
    environment.insert("HOME", dir.path());
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", dir.path());
    environment.remove("QM_APP_LIBRARY");  // the App built beside the host
    host.setProcessEnvironment(environment);
    host.start(QUILLMOOR_EXECUTABLE, {});
    ASSERT_TRUE(host.waitForStarted());

    const bool painted = QTest::qWaitFor([&] { return QFileInfo::exists(firstFrame); }, 60'000);
    // Skipped when no first frame came. The latest frame may be caught half written, so an
    // unreadable image means polling again, just as a blank one does.
    const bool drawn = painted && QTest::qWaitFor([&] {
        const QImage image(latestFrame);
        return !image.isNull() && !qm::test::isBlank(image);
    }, 20'000);
    // Stopping comes before the checks because a failed ASSERT leaves the test at once. A host
    // that ignores the polite request for 5 seconds is killed.
    host.terminate();
    if (!host.waitForFinished(5'000)) host.kill();
    host.waitForFinished();
    const QString errors = QString::fromUtf8(host.readAllStandardError());
    const QImage first(firstFrame);  // read once the host has ended: written in full

    ASSERT_TRUE(painted) << "the host never painted a first frame\n" << errors.toStdString();
    // Matches a line such as "[StartupTrace] +12 ms  main()", with two spaces before main.
    EXPECT_TRUE(errors.contains(QRegularExpression(QStringLiteral(R"(\[StartupTrace\] \+\d+ ms  main\(\))"))))
        << "App's entry point did not run";
    EXPECT_FALSE(first.isNull() || qm::test::isBlank(first)) << "the first frame is one flat colour";
    EXPECT_TRUE(drawn) << "the window stayed blank\n" << errors.toStdString();
}

}  // namespace
