/*
 * Builds the contents of the referral tabs as widget trees: each builder reads the provider once
 * and returns a new widget for the caller to place in a layout. Nothing here listens for new data;
 * the page calls the builders again to show it. Buttons act through callbacks passed in, and
 * capture the code and link they were built with, so a card acts on the values it shows. Small
 * helpers supply the shared parts, such as boxes, rows and progress bars. The two lists are filled
 * first and then fixed to the height of their rows, because the tab does the scrolling.
 */
#include "app/community/referral_tabs.h"

#include "app/community/referral_card.h"
#include "app/community/referral_links.h"
#include "app/community/referral_poster.h"
#include "app/community/referral_rows.h"
#include "app/community/referral_team.h"
#include "app/community/referral_team_texts.h"
#include "app/community/referral_tiers.h"
#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/kit/active_theme.h"
#include "app/kit/button.h"
#include "app/kit/currency_display.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_button.h"
#include "app/kit/item_list_model.h"
#include "app/kit/kit_painting.h"
#include "app/kit/linear_progress.h"
#include "app/kit/list_tile.h"
#include "app/kit/type_scale.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/palettes.h"
#include "app/kit/row_list.h"
#include "common/build_settings.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"

#include <QBoxLayout>
#include <QMenu>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace qm {
namespace {

using ui::withOpacity;

// These accents are read once and stay the same when the theme changes, unlike the values from
// colors().
const QColor kGreen = palette::color(palette::accent::green);
const QColor kDarkGreen = palette::color(palette::accent::darkGreen);
const QColor kTeal = palette::color(palette::teal::mid);
const QColor kBrandGreen = palette::color(palette::teal::deep);

// Looks the theme up on each call, so cards built after a theme change take the new colours. Copy
// a colour out of it if a callback needs it later.
const ColorScheme& colors() { return ActiveTheme::instance().colors(); }

std::function<QBrush(const QRectF&)> solid(const QColor& color) {
    return [color](const QRectF&) { return QBrush(color); };
}

// The gradient is worked out from the box it is given, so it runs from corner to corner whatever
// size the card has.
std::function<QBrush(const QRectF&)> diagonal(const QColor& from, const QColor& to) {
    return [from, to](const QRectF& box) {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        return QBrush(gradient);
    };
}

// A primary icon that runs `action` when pressed, after the success-kind feedback.
IconButton* iconButton(const char* name, ui::Icon icon, std::function<void()> action) {
    IconButtonStyle style = IconButtonStyle::compact(20, 32, role(&ColorScheme::primary));
    style.feedback = TapFeedback::tap;
    return new IconButton(QString::fromLatin1(name), icon, std::move(style), std::move(action));
}

// The layout has no parent yet. The caller must pass it to addLayout(), which takes ownership of
// it and gives its widgets their parent.
QHBoxLayout* row(int spacing = 8) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(scaledSpacing(spacing)));
    return layout;
}

