/*
 * Shows the app's floating messages. The four public helpers pick a duration and a kind and pass
 * them to showMessage, which finds the overlay host, plays the haptic, clears the bars on show and
 * puts up a new one. A bar without an action also gets a DelayedDismissal, a timer object owned by
 * the target widget.
 */
#include "app/kit/glue/tlx_messenger.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/root_navigator_key.h"
#include "common/log.h"
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/overlay_host.h"

#include <QPointer>

namespace qm {
namespace {

constexpr Millis kSuccessDuration{2500};
constexpr Millis kErrorDuration{2500};
constexpr Millis kWarningDuration{2500};
constexpr Millis kInfoDuration{1500};

const Logger& logger() {
    static const Logger instance(QStringLiteral("[TlxMessenger] "));
    return instance;
}

// An explicit context wins; the result is still null when the root navigator has none, so callers
// test it.
QWidget* resolveContext(QWidget* context) { return context ? context : rootNavigatorKey.currentContext(); }

// A delayed dismissal that lives with its context: when the context goes, so does the timer.
class DelayedDismissal : public QObject {
public:
    // Being a child of the context, the object needs no owner to keep it: it goes either with the
    // context or after its timer has fired.
    DelayedDismissal(QWidget* context, Millis delay) : QObject(context) {
        m_timer = Clock::instance().singleShot(delay, [this, context] {
            // The host is looked up when the timer fires, not when it is set, and may be gone by
            // then.
            if (auto* host = ui::OverlayHost::of(context)) host->messageBars()->hideCurrent();
            // Not a plain delete, since this runs inside the callback of the timer that the object
            // itself holds.
            deleteLater();
        });
    }

private:
    Timer m_timer;
};

void haptic(TlxMessengerType type) {
    switch (type) {
    case TlxMessengerType::success:
    case TlxMessengerType::info: tapHaptic(); break;
    case TlxMessengerType::warning: warningHaptic(); break;
    case TlxMessengerType::error: errorHaptic(); break;
    }
}

}  // namespace

QString toString(TlxMessengerType type) {
    switch (type) {
    case TlxMessengerType::success: return QStringLiteral("TlxMessengerType.success");
    case TlxMessengerType::error: return QStringLiteral("TlxMessengerType.error");
    case TlxMessengerType::warning: return QStringLiteral("TlxMessengerType.warning");
    case TlxMessengerType::info: break;
    }
    // Info leaves the switch to land here, so every path returns a name.
    return QStringLiteral("TlxMessengerType.info");
}

MessageLook messageLook(TlxMessengerType type, const ColorScheme& colors) {
    switch (type) {
    case TlxMessengerType::success:
        // QColor ignores the alpha bits of a plain RGB number, so this six-digit value is fully
        // opaque.
        return {QColor(0x4CAF50), QColor(Qt::white), ui::Icon::material(u"check_circle_outline")};
    case TlxMessengerType::error: return {colors.error, colors.onError, ui::Icon::material(u"error")};
    case TlxMessengerType::warning: return {QColor(0xFF9800), QColor(Qt::white), ui::Icon::material(u"warning")};
    case TlxMessengerType::info: break;
    }
    return {colors.primary, colors.onPrimary, ui::Icon::material(u"info")};
}

void showMessage(QWidget* context, const QString& message, Millis duration, TlxMessengerType type,
                 std::optional<MessageAction> action) {
    QWidget* target = resolveContext(context);
    ui::OverlayHost* host = target ? ui::OverlayHost::of(target) : nullptr;
    // Returns before the haptic, so a message that cannot be shown is not felt either.
    if (!host) {
        logger().debug(QStringLiteral("No context available to show message: ") + message);
        return;
    }
    const MessageLook look = messageLook(type, ActiveTheme::instance().colors());
    haptic(type);
    host->messageBars()->clear();
    // Read before `action` is moved into the content, so the choice below does not rely on a
    // moved-from object.
    const bool hasAction = action.has_value();
    auto* content = new MessageBarContent(look.icon, look.foreground, message, std::move(action));
    // The bar's corners scale with the window it is shown in.
    host->messageBars()->show(new ui::MessageBar(content, look.background, duration, scaledSpacing(12)));
    // A bar with an action still closes after its duration, but nothing else hides it early.
    if (!hasAction) new DelayedDismissal(target, duration);
}

void showSuccessMessage(QWidget* context, const QString& message) {
    showMessage(context, message, kSuccessDuration, TlxMessengerType::success, std::nullopt);
    if (QWidget* target = resolveContext(context)) new DelayedDismissal(target, kSuccessDuration);
}

void showErrorMessage(QWidget* context, const QString& message) {
    showMessage(context, message, kErrorDuration, TlxMessengerType::error, std::nullopt);
}

void showWarningMessage(QWidget* context, const QString& message, std::optional<Millis> duration) {
    showMessage(context, message, duration.value_or(kWarningDuration), TlxMessengerType::warning, std::nullopt);
}

// With an action the bar gets no DelayedDismissal; without one and with no duration given, both
// the bar and its dismissal are set to 1500 ms.
void showInfoMessage(QWidget* context, const QString& message, std::optional<MessageAction> action,
                     std::optional<Millis> duration) {
    showMessage(context, message, duration.value_or(kInfoDuration), TlxMessengerType::info, std::move(action));
}

}  // namespace qm
