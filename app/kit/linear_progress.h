#pragma once

#include "app/kit/text.h"
#include "platform/toolkit/ui/progress_indicator.h"

#include <optional>

class QPainter;

namespace qm {

// How a progress bar looks; colours are roles of the active theme.
struct LinearProgressStyle {
    double thickness = 0;
    double radius = -1;  // below 0: round ends
    Text::ColorOf bar{};
    Text::ColorOf track{};
};

// The painter: a track with a bar from the leading end, filled to a value (0..1), or without
// one a third of the track sweeping across at `phase` (0..1).
class LinearProgressView {
public:
    explicit LinearProgressView(LinearProgressStyle style) : m_style(std::move(style)) {}

    const LinearProgressStyle& style() const { return m_style; }
    void setValue(std::optional<double> value) { m_value = value; }
    std::optional<double> value() const { return m_value; }
    void setPhase(double phase) { m_phase = phase; }

    void paint(QPainter& painter, const QRectF& box, Qt::LayoutDirection direction = Qt::LeftToRight) const;

private:
    LinearProgressStyle m_style;
    std::optional<double> m_value;
    double m_phase = 0;
};

// The host: as wide as its place, `thickness` high. The toolkit's indicator keeps the value and
// moves an indeterminate bar while shown; this only draws it as a bar.
class LinearProgress : public ui::ProgressIndicator {
    Q_OBJECT
public:
    explicit LinearProgress(LinearProgressStyle style, std::optional<double> value = std::nullopt, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LinearProgressView m_view;
};

// The named looks: the toolkit's thin bar in the primary colour on its faint track (the theme's
// thickness unless given one), and a rounded bar in `bar` on `track` (goals and periods).
LinearProgressStyle thinProgressStyle(std::optional<double> thickness = std::nullopt);
LinearProgressStyle roundedProgressStyle(double thickness, Text::ColorOf bar, Text::ColorOf track);

}  // namespace qm
