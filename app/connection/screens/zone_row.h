#pragma once

#include "app/connection/screens/country_probe_progress.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace qm {

class Badge;
namespace ui { class IconView; }

// The dashboard's row that names where the tunnel goes out (the automatic choice with its
// latency badge, or a country with its flag); a tap opens the zone picker.
class ZoneRow : public QWidget {
    Q_OBJECT
public:
    explicit ZoneRow(std::function<void()> onTap, QWidget* parent = nullptr);

    // `country` none: the automatic choice.
    void setContent(const QString& label, const QString& value, const std::optional<QString>& flag,
                    std::optional<CountryProbeProgress> progress);
    QString valueText() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyTheme();

    std::function<void()> m_onTap;
    ui::IconView* m_sparkle;
    QLabel* m_flag;
    QLabel* m_label;
    QLabel* m_value;
    Badge* m_badge;
    ui::IconView* m_chevron;
};

}  // namespace qm
