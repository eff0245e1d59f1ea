/*
 * Finds the screen data a view sees by walking up its parents to the nearest override, kept as a
 * dynamic property, and otherwise reads the window and platform brightness on each call.
 */
#include "platform/toolkit/ui/media_data.h"

#include "platform/toolkit/ui/platform_brightness.h"

#include <QVariant>
#include <QWidget>

Q_DECLARE_METATYPE(qm::ui::MediaData)

namespace qm::ui {

namespace {
constexpr const char* kOverride = "qm.ui.mediaData";
}

MediaData mediaDataOf(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        const QVariant v = w->property(kOverride);
        // The nearest override replaces the window's data whole; the two are not merged field by
        // field.
        if (v.isValid()) return v.value<MediaData>();
    }
    MediaData data;
    if (!view) return data;
    const QWidget* window = view->window();
    data.size = window->size();
    data.devicePixelRatio = window->devicePixelRatioF();
    // The desktop offers no text-size factor apart from the font itself, which the views use.
    data.textScale = 1;
    data.platformBrightness = PlatformBrightness::instance().brightness();
    return data;
}

void overrideMediaData(QWidget* view, const MediaData& data) {
    view->setProperty(kOverride, QVariant::fromValue(data));
}

}  // namespace qm::ui
