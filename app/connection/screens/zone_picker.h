#pragma once

#include "app/connection/cancel_token.h"
#include "app/connection/screens/country_probe_progress.h"
#include "app/connection/screens/zone_config_options.h"
#include "common/json.h"

#include <QMap>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace qm {

class Badge;

// The list of zones in the zone sheet: the automatic choice, then one tile per country of
// the server list, sorted by display name, each with the best latency its servers answered
// with. A country the usage limit locks is greyed and explains the limit when tapped. The
// choice closes the sheet and goes to `onZoneSelected`.
class ZonePicker : public QWidget {
    Q_OBJECT
public:
    explicit ZonePicker(ZoneSelectedAction onZoneSelected, QWidget* parent = nullptr);
    ~ZonePicker() override;

    const QMap<QString, CountryProbeProgress>& countryProgress() const { return m_countryProgress; }
    bool probingStarted() const { return m_probingStarted; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void startCountryProbes(Json servers);
    void onResult(const Json& server, std::optional<std::int64_t> latencyMs);
    void selectAutomatic();
    void selectCountry(const QString& country, bool restricted);
    void closeAndApply(ZoneConfigOptions options);

    ZoneSelectedAction m_onZoneSelected;
    QMap<QString, CountryProbeProgress> m_countryProgress;
    QMap<QString, Badge*> m_badges;
    bool m_probingStarted = false;
    std::shared_ptr<CancelToken> m_probeGroup = std::make_shared<CancelToken>();
    QVBoxLayout* m_list;
    QWidget* m_content = nullptr;
};

}  // namespace qm
