#pragma once

#include "common/async.h"

#include <QCoroTask>
#include <QVariant>

namespace qm::ui {

// The value a sheet, dialog or pushed page ends with (an invalid QVariant when it was
// dismissed or replaced). Any number of callers await it, before or after it completes.
using ViewResult = Shared<QVariant>;

// Completes `result` from the event loop, once the call that closed the view has returned:
// the awaiting code may then open, close or delete any view, the closing one included,
// without pulling it from under a running event handler or navigation.
void completeLater(const ViewResult& result, QVariant value = {});

// The result as a task, for QCoro::connect and for callers that hold a task.
QCoro::Task<QVariant> awaitResult(ViewResult result);

}  // namespace qm::ui
