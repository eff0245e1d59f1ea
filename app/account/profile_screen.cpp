/*
 * Builds the profile page from fixed rows and four slots, and refills the slots when the account
 * state they show changes. build() makes the slots and ends in refreshState(), which picks
 * signed-in or signed-out content and records a text summary of what is shown. stateChanged()
 * compares that summary with a new one on a later turn of the event loop and refills only on a
 * difference. Tasks that wait for the service hold the page and the provider through QPointer and
 * test a pointer before using it again, since either object may be gone after a wait.
 */
#include "app/account/profile_screen.h"

#include "app/account/account_display_rules.h"
#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/confirm_dialog.h"
#include "app/account/language_tile.h"
#include "app/account/profile_account_card.h"
#include "app/account/profile_entry_row.h"
#include "app/account/profile_sections.h"
#include "app/account/profile_settings_entries.h"
#include "app/account/sign_in_card.h"
#include "app/account/theme_switch.h"
#include "app/community/ticket_unread_rules.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/kit/active_theme.h"
#include "app/kit/adaptive_frame.h"
#include "app/kit/brand_header.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/column_frame.h"
#include "app/kit/expandable_section_card.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/glue/screen_links.h"
#include "app/kit/header_card.h"
#include "app/kit/page_scaffold.h"
#include "app/kit/glue/tap_guard.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/kit/palettes.h"
#include "app/kit/responsive_metrics.h"
#include "common/log.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/clipboard.h"
#include "platform/toolkit/ui/lerp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace qm {
namespace {

using namespace std::chrono_literals;

const Logger kLog(QStringLiteral("[Profile] "));
constexpr Millis kPulse = 1200ms;
constexpr Millis kAfterLogout = 100ms;
constexpr Millis kCopiedNotice = 4s;
// The width from which the account card and its tiles stand side by side; below it they stack.
constexpr double kSideBySide = 760;
// The value of m_expandedSection while the about card is open; the string is empty while it is
// closed.
const QString kAbout = QStringLiteral("about");
// The sign-out's red, a little softened.
const QColor kLogoutRed = palette::color(palette::danger);
const QColor kOrdersAccent = palette::color(palette::brand::blue);
const QColor kDevicesAccent = palette::color(palette::brand::sky);

// Replaces what a slot of the page holds.
void fill(QWidget* slot, QWidget* content) {
    // The slots are QPointers, so a slot that was deleted with its page content arrives here as
    // null.
    if (!slot) return;
    auto* layout = slot->layout();
    if (!layout) {
        layout = new QVBoxLayout(slot);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // takeAt() hands over the layout item but not its widget, so both need their own deletion. The
    // widget is hidden at once and deleted later, because the refill may have been set off from
    // one of its own event handlers.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // Null content leaves the slot empty, which is how a signed-out page loses its rating and
    // logout rows.
    if (content) layout->addWidget(content);
}

}  // namespace

ProfileScreen::ProfileScreen(bool showLoginGuide) : AccountPage("profile-screen"), m_showLoginGuide(showLoginGuide) {}

bool ProfileScreen::isPulsing() const { return m_pulse && m_pulse->isAnimating(); }

void ProfileScreen::shown() {
    // The controller is made before the base class's shown() runs, so that a sign-in card built
    // from then on receives it instead of null.
    m_pulse = new ui::AnimationController(kPulse, this);
    followLoginGuide();
    AccountPage::shown();
}

void ProfileScreen::closed() {
    if (m_pulse) m_pulse->stop();
    AccountPage::closed();
}

// Only the exact text "true" turns the guide on; a missing or different value turns it off. When
// the flag has not changed, a route change neither restarts the pulse nor rebuilds the slots.
void ProfileScreen::routeStateChanged() {
    const bool guide = routeState().queryParameter(QStringLiteral("showLoginGuide")) == QLatin1String("true");
    if (std::exchange(m_showLoginGuide, guide) == guide) return;
    followLoginGuide();
    if (isStillShown()) refreshState();
}

void ProfileScreen::followLoginGuide() {
    // Before shown() there is no controller yet; shown() calls this again once it has made one, so
    // a guide flag set earlier still takes effect.
    if (!m_pulse) return;
    if (m_showLoginGuide) m_pulse->repeat(true);
    else m_pulse->stop();
}

void ProfileScreen::build() {
    QWidget* content = freshContent();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppLocalizations& t = texts();
    // Without a provider the page is just a notice. No slots are made on this path, and
    // refreshState() returns early as well.
    if (!api()) {
        auto* text = new Text(t.serviceUnavailable(), accountFont(16), Text::onSurface());
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(new BrandedPageBackground(text));
        return;
    }
    auto* header = new BrandHeader(t.profile(), {.bell = linkedNoticeBell(this),
                                                 .refreshKey = QStringLiteral("profile-refresh"),
                                                 .refreshTooltip = t.refresh(),
                                                 .onRefresh = [this] { detach(refreshProfile(), "refreshProfile"); }});

    // Only what depends on the account goes into slots. The header, settings and legal rows stay
    // in place during a refill, so refreshState() never has to rebuild the whole page.
    m_accountSlot = new QWidget;
    m_supportSlot = new QWidget;
    m_rateSlot = new QWidget;
    m_logoutSlot = new QWidget;

    auto* settingsRow = new QWidget;
    auto* settingsLine = new QHBoxLayout(settingsRow);
    settingsLine->setContentsMargins(0, 0, 0, 0);
    settingsLine->setSpacing(int(scaledSpacing(12)));
    settingsLine->addWidget(new ThemeSwitch(store(), t.light(), t.dark()), 1);
    settingsLine->addWidget(languageTile(store(), t), 1);

    QList<QWidget*> privacyRows = buildLegalEntries(this);
    // The support row sits in a slot after the legal rows because its unread dot can change while
    // they do not.
    privacyRows << m_supportSlot;
    // The open state is read from m_expandedSection, so a rebuilt page shows the about card as the
    // user left it.
    m_aboutCard = buildAboutCard(this, store(), m_expandedSection == kAbout, [this] { toggleAbout(); });

    auto* sections = profileSections(m_accountSlot, profileSection(t.settings(), {settingsRow}),
                                         profileSection(t.privacySupport(), privacyRows),
                                         profileSection(t.about(), {m_rateSlot, buildHomepageEntry(this), m_aboutCard}),
                                         m_logoutSlot);
    auto* column = new ColumnFrame({header, sections}, scaledSpacing(16));
    // The scaffold's refresh callback holds the page weakly and does nothing once the page is
    // gone.
    layout->addWidget(new PageScaffold(column, [page = QPointer(this)]() -> QCoro::Task<> {
        if (page) co_await page->refreshProfile();
    }));
    refreshState();
}

void ProfileScreen::stateChanged() {
    // Many notifications come in a burst (a refresh); the views follow once per turn, and
    // only when what they show has changed.
    if (std::exchange(m_statePending, true)) return;
    // With this as the context object, the timer is dropped if the page is destroyed first. The
    // flag is cleared before the comparison, so a notification raised during the refill queues
    // another check instead of being lost.
    QTimer::singleShot(0, this, [this] {
        m_statePending = false;
        if (isStillShown() && shownState() != m_shownState) refreshState();
    });
}

// Joins the values the slots depend on into one string for comparison. A new provider or settings
// value shown in a slot must be added here too, or stateChanged() will not notice when it changes.
// Without a provider the summary is empty.
QString ProfileScreen::shownState() const {
    const ApiProvider* provider = api();
    const SettingsStore* settings = store();
    if (!provider) return {};
    const QStringList parts{
        QString::number(provider->isAuthenticated()),
        QString::number(provider->isGuest()),
        provider->displayName(),
        provider->username().value_or(QString()),
        provider->email().value_or(QString()),
        provider->userId(),
        provider->registrationDate().value_or(QString()),
        membershipStatusLabel(provider->membership(), provider->isLoadingMembership()),
        QString::number(provider->isLoadingMembership()),
        QString::number(provider->devices().is_array() ? provider->devices().size() : 0),
        QString::number(m_showLoginGuide),
        QString::number(settings && anyTicketUnread(settings->cachedSupportTickets(), settings->ticketLastSeen()))};
    return parts.join(QLatin1Char('|'));
}

void ProfileScreen::refreshState() {
    if (!api() || !m_accountSlot) return;
    // The summary is recorded on each refill, whoever asked for it, so a queued stateChanged()
    // check does not repeat work that a direct call has just done.
    m_shownState = shownState();
    const bool signedIn = api()->isAuthenticated();
    fill(m_accountSlot, buildAccountSection());
    fill(m_supportSlot, buildSupportEntry());
    fill(m_rateSlot, signedIn ? buildRateSpeedEntry(this) : nullptr);
    fill(m_logoutSlot, signedIn ? buildLogoutRow() : nullptr);
    // A hidden widget takes no space in a Qt box layout, so the about section shows no gap where
    // the empty rating slot would be.
    m_rateSlot->setVisible(signedIn);
}

QWidget* ProfileScreen::buildAccountSection() {
    return api()->isAuthenticated() ? buildSignedInAccount() : buildSignedOutAccount();
}

QWidget* ProfileScreen::buildSignedInAccount() {
    const AppLocalizations& t = texts();
    ApiProvider& provider = *api();
    const bool guest = provider.isGuest();
    const bool byUsername = provider.hasUsername();
    // A guest has no account name to show. For others the username wins over the email, and the
    // label in the account line follows the same choice.
    QString account;
    if (guest) account = t.notAvailable();
    else account = byUsername ? provider.username().value_or(QString()) : provider.email().value_or(QString());
    const ProfileAccountContent content{
        .name = guest ? t.guest() : provider.displayName(),
        .manageLabel = t.accountInformation(),
        .accountLine = (byUsername ? t.username() : t.email()) + QStringLiteral(": ") + isolated(account),
        .idLine = t.userId() + QStringLiteral(": ") + isolated(maskAccountId(provider.userId())),
        .registeredLine = t.registered() + QStringLiteral(": ") + isolated(registrationDateText(provider.registrationDate())),
        .statusLabel = membershipStatusLabel(provider.membership(), provider.isLoadingMembership()),
        .membershipLoading = provider.isLoadingMembership()};
    // The card shows the masked account id, while its copy action goes to copyUserId(), which
    // copies the full one.
    auto* card = profileAccountCard(content, [this] { pushTo(QStringLiteral("/user")); }, [this] { copyUserId(); });

    // Device data that is not an array counts as zero, and with zero the tile shows the general
    // details text; three devices show "3".
    const qsizetype deviceCount = provider.devices().is_array() ? qsizetype(provider.devices().size()) : 0;
    // The route is captured as a bare pointer and read at the tap, long after this method returns,
    // so callers must pass string literals.
    const auto tile = [this](const char* key, const char16_t* icon, const QString& title, const QString& subtitle,
                             const char* route) {
        return profileEntryTile(QString::fromLatin1(key), ui::Icon::material(icon), title, subtitle,
                                [this, route] { pushTo(QString::fromLatin1(route)); });
    };
    auto* tiles = new QWidget;
    auto* grid = new QGridLayout(tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(int(scaledSpacing(10)));
    grid->addWidget(tile("profile-wallet-entry", u"account_balance_wallet", t.wallet(), t.viewDetails(), "/wallet"), 0, 0);
    grid->addWidget(tile("profile-orders-entry", u"receipt_long", t.orders(), t.viewDetails(), "/order"), 0, 1);
    grid->addWidget(tile("profile-devices-entry", u"devices", t.devices(),
                         deviceCount > 0 ? QString::number(deviceCount) : t.viewDetails(), "/device"), 1, 0);
    grid->addWidget(tile("profile-referral-entry", u"group", t.referral(), t.viewDetails(), "/referral"), 1, 1);
    return new AdaptiveFrame(card, tiles, 6, 4, kSideBySide);
}

QWidget* ProfileScreen::buildSignedOutAccount() {
    const AppLocalizations& t = texts();
    // The card shares the page's controller, so followLoginGuide() can start or stop the pulse
    // without rebuilding the card.
    auto* card = new SignInCard(t.guest(), t.authenticationRequiredFull(), m_pulse, m_showLoginGuide,
                                [this] { pushTo(QStringLiteral("/login")); });
    const auto tile = [this](const char* key, const char16_t* icon, const QString& title, const char* route,
                             std::optional<QColor> accent) {
        return profileEntryTile(QString::fromLatin1(key), ui::Icon::material(icon), title, texts().viewDetails(),
                                [this, route] { pushTo(QString::fromLatin1(route)); }, accent);
    };
    auto* tiles = new QWidget;
    auto* row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(scaledSpacing(10)));
    row->addWidget(tile("profile-wallet-entry", u"account_balance_wallet", t.wallet(), "/wallet", std::nullopt), 1);
    row->addWidget(tile("profile-orders-entry", u"receipt_long", t.orders(), "/order", kOrdersAccent), 1);
    row->addWidget(tile("profile-devices-entry", u"devices", t.devices(), "/device", kDevicesAccent), 1);
    row->addWidget(tile("profile-referral-entry", u"group", t.referral(), "/referral", std::nullopt), 1);
    return new ColumnFrame({card, new HeaderCard(t.accountInformation()), tiles}, scaledSpacing(12));
}

QWidget* ProfileScreen::buildSupportEntry() {
    const SettingsStore* settings = store();
    // The same test feeds shownState(), so reading or receiving a ticket changes the summary and
    // brings this row up to date.
    const bool unread = settings && anyTicketUnread(settings->cachedSupportTickets(), settings->ticketLastSeen());
    ListTile* row = profileEntryRow(QStringLiteral("profile-support-entry"), ui::Icon::material(u"support_agent"), texts().support(),
                                    [this] { supportEntryTapped(); }, std::nullopt, unread);
    if (unread) {
        // The dot is painted; this bare child is its view key for automation.
        auto* dot = new QWidget(row);
        dot->setObjectName(QStringLiteral("profile-support-unread"));
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return row;
}

QWidget* ProfileScreen::buildLogoutRow() {
    return profileEntryRow(QStringLiteral("profile-logout-entry"), ui::Icon::material(u"logout"), texts().logout(),
                           [this] {
                               // When the guard refuses a tap, no dialog opens; the dialog's
                               // confirm button has a guard key of its own in performLogout().
                               if (tapGuard(QStringLiteral("logout_button"))) showLogoutDialog();
                           },
                           kLogoutRed);
}

void ProfileScreen::toggleAbout() {
    // Opening and closing changes the existing card directly, with no refill, as the about card is
    // not in a slot.
    m_expandedSection = m_expandedSection == kAbout ? QString() : kAbout;
    if (m_aboutCard) m_aboutCard->setExpanded(m_expandedSection == kAbout);
}

void ProfileScreen::copyUserId() {
    if (!api()) return;
    ui::Clipboard::setText(api()->userId());
    tapHaptic();
    showInfoMessage(this, texts().uidCopied(), std::nullopt, kCopiedNotice);
}

void ProfileScreen::supportEntryTapped() {
    if (!api()) {
        showErrorMessage(this, texts().serviceUnavailable());
        return;
    }
    // Signed-out users are sent back to this page with the guide query, which routeStateChanged()
    // turns into the pulsing sign-in card.
    if (api()->isAuthenticated()) {
        pushTo(QStringLiteral("/support"));
        return;
    }
    showWarningMessage(this, texts().loginToContinue());
    goTo(QStringLiteral("/profile?showLoginGuide=true"));
}

// The account data comes first because the ticket step runs only for a signed-in user, and the
// account refresh may change that. The final refreshState() does not wait for a notification and
// runs only if the page is still shown.
QCoro::Task<> ProfileScreen::refreshProfile() {
    QPointer guard(this);
    QPointer<ApiProvider> provider = api();
    if (!provider) co_return;
    auto data = refreshProfileData(provider);
    co_await std::move(data);
    if (!guard || !provider) co_return;
    auto tickets = refreshTicketCache(provider);
    co_await std::move(tickets);
    if (guard && isStillShown()) refreshState();
}

// The caller must pass a live provider, as the first call is made unchecked. No page member is
// used here, so the steps can go on after the page is gone; the provider is tested again before
// each later step.
QCoro::Task<> ProfileScreen::refreshProfileData(QPointer<ApiProvider> provider) {
    co_await provider->refreshAccount();
    // The sign-in state is read after the account refresh, so a session that ended there skips the
    // four calls that need one.
    if (provider && provider->isAuthenticated()) {
        co_await provider->refreshMembership();
        if (provider) co_await provider->loadDevices();
        if (provider) co_await provider->loadReferralCode();
        if (provider) co_await provider->loadReferralStats();
    }
    if (provider) co_await provider->refreshConfig();
}

QCoro::Task<> ProfileScreen::refreshTicketCache(QPointer<ApiProvider> provider) {
    if (!provider || !provider->isAuthenticated()) co_return;
    QPointer guard(this);
    // The ticket cache is an extra: an exception is only logged, and refreshProfile() still goes
    // on to update the page.
    try {
        auto load = provider->loadSupportTickets();
        const Result<Json> tickets = co_await std::move(load);
        // A failed load keeps the cached tickets (and their unread dot) as they were.
        if (!tickets || !tickets->is_array() || !guard) co_return;
        if (QPointer<SettingsStore> settings = store()) {
            const Json list = *tickets;
            co_await settings->saveSupportTickets(list);
        }
    } catch (const std::exception& failure) {
        kLog.debug(QStringLiteral("Support ticket cache refresh skipped: ") + QString::fromUtf8(failure.what()));
    }
}

void ProfileScreen::showLogoutDialog() {
    if (!api()) return;
    const AppLocalizations& t = texts();
    // The guest flag is read once and handed on to performLogout(), so the logout matches the
    // warning the user confirmed even if the account changes while the dialog is open.
    const bool guest = api()->isGuest();
    ConfirmDialog::open(this, QStringLiteral("logout"), ui::Icon::material(u"logout"),
                        {t.logout(), guest ? t.guestDataWarning() : t.confirmLogout(), t.cancel(), t.logout()},
                        [page = QPointer(this), guest](ConfirmDialog* dialog) {
                            if (page) detach(page->performLogout(dialog, guest), "logout");
                        });
}

QCoro::Task<> ProfileScreen::performLogout(QPointer<ConfirmDialog> dialog, bool guest) {
    // A repeated confirm that the guard refuses ends here, before a second logout call is made.
    if (!tapGuard(QStringLiteral("logout_confirm_button"), Millis(1000))) co_return;
    if (dialog) dialog->close();
    QPointer guard(this);
    QPointer<ApiProvider> provider = api();
    if (!provider) co_return;
    auto call = provider->logout(guest);
    const Json answer = co_await std::move(call);
    if (!guard) co_return;
    // The slots switch to the signed-out view straight away, ahead of the short pause and the
    // message.
    if (isStillShown()) refreshState();
    co_await Clock::instance().sleep(kAfterLogout);
    // After the pause the page may be deleted or no longer shown; then there is no message and no
    // navigation.
    if (!guard || !isStillShown()) co_return;
    const QString message = readText(answer, "message").value_or(QString());
    // An answer without a readable code counts as -1 and so as a failure; only 0 is success. The
    // page stays on its route, and an empty message is replaced by a fixed text.
    if (readInt(answer, "code", -1).value_or(-1) != 0) {
        showErrorMessage(this, message.isEmpty() ? QStringLiteral("Logout failed") : message);
        co_return;
    }
    // Signed out here, but the service may still count this computer as signed in.
    if (!readBool(answer, "revoked", true).value_or(true)) showWarningMessage(this, message);
    else showSuccessMessage(this, texts().loggedOutSuccessfully());
    // The plain path carries no guide query, so routeStateChanged() turns off a login guide that
    // was still on.
    goTo(QStringLiteral("/profile"));
}

}  // namespace qm
