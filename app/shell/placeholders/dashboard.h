#pragma once

#include "app/shell/placeholders/placeholder_page.h"

namespace qm {

// Stands in for the dashboard tab; it marks its first frame in the start-up trace.
class Dashboard : public PlaceholderPage {
    Q_OBJECT
public:
    Dashboard();

protected:
    void afterFirstFrame() override;
};

}  // namespace qm
