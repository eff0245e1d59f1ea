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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(double width);

    QWidget* m_first;
    QWidget* m_second;
    int m_firstFlex;
    int m_secondFlex;
    double m_breakpoint;
    QBoxLayout* m_layout;
};

}  // namespace qm
