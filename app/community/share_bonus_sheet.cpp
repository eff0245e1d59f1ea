/*
 * Shows a modal sheet with a list of share targets and runs the chosen share through to the bonus
 * claim. Pressing the share button starts shareToTarget, which resolves the referral code, loads
 * the links, copies all it needs into a ShareJob and closes the sheet. runShare then opens the
 * system sheet or a target's address, sets shareCompletedFlag and claims the bonus. The work is
 * made of coroutines that outlive the widget, so sheet, provider and host are held through
 * QPointer and checked again after a wait.
 */
#include "app/community/share_bonus_sheet.h"

#include "app/community/referral_links.h"
#include "app/community/share_completed_flag.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/kit/active_theme.h"
#include "app/kit/column_frame.h"
#include "app/kit/glue/external_url.h"
#include "app/kit/list_tile.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/padded_list_view.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/button.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/kit/type_scale.h"
#include "app/kit/palettes.h"
#include "common/async.h"
#include "common/build_settings.h"
#include "common/log.h"
#include "platform/sharing/share_sheet.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_sheet.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/url_launcher.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace qm {
namespace {

const Logger kLog(QStringLiteral("[Share] "));
const QColor kPurple = palette::color(palette::share::system);
constexpr double kTopRadius = 24;
constexpr QSizeF kHandle{40, 4};
constexpr double kAboveHandle = 12;
constexpr double kBelowHandle = 20;
constexpr double kHeightShare = 0.75;

struct Target {
    ui::Icon icon;
    QColor color;
    const char* name;        // the system target's name comes from the catalogue
    const char* templateId;  // none for the system share sheet
};

// The order matters: index 0 is the system share sheet, which runShare handles on its own path and
// applyTexts names from the catalogue. The other entries need a templateId that is a key of
// shareTargetTemplates(). The tiles are built in this order, so one index serves both lists.
const std::array<Target, 3>& targets() {
    static const std::array<Target, 3> list{{
        {ui::Icon::material(u"share"), kPurple, "", nullptr},
        {ui::Icon::fromCodePoint(ui::IconFamily::faBrands, 0xF232), palette::color(palette::share::whatsapp), "WhatsApp", "whatsapp"},
        {ui::Icon::fromCodePoint(ui::IconFamily::faBrands, 0xF2C6), palette::color(palette::share::telegram), "Telegram", "telegram"},
    }};
    return list;
}

// A target: its icon on a tinted circle and its name; the selected one is tinted and bordered in
// purple and carries a purple check mark.
ListTileStyle shareTargetStyle(const AppTheme& theme, const QColor& color, bool selected) {
    ListTileStyle style = plainListTileStyle(theme);
    style.padding = scaledPaddingAll(12);
    style.leadingBox = scaledSpacing(40);
    style.leadingRadius = style.leadingBox / 2;
    style.leadingIconSize = scaledIconSize(22);
    style.leadingColor = color;
    style.leadingFill = ui::withOpacity(color, 0.1);
    style.titleFont = textFont(TextRole::title, QFont::Medium);
    style.chevronSize = scaledIconSize(22);
    style.trailingIconColor = kPurple;
    style.surface.radius = scaledSpacing(12);
    // Selection changes the border width as well as its colour, so select() hands each tile a new
    // style instead of only a colour.
    style.surface.borderWidth = selected ? 2 : 1;
    style.surface.borderColor = selected ? kPurple : ui::withOpacity(theme.colors.outline, 0.2);
    style.surface.color = selected ? ui::withOpacity(kPurple, 0.08) : QColor(Qt::transparent);
    return style;
}

// Everything a share needs once the sheet is gone: it holds no pointer into the sheet.
struct ShareJob {
    // Index into targets(), fixed when the share began.
    int target = 0;
    QString message;
    QString link;
    QString title;
    QRect anchor;
    // Both pointers turn null by themselves if their object is destroyed while the share waits.
    QPointer<QWidget> host;
    QPointer<ApiProvider> provider;
    QString bonusName;
    QString systemName;
    QString claimedText;
    QString claimFailedText;
};

// A missing provider, an exception and a claim answered with false all end in the same failure
// message; the exception is also logged. The texts arrive as ready strings because the sheet and
// its catalogue lookup may be gone by now.
QCoro::Task<> claimShareBonus(QPointer<ApiProvider> provider, QString bonusName, QString claimedText, QString failedText) {
    bool claimed = false;
    if (provider) {
        try {
            claimed = co_await provider->claimBonus(bonusName);
        } catch (const std::exception& failure) {
            kLog.warning(QStringLiteral("claim failed: ") + QString::fromUtf8(failure.what()));
        }
    }
    if (claimed) {
        warningHaptic();
        showSuccessMessage(nullptr, claimedText);
    } else {
        showErrorMessage(nullptr, failedText);
    }
}

// Runs the share, then the claim. Each way of not sharing returns early, so the flag and the claim
// are reached only when the system sheet gave a status other than dismissed or the target's
// address was opened.
QCoro::Task<> runShare(ShareJob job) {
    if (job.target == 0) {
        sharing::ShareRequest request{job.message, {}, job.anchor};
        const auto status = co_await sharing::ShareSheet::share(job.host, std::move(request));
        if (!status) {
            showErrorMessage(nullptr, QStringLiteral("Could not open ") + job.systemName);
            co_return;
        }
        // Backing out of the system sheet is a choice, not a failure: no message, no flag, no
        // claim.
        if (status->status == sharing::ShareStatus::dismissed) co_return;
    } else {
        // at() throws for an unknown key, so a target added to targets() needs its template as
        // well.
        const ShareTargetTemplate& target = shareTargetTemplates().at(QString::fromLatin1(targets()[job.target].templateId));
        // The placeholders are filled with percent-encoded text, so strict parsing fits here: a
        // malformed address becomes an invalid QUrl instead of being silently repaired.
        const QUrl address(fillShareTemplate(target.urlTemplate, job.message, job.link, job.title), QUrl::StrictMode);
        bool opened = false;
        if (ui::isLaunchableUrl(address)) {
            try {
                opened = co_await openExternalUrl(address);
            } catch (const std::exception& failure) {
                kLog.warning(QStringLiteral("opening the share address failed: ") + QString::fromUtf8(failure.what()));
            }
        }
        // An address that can't be launched, a false answer and an exception all arrive here as
        // opened == false.
        if (!opened) {
            showErrorMessage(nullptr, QStringLiteral("Could not open ") + target.errorName);
            co_return;
        }
    }
    // Set before the claim is awaited, so a failed claim still leaves the share marked as done.
    shareCompletedFlag = true;
    co_await claimShareBonus(job.provider, job.bonusName, job.claimedText, job.claimFailedText);
}

// Where the share sheet points from: the sheet's box in its window, else the window's centre.
QRect anchorOf(const QWidget* sheet) {
    if (!sheet->size().isEmpty()) return QRect(sheet->mapTo(sheet->window(), QPoint()), sheet->size());
    const QSize window = sheet->window()->size();
    return QRect(window.width() / 2, window.height() / 2, 1, 1);
}

}  // namespace

