#pragma once

#include "app/kit/app_theme.h"
#include "platform/toolkit/ui/animate.h"

#include <QStringList>
#include <QWidget>

#include <vector>

namespace qm {

namespace ui { class AnimationController; }

// Equal tabs over a line with the selected one underlined, or tabs as wide as their labels from
// the leading edge with the selected one on a filled pill.
enum class TabBarKind { underline, pill };

struct TabBarStyle {
    TabBarKind kind = TabBarKind::underline;
    double height{};
    QMarginsF padding;       // around the row of tabs; the rule runs under all of it
    double gap{};            // between pills
    QMarginsF pillPadding;   // around a pill's label
    double pillRadius{};
    double indicatorThickness{};
    double ruleThickness{};
    QFont font;
    QFont selectedFont;
    QColor textColor;
    QColor selectedTextColor;
    QColor indicatorColor;   // the underline, or the selected pill's fill
    QColor ruleColor;
};

TabBarStyle tabBarStyle(TabBarKind kind, const AppTheme& theme);

// The painter of a tab bar. `slide` runs from 0 (the indicator under `from`) to 1 (under `current`).
class TabBarView {
public:
    TabBarView(QStringList labels, TabBarStyle style) : m_labels(std::move(labels)), m_style(std::move(style)) {}

    int preferredWidth() const;
    // Where tab `index` sits in `rect`, right to left mirrored.
    QRectF tabRect(int index, const QRectF& rect, Qt::LayoutDirection direction) const;
    int tabAt(const QPointF& position, const QRectF& rect, Qt::LayoutDirection direction) const;
    void paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, int current, int from, double slide) const;

private:
    double pillWidth(int index) const;

    QStringList m_labels;
    TabBarStyle m_style;
};

// The host of a tab bar. A tap on another tab selects it (light haptic) and emits currentChanged;
// the indicator slides over. Each tab may carry a view key: a child the size of the tab with that
// object name, for automation to find and press.
class TabBar : public QWidget {
    Q_OBJECT
public:
    TabBar(TabBarKind kind, QStringList labels, QWidget* parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index, ui::Animate animate = ui::Animate::Yes);
    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList& labels);
    void setTabKeys(const QStringList& keys);

    QSize sizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TabBarView view() const;
    void placeKeys();

    TabBarKind m_kind;
    QStringList m_labels;
    std::vector<QWidget*> m_keys;
    int m_current = 0;
    int m_from = 0;
    int m_pressed = -1;
    ui::AnimationController* m_slide;
};

}  // namespace qm
