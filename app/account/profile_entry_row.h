#pragma once


#include "platform/toolkit/ui/icon.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace qm {

// A tappable row of the profile tab: a rounded card with the icon in a tinted box, the title
// on one line and a trailing view (a faint chevron unless given). A tap gives the row haptic,
// then runs the action.
class ProfileEntryRow : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString viewKey;
        ui::Icon icon;
        QString title;
        std::function<void()> onTap;
        QWidget* trailing = nullptr;
        std::optional<QColor> iconColor = std::nullopt;   // the primary colour when none
        std::optional<QColor> titleColor = std::nullopt;  // the on-surface colour when none
    };

    explicit ProfileEntryRow(Config config, QWidget* parent = nullptr);

    // The default trailing view: a right chevron, 16, on-surface at 0.3.
    static QWidget* chevron();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

}  // namespace qm
