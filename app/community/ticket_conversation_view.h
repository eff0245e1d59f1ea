#pragma once

#include "common/clock.h"
#include "common/json.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace qm {

class AppLocalizations;
class LoadingSpinner;
class MultiLineField;
class IconButton;
namespace ui { class AnimationController; }

// What the open ticket shows: its status and age, the messages as bubbles and the reply
// bar. It only shows; the support page decides and asks it to redraw.
class TicketConversationView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReplyMax = 500;
    static constexpr Millis kScrollDuration{300};

    explicit TicketConversationView(QWidget* parent = nullptr);

    void showLoading();
    void showConversation(const Json& ticket, const QList<Json>& messages, const AppLocalizations& texts, std::int64_t nowUtcMs);
    void setSending(bool sending);

    QString replyText() const;
    void clearReply();
    // Scrolls to the last message over 300 ms (ease-out), after the layout has settled.
    void scrollToEnd();
    qsizetype bubbleCount() const;

Q_SIGNALS:
    // The send button or the reply field's Enter.
    void sendRequested();

private:
    void updateCounter();
    void clearMessages();

    QWidget* m_loading;
    QWidget* m_body;
    QWidget* m_statusBar;
    QScrollArea* m_scroll;
    QVBoxLayout* m_messages;
    QLabel* m_counter;
    MultiLineField* m_reply;
    IconButton* m_send;
    ui::AnimationController* m_scrollMotion;
    int m_scrollFrom = 0;
};

}  // namespace qm
