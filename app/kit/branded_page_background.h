#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace qm {

// What a page background shows: the brand's emblem on its faint tint, or only a stronger
// diagonal gradient of the brand's colours (the sign-in and registration forms) or of the
// error colour (a destructive step).
enum class BackgroundLook { emblem, gradient, dangerGradient };

// The brand's page background: a diagonal tint, a cut-off emblem of rings and a shield at
// the top right, a faint ring at the left, and the child inside the safe area. It
// refreshes the responsive metrics whenever it is laid out.
class BrandedPageBackground : public QWidget {
    Q_OBJECT
public:
    explicit BrandedPageBackground(QWidget* child, std::optional<QColor> backgroundColor = std::nullopt,
                                   QWidget* parent = nullptr);

    void setLook(BackgroundLook look);
    BackgroundLook look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<QColor> m_background;
    BackgroundLook m_look = BackgroundLook::emblem;
};

}  // namespace qm
