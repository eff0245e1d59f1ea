#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace qm {

class ApiProvider;
class AppLocalizations;
class ReferralPoster;

// What the invitation cards do when pressed; the page runs them.
struct ReferralActions {
    std::function<void(const QString& link)> copyLink;
    std::function<void(const QString& code)> copyCode;
    std::function<void(const QString& code, const QString& link)> shareLink;
    std::function<void(const QString& link, const QString& code)> sharePoster;
    std::function<void(const QString& code)> savePoster;
};

// Overview: the code with the tier badge and the link cards; the poster card (none when
// the bonus days are 0 or less), whose poster is kept in `posterKey`.
QWidget* buildCurrentTierCard(const AppLocalizations& texts, const ApiProvider& provider, const ReferralActions& actions);
QWidget* buildReferralLinkCard(const QString& code, const QString& title, const QString& subtitle,
                               const QString& link, const ReferralActions& actions);
QWidget* buildReferralPosterCard(const AppLocalizations& texts, const ApiProvider& provider, const ReferralActions& actions,
                                 QPointer<ReferralPoster>& posterKey);

// Rewards: the first-payment bonus card when its percent is known, then the tier content.
QWidget* buildTierTab(const AppLocalizations& texts, const ApiProvider& provider);

// Network and earnings.
QWidget* buildTeamTab(const AppLocalizations& texts, const ApiProvider& provider);
QWidget* buildEarningsCard(const AppLocalizations& texts, const ApiProvider& provider, const QString& period,
                           std::function<void(const QString&)> onPeriod);
QWidget* buildCommissionRecords(const AppLocalizations& texts, const ApiProvider& provider);

}  // namespace qm
