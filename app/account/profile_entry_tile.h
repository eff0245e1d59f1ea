#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace qm {

// One of the profile's four entry tiles (wallet, orders, devices, referral): the icon in a
// box of its accent, a small chevron, the title and the subtitle in the accent colour.
class ProfileEntryTile : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString viewKey;
        ui::Icon icon;
        QString title;
        QString subtitle;
        std::function<void()> onTap;
        std::optional<QColor> accent = std::nullopt;  // the primary colour when none
    };

    explicit ProfileEntryTile(Config config, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor accent() const;

    Config m_config;
};

}  // namespace qm
