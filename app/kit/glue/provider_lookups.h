#pragma once

#include "platform/toolkit/ui/provider.h"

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

}  // namespace qm
