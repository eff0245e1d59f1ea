#pragma once

#include "app/commerce/transaction_tile.h"
#include "app/kit/glue/deferred_rebuild.h"
#include "app/kit/list_page_frame.h"
#include "platform/toolkit/ui/page.h"

#include <QCoroTask>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <cstdint>

namespace qm {

class ApiProvider;
namespace ui { class AnimationController; }

// The wallet at "/wallet": the balance card with its clearing breakdown and the withdraw
// button, the income/expense chips and the transactions with their details sheet. The
// figures live in the provider; the page loads them and sends the withdrawal itself.
class WalletScreen : public ui::Page {
    Q_OBJECT
public:
    explicit WalletScreen(QWidget* parent = nullptr);

    // The load step: the wallet and the payout rules at the same time.
    QCoro::Task<> loadWalletTab();
    // The withdraw button's action: signed in, payout rules loaded, enough available.
    QCoro::Task<> checkWithdrawAllowed(std::int64_t availableCents);

protected:
    void afterFirstFrame() override;
    void closed() override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildBalanceCard();
    QWidget* buildChips();
    // What shows instead of the tiles (loading, nothing to list), or none.
    QWidget* buildListState(const std::vector<TransactionTile::Content>& tiles);
    std::vector<TransactionTile::Content> tileContents() const;
    void fadeIn(QWidget* content);
    void openCreditNote();
    void openDetails(nlohmann::ordered_json transaction);
    void openWithdrawalForm(std::int64_t availableCents, nlohmann::ordered_json rules);

    QPointer<ApiProvider> m_api;
    QString m_filter = QStringLiteral("all");
    ui::AnimationController* m_fade;
    TransactionTile::Model* m_tiles;
    QPointer<RowList> m_list;
    ListPageFrame m_frame{this};
    DeferredRebuild m_rebuild{this, [this] { rebuild(); }};
};

}  // namespace qm
