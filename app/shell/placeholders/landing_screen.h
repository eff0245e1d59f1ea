#pragma once

#include "app/shell/placeholders/placeholder_page.h"

#include <QCoroTask>

namespace qm {

// Stands in for the landing screen: after its first frame it waits for the service start-up,
// the quick account check and the silent guest account, then goes to the dashboard.
class LandingScreen : public PlaceholderPage {
    Q_OBJECT
public:
    LandingScreen();

protected:
    void afterFirstFrame() override;

private:
    QCoro::Task<> getReady();
};

}  // namespace qm
