/*
 * Draws the order history from the provider's state and sends the user's actions back to it. The
 * first frame starts a load; provider, theme, language and parent changes ask for a rebuild, which
 * makes the header, summary and chips anew and puts either a state view or the kept card list
 * under them. A tapped card opens a sheet, from which a pending order goes on to cancel(). The
 * builders dereference the provider and the catalogue unchecked, so rebuild() must test both
 * before it calls them. Code that resumes after an await checks that the page still exists and is
 * shown before it touches it.
 */
#include "app/commerce/orders_screen.h"

#include "app/commerce/order_card.h"
#include "app/commerce/order_rules.h"
#include "app/commerce/plan_cards.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/chip.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/label_value_row.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/icon_button.h"
#include "app/kit/section_card.h"
#include "app/kit/button.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/kit/type_scale.h"
#include "app/kit/text.h"
#include "app/kit/palettes.h"
#include "common/async.h"
#include "common/iso_time.h"
#include "common/json.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/router.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

constexpr Millis kListAnimation{1200};

// Shows the amount as the order carries it, not as a parsed number. A string is taken out directly
// because dump() would keep its JSON quotes: the string "3" would appear with them, while the
// number 3 dumps as plain 3.
QString quantityText(const Json& order) {
    const auto amount = order.find("amount");
    if (amount == order.end() || amount->is_null()) return QStringLiteral("1");
    if (amount->is_string()) return QString::fromStdString(amount->get<std::string>());
    return QString::fromStdString(amount->dump());
}

QString statusOf(const Json& order) { return readText(order, "status").value_or(QString()); }

int countWithStatus(const Json& orders, const char* status) {
    int count = 0;
    for (const Json& order : orders) {
        if (order.is_object() && statusOf(order) == QLatin1String(status)) ++count;
    }
    return count;
}

