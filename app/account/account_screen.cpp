/*
 * Shows the account's details and walks the user through deleting the account or, for a guest,
 * signing out. Two flags, m_deletionView and m_codeStep, say which view and step are current;
 * build() recreates the widgets from them and from the saved password, so a rebuild keeps the
 * user's place. Accounts with a username are deleted in one request, others need a mailed code as
 * a second step. The requests run as coroutines that check after each wait that the page still
 * exists and is shown. m_leaving tells build() that such a flow will do the navigating itself.
 */
#include "app/account/account_screen.h"

#include "app/account/account_avatar.h"
#include "app/account/account_buttons.h"
#include "app/account/account_display_rules.h"
#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/account_validation.h"
#include "app/account/code_input.h"
#include "app/account/code_verify_panel.h"
#include "app/account/confirm_dialog.h"
#include "app/account/form_parts.h"
#include "app/account/half_overscroll_physics.h"
#include "app/account/email_code_step.h"
#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/kit/active_theme.h"
#include "app/kit/callout.h"
#include "app/kit/card_styles.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/header_card.h"
#include "app/kit/icon_button.h"
#include "app/kit/icon_disc.h"
#include "app/kit/padded_list_view.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/tap_guard.h"
#include "app/kit/glue/tlx_messenger.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/clipboard.h"
#include "platform/toolkit/ui/divider.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/router.h"
#include "platform/toolkit/ui/text_field.h"
#include "platform/toolkit/ui/transition_effect.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