void showShareBonusSheet(QWidget* context, const Json& bonus) {
    updateResponsiveMetrics(context);
    auto* sheet = new ShareBonusSheet(bonus);
    // The fixed height is also the widget's minimum height, which sizeHint reports back. A context
    // 800 high gives a sheet of 600.
    sheet->setFixedHeight(int(ui::mediaDataOf(context).size.height() * kHeightShare));
    // The sheet draws its own surface, corners and handle.
    detach(ui::showModalSheet(context, sheet,
                              {.showDragHandle = false, .background = QColor(Qt::transparent), .maxHeightFraction = 1}),
           "share bonus sheet");
}

ShareBonusSheet::ShareBonusSheet(Json bonus, QWidget* parent) : QWidget(parent), m_bonus(std::move(bonus)) {
    setObjectName(QStringLiteral("share-bonus-sheet"));
    auto* column = new QVBoxLayout(this);
    // The top margin leaves room for the handle that paintEvent draws: 12 above it, 4 for the
    // handle and 20 below make 36. The handle isn't a widget, so the layout knows nothing of it.
    column->setContentsMargins(0, int(kAboveHandle + kHandle.height() + kBelowHandle), 0, 0);
    column->setSpacing(int(scaledSpacing(16)));

    auto* header = new QHBoxLayout;
    header->addStretch(1);
    header->addWidget(new ui::IconView(ui::Icon::material(u"share"), scaledIconSize(24), kPurple, this));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("share-bonus-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(textFont(TextRole::pageTitle, QFont::DemiBold));
    header->addWidget(m_title);
    header->addStretch(1);
    column->addLayout(header);

    QList<QWidget*> tiles;
    for (int i = 0; i < int(targets().size()); ++i) {
        auto* tile = new ListTile({.leading = targets()[i].icon, .title = QString::fromLatin1(targets()[i].name), .chevron = false});
        // The index is captured by value, since each tile must keep its own. The system tile's
        // title is still empty here and is filled by applyTexts.
        tile->setOnTap([this, i] { select(i); });
        tile->setObjectName(QStringLiteral("share-target-%1").arg(i));
        m_tiles << tile;
        tiles << tile;
    }
    column->addWidget(new PaddedListView({new ColumnFrame(tiles, 12)}, scaledSymmetricPadding(24, 0)), 1);

    // m_selected is read when the button is pressed, so the share goes to the target selected at
    // that moment. The coroutine is detached because a click handler can't await it.
    m_share = sheetActionButton({.onPressed = [this] {
                                     warningHaptic();
                                     detach(shareToTarget(m_selected), "shareToTarget");
                                 },
                                 .color = kPurple});
    m_share->setObjectName(QStringLiteral("share-bonus-share"));
    auto* actionArea = new QVBoxLayout;
    // The safe area is added to the padding so the button stays clear of screen edges the system
    // reserves. The top needs none, as this area lies at the bottom of the sheet.
    const QMarginsF safe = ui::mediaDataOf(this).safeArea;
    const QMarginsF padding = scaledPaddingAll(16);
    actionArea->setContentsMargins(int(padding.left() + safe.left()), int(padding.top()), int(padding.right() + safe.right()),
                                   int(padding.bottom() + safe.bottom()));
    actionArea->addWidget(m_share);
    column->addLayout(actionArea);
    // Must come after the tiles exist: it gives them their first style as well as the check mark
    // on the first one.
    select(0);
}

QSize ShareBonusSheet::sizeHint() const { return QSize(QWidget::sizeHint().width(), minimumHeight()); }

// Restyles all tiles, not just the two that change, so exactly the one at index ends up selected.
// The style is set as a function of the theme; it captures the colour and the selected state by
// value.
void ShareBonusSheet::select(int index) {
    m_selected = index;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const bool selected = i == index;
        ListTileData data = m_tiles[i]->data();
        // An empty optional removes the check mark from a tile that had it.
        data.trailingIcon = selected ? std::optional(ui::Icon::material(u"check_circle")) : std::nullopt;
        m_tiles[i]->setData(std::move(data));
        m_tiles[i]->setStyleOf([color = targets()[i].color, selected](const AppTheme& theme) { return shareTargetStyle(theme, color, selected); });
    }
}

