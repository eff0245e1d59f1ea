#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace qm {

// An icon-only button without padding: the icon centred in a square target, its tooltip
// from the catalogue. The colour follows the theme's onSurfaceVariant unless given.
class CompactIconButton : public QAbstractButton {
    Q_OBJECT
public:
    CompactIconButton(ui::Icon icon, double iconSize, double targetSize, const QString& tooltip,
                      std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

    void setIcon(ui::Icon icon);
    void setColor(std::optional<QColor> color);
    void setTooltip(const QString& tooltip);
    QString tooltip() const { return m_tooltip; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ui::Icon m_icon;
    double m_iconSize;
    double m_targetSize;
    QString m_tooltip;
    std::optional<QColor> m_color;
};

}  // namespace qm
