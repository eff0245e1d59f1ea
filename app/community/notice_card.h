#pragma once

#include "app/service/ticket_models.h"

#include <QWidget>

#include <functional>

namespace qm {

class AppLocalizations;

// One notice, whole: a bell tile, the title (with an "Unread" chip while unread), the
// content and when it was published. Read cards are fainter; the whole card is one tap.
class NoticeCard : public QWidget {
    Q_OBJECT
public:
    NoticeCard(const Notice& notice, const AppLocalizations& texts, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_read;
    std::function<void()> m_onTap;
};

}  // namespace qm
