/*
 * Runs a four-tab page over a shared data provider. build() creates the frame once; after that,
 * provider, theme and language changes go through rebuild(), which marks the tabs stale and
 * refills the one on screen. Selecting a tab shows what the provider already holds and starts an
 * animation; when that settles the tab's data is loaded, and the provider's change signal brings
 * the result back into rebuild(). Buttons on the cards return through the callbacks made in
 * actions(). shown() must come first, because it creates the animations and calls build().
 * Coroutines that touch the page after an await first check that it still exists.
 */
#include "app/community/referral_screen.h"

#include "app/community/referral_card.h"
#include "app/community/referral_links.h"
#include "app/community/referral_poster.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/brand_header.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/icon_button.h"
#include "app/kit/tab_bar.h"
#include "app/kit/text.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/test_environment.h"
#include "app/kit/glue/tlx_messenger.h"
#include "common/async.h"
#include "common/clock.h"
#include "platform/sharing/photo_gallery.h"
#include "platform/sharing/share_sheet.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/clipboard.h"
#include "platform/toolkit/ui/curve.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/router.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace qm {
namespace {

constexpr char kAlbum[] = "Quillmoor";
constexpr Millis kTabChange{300};
constexpr Millis kEntry{500};
constexpr Millis kRise{1200};
// Extra top margin at the start of the entry rise, before any scaling; updateRise() shrinks it to
// 0.
constexpr double kRiseFrom = 30;
constexpr double kPosterMaxWidth = 360;

QScrollArea* tabView(const char* name) {
    auto* view = new QScrollArea;
    view->setObjectName(QString::fromLatin1(name));
    view->setWidgetResizable(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The empty placeholder keeps view->widget() non-null until fillTab() replaces it. It has no
    // layout, so updateRise() leaves its margins alone.
    view->setWidget(new QWidget);
    view->widget()->setAutoFillBackground(false);
    applyAppScrollBehavior(view);
    return view;
}

}  // namespace

ReferralScreen::ReferralScreen(QWidget* parent) : ui::Page(parent) { setObjectName(QStringLiteral("referral-screen")); }

ReferralScreen::~ReferralScreen() = default;

ReferralPoster* ReferralScreen::poster() const { return m_posterKey; }

// Resets the tab and period before build(), which reads both. The animations also exist before
// build(), because filling the first tab ends in updateRise(), which does nothing without them.
// They start last, once there are widgets to move.
void ReferralScreen::shown() {
    m_tab = 0;
    m_earningsPeriod = QStringLiteral("month");
    m_entry = new ui::AnimationController(kEntry, this);
    m_rise = new ui::AnimationController(kRise, this);
    m_tabAnimation = new ui::AnimationController(kTabChange, this);
    connect(m_tabAnimation, &ui::AnimationController::settled, this, &ReferralScreen::onReferralTabChanged);
    build();
    connect(m_entry, &ui::AnimationController::valueChanged, this, &ReferralScreen::updateRise);
    connect(m_rise, &ui::AnimationController::valueChanged, this, &ReferralScreen::updateRise);
    m_entry->forward(0);
    m_rise->forward(0);
}

// The first tab is set without a tab animation, so no settled signal would load it; its load
// starts here instead.
void ReferralScreen::afterFirstFrame() { detach(loadReferralTab(0), "referral tab"); }

void ReferralScreen::closed() {
    // Without a provider build() connected nothing to it, so there is nothing to cut.
    if (m_api) disconnect(m_api, nullptr, this, nullptr);
    disconnect(&ActiveTheme::instance(), nullptr, this, nullptr);
    if (m_tabAnimation) m_tabAnimation->stop();
}

// Meant to run once per page: it installs the top-level layout, and Qt refuses a second one on the
// same widget. Labels are created empty and get their words in rebuild(), so a language change
// uses the same path as the first fill.
void ReferralScreen::build() {
    updateResponsiveMetrics(this);
    m_api = findApiProvider(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const AppLocalizations* texts = catalogueOf(this);
    const ColorScheme& colors = ActiveTheme::instance().colors();

    // With no provider the page is only an icon and a message. Returning here leaves m_stack null,
    // which rebuild(), fillTab()'s callers, updateRise() and changeEvent() test before they touch
    // any widget.
    if (!m_api) {
        auto* column = new QWidget;
        column->setObjectName(QStringLiteral("referral-unavailable"));
        auto* layout = new QVBoxLayout(column);
        layout->addStretch(1);
        layout->addWidget(new ui::IconView(ui::Icon::material(u"error_outline"), 48, ui::withOpacity(colors.onSurface, 0.3)), 0,
                          Qt::AlignHCenter);
        layout->addSpacing(int(scaledSpacing(16)));
        layout->addWidget(referralLabel(texts ? texts->serviceUnavailable() : QString(), 15, QFont::Normal, Text::onSurface(0.5)),
                          0, Qt::AlignHCenter);
        layout->addStretch(1);
        outer->addWidget(new BrandedPageBackground(column));
        return;
    }

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(scaledPaddingOnly(16, 12, 16, 8).toMargins());
    header->addWidget(new IconButton(QStringLiteral("referral-back"), ui::Icon::material(u"arrow_back"), IconButtonStyle::headerBack(22), [this] {
        if (auto* router = ui::Router::of(this)) router->pop();
    }));
    m_title = referralLabel(QString(), 20, QFont::Bold, Text::onSurface());
    m_title->setObjectName(QStringLiteral("referral-title"));
    header->addWidget(m_title, 1);
    m_refresh = new IconButton(QStringLiteral("referral-refresh"), ui::Icon::material(u"refresh"), IconButtonStyle::headerAction(),
                               [this] { detach(refreshReferralScreen(), "referral refresh"); });
    header->addWidget(m_refresh);
    layout->addLayout(header);

    m_tabs = new TabBar(TabBarKind::pill, QStringList(kTabCount, QString()));
    m_tabs->setObjectName(QStringLiteral("referral-tabs"));
    m_tabs->setTabKeys({QStringLiteral("referral-tab-0"), QStringLiteral("referral-tab-1"), QStringLiteral("referral-tab-2"),
                        QStringLiteral("referral-tab-3")});
    // Set before currentChanged is connected, so opening the page does not pass through
    // selectTab().
    m_tabs->setCurrentIndex(m_tab, ui::Animate::No);
    connect(m_tabs, &TabBar::currentChanged, this, &ReferralScreen::selectTab);
    layout->addWidget(m_tabs);

    m_stack = new QStackedWidget;
    // The order must match the tab numbers in ReferralTabLoader, 0 to 3: one index picks the view,
    // the content built for it and the data loaded for it.
    m_tabViews = {tabView("referral-overview"), tabView("referral-rewards"), tabView("referral-network"), tabView("referral-earnings-tab")};
    for (QScrollArea* view : m_tabViews) m_stack->addWidget(view);
    // Only the overview and rewards tabs fade in, the same two that updateRise() walks; the other
    // two have no opacity effect.
    for (int i : {0, 1}) m_tabViews[std::size_t(i)]->setGraphicsEffect(new QGraphicsOpacityEffect);
    m_spinner = new LoadingSpinner(24, std::nullopt, 2.5);
    m_spinner->setObjectName(QStringLiteral("referral-spinner"));
    m_body = new QStackedWidget;
    // Page 0 of the body is the tabs and page 1 the spinner; rebuild() chooses by these numbers.
    static_cast<QStackedWidget*>(m_body)->addWidget(m_stack);
    static_cast<QStackedWidget*>(m_body)->addWidget(m_spinner);
    layout->addWidget(m_body, 1);

    auto* pull = new PullToRefresh(column, [this] { return refreshReferralScreen(); }, QString::fromLatin1(BrandHeader::kLogoAsset));
    outer->addWidget(new BrandedPageBackground(pull));
    // Loads hand nothing back to the page directly. This signal is how fresh data reaches the
    // cards.
    connect(m_api, &ApiProvider::changed, this, &ReferralScreen::rebuild);
    // The tabs' cards and labels take the theme's colours when they are made.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ReferralScreen::rebuild);
    rebuild();
}

void ReferralScreen::changeEvent(QEvent* event) {
    // A language event can arrive before build() has run, or on a page without a provider, when
    // there are no labels to rewrite.
    if (event->type() == QEvent::LanguageChange && m_api && m_stack) rebuild();
    ui::Page::changeEvent(event);
}

// Each callback holds a guarded pointer, so a card that outlives the page calls nothing. The
// sharing and saving methods take their strings by value, which gives the coroutine its own copies
// once the callback's references have gone.
ReferralActions ReferralScreen::actions() {
    QPointer<ReferralScreen> page(this);
    ReferralActions actions;
    actions.copyLink = [page](const QString& link) {
        if (page) page->copyReferralLink(link);
    };
    actions.copyCode = [page](const QString& code) {
        if (page) page->copyReferralCode(code);
    };
    actions.shareLink = [page](const QString& code, const QString& link) {
        if (page) detach(page->shareReferralLink(code, link), "share referral link");
    };
    actions.sharePoster = [page](const QString& link, const QString& code) {
        if (page) detach(page->sharePosterImage(link, code), "share poster");
    };
    actions.savePoster = [page](const QString& code) {
        if (page) detach(page->savePosterToGallery(code), "save poster");
    };
    return actions;
}

void ReferralScreen::rebuild() {
    const AppLocalizations* texts = catalogueOf(this);
    if (!texts || !m_api || !m_stack) return;
    updateResponsiveMetrics(this);
    m_title->setText(texts->referral());
    m_refresh->setTooltip(texts->refresh());
    m_tabs->setLabels({texts->overview(), texts->rewards(), texts->network(), texts->earnings()});

    // The spinner replaces the tabs only while there is nothing to show. A reload with a code
    // already known, or with entries already present, keeps the tabs on screen.
    const bool spinning = m_api->isLoading() && m_api->referralCode().isEmpty() && m_api->referralEntries().empty();
    static_cast<QStackedWidget*>(m_body)->setCurrentIndex(spinning ? 1 : 0);

    // Only the tab shown is built now; the others when they are next selected.
    m_stale.set();
    fillTab(m_tab);
}

// Replaces the whole content of one tab, but only if its stale bit is set. For example, a rebuild
// on tab 0 marks 0 to 3 and fills 0; selecting 2 then fills 2, and going back to 0 reuses its
// widgets because its bit is already clear.
void ReferralScreen::fillTab(int index) {
    const AppLocalizations* texts = catalogueOf(this);
    if (!texts || !m_api || !m_stale[std::size_t(index)]) return;
    m_stale[std::size_t(index)] = false;
    const ReferralActions act = actions();
    QList<QWidget*> parts;
    int gap = 16;
    bool sideBySide = false;
    switch (index) {
    case ReferralTabLoader::kOverview:
        // The poster builder points m_posterKey at the new poster. If there is no poster to build
        // it leaves the pointer alone, and the pointer becomes null when setWidget() deletes the
        // old content below.
        parts = {buildCurrentTierCard(*texts, *m_api, act), buildReferralPosterCard(*texts, *m_api, act, m_posterKey)};
        // When isNotUnderTest() holds, the tier card and the poster share a row; otherwise they
        // stack in a column.
        sideBySide = isNotUnderTest();
        break;
    case ReferralTabLoader::kRewards: parts = {buildTierTab(*texts, *m_api)}; break;
    case ReferralTabLoader::kNetwork: parts = {buildTeamTab(*texts, *m_api)}; break;
    default: {
        QPointer<ReferralScreen> page(this);
        parts = {buildEarningsCard(*texts, *m_api, m_earningsPeriod,
                                   [page](const QString& period) {
                                       // Picking the period already shown changes nothing and
                                       // costs no rebuild.
                                       if (!page || page->m_earningsPeriod == period) return;
                                       page->m_earningsPeriod = period;
                                       // After the picker's own signal has returned: the rebuild replaces it.
                                       QMetaObject::invokeMethod(page, &ReferralScreen::rebuild, Qt::QueuedConnection);
                                   }),
                 buildCommissionRecords(*texts, *m_api)};
        gap = 20;
    }
    }
    QScrollArea* view = m_tabViews[std::size_t(index)];
    // Read before setWidget() deletes the old content and written back afterwards, within whatever
    // range the bar has by then, so that new data need not send the reader to the top.
    const int scrolled = view->verticalScrollBar()->value();
    auto* content = new QWidget;
    QBoxLayout* layout = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout(content)) : new QVBoxLayout(content);
    const double side = scaledSpacing(16);
    layout->setContentsMargins(int(side), int(side), int(side), int(side));
    layout->setSpacing(int(scaledSpacing(gap)));
    // In a row each card keeps its own height at the top; in a column no alignment is given, so
    // cards take the full width.
    for (QWidget* part : parts) layout->addWidget(part, 0, sideBySide ? Qt::AlignTop : Qt::Alignment());
    if (sideBySide && parts.size() == 2) {
        layout->setStretch(0, 1);
        parts[1]->setMaximumWidth(int(kPosterMaxWidth));
        // min(360, 280) is 280, so the poster stays between 280 and 360 wide and the tier card,
        // with the only stretch, takes the rest.
        parts[1]->setMinimumWidth(std::min(int(kPosterMaxWidth), 280));
    }
    // Takes up spare height, so cards shorter than the view stay at the top instead of spreading
    // out.
    if (!sideBySide) layout->addStretch(1);
    view->setWidget(content);
    // A scroll area fills the widget it is given with the window's grey; the page's branded
    // background shows through instead, as on the other tabs.
    content->setAutoFillBackground(false);
    view->verticalScrollBar()->setValue(scrolled);
    // The new content has its resting margins. Applying the current offset keeps a rebuild during
    // the entry animation from making the cards jump.
    updateRise();
}

// Applies the entry animation to the first two tabs as opacity and top margin. With a side margin
// of 16, the top margin runs from 16 + 30 = 46 at the start to 16 at the end, while the fade is
// complete once the entry value reaches 0.6.
void ReferralScreen::updateRise() {
    if (!m_entry || !m_rise || !m_stack) return;
    const double fade = ui::Curve::easeOut().interval(0, 0.6).transform(m_entry->value());
    const double rise = kRiseFrom * (1 - ui::Curve::easeOutCubic().transform(m_rise->value()));
    for (int i : {0, 1}) {
        QScrollArea* view = m_tabViews[std::size_t(i)];
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect())) effect->setOpacity(fade);
        if (QWidget* content = view->widget(); content && content->layout()) {
            const double side = scaledSpacing(16);
            content->layout()->setContentsMargins(int(side), int(side + rise), int(side), int(side));
        }
    }
}

