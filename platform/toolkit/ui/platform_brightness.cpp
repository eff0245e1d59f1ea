/*
 * Reads light or dark from the application palette and signals when that reading flips. Palette
 * events lead to refresh(), which compares with the stored value.
 */
#include "platform/toolkit/ui/platform_brightness.h"

#include <QEvent>
#include <QGuiApplication>

namespace qm::ui {

// Lightness runs from 0 to 255: 127 is dark, 128 is light.
Brightness brightnessOfPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
}

Brightness resolveBrightness(ThemeMode mode, Brightness platform) {
    switch (mode) {
    case ThemeMode::light: return Brightness::light;
    case ThemeMode::dark: return Brightness::dark;
    case ThemeMode::system: break;
    }
    return platform;
}

PlatformBrightness& PlatformBrightness::instance() {
    static PlatformBrightness* watcher = new PlatformBrightness;  // lives as long as the process
    return *watcher;
}

// The application object must exist by the first instance() call; otherwise the reading stays
// light and no changes are followed.
PlatformBrightness::PlatformBrightness() {
    if (qGuiApp) {
        qGuiApp->installEventFilter(this);
        m_brightness = brightnessOfPalette(QGuiApplication::palette());
    }
}

bool PlatformBrightness::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application sees events for other objects too, hence the check on `watched`.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) refresh();
    return false;
}

void PlatformBrightness::refresh() {
    const Brightness now = brightnessOfPalette(QGuiApplication::palette());
    // Stored before the signal, so listeners that call brightness() get the new value.
    if (std::exchange(m_brightness, now) != now) Q_EMIT changed(now);
}

}  // namespace qm::ui
