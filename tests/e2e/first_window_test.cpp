#include "support/render.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FirstWindow, HostShowsAppsFirstFrame) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString frame = dir.filePath("first-frame.png");

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QM_FIRST_FRAME_FILE", frame);
    environment.insert("QM_EXIT_AFTER_FIRST_FRAME", "1");
    environment.remove("QM_APP_LIBRARY");  // the App built beside the host
    host.setProcessEnvironment(environment);
    host.start(QUILLMOOR_EXECUTABLE, {});

    ASSERT_TRUE(host.waitForFinished(60'000)) << "the host never painted a first frame";
    const QString errors = QString::fromUtf8(host.readAllStandardError());
    ASSERT_EQ(host.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    ASSERT_EQ(host.exitCode(), 0) << errors.toStdString();

    EXPECT_TRUE(errors.contains("[StartupTrace] +0 ms  main()")) << "App's entry point did not run";
    const QImage image(frame);
    ASSERT_FALSE(image.isNull()) << errors.toStdString();
    EXPECT_FALSE(qm::test::isBlank(image));
}

}  // namespace
