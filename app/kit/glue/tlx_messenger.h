#pragma once

#include "app/kit/color_scheme.h"
#include "app/kit/message_bar_content.h"
#include "common/clock.h"

#include <QString>

#include <optional>

class QWidget;

namespace qm {

enum class TlxMessengerType { success, error, warning, info };

QString toString(TlxMessengerType type);  // "TlxMessengerType.success", ...

// How a kind looks: success and warning keep fixed colours, error and info follow the theme.
struct MessageLook {
    QColor background;
    QColor foreground;
    ui::Icon icon;
};
MessageLook messageLook(TlxMessengerType type, const ColorScheme& colors);

// The one floating message bar. A new message replaces the one on screen (which leaves
// with its exit animation); messages never queue. Without a context the root navigator's
// is used; with none at all only a debug line is written. Nothing is reported to the caller.
void showSuccessMessage(QWidget* context, const QString& message);
void showErrorMessage(QWidget* context, const QString& message);
void showWarningMessage(QWidget* context, const QString& message, std::optional<Millis> duration = std::nullopt);
void showInfoMessage(QWidget* context, const QString& message, std::optional<MessageAction> action = std::nullopt,
                     std::optional<Millis> duration = std::nullopt);

// The routine behind the four above.
void showMessage(QWidget* context, const QString& message, Millis duration, TlxMessengerType type,
                 std::optional<MessageAction> action);

}  // namespace qm