// m_tab changes first, so when the tab bar reports the new index back through currentChanged, the
// repeat call stops at index == m_tab. The tab is filled before the stack turns to it, so old
// content is not shown.
void ReferralScreen::selectTab(int index) {
    if (index < 0 || index >= kTabCount || index == m_tab || !m_stack) return;
    m_tab = index;
    fillTab(index);
    m_stack->setCurrentIndex(index);
    m_tabs->setCurrentIndex(index);
    // The tab's data loads when the change has finished animating.
    m_tabAnimation->forward(0);
}

void ReferralScreen::onReferralTabChanged() {
    // A settle reported while a newer run is under way is ignored. The load uses m_tab as it is
    // now, so tapping quickly through tabs 1, 2 and 3 ends with a load for 3.
    if (m_tabAnimation->isAnimating()) return;
    detach(loadReferralTab(m_tab), "referral tab");
}

QCoro::Task<> ReferralScreen::loadReferralTab(int index, bool force) {
    // The loader touches nothing of the page once its loads have started.
    co_await m_loader.loadReferralTab(ReferralLoads::of(m_api), index, force);
}

// Forgetting the loaded tabs makes the others load again when next selected, while the current one
// is forced now. The closing rebuild() refreshes the cards even if the provider signalled no
// change.
QCoro::Task<> ReferralScreen::refreshReferralScreen() {
    QPointer guard(this);
    m_loader.forgetAll();
    co_await loadReferralTab(m_tab, true);
    if (guard && isStillShown()) rebuild();
}

