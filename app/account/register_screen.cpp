/*
 * Builds a sign-up page in two steps and runs its requests to the provider. Typed text, consents
 * and the current step live in members, since a rebuild replaces the widgets and fills the new
 * ones from them. In username mode submitting validates and registers at once; in e-mail mode it
 * sends a code, turns to the verify view and registers once the code is entered. Both paths end in
 * finishRegistration. Each coroutine checks after a wait that the page still exists and is shown
 * before it goes on.
 */
#include "app/account/register_screen.h"

#include "app/account/account_buttons.h"
#include "app/account/account_display_rules.h"
#include "app/kit/callout.h"
#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/account_validation.h"
#include "app/account/code_input.h"
#include "app/account/code_verify_panel.h"
#include "app/account/form_parts.h"
#include "app/account/legal_documents.h"
#include "app/account/link_label.h"
#include "app/account/email_code_step.h"
#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/button.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/tap_guard.h"
#include "app/kit/glue/tlx_messenger.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/check_box.h"
#include "platform/toolkit/ui/form.h"
#include "platform/toolkit/ui/router.h"
#include "platform/toolkit/ui/transition_effect.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>

namespace qm {
namespace {

using namespace std::chrono_literals;

constexpr Millis kModeDuration = 600ms;
constexpr Millis kLeavePause = 500ms;
// Half of kModeDuration: the code input gets the focus while the verify view is still moving in.
constexpr Millis kFocusDelay = 300ms;
constexpr int kUsernameMaxLength = 20;
constexpr int kInviteMaxLength = 32;
constexpr int kFloatingLabelRoom = 8;

}  // namespace

// The code step is made once and belongs to the page, not to a view, so its countdown and error
// outlive the panels that rebuilds replace.
RegisterScreen::RegisterScreen(bool fromPurchase)
    : AccountPage("register-screen"), m_fromPurchase(fromPurchase), m_code(new EmailCodeStep(this)) {}

int RegisterScreen::resendCountdown() const { return m_code->countdown(); }

// Both animations have to be in place before the views are built: buildFormView reads m_entry and
// buildVerifyView ties its transitions to m_modeAnimation.
void RegisterScreen::shown() {
    runEntryAnimationKept(this, m_entry);
    m_modeAnimation = new ui::AnimationController(kModeDuration, this);
    AccountPage::shown();
}

// Builds both views each time, so that leaving the code step only has to switch the stack. The
// current one follows m_verifyStep, or a rebuild during the code step would throw the user back to
// the form.
void RegisterScreen::build() {
    QWidget* content = freshContent();
    m_views = new QStackedWidget;
    m_formView = buildFormView();
    m_verifyView = buildVerifyView();
    m_views->addWidget(m_formView);
    m_views->addWidget(m_verifyView);
    m_views->setCurrentWidget(m_verifyStep ? m_verifyView : m_formView);
    auto* background = new BrandedPageBackground(m_views);
    background->setLook(BackgroundLook::gradient);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(background);
    addBackCircleButton(background, [this] { backPressed(); });
    // New buttons know nothing of a request under way, so the busy state is applied again.
    updateBusy();
}

QWidget* RegisterScreen::buildFormView() {
    const AppLocalizations& t = texts();
    const bool byUsername = m_mode == SignupMode::username;
    auto* logo = formLogo();
    auto* title = new Text(t.createAccount(), accountFont(28, QFont::Bold), Text::onSurface());
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    auto* subtitle = new Text(t.startJourneyWith(t.appName()), accountFont(16), Text::onSurface(0.6));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);

    auto* prompt = new Text(t.signUpMethodPrompt(), accountFont(14, QFont::DemiBold), Text::onSurface(0.8));
    auto* tabs = new QWidget;
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(int(scaledSpacing(12)));
    const auto addTab = [&](SignupMode mode, const char* key, const QString& label, const char16_t* icon) {
        auto* tab = new ui::Button(m_mode == mode ? ui::ButtonKind::filled : ui::ButtonKind::outlined, label);
        tab->setObjectName(QString::fromLatin1(key));
        tab->setIcon(ui::Icon::material(icon));
        tab->setFixedHeight(int(scaledSpacing(48)));
        connect(tab, &ui::Button::clicked, this, [this, mode] { setMode(mode); });
        tabRow->addWidget(tab, 1);
    };
    addTab(SignupMode::username, "register-mode-username", t.username(), u"person");
    addTab(SignupMode::email, "register-mode-email", t.email(), u"mail");

