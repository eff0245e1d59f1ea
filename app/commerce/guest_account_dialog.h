#pragma once

#include <QCoroTask>

#include <optional>

class QWidget;

namespace qm {

class DialogBody;

// Before a guest pays: the data of a temporary account lives on this device only, so link a
// username or an e-mail address first. Cancel answers false, "Create Account Now" true.
DialogBody* guestAccountDialog(QWidget* context);

// Shows the dialog over the root of `context`; none when it is dismissed by a tap outside.
QCoro::Task<std::optional<bool>> showGuestAccountDialog(QWidget* context);

}  // namespace qm
