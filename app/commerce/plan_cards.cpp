/*
 * Turns the service's raw plan list into shop cards and derives their prices, badges and colours.
 * buildPlanCards sorts the plans, marks the extremes and has planCardData fill one card per plan;
 * shopProductFor then copies a card and adds the store id and the platform's display prices. The
 * price texts prefer those display prices and fall back to the card's own price. Amounts are in
 * cents, and a missing price counts as 0.
 */
#include "app/commerce/plan_cards.h"

#include "app/service/model_json.h"
#include "app/service/distribution_channel.h"
#include "app/kit/currency_display.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

// A plan without its own list price is worth 10.00 per 30 days.
constexpr double kListPricePerMonth = 1000;

// Treats a non-object, an absent key and a JSON null alike, as nullptr. The pointer leads into the
// object and is valid only while that object lives unchanged.
const Json* valueAt(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// The number as the service sent it (integer or real), else `fallback`.
Json numberOr(const Json& object, std::string_view key, Json fallback) {
    const Json* value = valueAt(object, key);
    return value && value->is_number() ? *value : fallback;
}

quint8 channel(quint32 argb, int shift) { return quint8((argb >> shift) & 0xFF); }

// Mixes red, green and blue separately: a channel of 100 and one of 200 at t 0.25 give 125. The
// bytes widen to int before the subtraction, so a falling channel works too. The start value is
// opaque black, so the result is opaque whatever alpha the inputs have.
quint32 blend(quint32 a, quint32 b, double t) {
    quint32 rgb = qRgb(0, 0, 0);
    for (int shift : {16, 8, 0}) {
        const double mixed = channel(a, shift) + (channel(b, shift) - channel(a, shift)) * t;
        rgb |= quint32(std::round(mixed)) << shift;
    }
    return rgb;
}

// Looks up the plan by its exact name, then a key such as "ios_onetime". A missing entry or a
// price that is not a number gives nullopt, which callers can tell from a price of 0. Fractions
// are cut off: 1299.9 becomes 1299.
std::optional<std::int64_t> tablePrice(const Json& table, const QString& name, const char* suffix, bool directBuild) {
    const Json* entry = valueAt(table, name.toStdString());
    if (!entry || !entry->is_object()) return std::nullopt;
    const std::string key = (platformPriceWord(directBuild) + QLatin1String(suffix)).toStdString();
    const Json* price = valueAt(*entry, key);
    if (!price || !price->is_number()) return std::nullopt;
    if (price->is_number_integer()) return price->get<std::int64_t>();
    return std::int64_t(std::trunc(price->get<double>()));
}

}  // namespace

const std::array<const char*, 6>& planFeatureTexts() {
    static const std::array<const char*, 6> kFeatures{
        "Access to Quillmoor connection profiles", "Automatic server-region selection",
        "Connection status and latency visibility", "Multiple-device management",
        "Membership, bonus, and order history",   "Priority customer support"};
    return kFeatures;
}

const std::array<std::pair<const char*, const char*>, 6>& storeProductIds() {
    static const std::array<std::pair<const char*, const char*>, 6> kIds{{
        {"Daily", "VORNKASTELUMBRIDARGANSELQLDAY"},
        {"Monthly", "VORNKASTELUMBRIDARGANSELQLMON"},
        {"Quarterly", "VORNKASTELUMBRIDARGANSELQLQUA"},
        {"Semi-Annual", "VORNKASTELUMBRIDARGANSELQLSEM"},
        {"Annual", "VORNKASTELUMBRIDARGANSELQLYEA"},
        {"Two-Year", "VORNKASTELUMBRIDARGANSELQLTWY"},
    }};
    return kIds;
}

Json buildPlanCards(const Json& plans) {
    if (!plans.is_array() || plans.empty()) return Json::array();
    std::vector<Json> sorted(plans.begin(), plans.end());
    const auto price = [](const Json& plan) { return numberAt(plan, "price").value_or(0); };
    const auto period = [](const Json& plan) { return numberAt(plan, "period").value_or(0); };
    // Ties on price go to the shorter period, and plans equal in both keep the service's order
    // because the sort is stable. The resulting position also drives the card's colour.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Json& a, const Json& b) {
        if (price(a) != price(b)) return price(a) < price(b);
        return period(a) < period(b);
    });

    std::size_t cheapest = 0;
    std::size_t dearest = 0;
    double lowest = price(sorted.front());
    double highest = lowest;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const double p = price(sorted[i]);
        if (p < lowest && p > 0) {
            cheapest = i;
            lowest = p;
        }
        // The strict comparison keeps the first of several equally dear plans, so one card at most
        // is marked dearest.
        if (p > highest) {
            dearest = i;
            highest = p;
        }
    }

    Json cards = Json::array();
    const int count = int(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const Json& plan = sorted[i];
        // A service that sends a numeric id gets its decimal text, not a failed page.
        Json card = planCardData(model::anyText(plan, "id"), int(i), i == cheapest, i == dearest,
                                 numberOr(plan, "period", 0), numberOr(plan, "price", 0), plan, count);
        // Absent limits are written as null, so these keys exist on every card built here.
        for (const char* key : {"limit", "count", "purchase_count"}) {
            const Json* value = valueAt(plan, key);
            card[key] = value ? *value : Json(nullptr);
        }
        cards.push_back(std::move(card));
    }
    return cards;
}