QFont monospace(double size, int weight, double spacing) {
    QFont font = kitFont(scaledFontSize(size), weight, spacing);
    // The second family is the generic fallback, and the style hint steers Qt to some fixed-width
    // font if neither name is found.
    font.setFamilies({QStringLiteral("Noto Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

// A rounded box bordered in the primary colour holding one row.
ReferralCard* codeBox() {
    return new ReferralCard({solid(withOpacity(colors().surface, 0.6)), withOpacity(colors().primary, 0.3), 1, 12, 10});
}

// The circular tier badge: the style's icon over its name, in white.
QWidget* tierBadge(const AppLocalizations& texts, qint64 level) {
    // The level is turned into a table position by tierStyleIndex(); it is not an index itself.
    // The icon and the name come from the same entry, so they always match.
    const TierStyle& style = tierStyles()[tierStyleIndex(level)];
    auto* badge = new ReferralCard({diagonal(kTeal, kBrandGreen), {}, 0, 40, 8});
    badge->setObjectName(QStringLiteral("referral-tier-badge"));
    // The fixed square, with a corner value of 40 that is half its side of 80, is what makes the
    // badge round.
    badge->setFixedSize(int(scaledSpacing(80)), int(scaledSpacing(80)));
    badge->column()->setSpacing(int(scaledSpacing(2)));
    auto* icon = new ui::IconView(tierIconFor(QString::fromLatin1(style.iconName)), scaledIconSize(32), Qt::white);
    badge->column()->addWidget(icon, 0, Qt::AlignHCenter);
    auto* name = referralLabel(tierDisplayName(texts, QString::fromLatin1(style.name)), 11, QFont::Bold, Qt::white);
    name->setAlignment(Qt::AlignHCenter);
    badge->column()->addWidget(name, 0, Qt::AlignHCenter);
    return badge;
}

// One number in the row of figures on a tier card, with its icon above and its caption below. The
// caller picks the value's colour, so one figure can stand out from its neighbours.
QWidget* figure(ui::Icon icon, const QString& label, const QString& value, const QColor& valueColor) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(2)));
    column->addWidget(new ui::IconView(icon, scaledIconSize(18), withOpacity(colors().onSurface, 0.5)), 0, Qt::AlignHCenter);
    auto* valueLabel = referralLabel(value, 15, QFont::Bold, valueColor);
    valueLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(valueLabel);
    auto* labelLabel = referralLabel(label, 11, QFont::Normal, withOpacity(colors().onSurface, 0.5));
    labelLabel->setAlignment(Qt::AlignHCenter);
    // A long translated caption breaks into lines instead of forcing its column wider than the
    // others.
    labelLabel->setWordWrap(true);
    column->addWidget(labelLabel);
    return box;
}

// Distance 1 is set apart from the rest: it gets a border of width 2 in its own colour, while the
// others get width 1 in the faint outline colour. The distance is part of the object name, so the
// first row is "referral-tier-row-1".
QWidget* tierRow(const AppLocalizations& texts, const DistanceRow& data) {
    const QColor c = distanceColor(data.distance);
    const bool direct = data.distance == 1;
    auto* card = new ReferralCard({solid(colors().surface), direct ? withOpacity(c, 0.3) : withOpacity(colors().outline, 0.1),
                                   direct ? 2.0 : 1.0, 16, 16});
    card->setObjectName(QStringLiteral("referral-tier-row-%1").arg(data.distance));
    auto* top = row(12);
    top->addWidget(new ui::IconView(distanceIcon(data.distance), scaledIconSize(20), c));
    top->addWidget(referralLabel(distanceName(texts, data.distance), 15, QFont::Bold, colors().onSurface), 1);
    auto* pill = new ReferralCard({solid(withOpacity(c, 0.1)), {}, 0, 20, 6});
    auto* rate = referralLabel(rateText(data.rate) + QLatin1Char('%'), 14, QFont::Bold, c);
    rate->setObjectName(QStringLiteral("referral-tier-rate"));
    pill->column()->addWidget(rate);
    top->addWidget(pill);
    card->column()->addLayout(top);
    card->column()->addSpacing(int(scaledSpacing(4)));
    auto* figures = row(8);
    using ui::IconFamily;
    figures->addWidget(figure(ui::Icon::fromCodePoint(IconFamily::faSolid, 0xF0C0), texts.totalMembers(),
                              QString::number(data.members), colors().onSurface), 1);
    // The plus sign is always put in front, so a month without new members reads "+0".
    figures->addWidget(figure(ui::Icon::fromCodePoint(IconFamily::faSolid, 0xF234), texts.newThisMonth(),
                              QStringLiteral("+") + QString::number(data.newThisMonth), kGreen), 1);
    figures->addWidget(figure(ui::Icon::fromCodePoint(IconFamily::faSolid, 0x24), texts.commission(),
                              formatPriceAud(data.commissionCents), colors().onSurface), 1);
    card->column()->addLayout(figures);
    return card;
}

// One goal with its label, value and bar. Once reached is true, green replaces both colours passed
// in and a check mark appears; valueColor and barColor count only until then. The name is also the
// stem for the parts: "referral-next-members" gives "referral-next-members-value" and
// "referral-next-members-bar".
QWidget* progressBox(const QString& label, const QString& value, bool reached, double fraction, const QColor& valueColor,
                     const QColor& barColor, const char* name) {
    auto* box = new ReferralCard({solid(reached ? withOpacity(kGreen, 0.1) : withOpacity(colors().outline, 0.05)),
                                  reached ? withOpacity(kGreen, 0.3) : QColor(), reached ? 1.0 : 0.0, 12, 12});
    box->setObjectName(QString::fromLatin1(name));
    auto* line = row(6);
    if (reached) line->addWidget(new ui::IconView(ui::Icon::material(u"check_circle"), scaledIconSize(16), kGreen));
    line->addWidget(referralLabel(label, 13, QFont::DemiBold, reached ? kGreen : withOpacity(colors().onSurface, 0.7)), 1);
    auto* valueLabel = referralLabel(value, 13, QFont::Bold, reached ? kGreen : valueColor);
    valueLabel->setObjectName(QString::fromLatin1(name) + QStringLiteral("-value"));
    line->addWidget(valueLabel);
    box->column()->addLayout(line);
    // The bar's track colour is given as a function of the theme, while its fill is fixed when the
    // card is built.
    auto* bar = new LinearProgress(roundedProgressStyle(8, Text::fixed(reached ? kGreen : barColor),
                                                        [](const AppTheme& t) { return withOpacity(t.colors.outline, 0.1); }),
                                   fraction);
    bar->setObjectName(QString::fromLatin1(name) + QStringLiteral("-bar"));
    box->column()->addWidget(bar);
    return box;
}

// Shows two separate goals for the next tier, members and commission, joined by an "OR" line. Each
// box gets its own reached flag and fraction, so one can be green while the other is still
// filling. The icon and colour come from the style table, the title from next.name.
QWidget* nextTierCard(const AppLocalizations& texts, const NextTierProgress& next) {
    const TierStyle& style = tierStyles()[next.styleIndex];
    const QColor c = style.color;
    auto* card = new ReferralCard({solid(colors().surface), withOpacity(c, 0.3), 1, 16, 16});
    card->setObjectName(QStringLiteral("referral-next-tier"));
    auto* top = row(12);
    top->addWidget(new ui::IconView(tierIconFor(QString::fromLatin1(style.iconName)), scaledIconSize(20), c));
    auto* titles = new QVBoxLayout;
    auto* title = referralLabel(tierDisplayName(texts, next.name), 16, QFont::Bold, c);
    title->setObjectName(QStringLiteral("referral-next-tier-title"));
    titles->addWidget(title);
    auto* hint = referralLabel(texts.upgradeTierUnlockMore(), 12, QFont::Normal, withOpacity(colors().onSurface, 0.5));
    hint->setWordWrap(true);
    titles->addWidget(hint);
    top->addLayout(titles, 1);
    card->column()->addLayout(top);
    // The value shows progress against the goal: 12 members towards a threshold of 50 reads "12 /
    // 50".
    card->column()->addWidget(progressBox(texts.members(),
                                          QString::number(next.totalMembers) + QStringLiteral(" / ") +
                                              QString::number(next.threshold.members),
                                          next.membersReached(), next.memberFraction(), c, withOpacity(c, 0.7),
                                          "referral-next-members"));
    auto* orLine = row(8);
    auto* left = new QFrame;
    left->setFrameShape(QFrame::HLine);
    auto* right = new QFrame;
    right->setFrameShape(QFrame::HLine);
    orLine->addWidget(left, 1);
    orLine->addWidget(referralLabel(QStringLiteral("OR"), 12, QFont::Bold, withOpacity(colors().onSurface, 0.5)));
    orLine->addWidget(right, 1);
    card->column()->addLayout(orLine);
    // Until this goal is reached it uses the fixed greens, not the tier's colour, which tells its
    // bar from the members' bar above.
    card->column()->addWidget(progressBox(texts.commission(),
                                          formatPriceAud(next.totalEarnedCents) + QStringLiteral(" / ") +
                                              formatPriceAud(next.threshold.commissionCents),
                                          next.commissionReached(), next.commissionFraction(), kDarkGreen, kGreen,
                                          "referral-next-commission"));
    return card;
}

// The percentage appears twice, in the pill and inside the translated sentence, and both come from
// the same argument, so they cannot differ.
QWidget* firstCommissionCard(const AppLocalizations& texts, qint64 percent) {
    const QColor primary = colors().primary;
    auto* card = new ReferralCard({diagonal(withOpacity(primary, 0.18), withOpacity(primary, 0.06)), withOpacity(primary, 0.35), 1, 16, 16});
    card->setObjectName(QStringLiteral("referral-first-payment"));
    auto* line = row(12);
    auto* iconBox = new ReferralCard({solid(withOpacity(primary, 0.18)), {}, 0, 12, 8});
    iconBox->column()->addWidget(new ui::IconView(ui::Icon::material(u"celebration"), scaledIconSize(22), primary));
    // Keeps the icon level with the title when the text beside it wraps to several lines.
    line->addWidget(iconBox, 0, Qt::AlignTop);
    // The column of texts; the trailing underscore keeps it apart from texts, the catalogue, which
    // is still needed below.
    auto* texts_ = new QVBoxLayout;
    auto* titleRow = row(8);
    titleRow->addWidget(referralLabel(texts.firstPaymentBonus(), 15, QFont::Bold, colors().onSurface));
    auto* pill = new ReferralCard({solid(primary), {}, 0, 8, 4});
    pill->column()->addWidget(referralLabel(QString::number(percent) + QLatin1Char('%'), 13, QFont::Bold, colors().onPrimary));
    titleRow->addWidget(pill);
    // Takes the spare width, so the pill stays next to the title instead of drifting to the far
    // edge.
    titleRow->addStretch(1);
    texts_->addLayout(titleRow);
    auto* body = referralLabel(texts.earnUpToPercent(percent), 13, QFont::Normal, withOpacity(colors().onSurface, 0.75));
    body->setWordWrap(true);
    texts_->addWidget(body);
    line->addLayout(texts_, 1);
    card->column()->addLayout(line);
    return card;
}

// Stacks finished cards in one widget, which becomes their parent. An empty list gives an empty
// box, not null, so the caller can always add the result to a layout.
QWidget* column(const QList<QWidget*>& children, int gap) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(scaledSpacing(gap)));
    for (QWidget* child : children) layout->addWidget(child);
    return box;
}

