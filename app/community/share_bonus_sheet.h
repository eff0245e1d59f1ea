#pragma once

#include "app/community/share_targets.h"
#include "common/json.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QLabel;

namespace qm {

class ApiProvider;
class Button;
class ListTile;

// Opens the share-for-bonus sheet over `context` for the shop's bonus map (only its
// "name" is read). It closes itself before it shares; the share and the claim go on after.
void showShareBonusSheet(QWidget* context, const Json& bonus);

// The sheet: three targets (the system share sheet, WhatsApp, Telegram) and the share button.
class ShareBonusSheet : public QWidget {
    Q_OBJECT
public:
    explicit ShareBonusSheet(Json bonus, QWidget* parent = nullptr);

    int selectedIndex() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void select(int index);
    void applyTexts();
    QCoro::Task<> shareToTarget(int index);

    Json m_bonus;
    int m_selected = 0;
    QList<ListTile*> m_tiles;
    QLabel* m_title = nullptr;
    Button* m_share = nullptr;
};

// The code to share: the provider's code after a refresh, else the user map's "code" or
// "referral_code"; empty when there is none.
QCoro::Task<QString> resolveReferralCode(ApiProvider* provider);
QCoro::Task<ReferralShareInfo> loadShareInfo(ApiProvider* provider, QString code);

}  // namespace qm
