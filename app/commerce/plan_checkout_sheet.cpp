/*
 * Builds the checkout once in the constructor and afterwards only updates it: a header on top, a
 * scrolling body with details, features and quantity, and a bottom bar with the totals and the
 * purchase button. The stepper and the quick picks go through setQuantity, which checks the range,
 * stores the quantity and calls refresh. refresh works the figures out anew from the plan and
 * writes them into the widgets. Without a text catalogue nothing is built, so refresh, sizeHint
 * and paintEvent first test for missing widgets. Buying only hands the quantity to the caller's
 * callback.
 */
#include "app/commerce/plan_checkout_sheet.h"

#include "app/commerce/checkout_figures.h"
#include "app/commerce/plan_cards.h"
#include "app/commerce/plan_features_card.h"
#include "app/commerce/plan_texts.h"
#include "app/commerce/product_helper.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/model_json.h"
#include "app/kit/active_theme.h"
#include "app/kit/button.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_button.h"
#include "app/kit/kit_painting.h"
#include "app/kit/label_value_row.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/section_card.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_overlay.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace qm {
namespace {

// Before scaling. The fixed width keeps the minus and plus buttons in place when the quantity goes
// from 9 to 10.
constexpr int kQuantityBoxWidth = 56;
// The share of the window's height that sizeHint may ask for. plan_purchase.cpp gives the modal
// sheet the same 0.85 as its maxHeightFraction, so the two should change together.
constexpr double kMaxHeightShare = 0.85;

// A quick pick: filled with the accent when it is the quantity, outlined on the surface otherwise.
ButtonStyle quickPickStyle(bool selected, const QColor& accent) {
    ButtonStyle style{.fill = ButtonFill::outline, .height = 36, .radius = 10, .weight = QFont::DemiBold, .sidePadding = 8, .borderWidth = 1};
    if (selected) {
        style.fill = ButtonFill::solid;
        return style.accented(fixedColor(accent));
    }
    // An unselected pick takes its colours as members of the colour scheme, not as a fixed colour
    // like the selected one's accent.
    style.accent = role(&ColorScheme::outline, 0.3);
    style.ink = role(&ColorScheme::onSurface);
    return style;
}

Text* caption(const QString& text) {
    return new Text(text, textFont(TextRole::small), Text::muted());
}

}  // namespace