// The earnings period: its name in white on a faint white pill with a down arrow, opening the
// two periods in a menu on the dark green. The menu pops up without a nested event loop.
Button* periodPicker(const AppLocalizations& texts, const QString& period, std::function<void(const QString&)> onPeriod) {
    ButtonStyle style;
    style.fill = ButtonFill::tonal;
    style.height = 32;
    style.radius = 20;
    style.text = TextRole::small;
    style.weight = QFont::Medium;
    style.iconSize = 20;
    style.iconGap = 2;
    style.sidePadding = 12;
    style.accent = fixedColor(withOpacity(Qt::white, 0.2));
    style.ink = fixedColor(Qt::white);
    auto* picker = new Button(QStringLiteral("referral-earnings-period"), periodLabel(texts, period), std::move(style));
    picker->setIcon(ui::Icon::material(u"arrow_drop_down"));
    // As wide as its word: the heading beside it gives way, not the picker.
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QStringList labels;
    // Only the labels are translated. The callback receives the constant behind the label, so
    // comparing periods does not depend on the language.
    for (const char* value : {kPeriodMonth, kPeriodYear}) labels << periodLabel(texts, QString::fromLatin1(value));
    // The picker is the context of the connection, so the handler goes away with it. The handler
    // owns onPeriod and copies it into each menu action.
    QObject::connect(picker, &QAbstractButton::clicked, picker, [picker, labels, onPeriod = std::move(onPeriod)] {
        auto* menu = new QMenu(picker);
        menu->setObjectName(QStringLiteral("referral-earnings-periods"));
        // popup() returns at once, so the menu has to outlive this handler. It is made anew for
        // each click and deletes itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QPalette look = menu->palette();
        look.setColor(QPalette::Window, kDarkGreen);
        look.setColor(QPalette::Highlight, withOpacity(Qt::white, 0.2));
        // Text is set to white in each role, because the menu's background is the fixed dark green
        // whatever the theme.
        for (const auto ink : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::HighlightedText}) look.setColor(ink, Qt::white);
        menu->setPalette(look);
        // Must keep the same order as labels above: the two are paired by position, so swapping
        // one alone would make the month entry choose the year.
        const char* values[] = {kPeriodMonth, kPeriodYear};
        for (int i = 0; i < 2; ++i) {
            const QString value = QString::fromLatin1(values[i]);
            // The menu is a child of the picker, so onPeriod must not delete the picker before it
            // returns. That is why the page queues its rebuild instead of running it inside the
            // callback.
            QObject::connect(menu->addAction(labels[i]), &QAction::triggered, picker, [onPeriod, value] {
                if (onPeriod) onPeriod(value);
            });
        }
        // Opens with its corner at the lower left of the button.
        menu->popup(picker->mapToGlobal(QPoint(0, picker->height())));
    });
    return picker;
}

