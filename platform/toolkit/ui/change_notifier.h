#pragma once

#include <QObject>

namespace qm::ui {

// An app-wide state object: one changed() signal that views listen to when they must follow it.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();

protected:
    void notifyListeners() { Q_EMIT changed(); }
};

}  // namespace qm::ui
