#pragma once

#include <QPointer>
#include <QWidget>

namespace qm {

// True while the routed page that holds `view` is shown, covered or not; a view outside any
// page counts as shown while it exists. Continuations check it before they draw or message.
bool isPageShown(const QPointer<QWidget>& view);

}  // namespace qm
