#pragma once

#include "app/kit/app_theme.h"
#include "platform/toolkit/ui/button.h"

#include <functional>
#include <optional>

namespace qm {

// The action of an app sheet: full width, 52 high, corners 12, label weight 700. Filled
// when primary, tonal otherwise; destructive tints it with the error colour. Without an
// on-press callback it is disabled.
class SheetActionButton : public ui::Button {
    Q_OBJECT
public:
    struct Config {
        QString label{};
        std::function<void()> onPressed{};
        std::optional<QColor> color{};
        bool isPrimary = true;
        bool isDestructive = false;
    };

    explicit SheetActionButton(Config config, QWidget* parent = nullptr);

    // The look for the active theme.
    static ui::ButtonStyle styleFor(const Config& config, const AppTheme& theme);

private:
    Config m_config;
};

}  // namespace qm
