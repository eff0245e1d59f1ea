#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QWidget>

#include <functional>

namespace qm {

namespace ui { class AnimationController; }

// A full-width primary button that shows only a small spinner while busy and then
// ignores presses; the label (and icon) return when busy ends.
class ProgressButton : public QWidget {
    Q_OBJECT
public:
    ProgressButton(QString label, std::function<void()> onPress, bool isBusy = false, ui::Icon icon = {},
                   double height = 52, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    std::function<void()> m_onPress;
    bool m_busy;
    ui::Icon m_icon;
    double m_height;
    ui::AnimationController* m_turn;
};

}  // namespace qm
