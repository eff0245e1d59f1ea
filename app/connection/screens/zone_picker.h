#pragma once

#include "app/connection/cancel_token.h"
#include "app/connection/screens/country_probe_progress.h"
#include "app/connection/screens/zone_config_options.h"
#include "app/kit/row_list.h"
#include "common/json.h"

#include <QMap>
#include <QObject>

#include <memory>

namespace qm {

class ZoneListModel;
namespace ui { class AnimationController; }

// The list of zones in the zone sheet: the automatic choice, then one row per country of
// the server list, sorted by display name, each with the best latency its servers answered
// with. A country the usage limit locks is faint and explains the limit when tapped. The
// choice closes the sheet and goes to `onZoneSelected`. The picker rides on its list, named
// "zone-picker", and goes with it; a probe result repaints its country's row alone.
class ZonePicker : public QObject {
    Q_OBJECT
public:
    static RowList* create(ZoneSelectedAction onZoneSelected);
    ~ZonePicker() override;

    const QMap<QString, CountryProbeProgress>& countryProgress() const { return m_countryProgress; }
    bool probingStarted() const { return m_probingStarted; }
    const ZoneListModel& model() const { return *m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZonePicker(RowList* list, ZoneSelectedAction onZoneSelected);

    void build();
    void startCountryProbes(Json servers);
    void onResult(const Json& server, std::optional<std::int64_t> latencyMs);
    void onRowTapped(int row);
    void selectAutomatic();
    void selectCountry(const QString& country, bool restricted);
    void closeAndApply(ZoneConfigOptions options);
    // Turns the waiting badges while any is waiting and the list is shown.
    void updateSpin();
    void repaintWaitingBadges();

    RowList* m_list;
    ZoneListModel* m_model;
    ui::AnimationController* m_spin;
    ZoneSelectedAction m_onZoneSelected;
    QMap<QString, CountryProbeProgress> m_countryProgress;
    bool m_probingStarted = false;
    int m_waitingCountries = 0;  // once probing: countries whose badge still waits
    bool m_built = false;
    std::shared_ptr<CancelToken> m_probeGroup = std::make_shared<CancelToken>();
};

}  // namespace qm
