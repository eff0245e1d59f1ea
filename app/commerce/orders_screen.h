#pragma once

#include "app/commerce/order_card.h"
#include "app/kit/glue/deferred_rebuild.h"
#include "app/kit/glue/entry_animation.h"
#include "app/kit/list_page_frame.h"
#include "platform/toolkit/ui/page.h"

#include <QCoroTask>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace qm {

class ApiProvider;
namespace ui { class AnimationController; }

// The order history at "/order": summary, status chips, the order cards and their
// details sheet, from which a pending order is cancelled. The provider holds the orders,
// the filter, the loading flag and the error; the page rebuilds whenever it changes, the
// cards in place.
class OrdersScreen : public ui::Page {
    Q_OBJECT
public:
    explicit OrdersScreen(QWidget* parent = nullptr);

    // The load step: the header's refresh, pull-to-refresh and the first frame run it.
    QCoro::Task<> loadOrderHistory();

protected:
    void afterFirstFrame() override;
    void closed() override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildSummary();
    QWidget* buildChips();
    // What shows instead of the cards (loading, an error, nothing to list), or none.
    QWidget* buildBodyState(const std::vector<OrderCard::Content>& cards);
    std::vector<OrderCard::Content> cardContents() const;
    QWidget* buildErrorState(const QString& message);
    QWidget* buildEmptyState();
    QWidget* buildServiceUnavailable();
    void openDetails(nlohmann::ordered_json order);
    QCoro::Task<> cancel(QString orderId);

    QPointer<ApiProvider> m_api;
    EntryAnimation m_entry;
    ui::AnimationController* m_listAnimation;
    OrderCard::Model* m_cards;
    QPointer<RowList> m_list;
    ListPageFrame m_frame{this};
    DeferredRebuild m_rebuild{this, [this] { rebuild(); }};
};

}  // namespace qm
