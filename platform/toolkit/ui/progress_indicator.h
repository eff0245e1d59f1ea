#pragma once

#include <QWidget>

#include <optional>

namespace qm::ui {

class AnimationController;

// Progress as a ring: determinate with a value 0..1, indeterminate without one (then it moves
// for as long as it is shown). Other shapes repaint it and keep its value and motion.
class ProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ProgressIndicator(QWidget* parent = nullptr);

    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    // Overrides the theme's colour (a spinner in the on-primary colour, say); invalid: the theme's.
    void setColor(const QColor& color);
    void setStrokeWidth(std::optional<double> width);
    QSize sizeHint() const override;

protected:
    // Where the indeterminate motion stands in its cycle, 0..1.
    double phase() const;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateMotion();

    std::optional<double> m_value;
    QColor m_color;
    std::optional<double> m_stroke;
    AnimationController* m_motion;
};

}  // namespace qm::ui