Json planCardData(const QString& id, int index, bool isCheapest, bool isDearest, const Json& period, const Json& price,
                  const Json& plan, int count) {
    const double days = period.is_number() ? period.get<double>() : 0;
    const double cents = price.is_number() ? price.get<double>() : 0;
    // Rounds to whole 30-day months: 365 days become 12 and 45 days become 2. The lower bound
    // gives a plan of a few days, or without a period, one month, which keeps the default list
    // price above zero.
    const double months = std::clamp(std::round(days / 30), 1.0, 1000.0);
    const double listed = numberAt(plan, "original_price").value_or(0);
    const double originalPrice = listed > 0 ? listed : kListPricePerMonth * months;
    // A 360-day plan at 9000 without a list price compares with 12000, a discount of 25 percent. A
    // price at or above the original counts as no discount rather than a negative one.
    const double discount = originalPrice > cents ? std::round((originalPrice - cents) / originalPrice * 100) : 0;

    Json badge = nullptr;
    // The dearest plan takes this badge whatever its discount; the others are tested from the
    // higher threshold down, so 35 percent gets "Best Value".
    if (isDearest) badge = "Most Popular";
    else if (discount >= 30) badge = "Best Value";
    else if (discount >= 20) badge = "Great Deal";

    Json card = Json::object();
    card["id"] = model::str(id);
    card["name"] = model::str(model::anyText(plan, "name"));
    const QString sku = model::anyText(plan, "apple_sku");
    if (!sku.isEmpty()) card["apple_sku"] = model::str(sku);
    card["period"] = period;
    card["price"] = price;
    card["originalPrice"] = originalPrice;
    card["badge"] = badge;
    card["color"] = planColor(index, count, isCheapest, isDearest);
    Json features = Json::array();
    for (const char* line : planFeatureTexts()) features.push_back(line);
    card["features"] = std::move(features);
    return card;
}

quint32 planColor(int index, int count, bool isCheapest, bool isDearest) {
    // Tested before the dearest, so a single plan, which is both, takes the first colour.
    if (isCheapest) return kPlanColorScale[0];
    if (isDearest) return kPlanColorScale[3];
    if (count == 1) return kPlanColorScale[0];
    // Spreads the positions over the four colours, numbered 0 to 3: the second of five plans lands
    // at 0.75, three quarters of the way from the first to the second. The max() avoids dividing
    // by zero.
    const double x = double(index) / std::max(count - 1, 1) * 3;
    const double below = std::floor(x);
    if (x == below) return kPlanColorScale[std::size_t(std::clamp(x, 0.0, 3.0))];
    const auto at = [](double position) { return kPlanColorScale[std::size_t(std::clamp(position, 0.0, 3.0))]; };
    return blend(at(below), at(std::ceil(x)), x - below);
}

// Nullopt means no id was asked for; an empty object means the id matched no card.
std::optional<Json> findPlanById(const Json& cards, const std::optional<QString>& id) {
    if (!id) return std::nullopt;
    const Json* card = planCardById(cards, *id);
    return card ? *card : Json::object();
}

// Returns a pointer into the given cards, so they must outlive it unchanged. Cards without an id
// are skipped, and the first match wins.
const Json* planCardById(const Json& cards, const QString& id) {
    if (!cards.is_array()) return nullptr;
    for (const Json& card : cards) {
        if (valueAt(card, "id") && model::anyText(card, "id") == id) return &card;
    }
    return nullptr;
}

QString displayPriceText(const Json& card) {
    return formatPriceAud(numberAt(card, "displayPrice").value_or(numberAt(card, "price").value_or(0)));
}

QString originalPriceText(const Json& card) {
    return formatPriceAud(numberAt(card, "originalPrice").value_or(numberAt(card, "price").value_or(0)));
}

bool hasPlanDiscount(const Json& card) {
    const double price = numberAt(card, "price").value_or(0);
    // Without an original price the price is compared with itself, so no discount is reported.
    return price < numberAt(card, "originalPrice").value_or(price);
}

