#pragma once

#include "platform/toolkit/ui/provider.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace qm {

class ApiProvider;
class TlxProvider;
class SettingsStore;

// Typed look-ups of the app-wide state objects that the app root provides above every
// page: the nearest one above `context` (its parent first), or null. The caller is not
// subscribed to the object; a view that must follow it connects to its changed() itself.
// Templates so that this header needs only the declarations: the call site, which
// uses the object, has its full type.
template <class T = ApiProvider>
T* findApiProvider(const QWidget* context) {
    return ui::findProvided<T>(context);
}

template <class T = TlxProvider>
T* findTlxProvider(const QWidget* context) {
    return ui::findProvided<T>(context);
}

template <class T = SettingsStore>
T* findSettingsStore(const QWidget* context) {
    return ui::findProvided<T>(context);
}

// Moves `followed` to `found` (a state object just looked up), so that `receiver` hears the
// changed() of the new one and no longer of the one it followed before.
template <class T, class Receiver, class Slot>
void followProvider(QPointer<T>& followed, T* found, Receiver* receiver, Slot onChanged) {
    if (found == followed) return;
    if (followed) QObject::disconnect(followed, nullptr, receiver, nullptr);
    followed = found;
    if (found) QObject::connect(found, &T::changed, receiver, onChanged);
}

}  // namespace qm
