/*
 * Builds the profile page's rows for legal texts, rating and homepage, and its about card, and
 * handles their taps. The builders take the page as a plain pointer, but the callbacks keep it in
 * a QPointer and do nothing once it is gone. The provider and settings store for the legal texts
 * are looked up at the tap, so they are the ones in use then. The about card passes its taps
 * through aboutIconTapped(), which counts them before it calls the page's toggle.
 */
#include "app/account/profile_settings_entries.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/legal_documents.h"
#include "app/account/profile_entry_row.h"
#include "app/account/texts_of.h"
#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/kit/expandable_section_card.h"
#include "app/kit/glue/external_url.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/glue/screen_links.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/kit/responsive_metrics.h"
#include "common/async.h"
#include "common/build_settings.h"
#include "platform/toolkit/ui/asset_image.h"
#include "platform/toolkit/ui/router.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace qm {
namespace {

using namespace std::chrono_literals;

constexpr Millis kDeveloperNotice = 3s;
// The tap count at which the developer notice appears.
constexpr int kLogTapsToShow = 5;

// The page is held weakly because it may close while the address is being opened; a failure then
// goes unreported, as there is no place left to show the message.
QCoro::Task<> openWebsiteSteps(QPointer<QWidget> page, QUrl address) {
    auto open = openExternalUrl(address);
    const bool opened = co_await std::move(open);
    if (!opened && page) showErrorMessage(page, textsOf(page).serviceUnavailable());
}

}  // namespace

QList<QWidget*> buildLegalEntries(QWidget* page) {
    const AppLocalizations& t = textsOf(page);
    QPointer<QWidget> context(page);
    auto* terms = profileEntryRow(QStringLiteral("profile-terms-entry"), ui::Icon::material(u"menu_book"), t.termsOfUse(), [context] {
        if (context) detach(openUserAgreement(context, findApiProvider(context), findSettingsStore(context)), "openUserAgreement");
    });
    auto* privacy = profileEntryRow(QStringLiteral("profile-privacy-entry"), ui::Icon::material(u"shield"), t.privacyPolicy(), [context] {
        if (context) detach(openPrivacyPolicy(context, findApiProvider(context), findSettingsStore(context)), "openPrivacyPolicy");
    });
    return {terms, privacy};
}

QWidget* buildRateSpeedEntry(QWidget* page) {
    QPointer<QWidget> context(page);
    return profileEntryRow(QStringLiteral("profile-rate-speed-entry"), ui::Icon::material(u"speed"), textsOf(page).rateSpeed(), [context] {
        if (context) openRatingSheet(context);
    });
}

QWidget* buildHomepageEntry(QWidget* page) {
    QPointer<QWidget> context(page);
    return profileEntryRow(QStringLiteral("profile-homepage-entry"), ui::Icon::material(u"public"), textsOf(page).homepage(), [context] {
        if (context) openWebsite(context);
    });
}

void openWebsite(QWidget* page) {
    toggleHaptic();
    const QString address = buildSettings().websiteUrl;
    // The .invalid ending is reserved and never resolves, so a build set to such an address gets a
    // notice instead of a browser page that cannot load.
    if (address.contains(QLatin1String(".example.invalid"))) {
        showInfoMessage(page, QStringLiteral("Local demo only — no Tarbeck website is configured."));
        return;
    }
    detach(openWebsiteSteps(page, QUrl(address)), "openWebsite");
}

// Returns the card without a parent, so the caller must place it in a layout. The card starts in
// the given state; later changes come through the toggle, which the caller supplies.
ExpandableSectionCard* buildAboutCard(QWidget* page, SettingsStore* store, bool expanded, std::function<void()> toggle) {
    const AppLocalizations& t = textsOf(page);
    const int side = int(std::round(scaledSpacing(40)));
    auto* logo = new ui::AssetImage(QStringLiteral("assets/logo.png"), QSize(side, side));
    logo->setCornerRadius(scaledSpacing(12));
    logo->setFixedSize(side, side);
    auto* identity = new QVBoxLayout;
    identity->addWidget(new Text(t.appName(), accountFont(15, QFont::DemiBold), Text::onSurface()));
    // The version line is left out when there is no store or the store has no version, so no bare
    // label appears.
    if (store && !store->appVersion().isEmpty()) {
        auto* version = new Text(t.version() + QLatin1Char(' ') + store->appVersion(), accountFont(13),
                                        Text::onSurface(0.6));
        version->setObjectName(QStringLiteral("profile-about-version"));
        identity->addWidget(version);
    }
    auto* head = new QHBoxLayout;
    head->setSpacing(int(scaledSpacing(12)));
    head->addWidget(logo);
    head->addLayout(identity, 1);
    auto* intro = new Text(t.securityProtocolIntro(t.appName()), accountFont(14), Text::onSurface(0.65));
    intro->setWordWrap(true);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(scaledPaddingOnly(0, 16).toMargins());
    column->setSpacing(int(scaledSpacing(16)));
    column->addLayout(head);
    column->addWidget(intro);

    QPointer<QWidget> context(page);
    // The store may go before the card does. A tap then passes null, and aboutIconTapped() skips
    // the counting but still toggles.
    QPointer<SettingsStore> target(store);
    auto* card = new ExpandableSectionCard({.icon = ui::Icon::material(u"shield"),
                                            .title = t.aboutApp(t.appName()),
                                            .isExpanded = expanded,
                                            .onToggle = [context, target, toggle = std::move(toggle)] {
                                                if (context) aboutIconTapped(context, target, toggle);
                                            },
                                            .body = body,
                                            .badgeStyle = true,
                                            .badgeKey = QStringLiteral("profile-about-icon-box")});
    card->setObjectName(QStringLiteral("profile-about-entry"));
    return card;
}

void aboutIconTapped(QWidget* page, SettingsStore* store, const std::function<void()>& toggle) {
    toggleHaptic();
    if (store) {
        // The count moves at once; only the stored flag is written later.
        detach(store->registerLogTap(), "registerLogTap");
        // The test is for equality, so the notice comes on the fifth tap and not again on the
        // sixth. It relies on the call above having already raised the count, and it also needs
        // the store to have service logs turned on.
        if (store->logTapCount() == kLogTapsToShow && store->showServiceLogs()) {
            // The notice's button can be pressed after the page has closed, so its action checks
            // the page and the router before it navigates.
            QPointer<QWidget> context(page);
            showInfoMessage(page, textsOf(page).developerModeActivated(),
                            MessageAction{textsOf(page).goToDashboard(), [context] {
                                              tapHaptic();
                                              if (auto* router = context ? ui::Router::of(context) : nullptr) {
                                                  router->go(QStringLiteral("/dashboard"));
                                              }
                                          }},
                            kDeveloperNotice);
        }
    }
    // The toggle runs on each tap, counted or not, so five taps on a closed card leave it open.
    if (toggle) toggle();
}

}  // namespace qm
