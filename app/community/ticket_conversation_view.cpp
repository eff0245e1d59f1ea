/*
 * Builds and refreshes the widget of one open ticket: a status line, a scrolling column of message
 * bubbles and a reply bar with a length counter. The constructor creates the fixed parts once;
 * showLoading and showConversation then swap the spinner and the body, and the latter rebuilds the
 * status line and the bubbles from what it is given. The send button and the reply field both end
 * in sendRequested, and the owner answers by reading replyText and calling setSending, clearReply
 * and scrollToEnd.
 */
#include "app/community/ticket_conversation_view.h"

#include "app/community/message_bubble.h"
#include "app/kit/multi_line_field.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/text.h"
#include "app/community/ticket_status_chip.h"
#include "app/community/ticket_texts.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/model_json.h"
#include "app/kit/active_theme.h"
#include "app/kit/card_styles.h"
#include "app/kit/icon_button.h"
#include "app/kit/kit_painting.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/curve.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace qm {
namespace {

const QColor kSendingGrey{0x9E, 0x9E, 0x9E};

// White on the primary, grey while a reply is on its way.
IconButtonStyle sendStyle(bool sending) {
    IconButtonStyle style = IconButtonStyle::filled(sending ? fixedColor(kSendingGrey) : role(&ColorScheme::primary), 20, 48);
    style.glyph = fixedColor(Qt::white);
    return style;
}

// The status line's box, in a tint of the primary colour.
QWidget* statusBar() {
    auto* bar = makeCard({.kind = CardKind::tinted});
    bar->setObjectName(QStringLiteral("ticket-status-bar"));
    return bar;
}

// The reply bar's surface with a faint shadow along its top edge.
class ReplyBar : public QWidget {
public:
    ReplyBar() { setObjectName(QStringLiteral("ticket-reply-bar")); }

protected:
    // The colours are read at each paint, so a repaint is enough to follow a theme switch. The
    // shadow fades from 8% opacity at the top edge to nothing 6 pixels below it.
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        QPainter p(this);
        p.fillRect(rect(), colors.surface);
        QLinearGradient shade(0, 0, 0, 6);
        shade.setColorAt(0, ui::withOpacity(colors.onSurface, 0.08));
        shade.setColorAt(1, ui::withOpacity(colors.onSurface, 0));
        p.fillRect(QRectF(0, 0, width(), 6), shade);
    }
};

// takeAt hands each item over to the caller, so the item and its widget must both be deleted here.
// A nested layout is emptied first, since deleting a layout does not delete the widgets it
// arranges. The outer layout itself stays and can be filled again.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

}  // namespace

// The widgets are created without a parent and get one when the layouts below are installed.
// `m_messages` starts null because the widget it lays out is made in the body.
TicketConversationView::TicketConversationView(QWidget* parent)
    : QWidget(parent),
      m_loading(new QWidget),
      m_body(new QWidget),
      m_statusBar(statusBar()),
      m_scroll(new QScrollArea),
      m_messages(nullptr),
      m_counter(plainLabel({}, textFont(TextRole::small), {}, LabelOptions().singleLine())),
      m_reply(new MultiLineField(kReplyMax, 1, 3, MultiLineField::EnterAction::send)),
      m_send(new IconButton(QStringLiteral("ticket-send-button"), ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 61912),
                            sendStyle(false))),
      m_scrollMotion(new ui::AnimationController(kScrollDuration, this)) {
    setObjectName(QStringLiteral("ticket-conversation"));
    // Without a catalogue `texts` is null, and the reply field gets an empty hint.
    const AppLocalizations* texts = catalogueOf(parent);

    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new LoadingSpinner, 0, Qt::AlignCenter);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("ticket-messages"));
    m_messages = new QVBoxLayout(list);
    m_messages->setContentsMargins(0, int(scaledSpacing(12)), 0, int(scaledSpacing(12)));
    m_messages->setSpacing(int(scaledSpacing(12)));
    m_scroll->setWidget(list);
    // Lets the list follow the viewport's width, so the bubbles are laid out to the space there is
    // instead of keeping the list's own size.
    m_scroll->setWidgetResizable(true);
    applyAppScrollBehavior(m_scroll);
    // Must come after setWidget, which turns the background fill on.
    list->setAutoFillBackground(false);

    auto* bar = new ReplyBar;
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(scaledSymmetricPadding(16, 10).toMargins());
    barColumn->setSpacing(int(scaledSpacing(4)));
    m_counter->setObjectName(QStringLiteral("ticket-reply-counter"));
    barColumn->addWidget(m_counter, 0, Qt::AlignRight);
    auto* replyRow = new QHBoxLayout;
    replyRow->setSpacing(int(scaledSpacing(10)));
    m_reply->setObjectName(QStringLiteral("ticket-reply-field"));
    m_reply->setHint(texts ? texts->typeMessage() : QString());
    replyRow->addWidget(m_reply, 1);
    // Aligned to the bottom, so the button stays level with the last line when the field grows
    // taller.
    replyRow->addWidget(m_send, 0, Qt::AlignBottom);
    barColumn->addLayout(replyRow);

    auto* bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(m_statusBar);
    bodyColumn->addWidget(m_scroll, 1);
    bodyColumn->addWidget(bar);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Both parts have the same stretch and a hidden widget takes no space, so whichever one is
    // shown fills the view.
    column->addWidget(m_loading, 1);
    column->addWidget(m_body, 1);
    m_body->hide();

    connect(m_send, &QAbstractButton::clicked, this, &TicketConversationView::sendRequested);
    connect(m_reply, &MultiLineField::sendRequested, this, &TicketConversationView::sendRequested);
    connect(m_reply, &MultiLineField::textEdited, this, &TicketConversationView::updateCounter);
    // The maximum is read again at each step, so the scroll still ends at the bottom if the
    // content grows on the way. From 100 with a maximum of 500, an eased value of 0.5 sets 300 and
    // 1 sets 500.
    connect(m_scrollMotion, &ui::AnimationController::valueChanged, this, [this](double t) {
        QScrollBar* bar = m_scroll->verticalScrollBar();
        const double eased = ui::Curve::easeOut().transform(t);
        bar->setValue(int(m_scrollFrom + (bar->maximum() - m_scrollFrom) * eased));
    });
    setSending(false);
    updateCounter();
}

