#pragma once

#include "common/clock.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace qm::ui {

// A floating bar around caller-built content (icon, text, action), shown by a MessageBarHost
// for `duration`. Drawn with KitTheme's message-bar style, the given background and, when
// given, its own corner radius.
class MessageBar : public QWidget {
    Q_OBJECT
public:
    MessageBar(QWidget* content, QColor background, Millis duration, std::optional<double> radius = std::nullopt);

    Millis duration() const { return m_duration; }
    double radius() const;
    QWidget* content() const { return m_content; }
    // Height for a bar of this outer width.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content;
    QColor m_background;
    Millis m_duration;
    std::optional<double> m_radius;
};

}  // namespace qm::ui
