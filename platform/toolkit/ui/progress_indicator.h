#pragma once

#include <QWidget>

#include <optional>

namespace qm::ui {

class AnimationController;

// Linear or circular progress: determinate with a value 0..1, indeterminate without one
// (then it moves for as long as it is shown).
class ProgressIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Shape { linear, circular };
    explicit ProgressIndicator(Shape shape, QWidget* parent = nullptr);

    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    // Overrides the theme's colour (a spinner in the on-primary colour, say); invalid: the theme's.
    void setColor(const QColor& color);
    void setStrokeWidth(std::optional<double> width);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateMotion();

    Shape m_shape;
    std::optional<double> m_value;
    QColor m_color;
    std::optional<double> m_stroke;
    AnimationController* m_motion;
};

}  // namespace qm::ui
