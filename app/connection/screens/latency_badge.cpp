/*
 * Turns the progress of a latency probe into a small badge with a spinner, a red "no signal" icon
 * or a coloured figure. latencyBadgeLook makes that decision alone, and both the Badge widget and
 * the BadgeView draw from its result, so the two agree. latencyStyle then adds the colours and
 * fixed measures.
 */
#include "app/connection/screens/latency_badge.h"

#include "app/kit/badge.h"
#include "platform/toolkit/ui/lerp.h"

namespace qm {
namespace {

constexpr double kIconSize = 14;
constexpr double kPaddingX = 6;
constexpr double kPaddingY = 3;
constexpr double kGap = 4;
constexpr double kRadius = 6;

const QColor kRed(0xF44336);
const QColor kGreen(0x4CAF50);

QFont badgeFont() { return fixedTextFont(TextRole::caption); }

// Fixed on purpose, as the zone rows around it.
BadgeStyle latencyStyle(const LatencyBadgeLook& look) {
    // The spinner's tone is computed from the theme it is given, while red and green are the same
    // in every theme.
    const Text::ColorOf tone = look.spinner ? Text::ColorOf([](const AppTheme& theme) { return ui::withOpacity(theme.colors.outline, 0.6); })
                                            : Text::fixed(look.color);
    BadgeStyle style = tintedBadgeStyle(tone, badgeFont(), kRadius, 0.1);
    style.padding = QMarginsF(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    style.iconSize = kIconSize;
    style.gap = kGap;
    return style;
}

}  // namespace

LatencyBadgeLook latencyBadgeLook(const std::optional<CountryProbeProgress>& progress) {
    // A first result ends the spinner even while probes are running: 2 of 5 finished without a
    // figure still spins, 2 of 5 with 80 ms shows 80 ms.
    if (!progress || (!progress->bestLatencyMs && progress->finished < progress->total)) return {.spinner = true};
    // Here all probes have finished without a figure.
    if (!progress->bestLatencyMs) return {.icon = ui::Icon::material(u"signal_cellular_off"), .color = kRed};
    const std::int64_t best = *progress->bestLatencyMs;
    // A latency of exactly kSlowLatencyMs still counts as good.
    const bool slow = best > kSlowLatencyMs;
    return {.icon = ui::Icon::material(slow ? u"signal_cellular_alt_1_bar" : u"signal_cellular_alt"),
            .color = slow ? kRed : kGreen,
            // The measured figure itself: whole milliseconds.
            .text = QString::number(best) + QStringLiteral(" ms")};
}

Badge* latencyBadge(const std::optional<CountryProbeProgress>& progress) {
    // The spinner style is only a starting value; showLatency replaces it before the badge is
    // returned.
    auto* badge = new Badge(latencyStyle({.spinner = true}));
    badge->setObjectName(QStringLiteral("latency-badge"));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    showLatency(*badge, progress);
    return badge;
}

BadgeView latencyBadgeView(const std::optional<CountryProbeProgress>& progress, double spinnerPhase) {
    const LatencyBadgeLook look = latencyBadgeLook(progress);
    BadgeView view(latencyStyle(look));
    view.setIcon(look.icon);
    view.setText(look.text);
    // The view is given its spinner position by the caller, whereas the widget is only told that
    // it is busy.
    if (look.spinner) view.setSpinner(spinnerPhase);
    return view;
}

void showLatency(Badge& badge, const std::optional<CountryProbeProgress>& progress) {
    const LatencyBadgeLook look = latencyBadgeLook(progress);
    // All four are set each time, so an icon or text from an earlier state does not linger when
    // the spinner returns.
    badge.setStyle(latencyStyle(look));
    badge.setIcon(look.icon);
    badge.setText(look.text);
    badge.setBusy(look.spinner);
}

}  // namespace qm
