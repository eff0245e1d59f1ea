/*
 * Turns a small config into a themed button: styleFor() starts from the theme's filled or tonal
 * style and overrides shape, weight and colours. The constructor applies that style and applies it
 * again on each theme change, from the config it keeps. Clicks are passed to the config's
 * callback.
 */
#include "app/kit/sheet_action_button.h"

#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

#include <cmath>

namespace qm {

namespace {
constexpr double kHeight = 52;
constexpr double kRadius = 12;
}  // namespace

ui::ButtonStyle SheetActionButton::styleFor(const Config& config, const AppTheme& theme) {
    const ColorScheme& s = theme.colors;
    ui::ButtonStyle style = config.isPrimary ? theme.styles.filledButton : theme.styles.tonalButton;
    style.radius = scaledSpacing(kRadius);
    style.minimumSize = QSizeF(style.minimumSize.width(), scaledSpacing(kHeight));
    style.font.setWeight(QFont::Bold);
    // Destructive is tested first and so wins over primary, giving error-coloured text on a faint
    // error tint. A colour in the config replaces only the background; a tonal button without one
    // keeps the theme's colours.
    if (config.isDestructive) {
        style.background = config.color.value_or(ui::withOpacity(s.error, 0.1));
        style.foreground = s.error;
    } else if (config.isPrimary) {
        style.background = config.color.value_or(s.primary);
        style.foreground = s.onPrimary;
    } else if (config.color) {
        style.background = *config.color;
    }
    return style;
}

// The base class is initialised before m_config, so the label is read before config is moved from;
// the body must use m_config.
SheetActionButton::SheetActionButton(Config config, QWidget* parent)
    : ui::Button(config.isPrimary ? ui::ButtonKind::filled : ui::ButtonKind::tonal, config.label, parent),
      m_config(std::move(config)) {
    setObjectName(QStringLiteral("sheet-action-button"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::lround(scaledSpacing(kHeight))));
    setEnabled(bool(m_config.onPressed));
    setButtonStyle(styleFor(m_config, ActiveTheme::instance().theme()));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_config.onPressed) m_config.onPressed();
    });
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this,
            [this] { setButtonStyle(styleFor(m_config, ActiveTheme::instance().theme())); });
}

}  // namespace qm
