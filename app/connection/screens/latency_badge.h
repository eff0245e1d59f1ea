#pragma once

#include "app/connection/screens/country_probe_progress.h"
#include "platform/toolkit/ui/icon.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace qm {

namespace ui { class AnimationController; }

// What a latency badge shows: a spinner while nothing is known yet, else a signal icon in
// its colour with the best latency, when there is one.
struct LatencyBadgeLook {
    bool spinner = false;
    ui::Icon icon{};
    QColor color{};  // invalid for the spinner, which takes the theme's outline colour
    QString text{};

    bool operator==(const LatencyBadgeLook&) const = default;
};

inline constexpr std::int64_t kSlowLatencyMs = 2000;

LatencyBadgeLook latencyBadgeLook(const std::optional<CountryProbeProgress>& progress);

// A small chip with the best measured latency of a group of servers.
class LatencyBadge : public QWidget {
    Q_OBJECT
public:
    explicit LatencyBadge(std::optional<CountryProbeProgress> progress = std::nullopt, QWidget* parent = nullptr);

    void setProgress(std::optional<CountryProbeProgress> progress);
    const LatencyBadgeLook& look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor chipColor() const;
    void updateSpin();

    LatencyBadgeLook m_look;
    ui::AnimationController* m_spin;
};

}  // namespace qm
