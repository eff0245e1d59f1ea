#pragma once

#include "app/community/ticket_texts.h"

#include <QWidget>

namespace qm {

// A ticket's status: its icon and label in the status colour on a pale tint of it.
class TicketStatusChip : public QWidget {
    Q_OBJECT
public:
    explicit TicketStatusChip(TicketStatusLook look, QWidget* parent = nullptr);

    const TicketStatusLook& look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TicketStatusLook m_look;
};

}  // namespace qm
