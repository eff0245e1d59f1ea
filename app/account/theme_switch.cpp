/*
 * Keeps a two-label switch in step with the theme held by the store. A tap only asks the store to
 * toggle; the store's changed signal then runs follow, which restyles the labels, moves the tap
 * handler to the other label and starts the thumb's animation. A change of platform brightness
 * takes the same path, because the store is asked for its theme with that brightness. The
 * animation's value, 0 for light and 1 for dark, drives what paintEvent draws.
 */
#include "app/account/theme_switch.h"

#include "app/account/account_font.h"
#include "app/service/settings_store.h"
#include "app/kit/active_theme.h"
#include "app/kit/card_styles.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/palettes.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/tappable.h"
#include "app/kit/text.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/platform_brightness.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace qm {
namespace {

constexpr Millis kMove{200};
constexpr double kTrackWidth = 52;
constexpr double kTrackHeight = 28;
constexpr double kThumb = 24;
constexpr double kInset = 2;
constexpr double kGlyph = 14;

bool platformIsDark() { return ui::PlatformBrightness::instance().brightness() == ui::Brightness::dark; }

}  // namespace

ThemeSwitch::ThemeSwitch(SettingsStore* store, const QString& light, const QString& dark, QWidget* parent)
    : QWidget(parent), m_store(store), m_position(new ui::AnimationController(kMove, this)) {
    setObjectName(QStringLiteral("profile-theme-switch"));
    m_light = themeLabel(QStringLiteral("profile-theme-light"), light, Qt::AlignRight | Qt::AlignVCenter);
    m_darkSide = themeLabel(QStringLiteral("profile-theme-dark"), dark, Qt::AlignLeft | Qt::AlignVCenter);
    // The track and the thumb are painted by the switch under this tap area.
    m_toggle = new Tappable;
    m_toggle->setObjectName(QStringLiteral("profile-theme-toggle"));
    m_toggle->setFixedSize(int(std::round(scaledSpacing(kTrackWidth))), int(std::round(scaledSpacing(kTrackHeight))));
    // The tap's own feedback is off because toggleTheme gives the haptic itself; with both, one
    // tap would be felt twice.
    if (m_store) m_toggle->setOnTap([this] { toggleTheme(); }, TapFeedback::none);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(scaledPaddingAll(12).toMargins());
    row->setSpacing(int(scaledSpacing(8)));
    // Adding to the row also makes the parentless tap areas children of this widget. Equal stretch
    // on the two labels shares the spare width evenly around the switch.
    row->addWidget(m_light.tap, 1);
    row->addWidget(m_toggle);
    row->addWidget(m_darkSide.tap, 1);
    // The state and the thumb's position are set before follow runs, so follow finds no change and
    // the switch appears in place instead of sliding there.
    m_dark = m_store && m_store->isDarkTheme(platformIsDark());
    m_position->setValue(m_dark ? 1 : 0);
    follow();
    if (m_store) connect(m_store, &SettingsStore::changed, this, &ThemeSwitch::follow);
    connect(&ui::PlatformBrightness::instance(), &ui::PlatformBrightness::changed, this, &ThemeSwitch::follow);
    connect(m_position, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

QWidget* ThemeSwitch::toggle() const { return m_toggle; }

ThemeSwitch::Side ThemeSwitch::themeLabel(const QString& key, const QString& text, Qt::Alignment alignment) {
    auto* tap = new Tappable;
    tap->setObjectName(key);
    auto* label = new Text(text, accountFont(14), Text::onSurface());
    label->setAlignment(alignment);
    auto* box = new QHBoxLayout(tap);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(label);
    return {tap, label};
}

// Only the label of the other theme takes taps: it names what a tap turns to.
void ThemeSwitch::setActive(const Side& side, bool active) {
    side.label->setFont(accountFont(14, active ? QFont::DemiBold : QFont::Normal));
    side.label->setColor(active ? Text::onSurface() : Text::onSurface(0.5));
    // An empty handler takes the tap away again, which matters when a label that was tappable
    // becomes the current theme's.
    if (active || !m_store) side.tap->setOnTap({});
    else side.tap->setOnTap([this] { toggleTheme(); }, TapFeedback::none);
}

void ThemeSwitch::follow() {
    // m_store is a QPointer, so a store destroyed later reads as null here and the switch falls
    // back to light.
    const bool dark = m_store && m_store->isDarkTheme(platformIsDark());
    setActive(m_light, !dark);
    setActive(m_darkSide, dark);
    // The labels are styled before this early return because the constructor's call has no state
    // change yet still needs them styled. A store signal that leaves the theme as it was starts no
    // animation.
    if (std::exchange(m_dark, dark) == dark) return;
    m_position->animateTo(dark ? 1 : 0, kMove);
}

void ThemeSwitch::toggleTheme() {
    if (!m_store) return;
    toggleHaptic();
    m_store->toggleTheme();
}

void ThemeSwitch::paintEvent(QPaintEvent*) {
    const AppTheme& theme = ActiveTheme::instance().theme();
    const ColorScheme& colors = theme.colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::paintCard(painter, QRectF(rect()), cardStyle({}, theme));
    // The track with round ends and the thumb with its sun or moon, from light (0) to dark (1).
    const double t = ui::Curve::easeInOut().transform(m_position->value());
    // The toggle is a direct child, so its geometry is already in this widget's coordinates and
    // the painted track lies exactly under the tap area.
    const QRectF track(m_toggle->geometry());
    const QColor trackColor = ui::lerpColor(colors.surfaceContainerHigh, ui::withOpacity(colors.primary, 0.3), t);
    paintBox(painter, track, track.height() / 2, trackColor);
    const double thumb = scaledSpacing(kThumb);
    const double inset = scaledSpacing(kInset);
    // The thumb travels between equal insets: with a scale of 1 its offset from the track's left
    // runs from 2 to 52 - 24 - 2 = 26.
    const QRectF knob(track.left() + ui::lerp(inset, track.width() - thumb - inset, t), track.top() + inset, thumb, thumb);
    paintBox(painter, knob.translated(0, scaledSpacing(2)), thumb / 2, palette::shadow(51));
    paintBox(painter, knob, thumb / 2, ui::lerpColor(colors.outline, colors.primary, t));
    // The glyph cannot blend like the colours, so it swaps once, when the eased position reaches
    // the middle.
    ui::paintIcon(painter, knob, ui::Icon::material(t >= 0.5 ? u"dark_mode" : u"light_mode"), Qt::white, scaledIconSize(kGlyph));
}

}  // namespace qm