// The sheet is made before it has a place under the catalogue: its texts come when it is shown.
void ShareBonusSheet::applyTexts() {
    const AppLocalizations* texts = catalogueOf(this);
    // Without a catalogue the present texts stay; a later show or language change tries again.
    if (!texts) return;
    m_title->setText(texts->shareVia());
    m_share->setText(texts->share());
    // Only the system tile's name is translated. The data is copied, changed and set back whole,
    // which keeps the tile's icon and any check mark.
    ListTileData system = m_tiles[0]->data();
    system.title = texts->system();
    m_tiles[0]->setData(std::move(system));
}

void ShareBonusSheet::showEvent(QShowEvent* event) {
    applyTexts();
    QWidget::showEvent(event);
}

void ShareBonusSheet::changeEvent(QEvent* event) {
    // A language change while the sheet is open refreshes the texts without touching the
    // selection.
    if (event->type() == QEvent::LanguageChange) applyTexts();
    QWidget::changeEvent(event);
}

void ShareBonusSheet::paintEvent(QPaintEvent*) {
    const AppTheme& theme = ActiveTheme::instance().theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the top corners are rounded, because the sheet sits on the bottom edge.
    paintBox(p, rect(), CornerRadii{kTopRadius, kTopRadius, 0, 0}, theme.colors.surface);
    const QRectF handle((width() - kHandle.width()) / 2, kAboveHandle, kHandle.width(), kHandle.height());
    paintBox(p, handle, kHandle.height() / 2, theme.styles.modalSheet.dragHandleColor);
}

