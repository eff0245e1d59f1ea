#pragma once

#include "common/json.h"

#include <QWidget>

#include <functional>

namespace qm {

class AppLocalizations;

// The signed-in user's membership: an expired card with the renew button, or an active or
// trial card with the period's progress, the expiry and the time left (and, for a trial, the
// upgrade button). Drawn once from the membership map at the current time.
class MembershipCard : public QWidget {
    Q_OBJECT
public:
    enum class Kind { expired, active, trial };

    MembershipCard(const Json& membership, const AppLocalizations& texts, std::function<void()> onRenew,
                   std::function<void()> onUpgrade, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildExpired(const AppLocalizations& texts, const QString& title, const QString& date);
    void buildRunning(const AppLocalizations& texts, const Json& membership, const QString& title, const QString& date);

    Kind m_kind;
    std::function<void()> m_onRenew;
    std::function<void()> m_onUpgrade;
};

}  // namespace qm
