#pragma once

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace qm {

// Before a guest pays: the data of a temporary account lives on this device only, so link a
// username or an e-mail address first. Cancel answers false, "Create Account Now" true.
class GuestAccountDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 380;

    explicit GuestAccountDialog(QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

// Shows the dialog over the root of `context`; none when it is dismissed by a tap outside.
QCoro::Task<std::optional<bool>> showGuestAccountDialog(QWidget* context);

}  // namespace qm
