#pragma once

#include "app/shell/placeholders/placeholder_page.h"

#include <QCoroTask>

namespace qm {

// Stands in for the dashboard tab; it marks its first frame in the start-up trace and, as
// the dashboard does, fetches the engine configuration the connect button will need.
class Dashboard : public PlaceholderPage {
    Q_OBJECT
public:
    Dashboard();

protected:
    void afterFirstFrame() override;

private:
    QCoro::Task<> prepareConfig();
};

}  // namespace qm