    auto* notice = byUsername ? new Callout(Tone::error, ui::Icon::material(u"warning"), QString(), t.noReadableCopyNotice())
                              : new Callout(Tone::info, ui::Icon::material(u"info"), QString(), t.resetViaEmailNotice());
    notice->setObjectName(byUsername ? QStringLiteral("register-notice-username") : QStringLiteral("register-notice-email"));

    m_form = new ui::Form;
    auto* fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(0, kFloatingLabelRoom, 0, 0);
    fields->setSpacing(int(scaledSpacing(16)));
    if (byUsername) {
        auto* username = formField(QStringLiteral("register-username"), t.username(), FormIcon::user, ui::Obscure::No,
                                   [this](const QString& text) { return validateSignupUsername(texts(), text); });
        setFocusHint(username, t.usernameRuleShort());
        username->setFormatters({ui::allowPattern(QRegularExpression(QStringLiteral("[A-Za-z0-9]"))),
                                 ui::lengthLimit(kUsernameMaxLength)});
        username->editor()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
        username->setText(m_username);
        // The field's own text, not the signal's: a formatted edit reports the raw text last.
        connect(username, &ui::TextField::textChanged, this, [this, username] { m_username = username->text(); });
        fields->addWidget(username);
    } else {
        auto* email = formField(QStringLiteral("register-email"), t.email(), FormIcon::envelope, ui::Obscure::No,
                                [this](const QString& text) { return validateSignupEmail(texts(), text); });
        email->editor()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        // Filled before the signal is connected, so restoring the text does not count as an edit;
        // the other fields keep this order too.
        email->setText(m_email);
        connect(email, &ui::TextField::textChanged, this, [this](const QString& text) { m_email = text; });
        fields->addWidget(email);
    }
    auto* password = formField(QStringLiteral("register-password"), t.password(), FormIcon::lock, ui::Obscure::Yes,
                               [this](const QString& text) { return validateSignupPassword(texts(), text); });
    password->setText(m_password);
    connect(password, &ui::TextField::textChanged, this, [this](const QString& text) { m_password = text; });
    // Compared with m_password at the time of validation, not with a copy from now, so a password
    // changed after the confirmation was typed no longer matches.
    auto* confirm = formField(QStringLiteral("register-confirm-password"), t.confirmPassword(), FormIcon::lock, ui::Obscure::Yes,
                              [this](const QString& text) { return validateSignupConfirmation(texts(), m_password, text); });
    confirm->setText(m_confirm);
    connect(confirm, &ui::TextField::textChanged, this, [this](const QString& text) { m_confirm = text; });
    auto* invite = formField(QStringLiteral("register-invite-code"), t.referralCodeOptional(), FormIcon::gift);
    invite->setFormatters({ui::lengthLimit(kInviteMaxLength),
                           ui::allowPattern(QRegularExpression(QStringLiteral("[A-Za-z0-9-]"))), ui::upperCase()});
    invite->editor()->setInputMethodHints(Qt::ImhUppercaseOnly);
    if (const auto days = api() ? referBonusDays(api()->bonuses()) : std::nullopt) setFocusHint(invite, t.getExtraDays(*days));
    invite->setText(m_invite);
    connect(invite, &ui::TextField::textChanged, this, [this, invite] { m_invite = invite->text(); });
    for (ui::TextField* field : {password, confirm, invite}) fields->addWidget(field);

    // Username mode registers on this tap; e-mail mode still has the code step to come, so there
    // the button says continue.
    m_submit = new Button(api() ? QStringLiteral("register-submit") : QStringLiteral("progress-button"),
                          byUsername ? t.createAccount() : t.continue_(), accountActionStyle(ActionTone::primary), [this] { submitTapped(); });

    auto* signInRow = new QWidget;
    auto* signIn = new QHBoxLayout(signInRow);
    signIn->setContentsMargins(0, 0, 0, 0);
    signIn->addStretch(1);
    signIn->addWidget(new Text(t.alreadyHaveAccount(), accountFont(14), Text::onSurface(0.7)));
    signIn->addWidget(linkLabel(QStringLiteral("register-sign-in"), t.signIn(), [this] {
        if (auto* router = ui::Router::of(this)) router->pop();
    }));
    signIn->addStretch(1);

