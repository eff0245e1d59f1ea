#pragma once

#include <QProxyStyle>
#include <QRect>

class QAbstractScrollArea;

namespace qm::ui {

// Where the thumb lies in a bar's groove: its length follows the visible share of the
// content (never below `minLength`), its offset the value within the range.
QRect scrollThumbRect(const QRect& groove, Qt::Orientation orientation, int minimum, int maximum, int pageStep, int value,
                      int minLength);

// The look of the kit's scroll bars: a themed thumb without arrows or track, lying over the
// content's edge so the content keeps its full width when the bar appears.
class OverlayScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    static OverlayScrollBarStyle* instance();

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;

private:
    OverlayScrollBarStyle();
};

// Gives both scroll bars of `area` the kit's look; they repaint when the theme changes.
void applyOverlayScrollBars(QAbstractScrollArea* area);

}  // namespace qm::ui
