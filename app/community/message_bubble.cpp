/*
 * Lays out one chat message and paints the bubble behind it. The constructor builds the labels
 * inside an inner box and measures the width they would like. Each resize then fixes the box to
 * that width or to a share of the widget's, whichever is smaller. The background is painted by the
 * outer widget from the box's geometry, so the box itself stays a bare container. Whether the
 * message is the user's decides the side, icon, sender and colours.
 */
#include "app/community/message_bubble.h"

#include "app/kit/text.h"
#include "app/community/ticket_conversation.h"
#include "app/community/ticket_texts.h"
#include "app/l10n/app_localizations.h"
#include "app/service/model_json.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"

#include <QBoxLayout>
#include <QPainter>

namespace qm {
namespace {
constexpr double kRadius = 16;
constexpr double kMaxWidthShare = 0.75;
}  // namespace

// The box has no parent at first and gets one when the column layout takes it in. The age text is
// worked out once from nowUtcMs and does not advance by itself.
MessageBubble::MessageBubble(const Json& message, const AppLocalizations& texts, std::int64_t nowUtcMs, QWidget* parent)
    : QWidget(parent), m_users(isUserMessage(message)), m_box(new QWidget) {
    setObjectName(m_users ? QStringLiteral("message-bubble-user") : QStringLiteral("message-bubble-staff"));
    const ColorScheme& colors = ActiveTheme::instance().colors();
    const Qt::Alignment side = m_users ? Qt::AlignRight : Qt::AlignLeft;

    auto* inner = new QVBoxLayout(m_box);
    inner->setContentsMargins(scaledPaddingAll(12).toMargins());
    inner->setSpacing(int(scaledSpacing(6)));
    auto* head = new QHBoxLayout;
    head->setSpacing(int(scaledSpacing(6)));
    const QColor headColor = m_users ? colors.primary : colors.onSurfaceVariant;
    const ui::Icon icon = m_users ? ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 61447)
                                  : ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 62864);
    head->addWidget(new ui::IconView(icon, scaledIconSize(16), headColor));
    head->addWidget(plainLabel(m_users ? texts.you() : texts.supportAgent(), textFont(TextRole::small, QFont::DemiBold), headColor, LabelOptions().singleLine()));
    head->addStretch(1);
    inner->addLayout(head);
    auto* body = plainLabel(model::anyText(message, "txt"), textFont(TextRole::body), colors.onSurface);
    body->setObjectName(QStringLiteral("message-text"));
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(body);
    const QFontMetrics metrics(body->font());
    // Starting from the sender line keeps a short text such as "ok" from squeezing the header. The
    // size hint is right only once the header's widgets have been added.
    int textWidth = head->sizeHint().width();
    // The longest line between explicit breaks counts, with two pixels to spare for rounding.
    for (const QString& line : body->text().split(QLatin1Char('\n'))) textWidth = std::max(textWidth, metrics.horizontalAdvance(line) + 2);
    // The margins belong to the sum because the fixed width applies to the whole box: margins of
    // 12 on both sides and a text width of 102 make 126.
    m_naturalWidth = inner->contentsMargins().left() + inner->contentsMargins().right() + textWidth;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(4)));
    column->addWidget(m_box, 0, side);
    auto* time = plainLabel(messageTimeText(model::anyText(message, "time"), nowUtcMs, texts), textFont(TextRole::small), colors.onSurfaceVariant, LabelOptions().singleLine());
    time->setObjectName(QStringLiteral("message-time"));
    column->addWidget(time, 0, side);
}

void MessageBubble::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No wider than the text needs, and at most three quarters of the width.
    const int widest = int(width() * kMaxWidthShare);
    // In a widget 400 wide the limit is 300: a natural width of 126 is kept, while one of 500 is
    // cut to 300.
    m_box->setFixedWidth(std::min(widest, m_naturalWidth));
}

// The half pixel inset puts the centre of the one pixel border on pixel centres, which keeps it
// sharp under antialiasing and inside the box.
QRectF MessageBubble::boxRect() const { return QRectF(m_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5); }

void MessageBubble::paintEvent(QPaintEvent*) {
    // The theme is read at each paint, so the fill and border follow it on the next repaint. Child
    // widgets are drawn after this and so lie on top of the bubble.
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The corner on the bubble's own side at the bottom is square.
    const CornerRadii radii = m_users ? CornerRadii{kRadius, kRadius, kRadius, 0} : CornerRadii{kRadius, kRadius, 0, kRadius};
    const QColor fill = m_users ? ui::withOpacity(colors.primary, 0.1) : colors.surface;
    const QColor border = m_users ? ui::withOpacity(colors.primary, 0.3) : ui::withOpacity(colors.outline, 0.2);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawPath(roundedPath(boxRect(), radii));
}

}  // namespace qm
