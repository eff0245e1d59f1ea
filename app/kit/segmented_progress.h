#pragma once

#include "app/kit/text.h"

#include <QWidget>

class QPainter;

namespace qm {

// How a step indicator looks: one rounded segment per step, the current one longer.
struct SegmentedProgressStyle {
    double thickness = 0;
    double length = 0;         // a step other than the current one
    double currentLength = 0;  // the current step
    double gap = 0;
    Text::ColorOf done{};   // the steps up to and including the current one
    Text::ColorOf ahead{};  // the steps still to come
};

// The painter: the steps in a row from the leading end.
class SegmentedProgressView {
public:
    SegmentedProgressView(SegmentedProgressStyle style, int steps) : m_style(std::move(style)), m_steps(steps) {}

    void setStep(int step) { m_step = step; }
    int step() const { return m_step; }
    int steps() const { return m_steps; }

    QSizeF size() const;
    void paint(QPainter& painter, const QRectF& box, Qt::LayoutDirection direction = Qt::LeftToRight) const;

private:
    SegmentedProgressStyle m_style;
    int m_steps;
    int m_step = 0;
};

// The host, its own size.
class SegmentedProgress : public QWidget {
    Q_OBJECT
public:
    SegmentedProgress(SegmentedProgressStyle style, int steps, QWidget* parent = nullptr);

    void setStep(int step);
    int step() const { return m_view.step(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SegmentedProgressView m_view;
};

// The steps of a form: 8 high, the current one 24 long, in the primary colour, the rest faint.
SegmentedProgressStyle formStepsStyle();

}  // namespace qm
