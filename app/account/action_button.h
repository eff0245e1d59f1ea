#pragma once

#include <QWidget>

#include <functional>

namespace qm {

namespace ui { class AnimationController; }

// A full-width button of the account pages in the primary or the error colour: a white label
// (or a small white spinner while busy, when it takes no taps), faded while it is inactive.
class ActionButton : public QWidget {
    Q_OBJECT
public:
    enum class Tone { primary, error };

    ActionButton(const QString& viewKey, const QString& label, Tone tone, std::function<void()> onPress,
                 double height = 56, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    Tone m_tone;
    std::function<void()> m_onPress;
    double m_height;
    bool m_busy = false;
    bool m_active = true;
    ui::AnimationController* m_turn;
};

}  // namespace qm