// The summary under the header: the number of orders and what they came to.
class OrdersSummaryCard : public QWidget {
public:
    OrdersSummaryCard(QString countText, QString countCaption, QString totalText, QString totalCaption)
        : m_count(std::move(countText)), m_countCaption(std::move(countCaption)), m_total(std::move(totalText)),
          m_totalCaption(std::move(totalCaption)) {
        setObjectName(QStringLiteral("orders-summary"));
        // The height is rounded up to whole pixels, and paintEvent derives the icon's side and the
        // start of the figures from it.
        setFixedHeight(int(std::ceil(scaledSpacing(88))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so that the one-pixel border, which is centred on its path,
        // fills whole pixels instead of blurring across two.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, ui::withOpacity(colors.primary, 0.08));
        gradient.setColorAt(1, ui::withOpacity(colors.primary, 0.03));
        paintBox(p, box, 16, gradient, ui::withOpacity(colors.primary, 0.15), 1);
        // Laid out left to right, then mirrored within the card right to left.
        const Qt::LayoutDirection direction = layoutDirection();
        p.setLayoutDirection(direction);
        // Every rectangle below is worked out as if left to right and passed through here once;
        // one that skips it would stay on the wrong side in a right-to-left layout.
        const auto place = [&](const QRectF& logical) { return ui::visualRect(direction, box, logical); };
        const double side = box.height() - 32;
        const QRectF icon = place(QRectF(box.left() + 16, box.top() + 16, side, side));
        paintBox(p, icon, 12, ui::withOpacity(colors.primary, 0.12));
        ui::paintIcon(p, icon, ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF290), colors.primary, 22);
        const double left = box.left() + 16 + side + 16;
        // The space after the icon is split in two. In a card 360 by 88 the box is 359 by 87, so
        // the icon's side is 55, the figures start at 87.5 and each half is 136. The first figure
        // gets 120, the divider stands at 223.5, and the second gets 104 and ends 16 short of the
        // box's edge.
        const double half = (box.right() - left) / 2;
        paintFigure(p, place(QRectF(left, box.top(), half - 16, box.height())), m_count, colors.primary, m_countCaption);
        p.setPen(QPen(ui::withOpacity(colors.outlineVariant, 0.6), 1));
        // A rectangle of no width, so that the divider can be mirrored like the rest; its left
        // edge is the line.
        const QRectF divider = place(QRectF(left + half, box.top() + 20, 0, box.height() - 40));
        p.drawLine(divider.topLeft(), divider.bottomLeft());
        paintFigure(p, place(QRectF(left + half + 16, box.top(), half - 32, box.height())), m_total,
                    palette::color(palette::kOrderTotal), m_totalCaption);
    }

private:
    // The figure shrinks until it fits its half of the card on one line.
    static void paintFigure(QPainter& p, const QRectF& area, const QString& figure, const QColor& color,
                            const QString& caption) {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        QFont big = fixedTextFont(TextRole::headline);
        // Goes down one pixel at a time and stops at 10 even if the figure is still too wide. The
        // caption keeps its size and is cut with an ellipsis instead.
        while (big.pixelSize() > 10 && QFontMetricsF(big).horizontalAdvance(figure) > area.width()) {
            big.setPixelSize(big.pixelSize() - 1);
        }
        p.setPen(color);
        p.setFont(big);
        // Figure and caption meet 2 pixels below the middle: the figure rests on that line and the
        // caption hangs from it. In an area 87 high that is 45.5 from the top.
        p.drawText(area.adjusted(0, 0, 0, -area.height() / 2 + 2), Qt::AlignLeft | Qt::AlignBottom, figure);
        const QFont small = fixedTextFont(TextRole::small);
        p.setPen(ui::withOpacity(colors.onSurface, 0.6));
        p.setFont(small);
        p.drawText(area.adjusted(0, area.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   QFontMetricsF(small).elidedText(caption, Qt::ElideRight, area.width()));
    }

    QString m_count, m_countCaption, m_total, m_totalCaption;
};

// A centred circle with an icon, a title, a text and an optional button: the error and
// empty states of the body.
QWidget* stateView(ui::Icon icon, const QColor& circle, const QColor& iconColor, const QString& title,
                   const QString& text, QWidget* button) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    // Made without a parent, so the caller must place it in a layout or frame that takes it over.
    // The column takes over the disc, the labels and the button in the same way.
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(scaledSymmetricPadding(24, 32).toMargins());
    column->setSpacing(int(scaledSpacing(12)));
    IconDiscStyle disc{.side = 80, .iconSize = 36, .tone = Text::fixed(iconColor), .fill = Text::fixed(circle)};
    column->addWidget(new IconDisc(std::move(disc), icon), 0, Qt::AlignHCenter);
    column->addWidget(plainLabel(title, fixedTextFont(TextRole::titleLarge, QFont::DemiBold), colors.onSurface, LabelOptions().aligned(Qt::AlignHCenter)));
    column->addWidget(plainLabel(text, fixedTextFont(TextRole::body), ui::withOpacity(colors.onSurface, 0.6), LabelOptions().aligned(Qt::AlignHCenter)));
    if (button) column->addWidget(button, 0, Qt::AlignHCenter);
    return view;
}

// The pull's action: a coroutine of its own, so nothing it uses lives in the closure that
// a rebuild may drop while it runs.
QCoro::Task<> refreshOrders(QPointer<OrdersScreen> page) {
    if (!page) co_return;
    auto load = page->loadOrderHistory();
    co_await std::move(load);
}

}  // namespace

// The entry animation is started once here and kept in m_entry, so that content built by later
// rebuilds can join it. The last line asks for the first build; without it nothing would be shown
// until some change arrived.
OrdersScreen::OrdersScreen(QWidget* parent)
    : ui::Page(parent), m_listAnimation(new ui::AnimationController(kListAnimation, this)), m_cards(OrderCard::makeModel(this)) {
    setObjectName(QStringLiteral("orders-screen"));
    runEntryAnimationKept(this, m_entry);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &OrdersScreen::scheduleRebuild);
    scheduleRebuild();
}