void TicketConversationView::showLoading() {
    m_body->hide();
    m_loading->show();
}

void TicketConversationView::showConversation(const Json& ticket, const QList<Json>& messages, const AppLocalizations& texts,
                                              std::int64_t nowUtcMs) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    // A widget can hold one layout at a time, so the old one must be emptied and deleted before
    // the new one is installed.
    if (QLayout* old = m_statusBar->layout()) {
        clearLayout(old);
        delete old;
    }
    auto* status = new QHBoxLayout(m_statusBar);
    status->setContentsMargins(scaledSymmetricPadding(12, 10).toMargins());
    // A ticket without a status is read as "unknown", which ticketStatusLook shows in capitals
    // with its fallback colour and icon.
    status->addWidget(ticketStatusChip(ticketStatusLook(model::anyText(ticket, "status", QStringLiteral("unknown")), texts)));
    status->addStretch(1);
    status->addWidget(plainLabel(ticketListTimeText(model::anyText(ticket, "created_at"), nowUtcMs, texts), textFont(TextRole::small), colors.onSurfaceVariant, LabelOptions().singleLine()));

    // Also removes the stretch and any placeholder left by the previous call, so the column is
    // filled from empty.
    clearMessages();
    // buildTicketConversation gives an object at least one message, so from there an empty list
    // means the record was not an object.
    if (messages.isEmpty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("ticket-messages-empty"));
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->addWidget(new ui::IconView(ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 62864), scaledIconSize(48),
                                                colors.onSurfaceVariant),
                               0, Qt::AlignHCenter);
        emptyColumn->addWidget(plainLabel(texts.typeMessage(), textFont(TextRole::body), colors.onSurfaceVariant, LabelOptions().singleLine()),
                               0, Qt::AlignHCenter);
        m_messages->addWidget(empty);
    }
    for (const Json& message : messages) m_messages->addWidget(new MessageBubble(message, texts, nowUtcMs));
    // Takes up the spare height, so a short conversation stays at the top instead of spreading
    // over the view.
    m_messages->addStretch(1);
    m_loading->hide();
    m_body->show();
}

void TicketConversationView::clearMessages() { clearLayout(m_messages); }

// Counts neither the placeholder nor the stretch: the stretch's item has no widget, and
// qobject_cast turns that null into null.
qsizetype TicketConversationView::bubbleCount() const {
    qsizetype count = 0;
    for (int i = 0; i < m_messages->count(); ++i) {
        if (qobject_cast<MessageBubble*>(m_messages->itemAt(i)->widget())) ++count;
    }
    return count;
}

// Colour and busy state change together here; the reply's text is left alone, so clearing it is a
// separate call to clearReply.
void TicketConversationView::setSending(bool sending) {
    m_send->setButtonStyle(sendStyle(sending));
    m_send->setBusy(sending);
}

QString TicketConversationView::replyText() const { return m_reply->text(); }

// The counter is updated directly, so it does not depend on clear() emitting textEdited.
void TicketConversationView::clearReply() {
    m_reply->clear();
    updateCounter();
}

void TicketConversationView::scrollToEnd() {
    // The zero timer runs once control is back in the event loop, when the scroll bar's range can
    // take in newly added bubbles. With `this` as its context, the call is dropped if the view is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // The start must be stored before setValue(0), because a value change runs the scroll
        // handler, which would otherwise jump to the start of the previous scroll.
        m_scrollFrom = m_scroll->verticalScrollBar()->value();
        m_scrollMotion->setValue(0);
        m_scrollMotion->forward();
    });
}

void TicketConversationView::updateCounter() {
    // size() counts UTF-16 units, so a character outside the basic plane, such as many emoji,
    // counts as two.
    const qsizetype length = m_reply->text().size();
    m_counter->setVisible(length > 0);
    m_counter->setText(QStringLiteral("%1/%2").arg(length).arg(kReplyMax));
    // With a maximum of 500, a length of 450 leaves 50 and is still normal, 451 to 480 is a
    // warning, and from 481 on it is danger.
    setLabelColor(m_counter, counterColor(counterLevel(length, kReplyMax, 50, 20), ActiveTheme::instance().colors().onSurfaceVariant));
}

}  // namespace qm
