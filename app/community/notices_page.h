#pragma once

#include "app/kit/item_list_model.h"
#include "app/community/notice_card.h"
#include "app/service/ticket_models.h"
#include "platform/toolkit/ui/page.h"

#include <QCoroTask>
#include <QPointer>

class QVBoxLayout;

namespace qm {

class ApiProvider;
class RowList;

// The notices page ("/notices"): the provider's notices, read in full on their cards; a tap
// marks one read, the header marks all read, and an administrator publishes a new one. It
// draws what the provider holds and redraws whenever the provider changes.
class NoticesPage : public ui::Page {
    Q_OBJECT
public:
    explicit NoticesPage(QWidget* parent = nullptr);

    QCoro::Task<> loadNoticesPage(bool showErrors = true);
    void openNotice(const Notice& notice);
    void markAllNoticesReadAction();
    void composeAndPublishNotice();

protected:
    void shown() override;
    void afterFirstFrame() override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> composeTask();
    void build();
    void scheduleRedraw();
    void redraw();
    // The back button, the title and the page's actions, with the gap below them.
    QWidget* headerRow();

    QPointer<ApiProvider> m_api;
    QVBoxLayout* m_top = nullptr;  // the header, while there are no cards to carry it
    QVBoxLayout* m_state = nullptr;  // the spinner or the empty state, in the list's place
    ItemListModel<NoticeCardData>* m_cards = nullptr;
    RowList* m_list = nullptr;
    bool m_redrawPending = false;
};

}  // namespace qm