void OrdersScreen::afterFirstFrame() {
    // The load runs detached, so the list animation starts at once and does not wait for the
    // orders.
    detach(loadOrderHistory(), "orders load");
    m_listAnimation->forward(0);
}

// Cuts the provider's signals so that its later changes no longer ask this page to rebuild. A load
// still under way is not stopped here; loadOrderHistory() finds the page no longer shown when it
// resumes, and leaves.
void OrdersScreen::closed() {
    if (m_api) disconnect(m_api, nullptr, this, nullptr);
    m_listAnimation->stop();
    if (m_entry.entryController) m_entry.entryController->stop();
}

void OrdersScreen::changeEvent(QEvent* event) {
    ui::Page::changeEvent(event);
    // A new language needs new texts, and a new parent may change which provider and catalogue are
    // found from this page. rebuild() looks both up again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) scheduleRebuild();
}

QCoro::Task<> OrdersScreen::loadOrderHistory() {
    // The page can be destroyed while the load is awaited. The guard then turns null and has to be
    // tested first, since isStillShown() is a call on the page itself.
    QPointer guard(this);
    ApiProvider* api = findApiProvider(this);
    // Without a provider or a signed-in user nothing is requested and no rebuild is asked for.
    if (!api || !api->isAuthenticated()) co_return;
    auto load = api->loadOrders();
    co_await std::move(load);
    if (!guard || !isStillShown()) co_return;
    scheduleRebuild();
}

void OrdersScreen::scheduleRebuild() { m_rebuild.request(); }

void OrdersScreen::rebuild() {
    // Comes before any building, because the builders size their margins and spacing with the
    // scaled metrics.
    updateResponsiveMetrics(this);
    // Looks the provider up on every rebuild and follows the one found, so m_api can change or
    // become null here. What comes after must use m_api, not an earlier copy.
    followProvider(m_api, findApiProvider(this), this, &OrdersScreen::scheduleRebuild);
    // With no catalogue there are no texts to build with, so whatever is on screen stays until a
    // later rebuild.
    if (!catalogueOf(this)) return;
    if (!m_api) {
        m_frame.showPlain(buildServiceUnavailable());
        return;
    }
    QPointer guard(this);
    const auto refresh = [guard] { return refreshOrders(guard); };
    // Made before the state is chosen, because an empty result is what calls for the empty view: a
    // filter that matches nothing and orders that cannot be read both end there.
    std::vector<OrderCard::Content> cards = cardContents();
    if (QWidget* state = buildBodyState(cards)) {
        QWidget* content = m_frame.showList({buildHeader(), buildSummary(), buildChips(), state}, refresh);
        applyEntryAnimation(content, m_entry);
        return;
    }
    // The cards are rows of one list that stays across updates: new orders are rows added.
    m_cards->setItems(std::move(cards));
    // Made on the first rebuild that has cards and then reused, so the connections and the entry
    // animation are set up once per list. m_list turns null if the list is destroyed, and the next
    // such rebuild makes another.
    if (!m_list) {
        m_list = new RowList(std::make_unique<OrderCard>(*m_cards, m_listAnimation));
        m_list->setObjectName(QStringLiteral("orders-list"));
        m_list->setModel(m_cards);
        // The row is looked up at the moment of the tap, so it matches the items now in the model.
        // openDetails() takes the order by value, which lets later rebuilds replace the items
        // while the sheet is open.
        connect(m_list, &RowList::rowTapped, this, [this](int row) { openDetails(m_cards->at(row).order); });
        // The cards are painted by the list's delegate rather than being widgets, so each step of
        // the animation has to repaint the viewport. qOverload<> picks the update() without
        // arguments.
        connect(m_listAnimation, &ui::AnimationController::valueChanged, m_list->viewport(), qOverload<>(&QWidget::update));
        applyEntryAnimation(m_list, m_entry);
    }
    m_frame.showRows(m_list, {buildHeader(), buildSummary(), buildChips()}, refresh);
}