PlanCheckoutSheet::PlanCheckoutSheet(Json plan, std::function<void(int)> onPurchase, QWidget* parent)
    : QWidget(parent), m_plan(std::move(plan)), m_onPurchase(std::move(onPurchase)) {
    setObjectName(QStringLiteral("plan-checkout-sheet"));
    const AppLocalizations* texts = catalogueOf(parent);
    // Leaving here keeps the widget pointers null, which is what refresh, sizeHint and paintEvent
    // test before they touch anything.
    if (!texts) return;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = buildHeader(*texts);
    column->addWidget(m_header);

    m_scrollBody = new QWidget;
    auto* body = new QVBoxLayout(m_scrollBody);
    const int side = int(scaledSpacing(20));
    body->setContentsMargins(side, int(scaledSpacing(4)), side, side);
    body->setSpacing(int(scaledSpacing(14)));
    body->addWidget(buildDetails(*texts));
    body->addWidget(buildFeatures(*texts));
    body->addWidget(buildQuantity(*texts));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("checkout-body"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_scrollBody);
    applyAppScrollBehavior(scroll);
    // The stretch gives the body all the height that is left, so on a short sheet the body scrolls
    // while the header and the purchase button stay whole.
    column->addWidget(scroll, 1);

    m_bottomBar = buildBottomBar(*texts);
    column->addWidget(m_bottomBar);
    // Must come after buildQuantity and buildBottomBar: it writes to the widgets of both but tests
    // only m_quantityText for null.
    refresh();
    // paintEvent reads the outline colour afresh each time, so a repaint is enough to bring its
    // line into a new theme.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

// The plan's own colour when planAccentColor finds one, else the primary colour of the theme in
// force at the call.
QColor PlanCheckoutSheet::accentColor() const {
    return planAccentColor(m_plan).value_or(ActiveTheme::instance().colors().primary);
}

QWidget* PlanCheckoutSheet::buildHeader(const AppLocalizations& texts) {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    const int side = int(scaledSpacing(20));
    row->setContentsMargins(side, int(scaledSpacing(4)), int(scaledSpacing(8)), int(scaledSpacing(8)));
    row->setSpacing(int(scaledSpacing(10)));
    row->addWidget(new ui::IconView(ui::Icon::material(u"shopping_bag"), scaledIconSize(24), accentColor()));
    auto* name = new Text(ProductHelper::getProductName(texts, model::anyText(m_plan, "name")),
                                 textFont(TextRole::titleLarge), Text::onSurface());
    name->setObjectName(QStringLiteral("checkout-plan-name"));
    row->addWidget(name, 1);
    auto* close = new IconButton(QStringLiteral("checkout-close"), ui::Icon::material(u"close"), IconButtonStyle::compact(24, 40), [this] {
        // The overlay is looked up at the click, because the sheet is put into one only after it
        // has been built. Outside an overlay the button does nothing.
        if (auto* sheet = ui::ModalOverlay::of(this)) sheet->close();
    });
    row->addWidget(close);
    return header;
}

QWidget* PlanCheckoutSheet::buildDetails(const AppLocalizations& texts) {
    // Figures for a single period: this card describes the plan itself and does not follow the
    // chosen quantity, which moves only the totals in the bottom bar.
    const CheckoutFigures figures = checkoutFigures(m_plan, 1);
    QList<QWidget*> rows{new LabelValueRow(texts.price(), displayPriceText(m_plan)),
                         new LabelValueRow(texts.duration(), planDurationText(texts, figures.periodDays))};
    // A plan without a discount gets two rows and no saving line at all.
    if (figures.discounted) {
        auto* save = new LabelValueRow(texts.save(), QString::number(figures.discountPercent) + QLatin1Char('%'));
        save->setObjectName(QStringLiteral("checkout-save"));
        rows << save;
    }
    auto* card = new SectionCard(texts.packageDetails(), rows, ui::Icon::material(u"info_outline"));
    card->setObjectName(QStringLiteral("checkout-details"));
    return card;
}

QWidget* PlanCheckoutSheet::buildFeatures(const AppLocalizations& texts) {
    return planFeaturesCard(texts, accentColor());
}

QWidget* PlanCheckoutSheet::buildQuantity(const AppLocalizations& texts) {
    const QColor accent = accentColor();
    auto* stepper = new QWidget;
    auto* row = new QHBoxLayout(stepper);
    row->setContentsMargins(scaledSymmetricPadding(0, 4).toMargins());
    row->addStretch(1);
    // The lambda reads m_quantity when it runs, and setQuantity drops a step out of range, so
    // neither stepper button needs a limit check of its own.
    m_minus = new IconButton(QStringLiteral("checkout-minus"), ui::Icon::material(u"remove"), IconButtonStyle::stepper(fixedColor(accent)),
                             [this] { setQuantity(m_quantity - 1); });
    row->addWidget(m_minus);
    m_quantityText = new QLabel;
    m_quantityText->setObjectName(QStringLiteral("checkout-quantity"));
    m_quantityText->setAlignment(Qt::AlignCenter);
    m_quantityText->setFixedWidth(int(scaledSpacing(kQuantityBoxWidth)));
    m_quantityText->setFont(textFont(TextRole::pageTitle));
    QPalette palette = m_quantityText->palette();
    palette.setColor(QPalette::WindowText, accent);
    m_quantityText->setPalette(palette);
    row->addWidget(m_quantityText);
    m_plus = new IconButton(QStringLiteral("checkout-plus"), ui::Icon::material(u"add"), IconButtonStyle::stepper(fixedColor(accent)),
                            [this] { setQuantity(m_quantity + 1); });
    row->addWidget(m_plus);
    row->addStretch(1);

    auto* picks = new QWidget;
    auto* pickRow = new QHBoxLayout(picks);
    pickRow->setContentsMargins(0, 0, 0, 0);
    pickRow->setSpacing(int(scaledSpacing(8)));
    // m_picks and kQuickPicks share their index, which refresh relies on to match buttons with
    // quantities. Each pick starts unselected; the constructor's refresh then marks the one for
    // the starting quantity of 1.
    for (std::size_t i = 0; i < kQuickPicks.size(); ++i) {
        const int quantity = kQuickPicks[i];
        m_picks[i] = new Button(QStringLiteral("checkout-pick-%1").arg(quantity), QString::number(quantity),
                                quickPickStyle(false, accent), [this, quantity] { setQuantity(quantity); });
        pickRow->addWidget(m_picks[i]);
    }
    auto* card = new SectionCard(texts.quantity(), {stepper, picks}, ui::Icon::material(u"shopping_cart"));
    card->setObjectName(QStringLiteral("checkout-quantity-card"));
    return card;
}

QWidget* PlanCheckoutSheet::buildBottomBar(const AppLocalizations& texts) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("checkout-bottom-bar"));
    auto* column = new QVBoxLayout(bar);
    const int side = int(scaledSpacing(20));
    column->setContentsMargins(side, int(scaledSpacing(14)), side, int(scaledSpacing(18)));
    column->setSpacing(int(scaledSpacing(12)));

    auto* figures = new QHBoxLayout;
    auto* amount = new QVBoxLayout;
    amount->setSpacing(int(scaledSpacing(2)));
    amount->addWidget(caption(texts.amount()));
    const QColor accent = accentColor();
    // This text and the total duration start empty and are filled by refresh, so the totals are
    // worked out in one place for the first showing and for later changes.
    m_total = new Text(QString(), textFont(TextRole::headline), Text::fixed(accent));
    m_total->setObjectName(QStringLiteral("checkout-total"));
    amount->addWidget(m_total);
    figures->addLayout(amount, 1);
    auto* duration = new QVBoxLayout;
    duration->setSpacing(int(scaledSpacing(2)));
    auto* durationCaption = caption(texts.duration());
    durationCaption->setAlignment(Qt::AlignRight);
    duration->addWidget(durationCaption);
    m_totalDuration = new Text(QString(), textFont(TextRole::title), Text::onSurface());
    m_totalDuration->setObjectName(QStringLiteral("checkout-total-duration"));
    m_totalDuration->setAlignment(Qt::AlignRight);
    duration->addWidget(m_totalDuration);
    figures->addLayout(duration, 1);
    column->addLayout(figures);

    // The plan's own colour, like the figures above it.
    ButtonStyle purchaseStyle = ButtonStyle::sheetAction().accented(fixedColor(accent));
    purchaseStyle.height = 48;
    purchaseStyle.feedback = TapFeedback::tap;
    auto* purchase = new Button(QStringLiteral("checkout-purchase"), texts.purchaseNow(), std::move(purchaseStyle), [this] {
        // Takes the quantity as it stands at the click, not at build time; an empty callback is
        // allowed and makes the button do nothing.
        if (m_onPurchase) m_onPurchase(m_quantity);
    });
    column->addWidget(purchase);
    return bar;
}

