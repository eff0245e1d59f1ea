#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace qm {

namespace ui { class AnimationController; }

// A centred indeterminate circular spinner, size x size (unscaled), in the given colour or
// the active theme's primary colour.
class LoadingSpinner : public QWidget {
    Q_OBJECT
public:
    explicit LoadingSpinner(double size = 24, std::optional<QColor> color = std::nullopt, double strokeWidth = 2.5,
                            QWidget* parent = nullptr);

    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_size;
    std::optional<QColor> m_color;
    double m_strokeWidth;
    ui::AnimationController* m_turn;
};

}  // namespace qm