    QScrollArea* view = formColumn({logo, title, subtitle, prompt, tabs, notice, m_form, buildConsents(), m_submit, signInRow},
                                   scaledSpacing(16));
    view->setObjectName(QStringLiteral("register-form-view"));
    // The logo has a parent layout to be aligned in only once formColumn has placed it.
    logo->parentWidget()->layout()->setAlignment(logo, Qt::AlignHCenter);
    // Ties the view to the entry animation. The values are read through the page's m_entry; where
    // one is missing the view is opaque and in place.
    auto* effect = ui::TransitionEffect::of(view);
    const auto follow = [entry = &m_entry, effect] {
        effect->setOpacity(entry->fadeAnimation ? entry->fadeAnimation->value() : 1);
        effect->setSlide(entry->slideAnimation ? entry->slideAnimation->value() : QPointF());
    };
    if (m_entry.entryController) connect(m_entry.entryController, &ui::AnimationController::valueChanged, effect, follow);
    // Applied once by hand: a view rebuilt after the animation has ended gets no more signals and
    // would miss the final values.
    follow();
    return view;
}

// The boxes write straight into the page's consent members through pointers, which hold because
// the page outlives the boxes inside it.
QWidget* RegisterScreen::buildConsents() {
    const AppLocalizations& t = texts();
    auto* consents = new QWidget;
    auto* column = new QVBoxLayout(consents);
    column->setContentsMargins(0, 0, 0, 0);
    const auto consentBox = [this](const char* key, bool* flag) {
        auto* box = new ui::CheckBox;
        box->setObjectName(QString::fromLatin1(key));
        // Set before the connection below, so a rebuild restores the tick without a haptic.
        box->setSelected(*flag, ui::Animate::No);
        connect(box, &ui::CheckBox::toggled, this, [flag](bool on) {
            toggleHaptic();
            *flag = on;
        });
        return box;
    };
    auto* age = new QHBoxLayout;
    age->addWidget(consentBox("register-age-consent", &m_ageConfirmed), 0, Qt::AlignTop);
    auto* ageText = new Text(t.ageConfirm(), accountFont(14), Text::onSurface(0.8));
    ageText->setWordWrap(true);
    age->addWidget(ageText, 1);
    column->addLayout(age);

    auto* terms = new QHBoxLayout;
    terms->addWidget(consentBox("register-terms-consent", &m_termsAccepted), 0, Qt::AlignTop);
    auto* sentence = new QVBoxLayout;
    sentence->setSpacing(int(scaledSpacing(2)));
    auto* firstLine = new QHBoxLayout;
    firstLine->setSpacing(int(scaledSpacing(4)));
    firstLine->addWidget(new Text(t.iAccept(), accountFont(14), Text::onSurface(0.8)));
    firstLine->addWidget(linkLabel(QStringLiteral("register-terms-entry"), t.termsOfUse(), [this] {
        detach(openUserAgreement(this, api(), store()), "openUserAgreement");
    }));
    firstLine->addStretch(1);
    auto* secondLine = new QHBoxLayout;
    secondLine->setSpacing(int(scaledSpacing(4)));
    secondLine->addWidget(new Text(t.and_(), accountFont(14), Text::onSurface(0.8)));
    secondLine->addWidget(linkLabel(QStringLiteral("register-privacy-entry"), t.privacyPolicy(), [this] {
        detach(openPrivacyPolicy(this, api(), store()), "openPrivacyPolicy");
    }));
    secondLine->addStretch(1);
    sentence->addLayout(firstLine);
    sentence->addLayout(secondLine);
    terms->addLayout(sentence, 1);
    column->addLayout(terms);
    return consents;
}

// Builds the code step around the shared m_code. The address is read at build time, so entering
// the step needs a rebuild to show it. The verify button passes the tap guard, while a completed
// code is submitted directly.
QWidget* RegisterScreen::buildVerifyView() {
    const AppLocalizations& t = texts();
    m_verify = new CodeVerifyPanel(t, {.address = m_email.trimmed(),
                                       .buttonLabel = t.verify(),
                                       .keyPrefix = QStringLiteral("register"),
                                       .withButton = api() != nullptr},
                                   m_code);
    connect(m_verify, &CodeVerifyPanel::verifyRequested, this, [this] {
        if (tapGuard(QStringLiteral("verify_code_button"))) submitCodeIfComplete();
    });
    connect(m_verify, &CodeVerifyPanel::completed, this, [this] { submitCodeIfComplete(); });
    connect(m_verify, &CodeVerifyPanel::resendRequested, this, [this] { resendTapped(); });
    QScrollArea* view = formColumn({m_verify}, scaledSpacing(16));
    view->setObjectName(QStringLiteral("register-verify-view"));
    ui::fadeTransition(view, m_modeAnimation, ui::Curve::easeOut());
    ui::slideTransition(view, m_modeAnimation, QPointF(1, 0), QPointF(0, 0), ui::Curve::easeOutCubic());
    return view;
}

