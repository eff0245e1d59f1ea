/*
 * Fills a list with the automatic choice, a divider and one row per country, and applies the row
 * tapped. The first show builds the rows and queues one round of server probes, whose results go
 * into m_countryProgress and from there to the model. That map outlives a rebuild, so a language
 * change keeps the latencies already measured. One animation turns the waiting badges, and runs
 * while a country still waits and the list is visible. A choice is stored in the provider first,
 * then the sheet closes and the action runs detached.
 */
#include "app/connection/screens/zone_picker.h"

#include "app/connection/screens/latency_badge.h"
#include "app/connection/screens/message_sheet.h"
#include "app/connection/screens/zone_groups.h"
#include "app/connection/screens/zone_list_model.h"
#include "app/connection/screens/zone_tile.h"
#include "app/connection/server_probe.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/row_list.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/country_names.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "common/async.h"
#include "common/build_settings.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/modal_overlay.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace qm {
namespace {

using namespace std::chrono_literals;

// One turn of a waiting badge's spinner, as the kit's busy badges turn.
constexpr Millis kSpinPeriod = 1200ms;
// The automatic choice and the divider come first.
constexpr int kFirstCountryRow = 2;

// Moves the array out of the value it was given; anything but an array gives an empty list.
std::vector<Json> asList(Json servers) {
    std::vector<Json> list;
    if (servers.is_array()) list = std::move(servers.get_ref<Json::array_t&>());
    return list;
}

bool waiting(const std::optional<CountryProbeProgress>& progress) {
    return latencyBadgeLook(progress).spinner;
}

// Takes both arguments by value, so the coroutine's frame keeps the action alive while it is
// awaited. A coroutine lambda reads its captures from that object even after it has been
// suspended.
QCoro::Task<> runSelected(ZoneSelectedAction action, ZoneConfigOptions options) {
    if (!action) co_return;
    auto applying = action(std::move(options));
    co_await applying;
}

}  // namespace

RowList* ZonePicker::create(ZoneSelectedAction onZoneSelected) {
    // The painter comes before the picker that turns its spinners.
    auto spin = std::make_shared<QPointer<ui::AnimationController>>();
    auto* list = new RowList(std::make_unique<ZoneTilePainter>([spin] { return *spin ? (*spin)->value() : 0.0; }));
    list->setObjectName(QStringLiteral("zone-picker"));
    // Not leaked: the picker is a child of the list, and is deleted with it.
    auto* picker = new ZonePicker(list, std::move(onZoneSelected));
    *spin = picker->m_spin;
    return list;
}

ZonePicker::ZonePicker(RowList* list, ZoneSelectedAction onZoneSelected)
    : QObject(list),
      m_list(list),
      m_model(new ZoneListModel(this)),
      m_spin(new ui::AnimationController(kSpinPeriod, this)),
      m_onZoneSelected(std::move(onZoneSelected)) {
    m_list->setModel(m_model);
    m_list->installEventFilter(this);
    connect(m_list, &RowList::rowTapped, this, &ZonePicker::onRowTapped);
    connect(m_spin, &ui::AnimationController::valueChanged, this, &ZonePicker::repaintWaitingBadges);
}

ZonePicker::~ZonePicker() {
    // Probes still waiting give up and nothing reports to a picker that is gone.
    m_probeGroup->cancel();
}

bool ZonePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list) {
        switch (event->type()) {
        case QEvent::Show:
            // A build that finds no provider or no texts leaves m_built false, so the next show
            // tries again.
            if (!m_built) build();
            updateSpin();
            break;
        case QEvent::Hide: updateSpin(); break;
        case QEvent::LanguageChange:
            // Titles, subtitles and the sort order all depend on the language, so the rows are
            // made anew.
            if (m_built) build();
            break;
        default: break;
        }
    }
    // The filter just looks on; the list still handles each of these events itself.
    return QObject::eventFilter(watched, event);
}

void ZonePicker::build() {
    const ApiProvider* api = findApiProvider(m_list);
    const AppLocalizations* texts = catalogueOf(m_list);
    if (!api || !texts) return;
    m_built = true;
    const Json& servers = api->servers();
    if (!m_probingStarted && servers.is_array() && !servers.empty()) {
        // The probes take the list as it is now, whatever the provider loads meanwhile.
        QTimer::singleShot(0, this, [this, copy = std::make_shared<Json>(servers)] { startCountryProbes(std::move(*copy)); });
    }

    std::vector<ZoneTileData> tiles;
    tiles.push_back({.kind = ZoneTileKind::automatic,
                     .title = texts->smartSelection(),
                     .subtitle = texts->autoSelectServerDesc(),
                     .selected = api->isAutoZone()});
    tiles.push_back({.kind = ZoneTileKind::divider});
    const QString tag = texts->localeName();
    for (const CountryGroup& group : sortByDisplayName(groupServersByCountry(servers), tag)) {
        const QString& country = group.country;
        // A rebuild takes over progress already recorded. Before the probes start there is none,
        // and the badge gets an empty optional.
        const auto progress = m_countryProgress.constFind(country);
        tiles.push_back({.kind = ZoneTileKind::country,
                         .country = country,
                         .flag = countryFlag(country),
                         .title = localizedCountryName(country, tag),
                         .subtitle = texts->serversAvailable(qint64(group.serverCount) + api->serverCountOffset()),
                         .selected = api->selectedZoneLabel() == country && !api->isAutoZone(),
                         .restricted = api->isCountryRestricted(country),
                         .progress = progress == m_countryProgress.cend() ? std::nullopt : std::optional(*progress)});
    }
    m_model->setTiles(std::move(tiles));
    updateSpin();
}