// A list of a few rows inside a card of the scrolling tab: as tall as its rows, never
// scrolling itself, and owning its model.
RowList* shortRowList(RowList* list, QAbstractItemModel* model) {
    // A Qt view does not own the model set on it; making the list its parent ties their lifetimes
    // together.
    model->setParent(list);
    list->setModel(model);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int height = 0;
    // The height is summed once, so the model must be filled before this call: three rows of 48
    // give 144, but an empty model would fix the list at 0, and rows added later would stay out of
    // sight.
    for (int i = 0; i < model->rowCount(); ++i) height += list->rowPainter().heightForWidth(model->index(i, 0), list->width());
    list->setFixedHeight(height);
    return list;
}

}  // namespace

// Shows one link with buttons to copy and share it. The link is used for all three; the code is
// not shown here and goes only to the share action, which puts it in the message.
QWidget* buildReferralLinkCard(const QString& code, const QString& title, const QString& subtitle,
                               const QString& link, const ReferralActions& actions) {
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(scaledSpacing(6)));
    layout->addWidget(referralLabel(title, 15, QFont::Bold, colors().onSurface));
    auto* hint = referralLabel(subtitle, 12, QFont::Normal, withOpacity(colors().onSurface, 0.6));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* box = codeBox();
    auto* line = row(8);
    line->addWidget(new ui::IconView(ui::Icon::material(u"link"), scaledIconSize(18), colors().primary));
    auto* linkLabel = new QLabel;
    linkLabel->setObjectName(QStringLiteral("referral-link-text"));
    // QLabel otherwise guesses whether its text is rich text; this shows the link exactly as it
    // is, character for character.
    linkLabel->setTextFormat(Qt::PlainText);
    linkLabel->setText(link);
    linkLabel->setWordWrap(true);
    // A link reads left to right even when the app runs in a right-to-left language.
    linkLabel->setLayoutDirection(Qt::LeftToRight);
    linkLabel->setFont(monospace(13, QFont::DemiBold, 0));
    // Room for four wrapped lines at most: with a line spacing of 18 the label stops at 72, and
    // anything longer is cut off.
    linkLabel->setMaximumHeight(int(QFontMetrics(linkLabel->font()).lineSpacing() * 4));
    line->addWidget(linkLabel, 1);
    // The actions and the link are captured by value, since the button is pressed long after this
    // function's references have ended.
    line->addWidget(iconButton("referral-copy-link", ui::Icon::material(u"content_copy"), [actions, link] { actions.copyLink(link); }));
    line->addWidget(iconButton("referral-share-link", ui::Icon::material(u"share"), [actions, code, link] { actions.shareLink(code, link); }));
    box->column()->addLayout(line);
    layout->addWidget(box);
    return card;
}

