#pragma once

#include <QMarginsF>
#include <QSizeF>

class QWidget;

namespace qm::ui {

enum class Brightness { light, dark };

// What a view knows of the screen it is shown on.
struct MediaData {
    QSizeF size;                    // logical size of the window
    double devicePixelRatio = 1;
    double textScale = 1;           // the user's text-size factor
    Brightness platformBrightness = Brightness::light;
    QMarginsF safeArea;             // insets kept clear of system UI

    bool operator==(const MediaData&) const = default;
};

// The media data of the view's window, unless a view above it overrides it.
MediaData mediaDataOf(const QWidget* view);
// Makes `view` and the views below it see `data` (an embedding or a test with a fixed screen).
void overrideMediaData(QWidget* view, const MediaData& data);

}  // namespace qm::ui
