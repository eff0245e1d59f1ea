#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace qm {

// The brand's page background: a diagonal tint, a cut-off emblem of rings and a shield at
// the top right, a faint ring at the left, and the child inside the safe area. It
// refreshes the responsive metrics whenever it is laid out.
class BrandedPageBackground : public QWidget {
    Q_OBJECT
public:
    explicit BrandedPageBackground(QWidget* child, std::optional<QColor> backgroundColor = std::nullopt,
                                   QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<QColor> m_background;
};

}  // namespace qm
