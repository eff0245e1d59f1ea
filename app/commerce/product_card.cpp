#include "app/commerce/product_card.h"

#include "app/commerce/plan_cards.h"
#include "app/commerce/plan_texts.h"
#include "app/commerce/product_helper.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/service/model_json.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/divider.h"
#include "platform/toolkit/ui/lerp.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {
namespace {

constexpr double kRadius = 16;
constexpr int kBadgeLineHeight = 18;
constexpr int kNameBoxHeight = 26;

std::optional<QString> optionalText(const Json& object, const char* key) { return model::optionalAnyText(object, key); }

Text* priceLine(const QString& text, bool struck) {
    QFont font = kitFont(struck ? scaledFontSize12() : scaledFontSize(16), struck ? QFont::Normal : QFont::DemiBold);
    font.setStrikeOut(struck);
    return new Text(text, font, struck ? Text::muted() : Text::onSurface());
}

}  // namespace

ProductCard::ProductCard(const Json& product, const AppLocalizations& texts, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_highlighted(false), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("shop-product-") + model::anyText(product, "id"));
    setCursor(Qt::PointingHandCursor);
    const QString badge = badgeText(texts, optionalText(product, "badge"));
    m_highlighted = !badge.isEmpty();

    const int padding = int(scaledSpacing(16));
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(0);

    auto* badgeLine = new Text(badge, textFont(TextRole::small, QFont::Bold), Text::primary());
    badgeLine->setObjectName(QStringLiteral("shop-product-badge"));
    // At least the line's height in the script's own font, which can be taller than the box.
    badgeLine->setFixedHeight(std::max(kBadgeLineHeight, badgeLine->sizeHint().height()));
    m_column->addWidget(badgeLine);

    auto* name = new Text(ProductHelper::getProductName(texts, model::anyText(product, "name")),
                                 textFont(TextRole::titleLarge), Text::onSurface());
    name->setFixedHeight(std::max(kNameBoxHeight, name->sizeHint().height()));
    m_column->addWidget(name);

    const auto period = product.find("period");
    const double days = period != product.end() && period->is_number() ? period->get<double>() : 30;
    m_column->addWidget(new Text(planDurationText(texts, days), textFont(TextRole::small),
                                        Text::muted()));
    m_column->addSpacing(int(scaledSpacing(10)));

    auto* prices = new QVBoxLayout;
    prices->setSpacing(3);
    if (const auto strike = usdStrikePriceText(product)) prices->addWidget(priceLine(*strike, true));
    if (const auto usd = product.find("displayPriceUsd"); usd != product.end() && usd->is_number()) {
        prices->addWidget(priceLine(formatPriceUsd(usd->get<double>()), false));
    }
    if (hasPlanDiscount(product)) prices->addWidget(priceLine(originalPriceText(product), true));
    auto* price = priceLine(displayPriceText(product), false);
    price->setObjectName(QStringLiteral("shop-product-price"));
    prices->addWidget(price);
    m_column->addLayout(prices);

    m_column->addStretch(1);
    m_column->addSpacing(int(scaledSpacing(12)));
    m_column->addWidget(new ui::Divider);
    m_column->addSpacing(int(scaledSpacing(8)));
    auto* purchase = new ui::Button(m_highlighted ? ui::ButtonKind::filled : ui::ButtonKind::outlined, texts.purchase());
    purchase->setObjectName(QStringLiteral("shop-product-purchase"));
    purchase->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(purchase, &ui::Button::clicked, this, [this] {
        if (m_onTap) m_onTap();
    });
    m_column->addWidget(purchase);

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

int ProductCard::heightForWidth(int width) const {
    return m_column->hasHeightForWidth() ? m_column->heightForWidth(width) : m_column->sizeHint().height();
}

void ProductCard::paintEvent(QPaintEvent*) {
    const ColorScheme& s = ActiveTheme::instance().colors();
    QPainter p(this);
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    if (m_highlighted) {
        paintBox(p, box, kRadius, ui::lerpColor(s.surface, s.primary, 0.08), s.primary, 1.5);
    } else {
        paintBox(p, box, kRadius, s.surface, ui::withOpacity(s.outline, 0.4), 1);
    }
}

void ProductCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    event->accept();
    if (m_onTap) m_onTap();
}

}  // namespace qm
