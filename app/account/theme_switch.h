#pragma once

#include <QPointer>
#include <QWidget>

namespace qm {

namespace ui { class AnimationController; }

class SettingsStore;
class Tappable;
class Text;

// The profile's light/dark switch: "Light", the switch, "Dark". The current theme's label
// is bold; the other label and the switch toggle the theme in the store. Without a store it
// shows light and takes no taps.
class ThemeSwitch : public QWidget {
    Q_OBJECT
public:
    ThemeSwitch(SettingsStore* store, const QString& light, const QString& dark, QWidget* parent = nullptr);

    bool isDark() const { return m_dark; }
    // The switch itself, for taps.
    QWidget* toggle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Side {
        Tappable* tap;
        Text* label;
    };
    Side themeLabel(const QString& key, const QString& text, Qt::Alignment alignment);
    void setActive(const Side& side, bool active);
    void follow();
    void toggleTheme();

    QPointer<SettingsStore> m_store;
    bool m_dark = false;
    Side m_light;
    Side m_darkSide;
    Tappable* m_toggle;
    ui::AnimationController* m_position;
};

}  // namespace qm