// The sheet can be closed during either wait, so guard is tested after each one before a member is
// touched. The provider is looked up once at the start, while the bonus name is copied before the
// first wait.
QCoro::Task<> ShareBonusSheet::shareToTarget(int index) {
    QPointer guard(this);
    const AppLocalizations* texts = catalogueOf(this);
    QPointer<ApiProvider> provider = findApiProvider(this);
    if (!texts) co_return;
    // A bonus that isn't an object yields end(), so the next test fails without a lookup. A
    // missing, non-string or empty name falls back to "share_bonus".
    const auto name = m_bonus.is_object() ? m_bonus.find("name") : m_bonus.end();
    const QString bonusName = name != m_bonus.end() && name->is_string() && !name->get<std::string>().empty()
                                  ? QString::fromStdString(name->get<std::string>())
                                  : QStringLiteral("share_bonus");
    const QString code = co_await resolveReferralCode(provider);
    if (!guard) co_return;
    auto* overlay = ui::ModalOverlay::of(this);
    // Without a code there is nothing to share, so the sheet closes before the message appears.
    if (code.isEmpty()) {
        if (overlay) overlay->close();
        showErrorMessage(nullptr, QStringLiteral("Could not load your referral code. Please try again."));
        co_return;
    }
    const ReferralShareInfo info = co_await loadShareInfo(provider, code);
    if (!guard) co_return;
    // The catalogue may have been swapped while the links loaded.
    texts = catalogueOf(this);
    if (!texts) co_return;

    // The job is filled completely before close(), and after that only local values are used. The
    // anchor in particular must be measured while the sheet still has its place in the window.
    ShareJob job;
    job.target = index;
    job.link = preferredShareLink(info);
    job.message = shareMessageText(*texts, info);
    job.title = QStringLiteral("Join ") + texts->appNameTranslated() + QStringLiteral(" with my referral code!");
    job.anchor = anchorOf(this);
    job.host = ui::OverlayHost::of(this) ? ui::OverlayHost::of(this)->root() : nullptr;
    job.provider = provider;
    job.bonusName = bonusName;
    job.systemName = texts->system();
    job.claimedText = texts->bonusClaimedSuccessfully();
    job.claimFailedText = texts->claimBonusFailed();
    // Looked up again, since the pointer found earlier may be stale after the wait.
    overlay = ui::ModalOverlay::of(this);
    if (overlay) overlay->close();
    tapHaptic();
    co_await runShare(std::move(job));
}

// A failed refresh is only logged, and the search goes on with whatever code the provider already
// holds. The result is empty only when the provider is missing or gone, or no source gives a
// usable code.
QCoro::Task<QString> resolveReferralCode(ApiProvider* provider) {
    if (!provider) co_return QString();
    QPointer<ApiProvider> guard(provider);
    try {
        co_await provider->loadReferralCode();
    } catch (const std::exception& failure) {
        kLog.warning(QStringLiteral("referral code refresh failed: ") + QString::fromUtf8(failure.what()));
    }
    if (!guard) co_return QString();
    // Wrapped in Json so the provider's code passes through the same cleaning as the user map's
    // values, which also turns the loading placeholder into an empty string.
    if (QString code = cleanReferralCode(Json(provider->referralCode().toStdString())); !code.isEmpty()) co_return code;
    const auto& user = provider->currentUser();
    if (!user || !user->is_object()) co_return QString();
    // The first key with a usable value wins; an empty "code" doesn't hide a good "referral_code".
    for (const char* key : {"code", "referral_code"}) {
        const auto found = user->find(key);
        if (found == user->end()) continue;
        if (QString code = cleanReferralCode(*found); !code.isEmpty()) co_return code;
    }
    co_return QString();
}

// Short domains are optional. With no provider, or no domain found, shortLink stays empty and the
// share falls back to the site link, which is built in either case. The code is taken by value so
// it lives across the wait.
QCoro::Task<ReferralShareInfo> loadShareInfo(ApiProvider* provider, QString code) {
    QPointer<ApiProvider> guard(provider);
    QStringList domains;
    if (provider) {
        try {
            co_await provider->loadReferralShortDomains();
        } catch (const std::exception& failure) {
            kLog.warning(QStringLiteral("short domains refresh failed: ") + QString::fromUtf8(failure.what()));
        }
        if (guard) domains = guard->referralShortDomains();
    }
    ReferralShareInfo info;
    info.code = code;
    if (const auto domain = firstReferralDomain(domains)) info.shortLink = buildReferralShortLink(code, *domain);
    info.siteLink = buildReferralSiteLink(code, buildSettings().websiteUrl);
    co_return info;
}

}  // namespace qm
