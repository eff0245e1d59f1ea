#pragma once

#include <QObject>

class QApplication;

namespace qm {

// Answers the application's questions about its life: it ends when its last window closes,
// and it restores state only in the secure form.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QApplication& application);

    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    bool applicationSupportsSecureRestorableState() const { return true; }
};

}  // namespace qm
