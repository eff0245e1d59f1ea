#pragma once

#include "platform/toolkit/ui/curve.h"

#include <QGraphicsEffect>
#include <QPointF>

class QWidget;

namespace qm::ui {

class AnimationController;

// Draws a widget faded, shifted by a fraction of its own size and scaled about its
// centre. At rest (opacity 1, no shift, scale 1) it switches itself off and costs nothing.
// Input still goes to the widget's real place; slide the geometry where hit testing must follow.
class TransitionEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // The effect installed on `widget`, made on first use.
    static TransitionEffect* of(QWidget* widget);

    void setOpacity(double opacity);
    void setSlide(QPointF fraction);
    void setScale(double scale);
    double opacity() const { return m_opacity; }
    QPointF slide() const { return m_slide; }
    double scale() const { return m_scale; }

protected:
    void draw(QPainter* painter) override;
    QRectF boundingRectFor(const QRectF& rect) const override;

private:
    explicit TransitionEffect(QObject* parent);
    void changed();

    double m_opacity = 1;
    QPointF m_slide;
    double m_scale = 1;
};

// Bind a widget's look to a controller: every tick sets the value through the curve.
void fadeTransition(QWidget* widget, AnimationController* controller, Curve curve = Curve::linear());
// The slide's fractions are given left to right and mirrored when the widget lays out right to left.
void slideTransition(QWidget* widget, AnimationController* controller, QPointF begin, QPointF end,
                     Curve curve = Curve::linear());
void scaleTransition(QWidget* widget, AnimationController* controller, double begin, double end,
                     Curve curve = Curve::linear());

}  // namespace qm::ui
