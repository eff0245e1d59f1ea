/*
 * Watches the tunnel provider and explains a slow start in a dialog. Each provider change leads to
 * updateWaitDialog, which acts only when the wait condition flips: to true it starts a timer, to
 * false it cancels the timer and closes the dialog. When the timer fires, checkWaitDialog looks at
 * everything again and then opens the dialog, arms a shorter timer or gives up. The pointer to the
 * open dialog is shared by all watches, so at most one is up at a time.
 */
#include "app/connection/screens/wait_dialog.h"

#include "app/kit/text.h"
#include "app/connection/screens/tunnel_reading.h"
#include "app/connection/tlx_provider.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/dialog_body.h"
#include "app/kit/icon_button.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/root_navigator_key.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/app_lifecycle.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/modal_dialog.h"
#include "platform/toolkit/ui/page.h"

namespace qm {
namespace {

// The dialog on screen, shared by every dashboard.
QPointer<ui::ModalOverlay>& openDialog() {
    // A QPointer, so it also reads null when the overlay is destroyed without its close handler
    // having run.
    static QPointer<ui::ModalOverlay> dialog;
    return dialog;
}

}  // namespace

DialogBody* waitDialog(QWidget* context) {
    const AppLocalizations* texts = catalogueOf(context);
    DialogBodyStyle style = DialogBodyStyle::standard();
    style.textColor = Text::muted();
    auto* dialog = new DialogBody(style);
    dialog->setObjectName(QStringLiteral("wait-dialog"));
    dialog->setIcon(new ui::IconView(ui::Icon::material(u"info_outline"), scaledIconSize(24), ActiveTheme::instance().colors().primary));
    dialog->setTitle(texts ? texts->connectingSlow() : QString());
    dialog->titleLabel()->setObjectName(QStringLiteral("wait-dialog-title"));
    auto* close = new IconButton(QStringLiteral("wait-dialog-close"), ui::Icon::material(u"close"), IconButtonStyle::compact(20, 32),
                                 [dialog] { dialog->closeDialog(); });
    close->setTooltip(texts ? texts->close() : QString());
    dialog->setHeaderAction(close);
    dialog->setText(texts ? texts->connectingSlowExplain() : QString())->setObjectName(QStringLiteral("wait-dialog-text"));
    return dialog;
}

WaitDialogWatch::WaitDialogWatch(ui::Page* page, std::function<bool()> connecting)
    : QObject(page), m_page(page), m_connecting(std::move(connecting)) {}

WaitDialogWatch::~WaitDialogWatch() { detach(); }

bool WaitDialogWatch::waitDialogOpen() { return !openDialog().isNull(); }

void WaitDialogWatch::attach(TlxProvider* provider) {
    // Drops the previous provider's connection first, so attaching again does not leave two
    // listeners.
    detach();
    m_provider = provider;
    if (!provider) return;
    m_listener = connect(provider, &TlxProvider::changed, this, &WaitDialogWatch::updateWaitDialog);
    // A start may already be under way, and no change signal would tell of it.
    updateWaitDialog();
}

void WaitDialogWatch::detach() {
    disconnect(m_listener);
    m_provider = nullptr;
}

void WaitDialogWatch::cancel() { m_waitTimer.cancel(); }

bool WaitDialogWatch::shouldShow() const {
    return m_provider && shouldShowWaitDialog(m_provider->status(), m_provider->isBusy(), m_connecting && m_connecting());
}

void WaitDialogWatch::updateWaitDialog() {
    if (!m_page || !m_page->isStillShown() || !m_provider) return;
    const bool show = shouldShow();
    // The first call passes, because an empty optional equals neither true nor false. Later
    // changes within the same start return here, so they do not push the first check back.
    if (m_lastWaitCondition == show) return;
    m_lastWaitCondition = show;
    if (!show) {
        m_waitTimer.cancel();
        m_waitDialogShown = false;
        closeWaitDialog();
        return;
    }
    if (!m_waitDialogShown) {
        m_waitTimer = Clock::instance().singleShot(kFirstCheck, [this] { checkWaitDialog(); });
    }
}

void WaitDialogWatch::checkWaitDialog() {
    m_waitTimer = {};
    // Up to five seconds have passed since the timer was set, so the page or the provider may be
    // gone.
    if (!m_page || !m_page->isStillShown() || !m_provider) return;
    if (!shouldShow() || waitDialogOpen()) return;
    const auto* lifecycle = ui::AppLifecycle::instance();
    if (lifecycle && lifecycle->state() == ui::LifecycleState::resumed) {
        showWaitDialog();
    } else {
        // Shown when the app is back in front, if the start is still under way then.
        rearmWaitDialogCheck();
    }
}

void WaitDialogWatch::rearmWaitDialogCheck() {
    m_waitTimer = Clock::instance().singleShot(kRecheck, [this] { checkWaitDialog(); });
}

void WaitDialogWatch::showWaitDialog() {
    QWidget* context = rootNavigatorKey.currentContext();
    // Without a navigator context or its texts the dialog would have nowhere to open or no words,
    // so the check is repeated a second later.
    if (!context || !catalogueOf(context)) {
        rearmWaitDialogCheck();
        return;
    }
    m_waitDialogShown = true;
    ui::DialogOptions options;
    options.onClose = [](const QVariant&) { openDialog() = nullptr; };
    openDialog() = ui::ModalDialog::open(context, waitDialog(context), std::move(options));
}

void WaitDialogWatch::closeWaitDialog() {
    // Works on a copy of the pointer, since the close handler clears the shared one.
    if (auto dialog = openDialog()) dialog->close();
}

}  // namespace qm