void ZonePicker::startCountryProbes(Json servers) {
    // Two builds before the first timer fires queue two calls; the exchange lets the first through
    // and stops the second.
    if (std::exchange(m_probingStarted, true)) return;
    for (const CountryGroup& group : groupServersByCountry(servers)) {
        // Each country starts with its number of servers as the total and no results, so a country
        // with 3 servers expects 3 answers.
        const CountryProbeProgress progress{.total = group.serverCount};
        m_countryProgress.insert(group.country, progress);
        m_model->setProgress(group.country, progress);
    }
    m_waitingCountries = int(m_countryProgress.size());
    detach(probeServers(asList(std::move(servers)), m_probeGroup, buildSettings().serverDomain,
                        [self = QPointer(this)](const Json& server, std::optional<std::int64_t> latencyMs) {
                            if (self) self->onResult(server, latencyMs);
                        }),
           "zone picker probes");
}

void ZonePicker::onResult(const Json& server, std::optional<std::int64_t> latencyMs) {
    const QString country = serverCountry(server);
    const auto entry = m_countryProgress.find(country);
    // Servers without a country were left out of the groups, so their results end here.
    if (entry == m_countryProgress.end()) return;
    // Read before the result is recorded, because only the change from waiting to not waiting may
    // lower the count. With two countries it goes 2, 1, 0, and further results for a settled
    // country leave it alone.
    const bool wasWaiting = waiting(*entry);
    recordServerResult(*entry, latencyMs);
    m_model->setProgress(country, *entry);
    if (wasWaiting && !waiting(*entry)) {
        --m_waitingCountries;
        updateSpin();
    }
}

// The list gave the tap its haptic already.
void ZonePicker::onRowTapped(int row) {
    const ZoneTileData& tile = m_model->tile(row);
    switch (tile.kind) {
    case ZoneTileKind::automatic: selectAutomatic(); break;
    case ZoneTileKind::country: selectCountry(tile.country, tile.restricted); break;
    case ZoneTileKind::divider: break;
    }
}

void ZonePicker::selectAutomatic() {
    if (ApiProvider* api = findApiProvider(m_list)) {
        api->selectZone(QStringLiteral("Smart"));
        api->setZoneLabel(QStringLiteral("Auto"));
    }
    // No zone stands for the automatic choice; the country path passes its text instead.
    closeAndApply({.freshConfig = false, .useStoredZone = false, .restartIfStarted = true, .zone = std::nullopt});
}

void ZonePicker::selectCountry(const QString& country, bool restricted) {
    // A restricted country changes nothing: the sheet explains the limit, and the picker stays
    // open with its old selection.
    if (restricted) {
        detach(showUsageLimitSheet(m_list), "usage limit sheet");
        return;
    }
    if (ApiProvider* api = findApiProvider(m_list)) {
        api->setZoneLabel(country);
        api->selectZone(country);
    }
    closeAndApply({.freshConfig = false, .useStoredZone = false, .restartIfStarted = true, .zone = country});
}

void ZonePicker::closeAndApply(ZoneConfigOptions options) {
    // The picker goes with its sheet; the action runs on from copies.
    ZoneSelectedAction action = m_onZoneSelected;
    if (auto* overlay = ui::ModalOverlay::of(m_list)) overlay->close();
    // Uses locals alone, since closing the overlay may already have destroyed this picker.
    detach(runSelected(std::move(action), std::move(options)), "zone selected");
}

void ZonePicker::updateSpin() {
    // Before the probes start every country's badge waits.
    const bool anyWaiting = m_probingStarted ? m_waitingCountries > 0 : m_model->rowCount() > kFirstCountryRow;
    if (anyWaiting && m_list->isVisible()) {
        // A running animation is left alone; starting it again at each update would make the
        // spinners jump back.
        if (!m_spin->isAnimating()) m_spin->repeat(false);
    } else {
        m_spin->stop();
    }
}

void ZonePicker::repaintWaitingBadges() {
    const int count = m_model->rowCount();
    if (count == 0) return;
    // Looks up the rows at the top and bottom edges, so the work depends on what is visible and
    // not on the length of the list.
    const QModelIndex first = m_list->indexAt(QPoint(0, 0));
    const QModelIndex last = m_list->indexAt(QPoint(0, m_list->viewport()->height() - 1));
    const int from = first.isValid() ? first.row() : 0;
    // A short list leaves the bottom edge empty and gives an invalid index. With 5 rows the loop
    // then ends at row 4.
    const int to = last.isValid() ? last.row() : count - 1;
    for (int row = from; row <= to; ++row) {
        const ZoneTileData& tile = m_model->tile(row);
        // Asks for a repaint of the waiting rows' rectangles alone, as this runs on each animation
        // step.
        if (tile.kind == ZoneTileKind::country && waiting(tile.progress)) m_list->viewport()->update(m_list->visualRect(m_model->index(row)));
    }
}

}  // namespace qm
