#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QCoroTask>
#include <QVariant>

#include <optional>

class QWidget;

namespace qm {

class Button;

// The app's sheet: a SheetBody of these parts, 70 % of the window high. It closes by a
// tap above it, by dragging it down, by Escape, or when its content or action closes it
// (ui::ModalOverlay::of(view)->close(value)); completes with the value it closed with, an
// invalid QVariant when dismissed.
// Keeps a sheet at `share` of its window's height, now and whenever the window is resized, so
// the actions at its foot stay in view.
void keepShareOfWindow(QWidget* sheet, QWidget* context, double share);

QCoro::Task<QVariant> showAppBottomSheet(QWidget* context, const QString& title, ui::Icon icon, QWidget* content,
                                         Button* action, std::optional<QColor> accentColor = std::nullopt);

}  // namespace qm