// Puts the code and the tier badge at the top and adds link cards below only when the code is
// valid. The code label and the copy button share one string read at the start, so what is copied
// is what is shown.
QWidget* buildCurrentTierCard(const AppLocalizations& texts, const ApiProvider& provider, const ReferralActions& actions) {
    auto* card = new ReferralCard({diagonal(withOpacity(kTeal, 0.08), withOpacity(kBrandGreen, 0.04)), withOpacity(kBrandGreen, 0.3), 1, 16, 20});
    card->setObjectName(QStringLiteral("referral-current-tier"));
    const QString code = provider.referralCode();
    auto* top = row(16);
    auto* left = new QVBoxLayout;
    left->addWidget(referralLabel(texts.yourReferralCode(), 15, QFont::Bold, colors().onSurface));
    auto* box = codeBox();
    auto* line = row(8);
    auto* codeLabel = new QLabel;
    codeLabel->setObjectName(QStringLiteral("referral-code-text"));
    // Set before the text, so the code is never read as markup.
    codeLabel->setTextFormat(Qt::PlainText);
    codeLabel->setText(code);
    codeLabel->setWordWrap(true);
    codeLabel->setFont(monospace(18, QFont::Bold, 3));
    QPalette palette = codeLabel->palette();
    palette.setColor(QPalette::WindowText, kBrandGreen);
    codeLabel->setPalette(palette);
    // The large spaced font may need a second line on a narrow screen; the label does not grow
    // past two.
    codeLabel->setMaximumHeight(QFontMetrics(codeLabel->font()).lineSpacing() * 2);
    line->addWidget(codeLabel, 1);
    line->addWidget(iconButton("referral-copy-code", ui::Icon::material(u"content_copy"), [actions, code] { actions.copyCode(code); }));
    box->column()->addLayout(line);
    left->addWidget(box);
    top->addLayout(left, 1);
    top->addWidget(tierBadge(texts, provider.referralTier()), 0, Qt::AlignTop);
    card->column()->addLayout(top);
    // Before the code has loaded, or when it does not pass the check, the card ends here, as a
    // link built from it would lead nowhere useful.
    if (!isValidReferralCode(code)) return card;

    const QString siteRoot = buildSettings().websiteUrl;
    // The short link needs both a domain and a non-empty result from the builder. If either is
    // lacking the card is left out, and the site link below still appears.
    if (const auto domain = firstReferralDomain(provider.referralShortDomains())) {
        if (const QString shortLink = buildReferralShortLink(code, *domain); !shortLink.isEmpty()) {
            card->column()->addSpacing(int(scaledSpacing(8)));
            auto* shortCard = buildReferralLinkCard(code, texts.resistantShortLink(), texts.spareDomainLinkHint(), shortLink, actions);
            // Both link cards come from the same function, so each is named here, after it is
            // built, to tell them apart.
            shortCard->setObjectName(QStringLiteral("referral-short-link-card"));
            card->column()->addWidget(shortCard);
        }
    }
    card->column()->addSpacing(int(scaledSpacing(8)));
    auto* siteCard = buildReferralLinkCard(code, texts.yourReferralLink(), texts.officialSiteLinkHint(),
                                           buildReferralSiteLink(code, siteRoot), actions);
    siteCard->setObjectName(QStringLiteral("referral-site-link-card"));
    card->column()->addWidget(siteCard);
    return card;
}