QWidget* OrdersScreen::buildHeader() {
    const AppLocalizations& texts = *catalogueOf(this);
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(scaledSpacing(12)));
    auto* back = new IconButton(QStringLiteral("orders-back"), ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF060),
                                IconButtonStyle::headerBack(), [this] {
                                    if (auto* router = ui::Router::of(this)) router->pop();
                                });
    row->addWidget(back);
    row->addWidget(plainLabel(texts.order(), fixedTextFont(TextRole::pageTitle), colors.onSurface), 1);
    // The spinner takes the place of the refresh button while the provider is loading, so the
    // header offers no second load in that time.
    if (m_api->isLoading()) {
        row->addWidget(new LoadingSpinner(16, std::nullopt, 2));
    } else {
        auto* refresh = new IconButton(QStringLiteral("orders-refresh"), ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF021),
                                       IconButtonStyle::headerAction(), [this] { detach(loadOrderHistory(), "orders refresh"); });
        refresh->setTooltip(texts.refresh());
        row->addWidget(refresh);
    }
    return header;
}

QWidget* OrdersScreen::buildSummary() {
    const AppLocalizations& texts = *catalogueOf(this);
    const Json& orders = m_api->orders();
    // Built once, ahead of the loop, since orderLineTotal() looks in the same cards for each
    // order.
    const Json plans = buildPlanCards(m_api->products());
    double spent = 0;
    for (const Json& order : orders) {
        // Adds up the order objects without asking showsOrder(), unlike the card list. Lines of
        // 1998 and 500 make 2498, which is formatted only after the sum is complete.
        if (order.is_object()) spent += orderLineTotal(order, plans);
    }
    return new OrdersSummaryCard(QString::number(orders.size()), texts.totalOrders(), formatPriceAud(spent),
                                 texts.totalSpent());
}

QWidget* OrdersScreen::buildChips() {
    const AppLocalizations& texts = *catalogueOf(this);
    const Json& orders = m_api->orders();
    const QString filter = m_api->orderStatusFilter();
    struct ChipRow {
        QString label;
        int count;
        const char* value;
    };
    // The third column is the filter value handed to the provider and compared with its current
    // one. "all" is also the word buildEmptyState() tests for, so the two must stay the same.
    const ChipRow rows[] = {
        {texts.all(), int(orders.size()), "all"},
        {texts.completed(), countWithStatus(orders, "completed"), "completed"},
        {texts.pending(), countWithStatus(orders, "pending"), "pending"},
    };
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(scaledSpacing(8)));
    // The click handlers hold this guarded copy rather than the page, so a click after the
    // provider is gone does nothing beyond the haptic tap.
    QPointer api = m_api;
    for (const ChipRow& chip : rows) {
        const QString value = QString::fromLatin1(chip.value);
        // One of the three filter chips, with its count.
        auto* button = new Chip(filledFilterChipStyle(), chip.label);
        button->setCount(chip.count);
        // The chips are new on every rebuild, so the selection is set without animation; otherwise
        // each rebuild would play it again.
        button->setSelected(filter == value, ui::Animate::No);
        connect(button, &QAbstractButton::clicked, button, [api, value] {
            tapHaptic();
            if (api) api->setOrderStatusFilter(value);
        });
        button->setObjectName(QStringLiteral("orders-chip-") + value);
        row->addWidget(button);
    }
    row->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has to come after the chips are added, because the height is taken from the strip's size
    // hint. Both scroll bars are off and take no room from it.
    scroll->setFixedHeight(strip->sizeHint().height());
    applyAppScrollBehavior(scroll);
    return scroll;
}

