#include "macos/host/app_delegate.h"
#include "macos/host/first_frame_probe.h"
#include "macos/host/frame_recorder.h"
#include "macos/host/main_window.h"
#include "macos/host/ui_driver.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    qm::AppDelegate delegate(application);

    qm::MainWindow window;
    if (!window.awakeFromNib()) return 1;  // the engine has logged why
    qm::FirstFrameProbe::installFromEnvironment(window, *window.engine().view());
    qm::FrameRecorder::installFromEnvironment(window, *window.engine().view());
    qm::UiDriver::installFromEnvironment(window);
    window.show();
    return QApplication::exec();
}