void ReferralScreen::copyReferralLink(const QString& link) {
    ui::Clipboard::setText(link);
    tapHaptic();
    if (const AppLocalizations* texts = catalogueOf(this); texts && isStillShown()) showSuccessMessage(this, texts->linkCopied());
}

void ReferralScreen::copyReferralCode(const QString& code) {
    ui::Clipboard::setText(code);
    tapHaptic();
    if (const AppLocalizations* texts = catalogueOf(this); texts && isStillShown()) showSuccessMessage(this, texts->codeCopied());
}

// The area the share sheet is anchored to, in window coordinates: the overview tab, or a single
// pixel at the origin when that tab does not exist or has no size yet.
QRect ReferralScreen::shareAnchor() const {
    const QWidget* tab = m_tabViews[0];
    if (tab && !tab->size().isEmpty()) return QRect(tab->mapTo(window(), QPoint()), tab->size());
    return QRect(0, 0, 1, 1);
}

QByteArray ReferralScreen::capturePoster() {
    const AppLocalizations* texts = catalogueOf(this);
    if (!texts) return {};
    // Another selected tab hides the poster, and there is none at all without a bonus; both cases
    // end here. Without a text catalogue the result is empty and no message is shown.
    if (!m_posterKey || !m_posterKey->isVisibleTo(this)) {
        showErrorMessage(this, texts->captureQrFailed());
        return {};
    }
    QByteArray bytes = m_posterKey->capturePng(m_posterKey->capturePixelRatio());
    if (bytes.isEmpty()) showErrorMessage(this, texts->failedGenerateImage());
    return bytes;
}

