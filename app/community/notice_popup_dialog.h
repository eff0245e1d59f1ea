#pragma once

#include "app/service/ticket_models.h"

#include <QList>

#include <functional>

class QWidget;

namespace qm {

class DialogBody;

// The new-notice pop-up: the notices given (the bell passes the newest one), how many more
// unread notices wait in the inbox, "View all" and "Close". At most 480 wide and three
// quarters of the window high; the notices scroll when they need more.
DialogBody* noticePopupDialog(const QList<Notice>& notices, std::function<void()> onViewAll, int moreCount, QWidget* context);

}  // namespace qm
