#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

namespace qm::ui { class IconView; }

namespace qm {

class Button;

// The body of the app's bottom sheet: a handle, the icon and title, a rule, the content
// filling what is left (scrolling when it is taller), and the action area at the bottom.
// Exactly 70 % of the window high.
class SheetBody : public QWidget {
    Q_OBJECT
public:
    SheetBody(QString title, ui::Icon icon, QWidget* content, Button* action,
              std::optional<QColor> accentColor = std::nullopt, QWidget* parent = nullptr);

    QColor accentColor() const;
    // 70 % of the window's height.
    static double heightFor(double windowHeight) { return windowHeight * 0.7; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTheme();

    QString m_title;
    std::optional<QColor> m_accent;
    QWidget* m_header;
    QWidget* m_actionArea;
    QLabel* m_titleLabel;
    ui::IconView* m_icon;
};

}  // namespace qm
