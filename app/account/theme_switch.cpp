#include "app/account/theme_switch.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/service/settings_store.h"
#include "app/kit/active_theme.h"
#include "app/kit/card_styles.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/palettes.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/platform_brightness.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace qm {
namespace {

constexpr Millis kMove{200};
const QSizeF kTrack(52, 28);
constexpr double kThumb = 24;
constexpr double kInset = 2;

bool platformIsDark() { return ui::PlatformBrightness::instance().brightness() == ui::Brightness::dark; }

// The track and the thumb with its sun or moon; `position` runs from light (0) to dark (1).
class SwitchTrack : public QWidget {
public:
    SwitchTrack(ui::AnimationController* position, std::function<void()> onTap)
        : m_position(position), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("profile-theme-toggle"));
        setFixedSize(kTrack.toSize());
        setCursor(Qt::PointingHandCursor);
        connect(position, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
        connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        const double t = ui::Curve::easeInOut().transform(m_position->value());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor track = ui::lerpColor(colors.surfaceContainerHigh, ui::withOpacity(colors.primary, 0.3), t);
        paintBox(painter, QRectF(QPointF(), kTrack), kTrack.height() / 2, track);
        const QRectF thumb(ui::lerp(kInset, kTrack.width() - kThumb - kInset, t), kInset, kThumb, kThumb);
        paintBox(painter, thumb.translated(0, 2), kThumb / 2, palette::shadow(51));
        paintBox(painter, thumb, kThumb / 2, ui::lerpColor(colors.outline, colors.primary, t));
        ui::paintIcon(painter, thumb, ui::Icon::material(t >= 0.5 ? u"dark_mode" : u"light_mode"), Qt::white, 14);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    ui::AnimationController* m_position;
    std::function<void()> m_onTap;
};

// A label that toggles the theme while it names the other one.
class ThemeLabel : public Text {
public:
    ThemeLabel(const QString& key, const QString& text, std::function<void()> onTap)
        : Text(text, accountFont(14), Text::onSurface()), m_onTap(std::move(onTap)) {
        setObjectName(key);
    }
    void setActive(bool active) {
        m_active = active;
        setFont(accountFont(14, active ? QFont::DemiBold : QFont::Normal));
        setColor(active ? Text::onSurface() : Text::onSurface(0.5));
        setCursor(active ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!m_active && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap();
    }

private:
    std::function<void()> m_onTap;
    bool m_active = false;
};

}  // namespace

ThemeSwitch::ThemeSwitch(SettingsStore* store, const QString& light, const QString& dark, QWidget* parent)
    : QWidget(parent), m_store(store), m_position(new ui::AnimationController(kMove, this)) {
    setObjectName(QStringLiteral("profile-theme-switch"));
    m_light = new ThemeLabel(QStringLiteral("profile-theme-light"), light, [this] { toggleTheme(); });
    m_darkLabel = new ThemeLabel(QStringLiteral("profile-theme-dark"), dark, [this] { toggleTheme(); });
    m_light->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_darkLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_toggle = new SwitchTrack(m_position, [this] { toggleTheme(); });
    auto* row = new QHBoxLayout(this);
    const int padding = int(scaledSpacing(12));
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(8);
    row->addWidget(m_light, 1);
    row->addWidget(m_toggle);
    row->addWidget(m_darkLabel, 1);
    m_dark = m_store && m_store->isDarkTheme(platformIsDark());
    m_position->setValue(m_dark ? 1 : 0);
    follow();
    if (m_store) connect(m_store, &SettingsStore::changed, this, &ThemeSwitch::follow);
    connect(&ui::PlatformBrightness::instance(), &ui::PlatformBrightness::changed, this, &ThemeSwitch::follow);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void ThemeSwitch::follow() {
    const bool dark = m_store && m_store->isDarkTheme(platformIsDark());
    static_cast<ThemeLabel*>(m_light)->setActive(!dark);
    static_cast<ThemeLabel*>(m_darkLabel)->setActive(dark);
    if (std::exchange(m_dark, dark) == dark) return;
    m_position->animateTo(dark ? 1 : 0, kMove);
}

void ThemeSwitch::toggleTheme() {
    if (!m_store) return;
    toggleHaptic();
    m_store->toggleTheme();
}

void ThemeSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::paintCard(painter, QRectF(rect()), cardStyle({}, ActiveTheme::instance().theme()));
}

}  // namespace qm
