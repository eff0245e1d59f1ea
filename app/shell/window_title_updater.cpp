/*
 * Wraps one child without margins and sends the translated application name to the host over a
 * method channel. updateTitle records a new title at once but sends it from a zero timer, which
 * drops it if another title has been recorded by then. Construction and language changes both lead
 * there.
 */
#include "app/shell/window_title_updater.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "common/async.h"
#include "common/log.h"
#include "platform/toolkit/method_channel.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace qm {

WindowTitleUpdater::WindowTitleUpdater(QWidget* child, toolkit::BinaryMessenger& messenger, QWidget* parent)
    : QWidget(parent), m_channel(std::make_unique<toolkit::MethodChannel>(kChannel, messenger)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    updateTitle();
}

// Defined here because unique_ptr needs the complete MethodChannel to delete it, and the header
// only declares that class.
WindowTitleUpdater::~WindowTitleUpdater() = default;

void WindowTitleUpdater::updateTitle() {
    const AppLocalizations* texts = catalogueOf(this);
    const QString title = texts ? texts->appNameTranslated() : QStringLiteral("Quillmoor");
    // m_lastTitle is unset before the first call, so the first title always gets past this check.
    if (m_lastTitle == title) return;
    m_lastTitle = title;
    // After the frame: several changes within one frame send only the last title.
    QTimer::singleShot(0, this, [this, title] {
        if (m_lastTitle == title) detach(sendTitle(title), "setTitle");
    });
}

// The title is taken by value so that the coroutine keeps its own copy while it waits for the
// host.
QCoro::Task<> WindowTitleUpdater::sendTitle(QString title) {
    const toolkit::MethodResult result = co_await m_channel->invokeMethod(QStringLiteral("setTitle"), title);
    using Kind = toolkit::MethodResult::Kind;
    // A host without the branding channel keeps its own title; a refusal must not break the app.
    if (result.kind() == Kind::Error) {
        Logger(QStringLiteral("[App] "))
            .warning(QStringLiteral("setTitle failed: %1 %2").arg(result.error().code, result.error().message));
    }
}

void WindowTitleUpdater::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) updateTitle();
}

}  // namespace qm
