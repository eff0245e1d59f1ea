#pragma once

#include "platform/toolkit/ui/media_data.h"

#include <QObject>
#include <QPalette>

namespace qm::ui {

enum class ThemeMode { system, light, dark };

// Dark when the palette's window colour is darker than mid-grey: the only reading of the
// desktop's colour scheme this Qt offers. The app must not set the application palette,
// or it would read its own choice back.
Brightness brightnessOfPalette(const QPalette& palette);
// The brightness a theme mode shows, given the desktop's.
Brightness resolveBrightness(ThemeMode mode, Brightness platform);

// The desktop's light or dark scheme, followed live through palette changes.
class PlatformBrightness : public QObject {
    Q_OBJECT
public:
    static PlatformBrightness& instance();
    Brightness brightness() const { return m_brightness; }

Q_SIGNALS:
    void changed(qm::ui::Brightness brightness);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlatformBrightness();
    void refresh();
    Brightness m_brightness = Brightness::light;
};

}  // namespace qm::ui