// Builds the poster with its share row and hands the poster back through posterKey, which the page
// later uses to capture the image. posterKey is written only when a poster is made.
QWidget* buildReferralPosterCard(const AppLocalizations& texts, const ApiProvider& provider, const ReferralActions& actions,
                                 QPointer<ReferralPoster>& posterKey) {
    const double days = posterBonusDays(provider.bonuses());
    // With no bonus days there is nothing to advertise. A hidden widget is returned instead of
    // null because the caller adds each part to a layout, and Qt layouts give a hidden widget no
    // room.
    if (days <= 0) {
        auto* empty = new QWidget;
        empty->hide();
        return empty;
    }
    const QString code = provider.referralCode();
    const QString link = referralPosterLink(code, buildSettings().websiteUrl, provider.referralShortDomains());
    auto* card = new ReferralCard({diagonal(withOpacity(kTeal, 0.06), withOpacity(kBrandGreen, 0.03)), withOpacity(kBrandGreen, 0.3), 1, 16, 24});
    card->setObjectName(QStringLiteral("referral-poster-card"));
    card->column()->addWidget(referralLabel(texts.yourReferralPoster(), 16, QFont::Bold, colors().onSurface));
    // The bonus can be a fraction of days, but the poster prints a whole number; both texts below
    // use this one value so they agree.
    const qint64 wholeDays = posterWholeDays(days);
    PosterTexts posterTexts{texts.appNameTranslated(), texts.referralCodeLabel(), code, texts.posterBonusLine(wholeDays),
                            texts.countOnly(wholeDays)};
    auto* poster = new ReferralPoster(posterTexts, link, [actions, code] { actions.savePoster(code); });
    // posterKey is a QPointer, so it clears itself when the tab's content, and the poster with it,
    // is deleted.
    posterKey = poster;
    card->column()->addWidget(poster);
    // The hint doubles as the share button: a tap anywhere on the row shares the poster. It starts
    // from the plain tile style and overrides only what is listed here.
    auto* hintRow = new ListTile({.leading = ui::Icon::material(u"share"), .title = texts.shareQrHint(), .chevron = false},
                                 [](const AppTheme& theme) {
                                     ListTileStyle style = plainListTileStyle(theme);
                                     style.surface.color = withOpacity(kGreen, 0.1);
                                     style.surface.radius = scaledSpacing(12);
                                     style.padding = scaledPaddingAll(12);
                                     style.gap = scaledSpacing(10);
                                     style.leadingBox = scaledIconSize(20);
                                     style.leadingIconSize = scaledIconSize(20);
                                     style.leadingFill = Qt::transparent;
                                     style.leadingColor = style.titleColor = kBrandGreen;
                                     style.titleFont = textFont(TextRole::small, QFont::Medium);
                                     style.titleLines = 0;
                                     return style;
                                 });
    hintRow->setOnTap([actions, link, code] { actions.sharePoster(link, code); });
    hintRow->setObjectName(QStringLiteral("referral-share-poster"));
    card->column()->addWidget(hintRow);
    return card;
}

