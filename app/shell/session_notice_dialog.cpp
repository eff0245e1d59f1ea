/*
 * Builds the notice that the session has expired and turns the way it is closed into a bool. The
 * buttons all go through finish, which closes the surrounding overlay with true for the login
 * button and false for the others, then runs the callback bound to that button.
 * openSessionNoticeDialog shows the widget as a modal dialog and suspends its caller until the
 * overlay delivers that result.
 */
#include "app/shell/session_notice_dialog.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/text.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/modal_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace qm {
namespace {

// The header's lock-with-clock in a circle tinted with the error colour.
class ErrorBadge : public QWidget {
public:
    // Equal sides keep rect() square, so the ellipse drawn into it is a circle.
    ErrorBadge() { setFixedSize(56, 56); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = colors.error;
        // Only this copy gets 12 % opacity; the icon drawn over it uses the scheme's colour
        // unchanged.
        tint.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(rect());
        ui::paintIcon(painter, rect(), ui::Icon::material(u"lock_clock"), colors.error, 30);
    }
};

}  // namespace

SessionNoticeDialog::SessionNoticeDialog(std::function<void()> primaryAction, std::function<void()> secondaryAction,
                                         std::function<void()> onDismiss, bool showSecondary, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("session-notice-dialog"));
    const AppLocalizations* texts = catalogueOf(parent);
    // Takes a catalogue method and answers its text, or an empty string when no catalogue was
    // found, so the dialog can be built either way.
    auto text = [texts](QString (AppLocalizations::*key)() const) { return texts ? (texts->*key)() : QString(); };
    const ColorScheme& colors = ActiveTheme::instance().colors();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(new ErrorBadge, 0, Qt::AlignHCenter);
    column->addWidget(plainLabel(text(&AppLocalizations::sessionExpired), kitFont(20, QFont::Bold), colors.onSurface, LabelOptions().aligned(Qt::AlignCenter)));
    column->addWidget(plainLabel(text(&AppLocalizations::sessionExpiredLoginAgain), kitFont(15, QFont::Normal), colors.onSurface, LabelOptions().aligned(Qt::AlignCenter)));

    auto* info = new QHBoxLayout;
    auto* infoIcon = new ui::IconView(ui::Icon::material(u"info_outline"), 18, colors.onSurfaceVariant);
    info->addWidget(infoIcon, 0, Qt::AlignTop);
    // Stretch 1 gives the explanation all the width that the icon leaves in the row.
    info->addWidget(plainLabel(text(&AppLocalizations::sessionExpiryExplain), kitFont(13, QFont::Normal), colors.onSurfaceVariant), 1);
    column->addLayout(info);

    auto* login = new ui::Button(ui::ButtonKind::filled, text(&AppLocalizations::loginAgain));
    login->setObjectName(QStringLiteral("session-notice-login"));
    login->setIcon(ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF2F6));
    // The callback is captured by value because the constructor's parameter is gone by the time a
    // click arrives.
    connect(login, &ui::Button::clicked, this, [this, primaryAction] { finish(true, primaryAction); });
    column->addWidget(login);

    if (showSecondary) {
        auto* cancel = new ui::Button(ui::ButtonKind::text, text(&AppLocalizations::cancel));
        cancel->setObjectName(QStringLiteral("session-notice-cancel"));
        connect(cancel, &ui::Button::clicked, this, [this, secondaryAction] { finish(false, secondaryAction); });
        column->addWidget(cancel);
    }

    // The same word in every language.
    auto* skip = new ui::Button(ui::ButtonKind::text, QStringLiteral("Skip"));
    skip->setObjectName(QStringLiteral("session-notice-skip"));
    connect(skip, &ui::Button::clicked, this, [this, onDismiss] { finish(false, onDismiss); });
    column->addWidget(skip);
}

QSize SessionNoticeDialog::sizeHint() const {
    // Asks for a width of 340 whatever the contents want; only the height follows from the layout.
    return QSize(kMaxWidth, QWidget::sizeHint().height());
}

void SessionNoticeDialog::finish(bool result, const std::function<void()>& action) {
    // The copy is needed because action refers to a capture inside the click handler, which goes
    // away with the dialog. Should closing the overlay destroy the dialog, run still lives on the
    // stack, and nothing after the close touches a member.
    const std::function<void()> run = action;
    if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close(result);
    // An empty function is allowed: the button then just closes the dialog.
    if (run) run();
}

QCoro::Task<bool> openSessionNoticeDialog(QWidget* context, bool offerSecondary, std::function<void()> secondaryAction,
                                          std::function<void()> primaryAction, std::function<void()> onDismiss) {
    auto* dialog = new SessionNoticeDialog(std::move(primaryAction), std::move(secondaryAction), onDismiss,
                                           offerSecondary && secondaryAction != nullptr, context);
    ui::DialogOptions options;
    options.onClose = [onDismiss](const QVariant&) {
        if (onDismiss) onDismiss();
    };
    const QVariant result = co_await ui::showModalDialog(context, dialog, std::move(options));
    // A dialog closed without a value yields an invalid QVariant, which counts as false.
    co_return result.isValid() && result.toBool();
}

}  // namespace qm
