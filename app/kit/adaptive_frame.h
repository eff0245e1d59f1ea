#pragma once

#include <QWidget>

class QBoxLayout;

namespace qm {

// Two parts that stand side by side from `breakpoint` on (top-aligned, 20 apart, sharing
// the width by their flexes) and one above the other below it (16 apart).
class AdaptiveFrame : public QWidget {
    Q_OBJECT
public:
    AdaptiveFrame(QWidget* first, QWidget* second, int firstFlex, int secondFlex, double breakpoint,
                  QWidget* parent = nullptr);

    bool isStacked() const;
    // The gaps at design size, in place of 20 side by side and 16 stacked.
    void setGaps(double sideBySide, double stacked);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(double width);

    QWidget* m_first;
    QWidget* m_second;
    int m_firstFlex;
    int m_secondFlex;
    double m_breakpoint;
    double m_sideBySideGap = 20;
    double m_stackedGap = 16;
    QBoxLayout* m_layout;
};

}  // namespace qm
