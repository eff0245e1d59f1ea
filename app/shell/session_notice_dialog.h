#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace qm {

// The notice that the session has expired: sign in again (primary), drop the sign-in and
// stay (secondary, only when offered), or skip. A button closes the dialog first, then runs
// its action.
class SessionNoticeDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 340;

    SessionNoticeDialog(std::function<void()> primaryAction, std::function<void()> secondaryAction,
                        std::function<void()> onDismiss, bool showSecondary, QWidget* parent = nullptr);

    QSize sizeHint() const override;

private:
    void finish(bool result, const std::function<void()>& action);
};

// Shows the notice as a modal dialog over the root of `context`. The on-dismiss action runs
// however the dialog closes. Answers true only for the primary action.
QCoro::Task<bool> openSessionNoticeDialog(QWidget* context, bool offerSecondary, std::function<void()> secondaryAction,
                                          std::function<void()> primaryAction, std::function<void()> onDismiss);

}  // namespace qm
