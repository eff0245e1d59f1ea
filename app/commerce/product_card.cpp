/*
 * Builds a plan card as a tappable host around a styled card, filling its column from top to
 * bottom out of the product's JSON. The localised badge is worked out first, because whether it is
 * empty decides both the card's style and the kind of the purchase button. Badge, duration and
 * price wording come from the shared commerce helpers, so this code decides only which lines
 * appear, in what order and how they look.
 */
#include "app/commerce/product_card.h"

#include "app/commerce/plan_cards.h"
#include "app/commerce/plan_texts.h"
#include "app/commerce/product_helper.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/service/model_json.h"
#include "app/kit/active_theme.h"
#include "app/kit/card_styles.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/tappable.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/divider.h"
#include "platform/toolkit/ui/card.h"

#include <QVBoxLayout>

#include <algorithm>

namespace qm {
namespace {

constexpr double kRadius = 16;
constexpr int kBadgeLineHeight = 18;
constexpr int kNameBoxHeight = 26;

std::optional<QString> optionalText(const Json& object, const char* key) { return model::optionalAnyText(object, key); }

// A struck line is the price being replaced, so it is small and muted; the price that counts uses
// the title font in the full text colour.
Text* priceLine(const QString& text, bool struck) {
    QFont font = struck ? textFont(TextRole::small) : textFont(TextRole::title);
    font.setStrikeOut(struck);
    auto* line = new Text(text, font, struck ? Text::muted() : Text::onSurface());
    // A price spelt out in words can be wider than a card in a narrow column.
    line->setWordWrap(true);
    return line;
}

// Highlighted: a primary wash in a primary border; else the plain card in a faint outline.
ui::CardStyle productCardStyle(bool highlighted, const AppTheme& theme) {
    ui::CardStyle style = cardStyle({.kind = highlighted ? CardKind::tinted : CardKind::outlined, .radius = kRadius}, theme);
    if (highlighted) {
        style.borderColor = theme.colors.primary;
        style.borderWidth = 1.5;
    }
    return style;
}

}  // namespace

QWidget* productCard(const Json& product, const AppLocalizations& texts, std::function<void()> onTap) {
    const QString badge = badgeText(texts, optionalText(product, "badge"));
    const bool highlighted = !badge.isEmpty();
    auto* host = new Tappable;
    host->setObjectName(QStringLiteral("shop-product-") + model::anyText(product, "id"));
    // The action gives its own feedback once the tap guard lets it through.
    host->setOnTap(onTap, TapFeedback::none);
    auto* frame = new QVBoxLayout(host);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* card = new ui::Card;
    // The theme is read whenever the card asks for its style, not fixed here at construction. The
    // flag is captured by value because the function outlives this call.
    card->setStyleSource([highlighted] { return productCardStyle(highlighted, ActiveTheme::instance().theme()); });
    frame->addWidget(card);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(scaledPaddingAll(16).toMargins());
    column->setSpacing(0);

    // Added even when the badge is empty: the fixed height set below still reserves the row, so
    // the name does not move up on a card without a badge.
    auto* badgeLine = new Text(badge, textFont(TextRole::small, QFont::Bold), Text::primary());
    badgeLine->setObjectName(QStringLiteral("shop-product-badge"));
    // At least the line's height in the script's own font, which can be taller than the box.
    badgeLine->setFixedHeight(std::max(kBadgeLineHeight, badgeLine->sizeHint().height()));
    column->addWidget(badgeLine);

    auto* name = new Text(ProductHelper::getProductName(texts, model::anyText(product, "name")),
                          textFont(TextRole::titleLarge), Text::onSurface());
    // The same floor as for the badge: short names share one box height, and a taller script gets
    // the room it needs.
    name->setFixedHeight(std::max(kNameBoxHeight, name->sizeHint().height()));
    column->addWidget(name);

    const auto period = product.find("period");
    // The type is checked before the conversion because get<double>() throws on a string. A
    // missing or non-numeric period counts as 30 days, while a fraction passes through, so 0.5 is
    // shown as 12 hours.
    const double days = period != product.end() && period->is_number() ? period->get<double>() : 30;
    column->addWidget(new Text(planDurationText(texts, days), textFont(TextRole::small), Text::muted()));
    column->addSpacing(int(scaledSpacing(10)));

    auto* prices = new QVBoxLayout;
    prices->setSpacing(int(scaledSpacing(3)));
    if (const auto strike = usdStrikePriceText(product)) prices->addWidget(priceLine(*strike, true));
    if (const auto usd = product.find("displayPriceUsd"); usd != product.end() && usd->is_number()) {
        prices->addWidget(priceLine(formatPriceUsd(usd->get<double>()), false));
    }
    // The lines above and this one depend on the product, each struck price standing directly
    // before the price it belongs to. The last line is added unconditionally, so a card has
    // between one and four price lines.
    if (hasPlanDiscount(product)) prices->addWidget(priceLine(originalPriceText(product), true));
    auto* price = priceLine(displayPriceText(product), false);
    price->setObjectName(QStringLiteral("shop-product-price"));
    prices->addWidget(price);
    column->addLayout(prices);

    // Takes up spare height above the divider, which keeps the button at the bottom edge when the
    // card is made taller than its content.
    column->addStretch(1);
    column->addSpacing(int(scaledSpacing(12)));
    column->addWidget(new ui::Divider);
    column->addSpacing(int(scaledSpacing(8)));
    auto* purchase = new ui::Button(highlighted ? ui::ButtonKind::filled : ui::ButtonKind::outlined, texts.purchase());
    purchase->setObjectName(QStringLiteral("shop-product-purchase"));
    purchase->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The callback is moved only here, its last use, since setOnTap above needed it intact. The
    // check matters because calling an empty std::function throws.
    QObject::connect(purchase, &ui::Button::clicked, host, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    column->addWidget(purchase);
    return host;
}

}  // namespace qm
