#pragma once

#include "platform/toolkit/ui/kit_styles.h"

#include <QObject>

namespace qm::ui {

// The styles every kit widget draws with unless it was given its own. One per process,
// like the routed application; widgets repaint when it changes.
class KitTheme : public QObject {
    Q_OBJECT
public:
    static KitTheme& instance();

    const KitStyles& styles() const { return m_styles; }
    void setStyles(const KitStyles& styles);

Q_SIGNALS:
    void changed();

private:
    KitTheme() = default;
    KitStyles m_styles;
};

}  // namespace qm::ui