std::optional<std::int64_t> usdStrikePrice(const Json& card) {
    if (!hasPlanDiscount(card)) return std::nullopt;
    const auto usdValue = numberAt(card, "displayPriceUsd");
    if (!usdValue) return std::nullopt;
    const auto usd = std::int64_t(std::trunc(*usdValue));
    if (usd <= 0) return std::nullopt;
    const double price = numberAt(card, "price").value_or(0);
    const double before = numberAt(card, "originalPrice").value_or(price);
    if (price <= 0 || before <= price) return std::nullopt;
    // Scales the dollar price by the same ratio as the original to the current price, then rounds
    // up to a figure ending in 99. For 999 with prices 1000 and 1250 it gets 1248.75, which
    // becomes 1299.
    const auto scaled = std::int64_t(std::ceil(double(usd) * before / price / 100)) * 100 - 1;
    return std::max(usd, scaled);
}

std::optional<QString> usdStrikePriceText(const Json& card) {
    const auto cents = usdStrikePrice(card);
    if (!cents) return std::nullopt;
    return formatPriceUsd(double(*cents));
}

bool isStoreBuild() { return isStoreBuild(isDirectBuild()); }

bool isStoreBuild(bool directBuild) { return !directBuild; }

QString platformPriceWord(bool directBuild) {
    return directBuild ? QStringLiteral("windows") : QStringLiteral("ios");
}

std::optional<std::int64_t> displayPriceFor(const Json& table, const QString& name, bool directBuild) {
    return tablePrice(table, name, "_onetime", directBuild);
}

std::optional<std::int64_t> displayPriceUsdFor(const Json& table, const QString& name, bool directBuild) {
    return tablePrice(table, name, "_onetime_usd", directBuild);
}

QString normalisedPlanName(const QString& name) {
    // Lets differently written names meet: "Semi-Annual" and "semi annual" both become
    // "semiannual". The Unicode option widens \s to spaces beyond ASCII.
    static const QRegularExpression kSeparators(QStringLiteral("[\\s_-]+"), QRegularExpression::UseUnicodePropertiesOption);
    return name.toLower().remove(kSeparators);
}

std::optional<QString> storeProductId(const QString& name) {
    if (name.isNull()) return std::nullopt;
    // Exact names are tried over the whole table before the looser comparison, so a loose match
    // cannot displace an exact one.
    for (const auto& [plan, id] : storeProductIds()) {
        if (name == QLatin1String(plan)) return QString::fromLatin1(id);
    }
    const QString wanted = normalisedPlanName(name);
    for (const auto& [plan, id] : storeProductIds()) {
        if (normalisedPlanName(QString::fromLatin1(plan)) == wanted) return QString::fromLatin1(id);
    }
    return std::nullopt;
}

Json shopProductFor(const Json& card, const Json& priceTable, bool directBuild) {
    Json product = card;
    const QString name = model::anyText(card, "name");
    // A known plan name overrides the id the card carried; an unknown name leaves the card's own
    // in place.
    if (const auto id = storeProductId(name)) product["apple_sku"] = model::str(*id);
    product["billing"] = "onetime";
    if (const auto price = displayPriceFor(priceTable, name, directBuild)) {
        product["displayPrice"] = *price;
    } else {
        // A plan missing from the price table shows its own price, cut to whole cents.
        product["displayPrice"] = std::int64_t(std::trunc(numberAt(card, "price").value_or(0)));
    }
    // Dollars have no such fallback: without a table price the field is left as the card had it,
    // and usdStrikePrice() returns nothing if it is absent.
    if (const auto usd = displayPriceUsdFor(priceTable, name, directBuild)) product["displayPriceUsd"] = *usd;
    // Replaces the badge planCardData() chose, including with null for other plans.
    product["badge"] = name == QLatin1String("Annual") ? Json("MOST_POPULAR") : Json(nullptr);
    return product;
}

double unitPriceOf(const Json& order) {
    return numberAt(order, "displayPrice").value_or(numberAt(order, "price").value_or(0));
}

std::optional<Json> dearestPlanCard(const Json& cards) {
    if (!cards.is_array() || cards.empty()) return std::nullopt;
    const Json* dearest = &cards.front();
    for (const Json& card : cards) {
        // With equal prices the later card wins, unlike in buildPlanCards(), which keeps the
        // first.
        if (numberAt(card, "price").value_or(0) >= numberAt(*dearest, "price").value_or(0)) dearest = &card;
    }
    return *dearest;
}

// The limits belong to the wider layout: 460 already gives two columns and 740 three.
int planGridColumns(double width) {
    if (width >= 740) return 3;
    if (width >= 460) return 2;
    return 1;
}

}  // namespace qm
