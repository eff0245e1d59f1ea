#pragma once

#include <QString>

class QMessageBox;

namespace qm::foundation {

// An informational alert shown as a window-modal sheet on the key window (else the first
// top-level window). It never runs a nested event loop; it closes itself when answered.
class Alert {
public:
    // nullptr when the application has no window to attach the sheet to.
    static QMessageBox* presentInformational(const QString& title, const QString& message, const QString& buttonText);
};

}  // namespace qm::foundation