// The one way the quantity changes after construction. A value out of range is dropped, not
// clamped, and before the haptic, so a step past the limit gives no feedback. Tapping the pick
// already selected does pass, and repeats the refresh with the same figures.
void PlanCheckoutSheet::setQuantity(int quantity) {
    if (quantity < CheckoutQuantity::kMin || quantity > CheckoutQuantity::kMax) return;
    toggleHaptic();
    m_quantity = quantity;
    refresh();
}

void PlanCheckoutSheet::refresh() {
    const AppLocalizations* texts = catalogueOf(this);
    if (!texts || !m_quantityText) return;
    const CheckoutFigures figures = checkoutFigures(m_plan, m_quantity);
    m_quantityText->setText(QString::number(m_quantity));
    m_minus->setEnabled(CheckoutQuantity::canLower(m_quantity));
    m_plus->setEnabled(CheckoutQuantity::canRaise(m_quantity));
    for (std::size_t i = 0; i < kQuickPicks.size(); ++i) {
        // A quantity reached with the stepper lights its pick too: at 3 the second pick is filled,
        // at 4 none is.
        const bool selected = kQuickPicks[i] == m_quantity;
        m_picks[i]->setProperty("selected", selected);
        m_picks[i]->setButtonStyle(quickPickStyle(selected, accentColor()));
    }
    m_total->setFullText(formatPriceAud(figures.totalPrice));
    m_totalDuration->setFullText(planDurationText(*texts, double(figures.totalDays)));
}

// The parts are added up by hand because a QScrollArea limits its own size hint however tall its
// content is; the body widget inside it reports the full height.
QSize PlanCheckoutSheet::sizeHint() const {
    if (!m_header) return QWidget::sizeHint();
    // As tall as everything without scrolling, up to the sheet's share of the window.
    const int natural = m_header->sizeHint().height() + m_scrollBody->sizeHint().height() + m_bottomBar->sizeHint().height();
    // With a window 1000 high the limit is 850: content of 600 asks for 600, content of 1100 asks
    // for 850 and scrolls. A window height of 0 means no limit, otherwise the sheet would ask for
    // no height.
    const double limit = ui::mediaDataOf(this).size.height() * kMaxHeightShare;
    return QSize(QWidget::sizeHint().width(), limit > 0 ? std::min(natural, int(limit)) : natural);
}

// Draws the one-pixel line between body and bottom bar. Children paint over their parent, so it
// shows only while the bar, a plain QWidget, fills no background of its own.
void PlanCheckoutSheet::paintEvent(QPaintEvent*) {
    if (!m_bottomBar) return;
    const ColorScheme& s = ActiveTheme::instance().colors();
    QPainter p(this);
    const int top = m_bottomBar->geometry().top();
    p.fillRect(QRect(0, top, width(), 1), ui::withOpacity(s.outline, 0.2));
}

}  // namespace qm