// Lists the parts from top to bottom: first payment bonus, a note if the rules are missing, one
// row for each distance, and the next tier. Each part is left out when its data is absent, so the
// tab can be short but is never null.
QWidget* buildTierTab(const AppLocalizations& texts, const ApiProvider& provider) {
    QList<QWidget*> parts;
    // The percentage is optional, and without one no bonus card is built.
    if (const auto percent = provider.firstCommissionPercent()) parts << firstCommissionCard(texts, *percent);
    // The provider's figures are copied into a plain struct, so buildTierContent() does its sums
    // without knowing the provider.
    TierInputs inputs;
    inputs.level = provider.referralTier();
    inputs.rewards = provider.referralRewards();
    inputs.countsByLevel = provider.downlineCountsByLevel();
    inputs.thisMonthByLevel = provider.downlineThisMonthByLevel();
    inputs.commissionStats = provider.commissionStats();
    const TierContent content = buildTierContent(inputs);
    // The note does not end the function: whatever rows and next tier the content holds are still
    // added after it.
    if (content.rulesMissing) {
        auto* empty = referralLabel(texts.emptyServerResponse(), 14, QFont::Normal, withOpacity(colors().onSurface, 0.6));
        empty->setObjectName(QStringLiteral("referral-rules-missing"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(scaledPaddingAll(32).toMargins());
        parts << empty;
    }
    for (const DistanceRow& data : content.rows) parts << tierRow(texts, data);
    // Only present when there is a tier to work towards; otherwise the tab ends with the rows.
    if (content.next) parts << nextTierCard(texts, *content.next);
    return column(parts, 12);
}

// Draws the table header itself and leaves the rows to a painted list. The header is added before
// the check for members, so it stays above the empty state too.
QWidget* buildTeamTab(const AppLocalizations& texts, const ApiProvider& provider) {
    auto* card = new ReferralCard({solid(colors().surface), withOpacity(colors().outline, 0.1), 1, 16, 0});
    card->setObjectName(QStringLiteral("referral-team"));
    card->column()->setSpacing(0);
    auto* header = new ReferralCard({solid(withOpacity(colors().primary, 0.05)), {}, 0, 16, 12});
    auto* headerLine = row(8);
    auto* rank = referralLabel(QStringLiteral("#"), 13, QFont::Bold, colors().onSurface);
    // The width comes from the team row style instead of a number here, so the "#" heading follows
    // the rank column if that style changes.
    rank->setFixedWidth(int(teamRowStyle(ActiveTheme::instance().theme()).rankColumn));
    headerLine->addWidget(rank);
    auto* referrals = referralLabel(texts.referrals(), 13, QFont::Bold, colors().onSurface);
    referrals->setAlignment(Qt::AlignCenter);
    // This heading and the commission heading both have stretch 2, so they share equally what the
    // rank column leaves.
    headerLine->addWidget(referrals, 2);
    auto* commission = referralLabel(texts.commission(), 13, QFont::Bold, colors().onSurface);
    commission->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headerLine->addWidget(commission, 2);
    header->column()->addLayout(headerLine);
    card->column()->addWidget(header);

    const auto members = topTeamMembers(provider.downlineData());
    // Also the state before the team has loaded: the card then shows an icon and a dash in place
    // of the list.
    if (members.empty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("referral-team-empty"));
        auto* layout = new QVBoxLayout(empty);
        layout->setContentsMargins(scaledSymmetricPadding(16, 24).toMargins());
        layout->setSpacing(int(scaledSpacing(8)));
        layout->addWidget(new ui::IconView(ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF500), scaledIconSize(32),
                                           withOpacity(colors().onSurface, 0.3)),
                          0, Qt::AlignHCenter);
        layout->addWidget(referralLabel(QStringLiteral("-"), 14, QFont::Normal, withOpacity(colors().onSurface, 0.5)), 0, Qt::AlignHCenter);
        card->column()->addWidget(empty);
        return card;
    }
    std::vector<TeamRowData> rows;
    // Ranks count from 1 in the order topTeamMembers() returns, so the member at position 0 gets
    // rank 1.
    for (std::size_t i = 0; i < members.size(); ++i) rows.push_back(teamRowData(members[i], int(i + 1)));
    // The rank identifies a row in the model, which works because each row gets a different one in
    // the loop above.
    auto* model = new ItemListModel<TeamRowData>(&TeamRowData::rank, &teamRowText);
    model->setItems(std::move(rows));
    // The painter reads rows through a bare pointer to the model, so the model must live as long
    // as the list that owns the painter; shortRowList() sees to that by making it the list's
    // child.
    auto* list = new RowList(std::make_unique<TeamRowPainter>([model](const QModelIndex& index) -> const TeamRowData& {
        return model->at(index.row());
    }));
    list->setObjectName(QStringLiteral("referral-team-list"));
    card->column()->addWidget(shortRowList(list, model));
    return card;
}

