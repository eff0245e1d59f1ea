/*
 * Signs the user in with account and password and, on the same page, resets a forgotten password
 * in two steps. build() makes both views anew and stacks them; m_resetMode picks the view and
 * m_resetStep the widgets shown in the reset view, and both outlive a rebuild together with the
 * texts of the fields. The submit buttons pass a tap guard and start coroutines that check the
 * input, call the provider and, after each wait, go on only if the page still exists and is still
 * shown. The provider's loading state reaches the buttons through stateChanged().
 */
#include "app/account/login_screen.h"

#include "app/account/account_buttons.h"
#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/account_validation.h"
#include "app/account/code_input.h"
#include "app/account/form_parts.h"
#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/button.h"
#include "app/kit/icon_disc.h"
#include "app/kit/segmented_progress.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/tap_guard.h"
#include "app/kit/glue/tlx_messenger.h"
#include "common/build_settings.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/divider.h"
#include "platform/toolkit/ui/form.h"
#include "platform/toolkit/ui/transition_effect.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>

namespace qm {
namespace {

using namespace std::chrono_literals;

// Length of the reset view's way in and of its way out.
constexpr Millis kModeDuration = 600ms;
// Room above a form for the first field's label when it floats into the border.
constexpr int kFloatingLabelRoom = 8;
// Time the welcome message has before the dashboard follows; a finished password reset goes there
// without this pause.
constexpr Millis kDashboardPause = 500ms;
const QString kDashboard = QStringLiteral("/dashboard");

ui::Icon materialIcon(const char16_t* name) { return ui::Icon::material(name); }

}  // namespace

LoginScreen::LoginScreen() : AccountPage("login-screen") {}

void LoginScreen::shown() {
    // buildSignInView() connects to the controller in m_entry if there is one, and
    // buildResetView() hands m_mode to its transitions. Both are therefore set up before the base
    // class goes on.
    runEntryAnimation800(this, m_entry);
    m_mode = new ui::AnimationController(kModeDuration, this);
    AccountPage::shown();
}

// Replaces the whole content. The new widgets start from the members, so a rebuild in the middle
// of a reset comes back to the same view and step with the same field texts.
void LoginScreen::build() {
    QWidget* content = freshContent();
    m_views = new QStackedWidget;
    m_signInView = buildSignInView();
    m_resetView = buildResetView();
    m_views->addWidget(m_signInView);
    m_views->addWidget(m_resetView);
    m_views->setCurrentWidget(m_resetMode ? m_resetView : m_signInView);

    auto* background = new BrandedPageBackground(m_views);
    background->setLook(BackgroundLook::gradient);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(background);
    addBackCircleButton(background, [this] { backPressed(); });
    // The reset view is built with empty titles and all its widgets; this call fills and hides
    // them for the current step. It needs m_resetView to be set, and updateBusy() needs the new
    // buttons, so both come last.
    applyResetStep();
    updateBusy();
}

// Builds the sign-in view and ties its opacity and offset to the entry animation.
QWidget* LoginScreen::buildSignInView() {
    const AppLocalizations& t = texts();
    auto* logo = formLogo();
    auto* title = new Text(t.welcomeBack(), accountFont(28, QFont::Bold), Text::onSurface());
    title->setAlignment(Qt::AlignCenter);
    auto* subtitle = new Text(t.loginToContinue(), accountFont(16), Text::onSurface(0.6));
    subtitle->setAlignment(Qt::AlignCenter);

    m_signInForm = new ui::Form;
    auto* account = formField(QStringLiteral("login-account"), t.emailOrUsername(), FormIcon::user, ui::Obscure::No,
                              [this](const QString& text) { return validateLoginAccount(texts(), text); });
    account->editor()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // The field is filled from the member first; from then on each change is written back, which
    // is what carries the input over to the next build. The other fields of the page work the same
    // way.
    account->setText(m_account);
    connect(account, &ui::TextField::textChanged, this, [this](const QString& text) { m_account = text; });
    auto* password = formField(QStringLiteral("login-password"), t.password(), FormIcon::lock, ui::Obscure::Yes,
                               [this](const QString& text) -> FieldProblem {
                                   // Only an empty password is refused. Spaces count as input, and
                                   // submitLogin() sends the password untrimmed.
                                   if (text.isEmpty()) return texts().enterPassword();
                                   return std::nullopt;
                               });
    password->setText(m_password);
    connect(password, &ui::TextField::textChanged, this, [this](const QString& text) { m_password = text; });
    auto* fields = new QVBoxLayout(m_signInForm);
    fields->setContentsMargins(0, kFloatingLabelRoom, 0, 0);
    fields->setSpacing(int(scaledSpacing(16)));
    fields->addWidget(account);
    fields->addWidget(password);

    m_signInButton = new Button(QStringLiteral("login-submit"), t.signIn(), accountActionStyle(ActionTone::primary), [this] { signInTapped(); });
    m_signInButton->setIcon(materialIcon(u"login"));
    // Decided once per build: without a provider there is nothing to sign in to. submitLogin()
    // checks again, since the provider can be gone by then.
    m_signInButton->setVisible(api() != nullptr);

    auto* forgot = textLink(QStringLiteral("login-forgot-password"), t.forgotPassword(), [this] { openPasswordReset(); });

    auto* divider = new QWidget;
    auto* dividerRow = new QHBoxLayout(divider);
    dividerRow->setContentsMargins(0, 0, 0, 0);
    dividerRow->addWidget(new ui::Divider, 1);
    // The same word in every language, as the design has it.
    dividerRow->addWidget(new Text(QStringLiteral("OR"), accountFont(12, QFont::DemiBold), Text::onSurface(0.5)));
    dividerRow->addWidget(new ui::Divider, 1);

    auto* noAccount = new Text(t.noAccountYet(), accountFont(14), Text::onSurface(0.7));
    noAccount->setAlignment(Qt::AlignCenter);
    auto* create = new ui::Button(ui::ButtonKind::outlined, t.createAccount());
    create->setObjectName(QStringLiteral("login-create-account"));
    create->setFixedHeight(int(scaledSpacing(48)));
    connect(create, &ui::Button::clicked, this, [this] {
        tapHaptic();
        pushTo(QStringLiteral("/register"));
    });

    QScrollArea* view = formColumn({logo, title, subtitle, m_signInForm, m_signInButton, forgot, divider, noAccount, create},
                                   scaledSpacing(16));
    view->setObjectName(QStringLiteral("login-sign-in-view"));
    // formColumn() has put the logo into its column by now; the alignment has to be set on that
    // inner layout, not on the scroll area.
    logo->parentWidget()->layout()->setAlignment(logo, Qt::AlignHCenter);

    // The entry: the view fades in over the first 60 % and rises from a fifth of its height.
    auto* effect = ui::TransitionEffect::of(view);
    // A missing animation counts as finished: opacity 1 and no offset. While it runs, an eased
    // rise of 0.5 gives a vertical slide of 0.2 * (1 - 0.5) = 0.1, and a rise of 1 gives 0.
    const auto follow = [entry = &m_entry, effect] {
        const double fade = entry->fadeAnimation ? entry->fadeAnimation->value() : 1;
        const double rise = entry->entryController ? ui::Curve::easeOut().transform(entry->entryController->value()) : 1;
        effect->setOpacity(fade);
        effect->setSlide(QPointF(0, 0.2 * (1 - rise)));
    };
    // The effect is the connection's context, so the connection ends with this view's effect,
    // although the controller may live on into the next build.
    if (m_entry.entryController) connect(m_entry.entryController, &ui::AnimationController::valueChanged, effect, follow);
    // Sets the state for the present moment; a view built after the animation has ended gets no
    // further valueChanged to do it.
    follow();
    return view;
}

// Builds the widgets of both reset steps into one column. Titles, icon and visibility are left to
// applyResetStep().
QWidget* LoginScreen::buildResetView() {
    const AppLocalizations& t = texts();
    m_resetIcon = new IconDisc(heroDiscStyle(), materialIcon(u"lock"));
    m_resetTitle = new Text(QString(), accountFont(26, QFont::Bold), Text::onSurface());
    m_resetTitle->setAlignment(Qt::AlignCenter);
    m_resetSubtitle = new Text(QString(), accountFont(15), Text::onSurface(0.7));
    m_resetSubtitle->setAlignment(Qt::AlignCenter);
    m_resetSubtitle->setWordWrap(true);
    QFont italic = accountFont(13);
    italic.setItalic(true);
    m_delayHint = new Text(t.emailDelayHint(), italic, Text::onSurface(0.5));
    m_delayHint->setAlignment(Qt::AlignCenter);
    m_delayHint->setWordWrap(true);
    // The reset's two steps.
    m_stepIndicator = new SegmentedProgress(formStepsStyle(), 2);
    m_stepIndicator->setObjectName(QStringLiteral("step-indicator"));

    m_resetForm = new ui::Form;
    m_resetEmailField = formField(QStringLiteral("reset-email"), t.email(), FormIcon::envelope, ui::Obscure::No,
                                  [this](const QString& text) { return validateResetEmail(texts(), text); });
    m_resetEmailField->editor()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_resetEmailField->setText(m_resetEmail);
    connect(m_resetEmailField, &ui::TextField::textChanged, this, [this](const QString& text) { m_resetEmail = text; });
    // The two password fields carry no validator of their own; sendPasswordResetCodeAction()
    // checks them as a pair and reports the problem as a message.
    m_newPasswordField = formField(QStringLiteral("reset-new-password"), t.newPassword(), FormIcon::lock, ui::Obscure::Yes);
    m_newPasswordField->setText(m_newPassword);
    connect(m_newPasswordField, &ui::TextField::textChanged, this, [this](const QString& text) { m_newPassword = text; });
    m_confirmField = formField(QStringLiteral("reset-confirm-password"), t.confirmPassword(), FormIcon::lock, ui::Obscure::Yes);
    m_confirmField->setText(m_confirmPassword);
    connect(m_confirmField, &ui::TextField::textChanged, this, [this](const QString& text) { m_confirmPassword = text; });
    auto* fields = new QVBoxLayout(m_resetForm);
    fields->setContentsMargins(0, kFloatingLabelRoom, 0, 0);
    fields->setSpacing(int(scaledSpacing(16)));
    fields->addWidget(m_resetEmailField);
    fields->addWidget(m_newPasswordField);
    fields->addWidget(m_confirmField);

    m_code = new CodeInput;
    m_code->setObjectName(QStringLiteral("reset-code"));
    // A completed code submits itself, by the same coroutine as the button but without the
    // button's tap guard and haptic.
    connect(m_code, &CodeInput::completed, this, [this] { detach(confirmPasswordReset(), "confirmPasswordReset"); });

    // Both buttons share one handler, which goes by m_resetStep; applyResetStep() shows at most
    // one of them.
    m_sendCodeButton = new Button(QStringLiteral("reset-send-code"), t.sendVerificationCode(), accountActionStyle(ActionTone::primary),
                                  [this] { resetActionTapped(); });
    m_resetButton = new Button(QStringLiteral("reset-confirm"), t.resetPassword(), accountActionStyle(ActionTone::primary),
                               [this] { resetActionTapped(); });

    QScrollArea* view = formColumn({m_resetIcon, m_resetTitle, m_resetSubtitle, m_delayHint, m_stepIndicator, m_resetForm,
                                    m_code, m_sendCodeButton, m_resetButton},
                                   scaledSpacing(16));
    view->setObjectName(QStringLiteral("login-reset-view"));
    QLayout* column = m_resetIcon->parentWidget()->layout();
    column->setAlignment(m_resetIcon, Qt::AlignHCenter);
    column->setAlignment(m_stepIndicator, Qt::AlignHCenter);
    // One controller drives both effects: running forward, the view fades in while it moves from
    // one full width aside to its place, and in reverse it leaves the same way.
    ui::fadeTransition(view, m_mode, ui::Curve::easeOut());
    ui::slideTransition(view, m_mode, QPointF(1, 0), QPointF(0, 0), ui::Curve::easeOutCubic());
    return view;
}

// Brings the reset view in line with m_resetStep and has to follow each change of it. Only
// m_resetView is checked: the other widgets are made in the same build, before that pointer is
// set.
void LoginScreen::applyResetStep() {
    if (!m_resetView) return;
    const AppLocalizations& t = texts();
    // Step 0 shows the lock, the form and the send button; step 1 shows the envelope icon, the
    // delay hint, the code input and the confirm button.
    const bool codeStep = m_resetStep == 1;
    m_resetIcon->setIcon(materialIcon(codeStep ? u"mail" : u"lock"));
    m_resetTitle->setText(codeStep ? t.verification() : t.resetPassword());
    m_resetSubtitle->setText(codeStep ? t.enterVerificationCode() : t.resetPasswordHint());
    m_delayHint->setVisible(codeStep);
    m_stepIndicator->setStep(m_resetStep);
    m_resetForm->setVisible(!codeStep);
    m_code->setVisible(codeStep);
    // Without a provider neither action button is shown, whatever the step.
    const bool hasProvider = api() != nullptr;
    m_sendCodeButton->setVisible(hasProvider && !codeStep);
    m_resetButton->setVisible(hasProvider && codeStep);
}

void LoginScreen::stateChanged() { updateBusy(); }

// Sets all three buttons, hidden ones too, so a step change during a call finds the right state.
// No provider counts as not busy.
void LoginScreen::updateBusy() {
    const bool busy = api() && api()->isLoading();
    for (Button* button : {m_signInButton.data(), m_sendCodeButton.data(), m_resetButton.data()}) {
        if (button) button->setBusy(busy);
    }
}

void LoginScreen::signInTapped() {
    // A tap the guard refuses is dropped before any validation or request.
    if (!tapGuard(QStringLiteral("login_button"))) return;
    detach(submitLogin(), "submitLogin");
}

// Validates, signs in through the provider, then shows the result. The provider reports failure as
// false and keeps the reason in its errorMessage().
QCoro::Task<> LoginScreen::submitLogin() {
    // The page can be destroyed while the coroutine waits. The pointer then turns null, and it has
    // to be tested before any member is touched again.
    QPointer guard(this);
    if (!m_signInForm || !m_signInForm->validate()) co_return;
    QPointer<ApiProvider> provider = api();
    const AppLocalizations& t = texts();
    if (!provider) {
        showErrorMessage(this, t.serviceUnavailable());
        co_return;
    }
    // Taken as copies, so that edits in the fields during the wait don't alter the running call.
    // Only the account is trimmed.
    const QString account = m_account.trimmed();
    const QString password = m_password;
    const QString failed = t.loginFailed();
    const QString connecting = t.connectingServerWait();
    const DiagnosisTexts diagnosis = discoveryFailureTexts(t, buildSettings().supportEmail);
    // The call is made outside the co_await: its arguments must not be temporaries of that expression.
    auto login = provider->login(account, password, failed, connecting, diagnosis);
    const bool signedIn = co_await std::move(login);
    if (!guard || !isStillShown()) co_return;
    if (!signedIn) {
        // The provider may have gone during the wait as well; then, or when it has no message, the
        // general text is shown.
        const QString message = provider ? provider->errorMessage().value_or(QString()) : QString();
        showErrorMessage(this, message.isEmpty() ? texts().loginFailed() : message);
        co_return;
    }
    showSuccessMessage(this, texts().welcomeBack());
    co_await Clock::instance().sleep(kDashboardPause);
    // The pause is a second wait, so the page is checked again: a user who has left meanwhile
    // isn't pulled to the dashboard.
    if (!guard || !isStillShown()) co_return;
    goTo(kDashboard);
}

void LoginScreen::openPasswordReset() {
    const QString account = m_account.trimmed();
    const bool username = !account.isEmpty() && !account.contains(QLatin1Char('@')) && isValidUsername(account);
    if (username) showInfoMessage(this, texts().usernameAccountNoReset());
    m_resetMode = true;
    m_resetEmail = username ? QString() : account;
    // A hidden field doesn't read the member by itself, so the text is set here too.
    if (m_resetEmailField) m_resetEmailField->setText(m_resetEmail);
    if (m_views) m_views->setCurrentWidget(m_resetView);
    // Starts from 0 each time, so the view slides in from the side even if an earlier run had
    // ended at 1.
    m_mode->forward(0);
}

// Goes back one level at a time: from the code to the form, from the form to sign-in, from there
// to the profile.
void LoginScreen::backPressed() {
    if (m_resetMode) detach(leaveResetMode(), "leaveResetMode");
    else goTo(QStringLiteral("/profile"));
}

QCoro::Task<> LoginScreen::leaveResetMode() {
    if (m_resetStep == 1) {
        // Only the step changes here; the e-mail and both passwords stay filled in for another
        // try.
        m_resetStep = 0;
        applyResetStep();
        co_return;
    }
    QPointer guard(this);
    m_mode->reverse();
    // The stack switches to the sign-in view only after the way out has ended; switching earlier
    // would hide the reset view in the middle of its animation.
    co_await m_mode->whenSettled();
    // A second back press during the animation starts this coroutine twice. The first to resume
    // clears m_resetMode, and the other stops here.
    if (!guard || !isStillShown() || !m_resetMode) co_return;
    m_resetMode = false;
    m_resetStep = 0;
    // Both copies of the input are emptied, the members and the fields, so the next reset starts
    // blank. Account and password of the sign-in view stay.
    m_resetEmail.clear();
    m_newPassword.clear();
    m_confirmPassword.clear();
    for (ui::TextField* field : {m_resetEmailField.data(), m_newPasswordField.data(), m_confirmField.data()}) {
        if (field) field->setText(QString());
    }
    if (m_code) m_code->clear();
    applyResetStep();
    if (m_views) m_views->setCurrentWidget(m_signInView);
}

void LoginScreen::resetActionTapped() {
    // Both steps use the same guard key.
    if (!tapGuard(QStringLiteral("reset_password_button"))) return;
    toggleHaptic();
    if (m_resetStep == 0) detach(sendPasswordResetCodeAction(), "sendPasswordResetCode");
    else detach(confirmPasswordReset(), "confirmPasswordReset");
}

// First reset step: checks e-mail and passwords, asks for a code and moves on to the code step
// only when the answer reports success.
QCoro::Task<> LoginScreen::sendPasswordResetCodeAction() {
    QPointer guard(this);
    if (!m_resetForm || !m_resetForm->validate()) co_return;
    const AppLocalizations& t = texts();
    // Runs after the form's own check, so an e-mail problem is reported before a password problem.
    if (const FieldProblem problem = resetPasswordProblem(t, m_newPassword, m_confirmPassword)) {
        showErrorMessage(this, *problem);
        co_return;
    }
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        showErrorMessage(this, t.serviceUnavailable());
        co_return;
    }
    const QString email = m_resetEmail.trimmed();
    const QString password = m_newPassword;
    auto request = provider->sendPasswordResetCode(email, password);
    const Json answer = co_await std::move(request);
    if (!guard || !isStillShown()) co_return;
    // A missing or unreadable "success" counts as failure.
    if (readBool(answer, "success", false).value_or(false)) {
        // The text ends where the address belongs; the address takes a line of its own, as on the
        // other code steps.
        showSuccessMessage(this, texts().codeSentTo() + QChar(QChar::LineSeparator) + email);
        m_resetStep = 1;
        applyResetStep();
        // Comes after applyResetStep(), because the code input is hidden until then.
        if (m_code) m_code->focusFirst();
        co_return;
    }
    const QString message = readText(answer, "message").value_or(QString());
    showErrorMessage(this, message.isEmpty() ? texts().somethingWentWrong() : message);
}

// Second reset step, reached from the button or from the completed code. It sends the code with
// the e-mail and password still held from the first step.
QCoro::Task<> LoginScreen::confirmPasswordReset() {
    QPointer guard(this);
    const QString code = m_code ? m_code->code() : QString();
    // An incomplete code is answered here and costs no request.
    if (code.size() != kCodeLength) {
        showErrorMessage(this, texts().enterVerificationCode());
        co_return;
    }
    QPointer<ApiProvider> provider = api();
    if (!provider) co_return;
    const QString email = m_resetEmail.trimmed();
    const QString password = m_newPassword;
    auto confirm = provider->resetPassword(email, code, password);
    const bool reset = co_await std::move(confirm);
    if (!guard || !isStillShown()) co_return;
    if (reset) {
        showSuccessMessage(this, texts().passwordResetSuccessfully());
        goTo(kDashboard);
        co_return;
    }
    const QString message = provider ? provider->errorMessage().value_or(QString()) : QString();
    showErrorMessage(this, message.isEmpty() ? texts().somethingWentWrong() : message);
}

}  // namespace qm
