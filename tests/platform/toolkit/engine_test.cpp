/*
 * Tests how the engine loads the app library, runs it and links it to the host. The path comes
 * from an environment variable that the tests set, or from the executable's folder when it is
 * unset. A working test library builds a widget in the view and answers calls over a method
 * channel; libraries that cannot run must give an error and leave the view empty.
 */
#include "common/log.h"
#include "platform/toolkit/engine.h"
#include "platform/toolkit/method_channel.h"
#include "value_printer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <gtest/gtest.h>

namespace qm::toolkit {
namespace {

// Points the engine at `library` for one test.
class AppLibrary {
public:
    // The variable must be set before run() is called. The destructor removes it and does not
    // bring back an earlier value.
    explicit AppLibrary(const QByteArray& library) { qputenv("QM_APP_LIBRARY", library); }
    ~AppLibrary() { qunsetenv("QM_APP_LIBRARY"); }
};

TEST(Engine, RunsAppAndConnectsItToTheHost) {
    const AppLibrary library(TEST_APP_LIBRARY);
    Engine engine("main engine");
    // The engine takes ownership of the plugin. Its object name is what the app sends back below,
    // which proves that the app reached this very object.
    auto clipboard = std::make_unique<QObject>();
    clipboard->setObjectName("the clipboard");
    engine.plugins().registerPlugin("clipboard", std::move(clipboard));

    const auto ran = engine.run();
    ASSERT_TRUE(ran.has_value()) << ran.error().message.toStdString();

    EXPECT_NE(engine.view()->findChild<QWidget*>("test-app-root"), nullptr);
    const MethodChannel app("test/app", engine.messenger());
    EXPECT_EQ(QCoro::waitFor(app.invokeMethod("echo", 5)).value(), Value(5));
    EXPECT_EQ(QCoro::waitFor(app.invokeMethod("plugin", "clipboard")).value(), Value("the clipboard"));
    // A plugin that was never registered is answered with an empty value, not with an error.
    EXPECT_EQ(QCoro::waitFor(app.invokeMethod("plugin", "haptics")).value(), Value());
    EXPECT_FALSE(engine.run().has_value()) << "App runs once";
}

TEST(Engine, ReportsAppThatCannotRun) {
    const struct {
        const char* name;
        QByteArray library;
    } cases[] = {
        {"missing library", "/nonexistent/libquillmoor_app.so"},
        {"library without the entry point", NO_ENTRY_LIBRARY},
    };
    for (const auto& c : cases) {
        const AppLibrary library(c.library);
        // Made anew for each case and before the engine, so it holds the one error this engine
        // logs.
        const log::Capture capture;
        Engine engine("main engine");
        const auto ran = engine.run();
        ASSERT_FALSE(ran.has_value()) << c.name;
        EXPECT_TRUE(ran.error().message.contains(QString::fromUtf8(c.library))) << c.name;
        EXPECT_TRUE(engine.view()->children().isEmpty()) << c.name;
        ASSERT_EQ(capture.entries().size(), 1) << c.name;
        EXPECT_EQ(capture.entries()[0], (log::Entry{log::Level::Error, "[Engine] " + ran.error().message})) << c.name;
    }
}

TEST(Engine, LooksForAppBesideTheExecutable) {
    // Without the variable the path falls back to the folder of the executable.
    qunsetenv("QM_APP_LIBRARY");
    EXPECT_EQ(Engine::appLibraryPath(), QCoreApplication::applicationDirPath() + "/libquillmoor_app.so");
}

}  // namespace
}  // namespace qm::toolkit
