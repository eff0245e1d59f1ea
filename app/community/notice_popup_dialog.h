#pragma once

#include "app/service/ticket_models.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace qm {

// The new-notice pop-up: the notices given (the bell passes the newest one), how many more
// unread notices wait in the inbox, "View all" and "Close".
class NoticePopupDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr double kMaxHeightShare = 0.75;

    NoticePopupDialog(QList<Notice> notices, std::function<void()> onViewAll, int moreCount, QWidget* parent = nullptr);

    QSize sizeHint() const override;

private:
    void dismiss();

    std::function<void()> m_onViewAll;
};

}  // namespace qm
