#include "app/community/ticket_row.h"

#include "app/community/clamped_text.h"
#include "app/community/ticket_conversation.h"
#include "app/community/ticket_status_chip.h"
#include "app/community/ticket_texts.h"
#include "app/community/ticket_unread_rules.h"
#include "app/service/model_json.h"
#include "app/kit/active_theme.h"
#include "app/kit/badge.h"
#include "app/kit/card_styles.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace qm {
namespace {

constexpr double kRadius = 12;

}  // namespace

TicketRow::TicketRow(const Json& ticket, bool unread, const AppLocalizations& texts, std::int64_t nowUtcMs,
                     std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_unread(unread), m_onTap(std::move(onTap)) {
    const QString id = ticketIdText(ticket);
    setObjectName(QStringLiteral("ticket-row-") + id);
    setCursor(Qt::PointingHandCursor);
    const ColorScheme& colors = ActiveTheme::instance().colors();
    const QColor muted = colors.onSurfaceVariant;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scaledPaddingAll(16).toMargins());
    column->setSpacing(int(scaledSpacing(8)));

    auto* head = new QHBoxLayout;
    head->setSpacing(int(scaledSpacing(8)));
    if (unread) {
        auto* dot = new Badge(dotBadgeStyle(Text::error()));
        dot->setObjectName(QStringLiteral("ticket-unread-dot"));
        head->addWidget(dot, 0, Qt::AlignTop | Qt::AlignHCenter);
    }
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* subject = new ClampedText(model::anyText(ticket, "subject"),
                                    kitFont(scaledFontSize(16), unread ? QFont::Bold : QFont::DemiBold), colors.onSurface, 1);
    subject->setObjectName(QStringLiteral("ticket-subject"));
    titles->addWidget(subject);
    titles->addWidget(new ClampedText(QStringLiteral("#") + id, textFont(TextRole::small), muted, 1));
    head->addLayout(titles, 1);
    head->addWidget(ticketStatusChip(ticketStatusLook(model::anyText(ticket, "status", QStringLiteral("unknown")), texts)), 0,
                    Qt::AlignTop);
    column->addLayout(head);

    auto* content = new ClampedText(stripDeviceFooter(model::anyText(ticket, "content")), textFont(TextRole::body),
                                    colors.onSurface, 2);
    content->setObjectName(QStringLiteral("ticket-content"));
    column->addWidget(content);

    auto* foot = new QHBoxLayout;
    foot->setSpacing(int(scaledSpacing(6)));
    foot->addWidget(new ui::IconView(ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 61463), scaledIconSize(14), muted));
    foot->addWidget(new ClampedText(ticketListTimeText(model::anyText(ticket, "created_at"), nowUtcMs, texts),
                                    textFont(TextRole::small), muted, 1),
                    1);
    column->addLayout(foot);
}

void TicketRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ui::paintCard(p, QRectF(rect()), cardStyle({.radius = kRadius}, ActiveTheme::instance().theme()));
}

void TicketRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    tapHaptic();
    if (m_onTap) m_onTap();
}

}  // namespace qm