namespace qm {
namespace {

using namespace std::chrono_literals;

constexpr Millis kModeDuration = 600ms;
constexpr Millis kLeavePause = 500ms;
// Half of the mode animation: the first code field gets the focus while the step is still moving
// in.
constexpr Millis kFocusDelay = 300ms;
const QString kProfile = QStringLiteral("/profile");

// Prefers the provider's own error message. The provider may be gone after a wait, and a null,
// missing or empty message gives the fallback.
QString failureText(const ApiProvider* provider, const QString& fallback) {
    const QString message = provider ? provider->errorMessage().value_or(QString()) : QString();
    return message.isEmpty() ? fallback : message;
}

// The counterpart of failureText() for requests that return a JSON answer, whose "message" is used
// instead of the provider's error.
QString answerMessage(const Json& answer, const QString& fallback) {
    const QString message = readText(answer, "message").value_or(QString());
    return message.isEmpty() ? fallback : message;
}

// The delete button under the details: the error colour on its own faint tint.
ui::Button* deleteButton(const QString& label) {
    auto* button = new ui::Button(ui::ButtonKind::outlined, label);
    button->setObjectName(QStringLiteral("account-delete-button"));
    button->setIcon(ui::Icon::material(u"delete_outline"));
    // The style holds plain colours taken from the current theme, so it has to be computed again
    // after a theme change. The button is the connection's context, which ends the connection when
    // a rebuild deletes the button.
    const auto restyle = [button] {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        ui::ButtonStyle style = ActiveTheme::instance().theme().styles.outlinedButton;
        style.background = ui::withOpacity(colors.error, 0.1);
        style.foreground = colors.error;
        style.borderColor = ui::withOpacity(colors.error, 0.3);
        style.padding = QMarginsF(16, 16, 16, 16);
        button->setButtonStyle(style);
    };
    restyle();
    QObject::connect(&ActiveTheme::instance(), &ActiveTheme::changed, button, restyle);
    return button;
}

}  // namespace

// The code step belongs to the page, not to a view, so its error outlives the panels that rebuilds
// replace.
AccountScreen::AccountScreen() : AccountPage("account-screen"), m_code(new EmailCodeStep(this)) {}

QString AccountScreen::codeError() const { return m_code->error(); }

void AccountScreen::shown() {
    // Must come before the base call, which builds at once: a deletion view hands m_mode to its
    // transitions.
    m_mode = new ui::AnimationController(kModeDuration, this);
    AccountPage::shown();
}

// When the user is no longer authenticated, even the deletion view takes the rebuild path, since
// build() holds the redirect to the profile.
void AccountScreen::stateChanged() {
    // The deletion view keeps its typed password: only its buttons follow the provider.
    if (m_deletionView && api() && api()->isAuthenticated()) updateButtons();
    else scheduleRebuild();
}

void AccountScreen::build() {
    QWidget* content = freshContent();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // These point into views that freshContent() has just scheduled for deletion. The information
    // view does not set them again, so they are cleared for updateButtons() and the coroutines,
    // which test them for null.
    m_passwordField = nullptr;
    m_continue = nullptr;
    m_verify = nullptr;
    if (!api()) {
        auto* text = new Text(texts().serviceUnavailable(), accountFont(16), Text::onSurface());
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(new BrandedPageBackground(text));
        return;
    }
    if (!api()->isAuthenticated()) {
        // Signed out elsewhere: the profile invites to sign in again.
        if (!m_leaving) QTimer::singleShot(0, this, [this] {
            if (isStillShown() && !m_leaving) goTo(QStringLiteral("/profile?showLoginGuide=true"));
        });
        return;
    }
    layout->addWidget(m_deletionView ? buildDeletionView() : buildInformationView());
}

// Builds one line of the details: icon, caption and value, plus a copy button if a copy action is
// given. viewKey becomes the object name of the value label, which callers use to find and
// recolour it.
QWidget* AccountScreen::accountRow(const QString& icon, const QString& label, const QString& value, const QString& viewKey,
                                   std::function<void()> copy) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(scaledSymmetricPadding(0, 10).toMargins());
    line->setSpacing(int(scaledSpacing(12)));
    const double side = scaledSpacing(36);
    line->addWidget(new IconDisc(tintedDiscStyle(Text::primary(), side, -1, scaledIconSize(18), 0.1), ui::Icon::material(icon)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(int(scaledSpacing(2)));
    texts->addWidget(new Text(label, accountFont(12), Text::onSurface(0.6)));
    auto* shown = new Text(value, accountFont(15, QFont::Medium), Text::onSurface());
    shown->setObjectName(viewKey);
    shown->setWordWrap(true);
    // Caps the value at about two lines, with 2 pixels to spare: a line spacing of 20 gives a
    // maximum height of 42.
    shown->setMaximumHeight(shown->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(shown);
    line->addLayout(texts, 1);
    if (copy) {
        line->addWidget(new IconButton(viewKey + QStringLiteral("-copy"), ui::Icon::material(u"content_copy"),
                                       IconButtonStyle::compact(18, 18, role(&ColorScheme::primary)), std::move(copy)));
    }
    return row;
}

// Reads the provider's state once and lays it out as a fixed header above a scrolling list.
// Nothing here updates in place; a later change of state arrives as a rebuild.
QWidget* AccountScreen::buildInformationView() {
    const AppLocalizations& t = texts();
    ApiProvider& provider = *api();
    const bool guest = provider.isGuest();
    const bool active = isMembershipActive(provider.membership());
    const QString name = guest ? t.guest() : provider.displayName();

    auto* header = new QWidget;
    auto* top = new QHBoxLayout(header);
    top->setContentsMargins(int(scaledSpacing(12)), int(scaledSpacing(16)), int(scaledSpacing(12)), 0);
    top->setSpacing(int(scaledSpacing(12)));
    top->addWidget(backCircleButton([this] { backPressed(); }));
    top->addWidget(new Text(t.userInfo(), accountFont(20, QFont::DemiBold), Text::onSurface()), 1);

    const QString displayName = provider.displayName();
    // The initial is the first character in upper case, so "anna" gives "A"; an empty display name
    // gives "U".
    auto* avatar = accountAvatar(displayName.isEmpty() ? QStringLiteral("U") : displayName.left(1).toUpper(), guest, active);
    auto* nameLabel = new Text(name, accountFont(22, QFont::Bold), Text::onSurface());
    nameLabel->setObjectName(QStringLiteral("account-name"));
    nameLabel->setAlignment(Qt::AlignCenter);

    const bool byUsername = provider.hasUsername();
    QString account;
    // The guest check comes first; after it a username wins over an email address, and the row's
    // icon and caption follow the same choice.
    if (guest) account = t.notAvailable();
    else account = byUsername ? provider.username().value_or(QString()) : provider.email().value_or(QString());
    const QString userId = provider.userId();
    const QString referral = provider.referralCode();

    // The user id is shown masked, but its copy action captures the full id. The confirmation text
    // is looked up at the tap, in the language current then.
    QList<QWidget*> rows{
        accountRow(QStringLiteral("person"), t.nameAlt(), name, QStringLiteral("account-row-name")),
        accountRow(byUsername ? QStringLiteral("person") : QStringLiteral("mail"), byUsername ? t.username() : t.email(),
                   account, QStringLiteral("account-row-account")),
        accountRow(QStringLiteral("key"), t.userId(), maskAccountId(userId), QStringLiteral("account-row-user-id"),
                   [this, userId] { copyAccountValue(userId, texts().uidCopied()); }),
        accountRow(QStringLiteral("calendar_today"), t.registered(), registrationDateText(provider.registrationDate()),
                   QStringLiteral("account-row-registered"))};
    // Accounts without a referral code get no such row, so the list has five or six rows.
    if (!referral.isEmpty()) {
        auto* row = accountRow(QStringLiteral("group"), t.referral(), referral, QStringLiteral("account-row-referral"),
                               [this, referral] { copyAccountValue(referral, texts().codeCopied()); });
        row->findChild<Text*>(QStringLiteral("account-row-referral"))->setColor(Text::primary());
        rows << row;
    }
    auto* membership = accountRow(QStringLiteral("check_circle"), t.membershipStatus(), active ? t.active() : t.expired(),
                                  QStringLiteral("account-row-membership"));
    membership->findChild<Text*>(QStringLiteral("account-row-membership"))
        ->setColor(active ? Text::primary() : Text::onSurface(0.48));
    rows << membership;

    auto* details = new QWidget;
    auto* detailColumn = new QVBoxLayout(details);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        // Dividers go between rows and not around them: five rows get four.
        if (i > 0) detailColumn->addWidget(new ui::Divider);
        detailColumn->addWidget(rows[i]);
    }
    auto* remove = deleteButton(t.deleteAccount());
    connect(remove, &ui::Button::clicked, this, [this] { accountBottomAction(); });

    auto* detailsCard = makeCard({.kind = CardKind::elevated});
    auto* detailsColumn = new QVBoxLayout(detailsCard);
    // The card style's own margin is added to the scaled padding; with a margin of 4 and no
    // scaling the content would start 20 from the widget's edge.
    detailsColumn->setContentsMargins((detailsCard->cardStyle().margin + scaledPaddingAll(16)).toMargins());
    detailsColumn->addWidget(details);
    auto* list = new PaddedListView({avatar, nameLabel, new HeaderCard(t.accountInformation()), detailsCard, remove},
                                    QMarginsF(16, 20, 16, 20));
    list->widget()->layout()->setSpacing(int(scaledSpacing(16)));
    list->widget()->layout()->setAlignment(avatar, Qt::AlignHCenter);
    list->setObjectName(QStringLiteral("account-list"));
    HalfOverscrollPhysics::install(list);

    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(header);
    column->addWidget(list, 1);
    return new BrandedPageBackground(view);
}

// Builds the first deletion step and sets m_passwordField and m_continue. It does not set the
// button's state; buildDeletionView() does that through updateButtons() once both steps exist.
QWidget* AccountScreen::buildPasswordStep() {
    const AppLocalizations& t = texts();
    const bool byUsername = api()->hasUsername();
    auto* badge = new IconDisc(dangerDiscStyle(), ui::Icon::material(u"delete_outline"));
    auto* title = new Text(t.deleteAccount(), accountFont(26, QFont::Bold), Text::error());
    auto* notice = new Text(t.deleteAccountNotice(), accountFont(15), Text::onSurface(0.7));
    notice->setWordWrap(true);
    for (Text* label : {title, notice}) label->setAlignment(Qt::AlignCenter);
    auto* warning = new Callout(Tone::error, ui::Icon::material(u"warning"), t.warning(), t.deleteAccountWarning());
    warning->setObjectName(QStringLiteral("delete-warning"));
    QList<QWidget*> parts{badge, title, notice, warning};
    if (byUsername) {
        auto* usernameNotice = new Callout(Tone::info, ui::Icon::material(u"info"), QString(), t.usernameAccountDeleteWarning());
        usernameNotice->setObjectName(QStringLiteral("delete-username-notice"));
        parts << usernameNotice;
    }
    m_passwordField = formField(QStringLiteral("delete-password"), t.password(), FormIcon::lock, ui::Obscure::Yes);
    setFocusHint(m_passwordField, t.enterPasswordConfirm());
    // Puts back what was typed before a rebuild. The text is set before the signal is connected,
    // so restoring it does not run the handler.
    m_passwordField->setText(m_deletionPassword);
    connect(m_passwordField, &ui::TextField::textChanged, this, [this] {
        m_deletionPassword = m_passwordField ? m_passwordField->text() : QString();
        updateButtons();
    });
    // The label tells how final the tap is: with a username this button deletes the account,
    // otherwise it leads on to the code step.
    m_continue = new Button(QStringLiteral("delete-account-continue"), byUsername ? t.deleteMyAccount() : t.continue_(),
                            accountActionStyle(ActionTone::danger), [this] { continueTapped(); });
    auto* cancel = new ui::Button(ui::ButtonKind::text, t.cancel());
    cancel->setObjectName(QStringLiteral("delete-account-cancel"));
    connect(cancel, &ui::Button::clicked, this, [this] { cancelDeletion(); });
    parts << m_passwordField << m_continue << cancel;
    QScrollArea* step = formColumn(parts, scaledSpacing(16));
    // The badge has a parent layout just after formColumn() has placed it, so the alignment cannot
    // be set earlier.
    badge->parentWidget()->layout()->setAlignment(badge, Qt::AlignHCenter);
    return step;
}

// Puts the password step at index 0 and the code step at index 1 of one stack, both moved by
// m_mode. Needs a provider, which build() has checked.
QWidget* AccountScreen::buildDeletionView() {
    const AppLocalizations& t = texts();
    m_steps = new QStackedWidget;
    m_passwordStep = buildPasswordStep();
    m_verify = new CodeVerifyPanel(t, {.address = api()->email().value_or(QString()),
                                       .buttonLabel = t.deleteMyAccount(),
                                       .keyPrefix = QStringLiteral("delete"),
                                       .danger = true},
                                   m_code);
    connect(m_verify, &CodeVerifyPanel::verifyRequested, this, [this] { verifyTapped(); });
    // Filling in the last digit submits the code directly, without the tap guard that
    // verifyTapped() applies to the button.
    connect(m_verify, &CodeVerifyPanel::completed, this, [this] {
        detach(verifyDeletionCode(m_verify->codeInput()->code()), "verifyDeletionCode");
    });
    connect(m_verify, &CodeVerifyPanel::resendRequested, this, [this] { resendTapped(); });
    QScrollArea* codeStep = formColumn({m_verify}, scaledSpacing(16));
    m_steps->addWidget(m_passwordStep);
    m_steps->addWidget(codeStep);
    // Taken from the flag, so a rebuild during the code step, after a language change for
    // instance, comes back to that step.
    m_steps->setCurrentIndex(m_codeStep ? 1 : 0);
    ui::fadeTransition(m_steps, m_mode, ui::Curve::easeOut());
    ui::slideTransition(m_steps, m_mode, QPointF(1, 0), QPointF(0, 0), ui::Curve::easeOutCubic());
    auto* background = new BrandedPageBackground(m_steps);
    background->setLook(BackgroundLook::dangerGradient);
    background->setObjectName(QStringLiteral("account-deletion-view"));
    // The button sits on the background and not in the stack, so it stays still while the steps
    // fade and slide.
    addBackCircleButton(background, [this] { backPressed(); });
    updateButtons();
    return background;
}

// Brings the existing buttons in line with the provider and the typed password without replacing
// widgets, so focus and cursor survive. Either button may be absent, depending on the view.
void AccountScreen::updateButtons() {
    const bool loading = api() && api()->isLoading();
    if (m_continue) {
        m_continue->setBusy(loading);
        m_continue->setEnabled(!m_deletionPassword.isEmpty());
    }
    if (m_verify) m_verify->setBusy(loading);
}

void AccountScreen::copyAccountValue(const QString& value, const QString& message) {
    tapHaptic();
    ui::Clipboard::setText(value);
    showSuccessMessage(this, message);
}

// The button under the details serves two purposes: a guest is asked to confirm signing out, while
// a signed-in account enters the deletion view.
void AccountScreen::accountBottomAction() {
    tapHaptic();
    if (api() && api()->isGuest()) {
        signOutGuest();
        return;
    }
    openDeletion();
}

void AccountScreen::signOutGuest() {
    const AppLocalizations& t = texts();
    // A guest's membership, wallet and orders exist on this computer only: ask first.
    ConfirmDialog::open(this, QStringLiteral("guest-sign-out"), ui::Icon::material(u"logout"),
                        {t.logout(), t.guestDataWarning(), t.cancel(), t.logout()},
                        [page = QPointer(this)](ConfirmDialog* dialog) {
                            dialog->close();
                            if (page) detach(page->signOutGuestLocally(), "guestSignOut");
                        });
}

QCoro::Task<> AccountScreen::signOutGuestLocally() {
    QPointer guard(this);
    QPointer<ApiProvider> provider = api();
    if (!provider) co_return;
    // Set before the logout, because the provider may notify while it runs; build() would then
    // find no signed-in user and redirect to the login guide instead of the plain profile.
    m_leaving = true;
    constexpr bool localOnly = true;
    auto call = provider->logout(localOnly);
    co_await std::move(call);
    // The guard has to be tested first: once the page is deleted, isStillShown() would be called
    // on a dead object.
    if (!guard || !isStillShown()) co_return;
    goTo(kProfile);
}

// Starts at the password step. The rebuild is deferred, so the animation is already started when
// the new view attaches its transitions to m_mode.
void AccountScreen::openDeletion() {
    m_deletionView = true;
    m_codeStep = false;
    scheduleRebuild();
    m_mode->forward(0);
}

void AccountScreen::cancelDeletion() {
    m_deletionView = false;
    // Clearing the password means that reopening the deletion view starts with an empty field and
    // a disabled button.
    m_deletionPassword.clear();
    m_mode->reverse();
    scheduleRebuild();
}

void AccountScreen::continueTapped() {
    if (!tapGuard(QStringLiteral("delete_account_continue"))) return;
    detach(continueAccountDeletion(), "continueAccountDeletion");
}

// Runs the step behind the password. With a username the account is deleted here and the page
// left; otherwise the request asks for a code and success moves on to the code step. A failure
// leaves the user on the password step with a message.
QCoro::Task<> AccountScreen::continueAccountDeletion() {
    QPointer guard(this);
    // This reference is used before the first wait; later texts are fetched again, because the
    // language may change while a request runs.
    const AppLocalizations& t = texts();
    if (m_deletionPassword.isEmpty()) {
        showErrorMessage(this, t.enterPassword());
        co_return;
    }
    QPointer<ApiProvider> provider = api();
    if (!provider) co_return;
    // A copy, as the field stays editable and a rebuild may replace it while the request is under
    // way.
    const QString password = m_deletionPassword;
    if (provider->hasUsername()) {
        m_leaving = true;
        auto call = provider->deleteUsernameAccount(password);
        const bool deleted = co_await std::move(call);
        if (!guard || !isStillShown()) co_return;
        if (!deleted) {
            // The account still exists and the page stays, so a sign-out from elsewhere must
            // redirect again.
            m_leaving = false;
            showErrorMessage(this, failureText(provider, texts().accountDeletionFailed()));
            co_return;
        }
        showSuccessMessage(this, texts().accountDeletedSuccessfully());
        auto leave = leaveForProfile();
        co_await std::move(leave);
        co_return;
    }
    auto call = provider->requestAccountDeletion(password);
    const Json answer = co_await std::move(call);
    if (!guard || !isStillShown()) co_return;
    // An answer without a readable "success" counts as a failure; an empty object therefore shows
    // the general failure text.
    if (!readBool(answer, "success", false).value_or(false)) {
        showErrorMessage(this, answerMessage(answer, texts().accountDeletionFailed()));
        co_return;
    }
    // The flag is set along with the stack's index, so a rebuild at this point shows the same
    // step.
    m_codeStep = true;
    m_code->setError(QString());
    if (m_steps) m_steps->setCurrentIndex(1);
    m_mode->forward(0);
    co_await Clock::instance().sleep(kFocusDelay);
    if (!guard || !isStillShown()) co_return;
    // The panel may have been replaced or removed during the pause, so the member is read afresh
    // here.
    if (m_verify) m_verify->codeInput()->focusFirst();
}

void AccountScreen::verifyTapped() {
    if (!tapGuard(QStringLiteral("delete_account_verify"))) return;
    // Without a panel the code is empty, which verifyDeletionCode() turns into the request to
    // enter one.
    detach(verifyDeletionCode(m_verify ? m_verify->codeInput()->code() : QString()), "verifyDeletionCode");
}

// The code is taken by value because the coroutine goes on after the caller's temporary is gone. A
// wrong length is reported under the fields without a request; otherwise the code goes out with
// the password typed in the first step.
QCoro::Task<> AccountScreen::verifyDeletionCode(QString code) {
    QPointer guard(this);
    if (code.size() != kCodeLength) {
        m_code->setError(texts().enterVerificationCode());
        co_return;
    }
    QPointer<ApiProvider> provider = api();
    if (!provider) co_return;
    const QString password = m_deletionPassword;
    // Covers the time in which a successful deletion signs the user out, before leaveForProfile()
    // navigates.
    m_leaving = true;
    auto call = provider->confirmAccountDeletion(code, password);
    const bool deleted = co_await std::move(call);
    if (!guard || !isStillShown()) co_return;
    if (deleted) {
        showSuccessMessage(this, texts().accountDeletedSuccessfully());
        auto leave = leaveForProfile();
        co_await std::move(leave);
        co_return;
    }
    m_leaving = false;
    const QString failure = provider ? provider->errorMessage().value_or(QString()) : QString();
    // A failure that concerns the code also marks the code fields; the message below is shown in
    // either case.
    if (namesTheCode(failure, CodeWord::counts)) m_code->setError(texts().invalidVerificationCode());
    showErrorMessage(this, failure.isEmpty() ? texts().accountDeletionFailed() : failure);
}

void AccountScreen::resendTapped() {
    if (!tapGuard(QStringLiteral("resend_delete_code_button"), Millis(1000))) return;
    detach(resendDeletionCode(), "resendDeletionCode");
}

// Sends the same request as the first step, again with the saved password. The user stays on the
// code step whatever the answer.
QCoro::Task<> AccountScreen::resendDeletionCode() {
    QPointer guard(this);
    QPointer<ApiProvider> provider = api();
    if (!provider) co_return;
    const QString password = m_deletionPassword;
    auto call = provider->requestAccountDeletion(password);
    const Json answer = co_await std::move(call);
    if (!guard || !isStillShown()) co_return;
    if (readBool(answer, "success", false).value_or(false)) {
        m_code->codeSent();
        showInfoMessage(this, texts().verificationCodeSent());
        co_return;
    }
    showErrorMessage(this, answerMessage(answer, texts().accountDeletionFailed()));
}

// Goes back one level at a time: from the code step to the password step, from there to the
// details, and from the details to the previous page.
void AccountScreen::backPressed() {
    if (!m_deletionView) {
        if (auto* router = ui::Router::of(this)) router->pop();
        return;
    }
    if (m_codeStep) detach(leaveCodeStep(), "leaveCodeStep");
    else cancelDeletion();
}

// Plays the animation backwards, swaps the step while the stack is out of view, then plays it
// forwards for the password step. The password is kept.
QCoro::Task<> AccountScreen::leaveCodeStep() {
    QPointer guard(this);
    m_mode->reverse();
    co_await m_mode->whenSettled();
    // A second back press during the animation starts this coroutine twice; the one that resumes
    // later finds m_codeStep cleared and stops.
    if (!guard || !isStillShown() || !m_codeStep) co_return;
    m_codeStep = false;
    m_code->setError(QString());
    if (m_verify) m_verify->codeInput()->clear();
    if (m_steps) m_steps->setCurrentIndex(0);
    m_mode->forward(0);
}

// Gives the success message half a second on this page before the profile opens. The page may be
// closed during the pause, in which case no navigation follows.
QCoro::Task<> AccountScreen::leaveForProfile() {
    QPointer guard(this);
    co_await Clock::instance().sleep(kLeavePause);
    if (!guard || !isStillShown()) co_return;
    goTo(kProfile);
}

}  // namespace qm