// Choosing the current mode again does nothing, not even the haptic. Otherwise the form is
// rebuilt, and what was typed carries over; the username and the e-mail address each keep their
// own text.
void RegisterScreen::setMode(SignupMode mode) {
    if (m_mode == mode) return;
    toggleHaptic();
    m_mode = mode;
    scheduleRebuild();
}

void RegisterScreen::stateChanged() { updateBusy(); }

// In e-mail mode the submit button stays idle even while the code is being sent; the verify panel
// turns busy in either mode. Without a provider nothing counts as loading.
void RegisterScreen::updateBusy() {
    const bool loading = api() && api()->isLoading();
    if (m_submit) m_submit->setBusy(loading && m_mode == SignupMode::username);
    if (m_verify) m_verify->setBusy(loading);
}

// Checks the fields, then the age, then the terms, and stops at the first failure so that one
// message shows at a time. With valid fields and both boxes cleared, only the age message appears.
bool RegisterScreen::validateSignupForm() {
    if (!m_form || !m_form->validate()) return false;
    if (!m_ageConfirmed) {
        showErrorMessage(this, texts().ageConfirmRequired());
        return false;
    }
    if (!m_termsAccepted) {
        showErrorMessage(this, texts().acceptTermsRequired());
        return false;
    }
    return true;
}

// An empty field becomes nullopt, so the request carries no invite code rather than an empty one.
std::optional<QString> RegisterScreen::inviteCode() const {
    const QString invite = m_invite.trimmed();
    if (invite.isEmpty()) return std::nullopt;
    return invite;
}

// A tap the guard refuses starts nothing. The task is detached because a click handler cannot
// await it; it reports its own failures as messages.
void RegisterScreen::submitTapped() {
    if (!tapGuard(QStringLiteral("register_continue_button"))) return;
    if (m_mode == SignupMode::username) detach(registerWithUsername(), "registerWithUsername");
    else detach(sendSignupCode(), "sendSignupCode");
}

QCoro::Task<> RegisterScreen::registerWithUsername() {
    QPointer guard(this);
    if (!validateSignupForm()) co_return;
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        showErrorMessage(this, texts().serviceUnavailable());
        co_return;
    }
    // The values go by position: e-mail address, password, code, invite code, username. A username
    // account leaves out the address and the code.
    const Registration registration{std::nullopt, m_password, std::nullopt, inviteCode(), m_username.trimmed()};
    auto call = provider->registerAccount(registration);
    const bool registered = co_await std::move(call);
    // The guard is tested first, because isStillShown is a member call and needs a live page. If
    // either test fails, the result is dropped without a message.
    if (!guard || !isStillShown()) co_return;
    if (registered) {
        finishRegistration();
        co_return;
    }
    // The provider can vanish during the wait too; then the text is empty and the general failure
    // message shows.
    const QString failure = provider ? provider->errorMessage().value_or(QString()) : QString();
    // The match ignores case, so "Already Taken" counts as well; any other text from the provider
    // is shown as it came.
    if (failure.toLower().contains(QLatin1String("already taken"))) showErrorMessage(this, texts().usernameTaken());
    else showErrorMessage(this, failure.isEmpty() ? texts().registrationFailed() : failure);
}

// Asks for a code and moves to the verify view once it is sent. The password and invite code stay
// in the members, where verifySignupCode picks them up. A failure leaves the user on the form.
QCoro::Task<> RegisterScreen::sendSignupCode() {
    QPointer guard(this);
    if (!validateSignupForm()) co_return;
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        showErrorMessage(this, texts().serviceUnavailable());
        co_return;
    }
    const QString email = m_email.trimmed();
    const QString password = m_password;
    auto call = provider->sendRegistrationCode(email, password);
    const bool sent = co_await std::move(call);
    if (!guard || !isStillShown()) co_return;
    if (!sent) {
        const QString failure = provider ? provider->errorMessage().value_or(QString()) : QString();
        showErrorMessage(this, failure.isEmpty() ? texts().registrationFailed() : failure);
        co_return;
    }
    m_verifyStep = true;
    m_code->setError(QString());
    // The address the code went to is the one typed; the verify view shows it.
    scheduleRebuild();
    // Starts from 0 so that the transition plays in full on each visit. The controller belongs to
    // the page, so replacing the views does not end it.
    m_modeAnimation->forward(0);
    co_await Clock::instance().sleep(kFocusDelay);
    if (!guard || !isStillShown()) co_return;
    // Looked up after the delay, because the rebuild replaces the panel and a pointer taken
    // earlier would name the old one.
    if (m_verify) m_verify->codeInput()->focusFirst();
}

