/*
 * Makes the application quit with its last window, and lives as its child.
 */
#include "macos/host/app_delegate.h"

#include <QApplication>

namespace qm {

AppDelegate::AppDelegate(QApplication& application) : QObject(&application) {
    QApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}

}  // namespace qm