// Shows the amount for one period, large at the top and again small under its caption. The card
// does not change itself when another period is picked: the picker calls onPeriod, and the page
// builds a new card with the new period.
QWidget* buildEarningsCard(const AppLocalizations& texts, const ApiProvider& provider, const QString& period,
                           std::function<void(const QString&)> onPeriod) {
    // Worked out once for both labels, so the large and the small amount are always equal.
    const qint64 amount = earningsAmount(provider.commissionStats(), period);
    auto* card = new ReferralCard({diagonal(kTeal, kBrandGreen), {}, 0, 16, 20});
    card->setObjectName(QStringLiteral("referral-earnings"));
    auto* top = row(8);
    top->addWidget(referralLabel(texts.totalEarnings(), 14, QFont::Medium, withOpacity(Qt::white, 0.9)), 1);
    top->addWidget(periodPicker(texts, period, std::move(onPeriod)));
    card->column()->addLayout(top);
    card->column()->addSpacing(int(scaledSpacing(4)));
    auto* big = referralLabel(formatPriceAud(double(amount)), 36, QFont::Bold, Qt::white);
    big->setObjectName(QStringLiteral("referral-earnings-amount"));
    card->column()->addWidget(big);
    card->column()->addSpacing(int(scaledSpacing(8)));
    // The month has its own caption; any other period falls back to the total earnings text.
    auto* caption = referralLabel(period == QLatin1String(kPeriodMonth) ? texts.thisMonth() : texts.totalEarnings(), 12,
                                  QFont::Normal, withOpacity(Qt::white, 0.8));
    caption->setObjectName(QStringLiteral("referral-earnings-caption"));
    caption->setAlignment(Qt::AlignRight);
    card->column()->addWidget(caption);
    auto* small = referralLabel(formatPriceAud(double(amount)), 15, QFont::Bold, Qt::white);
    small->setAlignment(Qt::AlignRight);
    card->column()->addWidget(small);
    return card;
}

// Shows the size of the commission history in a badge and a list of its first records below.
QWidget* buildCommissionRecords(const AppLocalizations& texts, const ApiProvider& provider) {
    // Copied because the fill function runs when the card is painted, after this function has
    // returned.
    const QColor surface = colors().surface;
    auto* card = new ReferralCard({[surface](const QRectF& box) {
                                       QLinearGradient gradient(box.topLeft(), box.bottomLeft());
                                       gradient.setColorAt(0, surface);
                                       gradient.setColorAt(1, withOpacity(surface, 0.98));
                                       return QBrush(gradient);
                                   },
                                   withOpacity(colors().primary, 0.05), 1, 16, 16});
    card->setObjectName(QStringLiteral("referral-records"));
    const Json& history = provider.commissionHistory();
    auto* header = row(8);
    header->addWidget(referralLabel(texts.earningsHistory(), 15, QFont::Bold, colors().onSurface), 1);
    auto* badge = new ReferralCard({solid(withOpacity(kGreen, 0.1)), {}, 0, 12, 6});
    // Counts the whole history, not the rows shown, so it can be larger than the list below.
    // Anything other than a JSON array counts as 0.
    auto* count = referralLabel(QString::number(history.is_array() ? history.size() : 0), 12, QFont::Bold, kGreen);
    count->setObjectName(QStringLiteral("referral-records-count"));
    badge->column()->addWidget(count);
    header->addWidget(badge);
    card->column()->addLayout(header);
    const auto records = firstCommissionRecords(history);
    // The header and its count stay in place; only the list gives way to the message.
    if (records.empty()) {
        auto* empty = referralLabel(texts.noTransactionsFound(), 13, QFont::Normal, withOpacity(colors().onSurface, 0.5));
        empty->setAlignment(Qt::AlignCenter);
        card->column()->addWidget(empty);
        return card;
    }
    std::vector<CommissionRowData> rows;
    for (const CommissionRecord& record : records) rows.push_back(commissionRowData(texts, record));
    // Records are told apart by their place: two can say the same.
    auto* model = new ItemListModel<CommissionRowData>([](const CommissionRowData&) { return QString(); }, &commissionRowText);
    // Filled before shortRowList() runs, because that call measures the rows to fix the list's
    // height.
    model->setItems(std::move(rows));
    // As in the team list, the painter looks rows up in the model by position and keeps no copy of
    // them.
    auto* list = new RowList(std::make_unique<CommissionRowPainter>([model](const QModelIndex& index) -> const CommissionRowData& {
        return model->at(index.row());
    }));
    list->setObjectName(QStringLiteral("referral-record-list"));
    card->column()->addWidget(shortRowList(list, model));
    return card;
}

}  // namespace qm
