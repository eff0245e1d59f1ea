#pragma once

#include "app/kit/badge.h"
#include "platform/toolkit/ui/animate.h"

#include <QAbstractButton>

class QPainter;

namespace qm {

namespace ui { class AnimationController; }

// How a selectable chip looks, unselected and selected; a change of selection blends the two.
struct ChipStyle {
    struct Look {
        QFont font{};
        Text::ColorOf fill{};
        Text::ColorOf label{};
        Text::ColorOf border{};
        double borderWidth = 0;
        Text::ColorOf countFill{};
        Text::ColorOf countLabel{};
    };
    Look normal{};
    Look selected{};
    QMarginsF padding{};
    double radius = -1;  // below 0: a pill
    double inset = 0;    // room left round the shape inside the widget
    // The count beside the label: its font, height, the least width and the padding round the figure.
    QFont countFont{};
    double countHeight = 0;
    double countMinWidth = 0;
    double countPadding = 0;
    double countGap = 0;
    Millis fade{200};
};

// The painter: a pill with a centred label and, when the count is above 0, the count in a
// small pill after it; `selection` runs from 0 (unselected) to 1 (selected).
class ChipView {
public:
    ChipView(ChipStyle style, QString label) : m_style(std::move(style)), m_label(std::move(label)) {}

    const ChipStyle& style() const { return m_style; }
    const QString& label() const { return m_label; }
    void setCount(int count) { m_count = count; }
    int count() const { return m_count; }
    void setSelection(double selection) { m_selection = selection; }

    QSizeF size() const;
    void paint(QPainter& painter, const QRectF& box, Qt::LayoutDirection direction = Qt::LeftToRight) const;

private:
    BadgeView countView(double t) const;
    double countWidth() const;

    ChipStyle m_style;
    QString m_label;
    int m_count = 0;
    double m_selection = 0;
};

// The host: a button that shows a selection; what a tap selects is its owner's to decide.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    Chip(ChipStyle style, QString label, QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_view.count(); }
    void setSelected(bool selected, ui::Animate animate = ui::Animate::Yes);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChipView m_view;
    bool m_selected = false;
    ui::AnimationController* m_selection;
};

// The named looks.
// On the surface with a faint outline; selected, `fill` with `ink` for its label and outline.
ChipStyle outlinedFilterChipStyle(Text::ColorOf fill, Text::ColorOf ink);
// Bare muted label; selected, a primary pill with the label on it. The count sits on a faint
// primary patch.
ChipStyle filledFilterChipStyle();

}  // namespace qm
