#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QAbstractButton;

namespace qm {

// The wallet's balance card: the wallet id, the current balance and, while part of it is
// still clearing, the total / clearing / available breakdown that explains itself on a
// tap; then the withdraw button. All white on the brand's green gradient.
class WalletBalanceCard : public QWidget {
    Q_OBJECT
public:
    struct Figures {
        QString walletId;
        std::int64_t balance = 0;
        std::int64_t held = 0;
        std::int64_t available = 0;
    };
    struct Texts {
        QString currentBalance;
        QString commissionBalance;
        QString total;
        QString clearing;
        QString available;
        QString withdraw;
    };

    WalletBalanceCard(Figures figures, Texts texts, std::function<void()> onBreakdownTap,
                      std::function<void()> onWithdraw, QWidget* parent = nullptr);

    QWidget* breakdown() const { return m_breakdown; }
    QAbstractButton* withdrawButton() const { return m_withdraw; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Figures m_figures;
    Texts m_texts;
    QWidget* m_breakdown = nullptr;
    QAbstractButton* m_withdraw = nullptr;
};

}  // namespace qm
