#pragma once

#include "app/kit/currency_display.h"
#include "app/kit/palettes.h"
#include "common/json.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

// The service's plans turned into the cards that the shop, the checkout, the orders and the
// wallet show, and the money texts every page uses. Amounts are cents; a plan's "price" and
// "period" keep the number kind the service sent.
namespace qm {

// Blue, green, orange, red: the colours of the cheapest to the dearest plan.
inline constexpr const std::array<QRgb, 4>& kPlanColorScale = palette::kPlanScale;

// The six English feature lines a card carries ("features").
const std::array<const char*, 6>& planFeatureTexts();

// Plan name to store product identifier, in look-up order.
const std::array<std::pair<const char*, const char*>, 6>& storeProductIds();

// A copy of `plans` sorted by price, then period, each made a card (see planCardData) with the
// plan's "limit", "count" and "purchase_count" added.
Json buildPlanCards(const Json& plans);

// One card: "id", "name", "apple_sku" (only when not empty), "period", "price",
// "originalPrice" (real), "badge" (text or null), "color" (ARGB), "features".
Json planCardData(const QString& id, int index, bool isCheapest, bool isDearest, const Json& period, const Json& price,
                  const Json& plan, int count);

// The cheapest plan is blue, the dearest red, the others blended along the scale by position.
quint32 planColor(int index, int count, bool isCheapest, bool isDearest);

// The first card whose "id" equals `id`, else an empty object; none without an id.
std::optional<Json> findPlanById(const Json& cards, const std::optional<QString>& id);
// The same card where it stands in `cards`, without a copy; null when none has that id.
const Json* planCardById(const Json& cards, const QString& id);


QString displayPriceText(const Json& card);
QString originalPriceText(const Json& card);
bool hasPlanDiscount(const Json& card);
// A crossed-out US price for a discounted card with a US display price; none otherwise.
std::optional<std::int64_t> usdStrikePrice(const Json& card);
std::optional<QString> usdStrikePriceText(const Json& card);

// The build sells through the platform store unless the host named the direct channel.
bool isStoreBuild();
bool isStoreBuild(bool directBuild);
QString platformPriceWord(bool directBuild);

// The display price of a plan name for the build, from the service's table; none when the
// table has no number for it. Fractions are dropped.
std::optional<std::int64_t> displayPriceFor(const Json& table, const QString& name, bool directBuild);
std::optional<std::int64_t> displayPriceUsdFor(const Json& table, const QString& name, bool directBuild);

// A plan name lower-cased without blanks, "-" and "_": the form names are matched in.
QString normalisedPlanName(const QString& name);

// The store product identifier of a plan name: the exact name, else the name without case,
// blanks, "-" and "_"; none otherwise.
std::optional<QString> storeProductId(const QString& name);

// A card as the shop sells it: the store identifier, "billing", the display prices of the
// build and the shop's own badge (only "Annual" has one).
Json shopProductFor(const Json& card, const Json& priceTable, bool directBuild);

// What one period of an order costs: its "displayPrice", else its "price", else 0.
double unitPriceOf(const Json& order);

// The dearest card by "price"; of equal prices the later one, so the longest period wins.
std::optional<Json> dearestPlanCard(const Json& cards);

// The plan grid's columns for the width it has.
int planGridColumns(double width);

}  // namespace qm
