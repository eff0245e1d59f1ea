#pragma once

#include "app/account/account_records.h"

#include <QWidget>

#include <functional>

namespace qm {

class AppLocalizations;

// One device of the list: its platform icon, name (with the "Current" badge for this
// computer) and platform, over a rule and the platform again with a chevron. The card of
// this computer has a highlighted border. A tap opens its details.
class DeviceCard : public QWidget {
    Q_OBJECT
public:
    DeviceCard(const AppLocalizations& texts, const DeviceEntry& device, std::function<void()> onTap,
               QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_current;
    std::function<void()> m_onTap;
};

}  // namespace qm