// The order of the tests decides what wins. Loading counts only while there are no orders, so a
// reload leaves the cards in place. An error replaces the cards even when orders are held. Null
// means the list is to be shown.
QWidget* OrdersScreen::buildBodyState(const std::vector<OrderCard::Content>& cards) {
    if (m_api->isLoading() && m_api->orders().empty()) {
        auto* holder = new QWidget;
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(scaledSymmetricPadding(0, 48).toMargins());
        box->addWidget(new LoadingSpinner(24), 0, Qt::AlignCenter);
        return holder;
    }
    if (m_api->errorMessage()) return buildErrorState(*m_api->errorMessage());
    if (cards.empty()) return buildEmptyState();
    return nullptr;
}

std::vector<OrderCard::Content> OrdersScreen::cardContents() const {
    const AppLocalizations& texts = *catalogueOf(this);
    const Json plans = buildPlanCards(m_api->products());
    std::vector<OrderCard::Content> contents;
    for (const Json& map : m_api->orders()) {
        if (!m_api->showsOrder(map)) continue;
        const auto order = parseOrderOrNull(map);
        if (!order) continue;  // an unreadable order gets no card
        // Id, status and time come from the parsed order, but the name and total are read from the
        // raw map, as those helpers expect. The map itself goes last, as a copy, and is what a tap
        // hands to openDetails().
        contents.push_back({orderProductName(texts, map, plans), orderTimeAgo(order->createdAt), order->id, order->status,
                            orderStatusLabel(texts, order->status), formatPriceAud(orderLineTotal(map, plans)), map});
    }
    return contents;
}

QWidget* OrdersScreen::buildErrorState(const QString& message) {
    const AppLocalizations& texts = *catalogueOf(this);
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* retry = new ui::Button(ui::ButtonKind::filled, texts.retry());
    retry->setObjectName(QStringLiteral("orders-retry"));
    retry->setIcon(ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF021));
    QPointer api = m_api;
    // Calls the provider directly instead of loadOrderHistory(); the page is rebuilt through the
    // provider's own change signals, which rebuild() connected.
    connect(retry, &QAbstractButton::clicked, this, [api] {
        if (api) detach(api->loadOrders(), "orders retry");
    });
    auto* view = stateView(ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF06A), ui::withOpacity(colors.error, 0.1),
                           colors.error, texts.somethingWentWrong(), message, retry);
    view->setObjectName(QStringLiteral("orders-error"));
    return view;
}

QWidget* OrdersScreen::buildEmptyState() {
    const AppLocalizations& texts = *catalogueOf(this);
    const ColorScheme& colors = ActiveTheme::instance().colors();
    const QString filter = m_api->orderStatusFilter();
    // Under "all" the hint is a general one; under any other filter it names the status, so
    // "pending" puts the translated pending label into the text.
    const QString hint = filter == QLatin1String("all") ? texts.ordersEmptyHint()
                                                        : texts.noStatusOrdersFound(orderStatusLabel(texts, filter));
    auto* view = stateView(ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 0xF15C),
                           ui::withOpacity(colors.primary, 0.08), colors.primary, texts.noOrdersFound(), hint, nullptr);
    view->setObjectName(QStringLiteral("orders-empty"));
    return view;
}

QWidget* OrdersScreen::buildServiceUnavailable() {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("orders-unavailable"));
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(new ui::IconView(ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF06A), 48,
                                       ui::withOpacity(colors.onSurface, 0.3)),
                      0, Qt::AlignHCenter);
    // Tested here although rebuild() has already done so, which lets this view be built without a
    // catalogue, its text left empty.
    const AppLocalizations* texts = catalogueOf(this);
    column->addWidget(plainLabel(texts ? texts->serviceUnavailable() : QString(), fixedTextFont(TextRole::title, QFont::Medium), ui::withOpacity(colors.onSurface, 0.6), LabelOptions().aligned(Qt::AlignHCenter)));
    column->addStretch(1);
    return view;
}

