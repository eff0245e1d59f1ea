#pragma once

#include "common/json.h"

#include <QCoroTask>
#include <QString>

class QWidget;

// What the shop's bonus cards do, on the page `page`.
namespace qm {

// A signed-in user's available card: the share bonus opens its information sheet, any other
// is claimed. A second tap on the same card within 500 ms does nothing.
void onBonusCardTap(QWidget* page, const Json& bonus);

// A signed-out user's card leads to registration.
void onSignedOutBonusTap(QWidget* page, const QString& name);

// Claims through the provider and says how it went while the page is shown.
QCoro::Task<> claimBonusFromCard(QWidget* page, QString name);

// The share bonus's details and features, with the share action.
void showShareBonusInfo(QWidget* page, const Json& bonus);

}  // namespace qm