// Serves both the verify button and the panel's completed signal. A code of the wrong length sends
// nothing and sets the prompt as the error; a missing panel counts as an empty code.
void RegisterScreen::submitCodeIfComplete() {
    const QString code = m_verify ? m_verify->codeInput()->code() : QString();
    if (code.size() == kCodeLength) detach(verifySignupCode(code), "verifySignupCode");
    else m_code->setError(texts().enterVerificationCode());
}

// The code is taken by value, so the coroutine keeps its own copy after the caller's string is
// gone.
QCoro::Task<> RegisterScreen::verifySignupCode(QString code) {
    QPointer guard(this);
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        showErrorMessage(this, texts().serviceUnavailable());
        co_return;
    }
    const Registration registration{m_email.trimmed(), m_password, code, inviteCode(), std::nullopt};
    auto call = provider->registerAccount(registration);
    const bool registered = co_await std::move(call);
    if (!guard || !isStillShown()) co_return;
    if (registered) {
        finishRegistration();
        co_return;
    }
    const QString failure = provider ? provider->errorMessage().value_or(QString()) : QString();
    if (namesTheCode(failure, CodeWord::ignored)) {
        m_code->setError(texts().invalidVerificationCode());
        showErrorMessage(this, texts().invalidVerificationCode());
        co_return;
    }
    showErrorMessage(this, failure.isEmpty() ? texts().registrationFailed() : failure);
}

void RegisterScreen::resendTapped() {
    if (!tapGuard(QStringLiteral("resend_code_button"), Millis(1000))) return;
    detach(resendSignupCode(), "resendSignupCode");
}

// Repeats the first request with the address and password still in the members. codeSent is called
// only on success, so a failed resend does not count as a new code. A missing provider ends it
// without a message.
QCoro::Task<> RegisterScreen::resendSignupCode() {
    QPointer guard(this);
    QPointer<ApiProvider> provider = api();
    if (!provider) co_return;
    const QString email = m_email.trimmed();
    const QString password = m_password;
    auto call = provider->sendRegistrationCode(email, password);
    const bool sent = co_await std::move(call);
    if (!guard || !isStillShown()) co_return;
    if (sent) {
        m_code->codeSent();
        showInfoMessage(this, texts().verificationCodeSent());
        co_return;
    }
    const QString failure = provider ? provider->errorMessage().value_or(QString()) : QString();
    showErrorMessage(this, failure.isEmpty() ? texts().registrationFailed() : failure);
}

// Leaves after a pause, so the success message can be seen first. A purchase gets true from the
// popped page; otherwise, or with nothing to pop, the router goes to the dashboard.
void RegisterScreen::finishRegistration() {
    showSuccessMessage(this, texts().registrationSuccessful());
    // The page is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would die with the temporary lambda during the wait.
    detach([](QPointer<RegisterScreen> page) -> QCoro::Task<> {
        co_await Clock::instance().sleep(kLeavePause);
        if (!page || !page->isStillShown()) co_return;
        auto* router = ui::Router::of(page);
        if (!router) co_return;
        if (page->m_fromPurchase && router->canPop()) router->popPage(page, true);
        else router->go(QStringLiteral("/dashboard"));
    }(this), "afterRegistration");
}

// During the code step, back returns to the form. From the form it leaves the page, with false for
// a purchase and otherwise for the profile.
void RegisterScreen::backPressed() {
    if (m_verifyStep) {
        detach(leaveVerifyStep(), "leaveVerifyStep");
        return;
    }
    auto* router = ui::Router::of(this);
    if (!router) return;
    if (m_fromPurchase && router->canPop()) router->pop(false);
    else router->go(QStringLiteral("/profile"));
}

// Plays the transition backwards before the stack switches. No rebuild is needed, as the form view
// is still there with its text.
QCoro::Task<> RegisterScreen::leaveVerifyStep() {
    QPointer guard(this);
    m_modeAnimation->reverse();
    co_await m_modeAnimation->whenSettled();
    // A second press on back during the transition starts this again; whichever call resumes later
    // finds m_verifyStep false and stops.
    if (!guard || !isStillShown() || !m_verifyStep) co_return;
    m_verifyStep = false;
    m_code->setError(QString());
    if (m_verify) m_verify->codeInput()->clear();
    if (m_views) m_views->setCurrentWidget(m_formView);
}

}  // namespace qm