void OrdersScreen::openDetails(Json order) {
    const AppLocalizations& texts = *catalogueOf(this);
    // The provider may have gone since the card was made. An empty plan list then makes the
    // product name come from the order's own product_name.
    const Json plans = buildPlanCards(m_api ? m_api->products() : Json::array());
    const QString id = readId(order, "id").value_or(QString());
    const QString status = statusOf(order);
    QList<QWidget*> info{
        new LabelValueRow(texts.orderId(), id),
        new LabelValueRow(texts.status(), orderStatusLabel(texts, status)),
        new LabelValueRow(texts.quantity(), quantityText(order)),
    };
    if (order.contains("created_at")) {
        // Read strictly here: a time without a zone is local time, as the details show it.
        const QString created = readText(order, "created_at").value_or(QString());
        // "2024-05-03T10:00:00" has no zone and so is read as ten o'clock on this computer's
        // clock; with a trailing Z it would be ten o'clock UTC. Text that cannot be parsed leaves
        // the row's value empty.
        const QDateTime local = QDateTime::fromString(created, Qt::ISODateWithMs);
        info.append(new LabelValueRow(texts.created(), local.isValid() ? isolated(orderTimeAgo(local.toMSecsSinceEpoch()))
                                                                       : QString()));
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(16)));
    column->addWidget(new SectionCard(texts.orderInformation(), info));
    column->addWidget(new SectionCard(texts.productDetails(),
                                      {new LabelValueRow(texts.product(), orderProductName(texts, order, plans)),
                                       new LabelValueRow(texts.productId(), readId(order, "product_id").value_or(QString()))}));
    column->addStretch(1);
    // The sheet is at most as tall as the window allows; below that the sections scroll.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    applyAppScrollBehavior(scroll);
    Button* action = nullptr;
    // Only a pending order gets the destructive cancel button; all others get a plain close.
    if (status == QLatin1String("pending")) {
        // The handler runs after openDetails() has returned, so it holds a copy of the id. It
        // closes the sheet first and sends the request detached, and cancel() reports the outcome
        // on the page.
        action = sheetActionButton({texts.cancelOrder(), [this, content, id] {
                                        if (auto* sheet = ui::ModalOverlay::of(content)) sheet->close();
                                        detach(cancel(id), "order cancel");
                                    },
                                    ButtonFill::destructive});
    } else {
        action = sheetActionButton({texts.close(), [content] {
                                        if (auto* sheet = ui::ModalOverlay::of(content)) sheet->close();
                                    }});
    }
    action->setObjectName(status == QLatin1String("pending") ? QStringLiteral("order-cancel")
                                                             : QStringLiteral("order-details-close"));
    // Shown detached: this method returns while the sheet is still open, so nothing given to it
    // may refer to the local variables here.
    detach(showAppBottomSheet(this, texts.orderDetails(), ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 0xF15C),
                              scroll, action),
           "order details");
}

// The id is taken by value so that it lives in the coroutine's frame until the request ends, after
// the sheet and its handler may be gone.
QCoro::Task<> OrdersScreen::cancel(QString orderId) {
    QPointer guard(this);
    QPointer api = m_api;
    if (!api) co_return;
    auto request = api->cancelOrder(orderId);
    const bool cancelled = co_await std::move(request);
    // The cards are rebuilt by the reload, so the page stands for the card that asked.
    if (!guard || !isStillShown() || !api) co_return;
    // Looked up after the await, not before, since the language or the page's parent may have
    // changed in the meantime.
    const AppLocalizations* texts = catalogueOf(this);
    if (!texts) co_return;
    if (cancelled) {
        showSuccessMessage(this, texts->orderCancelledSuccessfully());
    } else {
        // The provider's error is read after a refusal; when it is absent or empty, the general
        // message stands in so that the user never sees a blank one.
        const QString message = api->errorMessage().value_or(QString());
        showErrorMessage(this, message.isEmpty() ? texts->somethingWentWrong() : message);
    }
}

}  // namespace qm