QCoro::Task<> ReferralScreen::sharePosterImage(QString link, QString code) {
    QPointer guard(this);
    // Captured before the first await, while the poster is still there to be drawn.
    const QByteArray bytes = capturePoster();
    if (bytes.isEmpty()) co_return;
    sharing::ShareRequest request{link, {{bytes, QStringLiteral("image/png"), posterFileName(code)}}, shareAnchor()};
    const auto status = co_await sharing::ShareSheet::share(this, std::move(request));
    // The page may be closed or destroyed while the sheet is open, so nothing of it is used before
    // this check.
    if (!guard || !isStillShown()) co_return;
    if (!status) {
        if (const AppLocalizations* texts = catalogueOf(this)) showErrorMessage(this, texts->failedToShare(status.error().message));
        co_return;
    }
    // Saved under an unused name, which may not be the one asked for: say which.
    const AppLocalizations* texts = catalogueOf(this);
    if (texts && !status->savedFiles.isEmpty()) showSuccessMessage(this, texts->fileSavedAs(QFileInfo(status->savedFiles.front()).fileName()));
}

QCoro::Task<> ReferralScreen::shareReferralLink(QString code, QString link) {
    QPointer guard(this);
    const AppLocalizations* texts = catalogueOf(this);
    if (!texts) co_return;
    sharing::ShareRequest request{referralLinkShareText(texts->referralCodeLabel(), code, link), {}, shareAnchor()};
    const auto status = co_await sharing::ShareSheet::share(this, std::move(request));
    if (!guard || !isStillShown()) co_return;
    // A successful share of the link says nothing; only a failure is reported.
    if (status) co_return;
    if (const AppLocalizations* shown = catalogueOf(this)) showErrorMessage(this, shown->failedToShare(status.error().message));
}

QCoro::Task<> ReferralScreen::savePosterToGallery(QString code) {
    const AppLocalizations* texts = catalogueOf(this);
    if (!texts) co_return;
    sharing::PhotoGallery& gallery = sharing::PhotoGallery::shared();
    // Access is settled before the poster is drawn, and is requested only if it is not already
    // held. Unlike the share methods this one has no co_await, so it runs straight through with
    // one catalogue lookup.
    if (!gallery.hasAccess() && !gallery.requestAccess()) {
        if (isStillShown()) showErrorMessage(this, texts->savePermissionDenied());
        co_return;
    }
    const QByteArray bytes = capturePoster();
    if (bytes.isEmpty()) co_return;
    const auto saved = gallery.saveImage(bytes, QString::fromLatin1(kAlbum), posterGalleryName(code, Clock::instance().nowUtcMs()));
    if (!isStillShown()) co_return;
    if (saved) showSuccessMessage(this, texts->qrCodeSavedToGallery());
    else showErrorMessage(this, texts->failedToSave(saved.error().message));
}

}  // namespace qm
