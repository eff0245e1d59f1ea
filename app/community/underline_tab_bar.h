#pragma once

#include <QStringList>
#include <QWidget>

namespace qm {

namespace ui { class AnimationController; }

// Tabs of equal width with an indicator line under the selected one, which slides over when
// the selection moves; the selected label is in the primary colour.
class UnderlineTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kIndicatorThickness = 3;

    explicit UnderlineTabBar(QStringList labels, QWidget* parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    void setLabels(const QStringList& labels);

    QSize sizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF tabRect(int index) const;

    QStringList m_labels;
    int m_current = 0;
    int m_from = 0;
    ui::AnimationController* m_slide;
};

}  // namespace qm
