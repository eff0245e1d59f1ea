#pragma once

#include "app/connection/screens/country_probe_progress.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace qm {

class Badge;
class Tappable;
namespace ui { class IconView; }

// The dashboard's row that names where the tunnel goes out (the automatic choice with its
// latency badge, or a country with its flag); a tap opens the zone picker. The row is kit
// parts on the kit's tappable surface, `view()`, named "zone-row"; this child of it keeps the
// parts to update them in place.
class ZoneRow : public QObject {
    Q_OBJECT
public:
    explicit ZoneRow(std::function<void()> onTap);

    QWidget* view() const;

    // `country` none: the automatic choice.
    void setContent(const QString& label, const QString& value, const std::optional<QString>& flag,
                    std::optional<CountryProbeProgress> progress);
    // The latency of the automatic choice; a country's row shows none.
    void setProgress(const std::optional<CountryProbeProgress>& progress);
    QString valueText() const;

private:
    void applyTheme();

    Tappable* m_view;
    ui::IconView* m_sparkle;
    QLabel* m_flag;
    QLabel* m_label;
    QLabel* m_value;
    Badge* m_badge;
    ui::IconView* m_chevron;
};

}  // namespace qm
