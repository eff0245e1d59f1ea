#include "macos/host/first_frame_probe.h"
#include "macos/host/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmoor"));

    qm::MainWindow window;
    if (!window.startApp()) return 1;  // the engine has logged why
    qm::FirstFrameProbe::installFromEnvironment(window, *window.engine().view());
    window.show();
    return QApplication::exec();
}
