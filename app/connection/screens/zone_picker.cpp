#include "app/connection/screens/zone_picker.h"

#include "app/connection/screens/latency_badge.h"
#include "app/connection/screens/message_sheet.h"
#include "app/kit/fixed_lengths.h"
#include "app/kit/text.h"
#include "app/connection/screens/zone_groups.h"
#include "app/connection/server_probe.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/country_names.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/badge.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "common/build_settings.h"
#include "platform/toolkit/ui/divider.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/modal_overlay.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

namespace qm {
namespace {

const QColor kGreen(0x4CAF50);
constexpr int kLeadingSize = 40;

// The round 40 x 40 leading badge of a tile: an icon or a flag on a tinted disc.
IconDisc* tileLeading(IconDiscStyle style, ui::Icon icon, const QString& flag) {
    style.side = kLeadingSize;
    style.radius = -1;
    style.iconSize = 22;
    style.glyphFont = fixedTextFont(TextRole::headline, QFont::Normal);
    auto* disc = new IconDisc(std::move(style), icon);
    disc->setGlyph(flag);
    return disc;
}

// A full-width row that reports a tap anywhere on it.
class ZoneTile : public QWidget {
public:
    ZoneTile(QWidget* leading, const QString& title, bool bold, const QString& subtitle, QWidget* trailing,
             std::function<void()> onTap)
        : m_onTap(std::move(onTap)) {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(fixedSymmetricPadding(20, 8));
        row->setSpacing(fixedLength(16));
        row->addWidget(leading);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(fixedLength(2));
        texts->addWidget(plainLabel(title, fixedTextFont(TextRole::title, bold ? QFont::DemiBold : QFont::Normal), colors.onSurface, LabelOptions().singleLine().keyed(QStringLiteral("zone-tile-title"))));
        texts->addWidget(plainLabel(subtitle, fixedTextFont(TextRole::label), colors.onSurfaceVariant, LabelOptions().singleLine().keyed(QStringLiteral("zone-tile-subtitle"))));
        row->addLayout(texts, 1);
        if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

ui::IconView* checkMark(bool selected, const QColor& selectedColor) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    return new ui::IconView(ui::Icon::material(selected ? u"check_circle" : u"radio_button_unchecked"), 24,
                            selected ? selectedColor : ui::withOpacity(colors.outline, 0.3));
}

std::vector<Json> asList(const Json& servers) {
    std::vector<Json> list;
    if (servers.is_array()) list.assign(servers.begin(), servers.end());
    return list;
}

QCoro::Task<> runSelected(ZoneSelectedAction action, ZoneConfigOptions options) {
    if (!action) co_return;
    auto applying = action(std::move(options));
    co_await applying;
}

}  // namespace

ZonePicker::ZonePicker(ZoneSelectedAction onZoneSelected, QWidget* parent)
    : QWidget(parent), m_onZoneSelected(std::move(onZoneSelected)) {
    setObjectName(QStringLiteral("zone-picker"));
    auto* scroll = new QScrollArea;
    m_content = new QWidget;
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    scroll->setWidget(m_content);
    scroll->setWidgetResizable(true);
    applyAppScrollBehavior(scroll);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
}

ZonePicker::~ZonePicker() {
    // Probes still waiting give up and nothing reports to a picker that is gone.
    m_probeGroup->cancel();
}

void ZonePicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_list->isEmpty()) build();
}

void ZonePicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && !m_list->isEmpty()) build();
}

