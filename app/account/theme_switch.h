#pragma once

#include <QPointer>
#include <QWidget>

namespace qm {

namespace ui { class AnimationController; }

class SettingsStore;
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
    QWidget* toggle() const { return m_toggle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void toggleTheme();

    QPointer<SettingsStore> m_store;
    bool m_dark = false;
    Text* m_light;
    Text* m_darkLabel;
    QWidget* m_toggle;
    ui::AnimationController* m_position;
};

}  // namespace qm
