#pragma once

#include "common/json.h"

#include <QWidget>

#include <functional>

namespace qm {

class AppLocalizations;

// One ticket of the list: the unread dot, subject, number and status chip, the content
// without its device footer, and when it was opened. A tap opens it.
class TicketRow : public QWidget {
    Q_OBJECT
public:
    TicketRow(const Json& ticket, bool unread, const AppLocalizations& texts, std::int64_t nowUtcMs,
              std::function<void()> onTap, QWidget* parent = nullptr);

    bool isUnread() const { return m_unread; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_unread;
    std::function<void()> m_onTap;
};

}  // namespace qm