void ZonePicker::build() {
    while (QLayoutItem* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_badges.clear();
    const ApiProvider* api = findApiProvider(this);
    const AppLocalizations* texts = catalogueOf(this);
    if (!api || !texts) return;
    const ColorScheme& colors = ActiveTheme::instance().colors();
    const Json servers = api->servers();
    if (!m_probingStarted && servers.is_array() && !servers.empty()) {
        QTimer::singleShot(0, this, [this, servers] { startCountryProbes(servers); });
    }

    ui::IconView* autoCheck = nullptr;
    if (api->isAutoZone()) {
        autoCheck = new ui::IconView(ui::Icon::material(u"check_circle"), 24, kGreen);
        autoCheck->setObjectName(QStringLiteral("zone-tile-check"));
    }
    auto* automatic = new ZoneTile(tileLeading({.tone = Text::success(), .tint = 0.1}, ui::Icon::material(u"auto_fix_high"), {}),
                                   texts->smartSelection(), false, texts->autoSelectServerDesc(), autoCheck,
                                   [this] { selectAutomatic(); });
    automatic->setObjectName(QStringLiteral("zone-tile-auto"));
    m_list->addWidget(automatic);
    auto* divider = new ui::Divider;
    divider->setContentsMargins(fixedSymmetricPadding(20, 0));
    m_list->addWidget(divider);

    const QString tag = texts->localeName();
    for (const CountryGroup& group : sortByDisplayName(groupServersByCountry(servers), tag)) {
        const QString country = group.country;
        const bool selected = api->selectedZoneLabel() == country && !api->isAutoZone();
        const bool restricted = api->isCountryRestricted(country);
        const auto progress = m_countryProgress.contains(country) ? std::optional(m_countryProgress.value(country)) : std::nullopt;
        auto* badge = latencyBadge(progress);
        m_badges.insert(country, badge);
        auto* mark = checkMark(selected, colors.primary);
        mark->setObjectName(selected ? QStringLiteral("zone-tile-check") : QStringLiteral("zone-tile-unchecked"));
        auto* trailing = new QWidget;
        auto* trailingRow = new QHBoxLayout(trailing);
        trailingRow->setContentsMargins(0, 0, 0, 0);
        trailingRow->setSpacing(fixedLength(8));
        trailingRow->addWidget(badge);
        trailingRow->addWidget(mark);
        auto* tile = new ZoneTile(
            tileLeading({.fill = [](const AppTheme& t) { return ui::withOpacity(t.colors.primaryContainer, 0.3); }}, {}, countryFlag(country)),
            localizedCountryName(country, tag), selected,
            texts->serversAvailable(qint64(group.servers.size()) + api->serverCountOffset()), trailing,
            [this, country, restricted] { selectCountry(country, restricted); });
        tile->setObjectName(QStringLiteral("zone-tile-") + country);
        if (restricted) {
            auto* dim = new QGraphicsOpacityEffect(tile);
            dim->setOpacity(0.4);
            tile->setGraphicsEffect(dim);
        }
        m_list->addWidget(tile);
    }
    m_list->addStretch(1);
}

void ZonePicker::startCountryProbes(Json servers) {
    if (std::exchange(m_probingStarted, true)) return;
    for (const CountryGroup& group : groupServersByCountry(servers)) {
        m_countryProgress.insert(group.country, CountryProbeProgress{.total = int(group.servers.size())});
    }
    for (auto it = m_badges.cbegin(); it != m_badges.cend(); ++it) showLatency(*it.value(), m_countryProgress.value(it.key()));
    detach(probeServers(asList(servers), m_probeGroup, buildSettings().serverDomain,
                        [self = QPointer(this)](const Json& server, std::optional<std::int64_t> latencyMs) {
                            if (self) self->onResult(server, latencyMs);
                        }),
           "zone picker probes");
}

void ZonePicker::onResult(const Json& server, std::optional<std::int64_t> latencyMs) {
    const QString country = serverCountry(server);
    const auto entry = m_countryProgress.find(country);
    if (entry == m_countryProgress.end()) return;
    recordServerResult(*entry, latencyMs);
    if (Badge* badge = m_badges.value(country)) showLatency(*badge, *entry);
}

void ZonePicker::selectAutomatic() {
    tapHaptic();
    if (ApiProvider* api = findApiProvider(this)) {
        api->selectZone(QStringLiteral("Smart"));
        api->setZoneLabel(QStringLiteral("Auto"));
    }
    closeAndApply({.freshConfig = false, .useStoredZone = false, .restartIfStarted = true, .zone = std::nullopt});
}

void ZonePicker::selectCountry(const QString& country, bool restricted) {
    tapHaptic();
    if (restricted) {
        detach(showUsageLimitSheet(this), "usage limit sheet");
        return;
    }
    if (ApiProvider* api = findApiProvider(this)) {
        api->setZoneLabel(country);
        api->selectZone(country);
    }
    closeAndApply({.freshConfig = false, .useStoredZone = false, .restartIfStarted = true, .zone = country});
}

void ZonePicker::closeAndApply(ZoneConfigOptions options) {
    // The picker goes with its sheet; the action runs on from copies.
    ZoneSelectedAction action = m_onZoneSelected;
    if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close();
    detach(runSelected(std::move(action), std::move(options)), "zone selected");
}

}  // namespace qm
