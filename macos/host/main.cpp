#include "macos/host/app_delegate.h"
#include "macos/host/first_frame_probe.h"
#include "macos/host/frame_recorder.h"
#include "macos/host/main_window.h"
#include "macos/host/ui_driver.h"

#include <QApplication>

#include <malloc.h>

int main(int argc, char** argv) {
    // A fixed threshold: every large block (decoded pictures and their working buffers) is its
    // own mapping and goes back to the system when freed. Left to glibc, the threshold grows
    // past the pictures' size and they stay in the decoding thread's pool once freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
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
