#pragma once

#include <QWidget>

namespace qm {

// The reset's two step bars: the current one long, the others short; bars up to the current
// step in the primary colour, the rest faint.
class StepIndicator : public QWidget {
    Q_OBJECT
public:
    explicit StepIndicator(int steps, QWidget* parent = nullptr);

    void setStep(int step);
    int step() const { return m_step; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_steps;
    int m_step = 0;
};

}  // namespace qm
