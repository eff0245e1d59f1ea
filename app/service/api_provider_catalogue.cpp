// The provider's shop, bonuses, servers, public rule, legal documents and rating.
#include "app/service/api_provider.h"

#include "app/service/public_models.h"
#include "app/service/service_result.h"
#include "app/service/settings_store.h"
#include "app/service/shop_models.h"
#include "common/iso_time.h"
#include "common/json.h"
#include "common/log.h"

namespace qm {
namespace {

using namespace service_result;

// Catalogue data is loaded here from two sources: copies kept by m_settings, which can be shown at
// once, and m_service, whose usable answers replace them and are mostly stored again. loadShop
// picks the source for products and bonuses and hands over to refreshShop, which limits how often
// both are fetched. Shop refresh and legal sync each keep a shared task in a member, so callers
// arriving meanwhile wait for the running one. Failed or empty answers generally leave the lists
// alone, while loadBonuses clears its list on failure.
const Logger kLog(QStringLiteral("[ApiProvider] "));
// 300,000 ms are five minutes. An unforced refresh 299,999 ms after the last one is skipped; at
// 300,000 ms it runs, because the comparison is strict.
constexpr qint64 kShopRefreshMs = 300'000;

// The bonus list of an answer: its data when a list, else the data's "bonuses"; entries that
// are no objects become empty objects.
Json bonusListOf(const Json& data) {
    // Other shapes leave this empty. For example {"bonuses": [{"name": "a"}, 3]} gives [{"name":
    // "a"}, {}]: the bad entry is blanked, not dropped, so count and order stay and readers can
    // rely on objects.
    Json list = Json::array();
    if (data.is_array()) list = data;
    else if (data.is_object() && data.contains("bonuses") && data["bonuses"].is_array()) list = data["bonuses"];
    for (auto& entry : list) {
        if (!entry.is_object()) entry = Json::object();
    }
    return list;
}

// Two years are 2 × 365 = 730 days. The comparison as double accepts both 730 and 730.0; a period
// stored as text does not match.
bool hasTwoYearPlan(const Json& products) {
    return std::any_of(products.begin(), products.end(), [](const Json& plan) {
        const auto period = plan.find("period");
        return period != plan.end() && period->is_number() && period->get<double>() == 730;
    });
}

}  // namespace

// Products and bonuses each come from memory, else from the stored copy, else from a fetch.
// haveData records that at least one was already there and may be stale; if both had to be
// fetched, no refresh follows.
QCoro::Task<> ApiProvider::loadShop() {
    bool haveData = false;
    std::vector<QCoro::Task<>> pending;
    if (!m_products.empty()) {
        haveData = true;
    } else if (m_settings && m_settings->cachedProducts() && !m_settings->cachedProducts()->empty()) {
        m_products = *m_settings->cachedProducts();
        notify();
        haveData = true;
    } else {
        pending.push_back(loadProducts());
    }
    if (!m_bonuses.empty()) {
        haveData = true;
    } else if (m_settings && m_settings->cachedBonuses() && !m_settings->cachedBonuses()->empty()) {
        m_bonuses = *m_settings->cachedBonuses();
        notify();
        haveData = true;
    } else {
        pending.push_back(loadShopBonuses());
    }
    // A QCoro::Task starts when it is called, so two pending fetches are already under way
    // together and this loop only waits for their ends.
    for (auto& load : pending) co_await std::move(load);
    if (!haveData) co_return;
    auto refresh = refreshShop();
    // The refresh is already started; this only decides whether to wait for it. Products without a
    // two-year plan are held back until the refresh is through, otherwise it goes on in the
    // background.
    if (!m_products.empty() && !hasTwoYearPlan(m_products)) co_await std::move(refresh);
    else detach(std::move(refresh), "refreshShop");
}

QCoro::Task<> ApiProvider::refreshShop(bool force) {
    if (m_shopRefreshInFlight) {
        // A copy, because the member may be reset while this caller is suspended. An unforced
        // caller is content with the joined run; a forced one goes on and starts its own.
        const auto running = *m_shopRefreshInFlight;
        co_await running;
        if (!force) co_return;
    }
    if (!force && m_lastShopRefresh && nowUtc() - *m_lastShopRefresh < kShopRefreshMs) co_return;
    const auto refresh = Shared<void>::run(refreshShopSteps());
    m_shopRefreshInFlight = refresh;
    co_await refresh;
    // Another caller may have put a newer refresh into the member during the wait, so it is
    // cleared only if the task it holds now is done.
    if (m_shopRefreshInFlight && m_shopRefreshInFlight->isDone()) m_shopRefreshInFlight.reset();
}

QCoro::Task<> ApiProvider::refreshShopSteps() {
    auto products = loadProducts();
    auto bonuses = loadShopBonuses();
    co_await std::move(products);
    co_await std::move(bonuses);
    // Set after both loads have ended, so the five minutes count from the end of a refresh. The
    // single loads made by loadShop do not set it.
    m_lastShopRefresh = nowUtc();
}

QCoro::Task<> ApiProvider::loadProducts() {
    auto fetching = alive(m_service.fetchProducts());
    const Json answer = co_await std::move(fetching);
    if (codeOf(answer) != 0) co_return;
    const Json* data = dataOf(answer);
    // A non-zero code has kept the old products; code 0 without an array empties them. The empty
    // list is not saved, so the stored copy survives for the next start.
    m_products = data && data->is_array() ? *data : Json::array();
    if (m_settings && !m_products.empty()) {
        auto saving = alive(m_settings->saveProducts(m_products));
        co_await std::move(saving);
    }
    notify();
}

QCoro::Task<> ApiProvider::loadShopBonuses() {
    auto fetching = alive(m_service.fetchBonuses());
    const Json answer = co_await std::move(fetching);
    if (codeOf(answer) != 0 || !dataOf(answer)) co_return;
    m_bonuses = bonusListOf(*dataOf(answer));
    if (m_settings && !m_bonuses.empty()) {
        auto saving = alive(m_settings->saveBonuses(m_bonuses));
        co_await std::move(saving);
    }
    notify();
}

// Unlike loadShopBonuses it drives m_isLoadingBonuses and empties the list on failure. It stores
// the list only when nobody is signed in, so an account's own list is not written from here.
QCoro::Task<> ApiProvider::loadBonuses(bool) {
    m_isLoadingBonuses = true;
    notify();
    auto fetching = alive(m_service.fetchBonuses());
    const Json answer = co_await std::move(fetching);
    if (codeOf(answer) != 0 || !dataOf(answer)) {
        m_bonuses = Json::array();
    } else {
        m_bonuses = bonusListOf(*dataOf(answer));
        if (m_settings && !m_bonuses.empty() && !m_service.isSignedIn()) {
            auto saving = alive(m_settings->saveBonuses(m_bonuses));
            co_await std::move(saving);
        }
    }
    m_isLoadingBonuses = false;
    notify();
}

QCoro::Task<bool> ApiProvider::claimBonus(QString name) {
    if (!m_service.isSignedIn()) co_return false;
    auto claiming = alive(m_service.claimBonus(name));
    const bool success = codeOf(co_await std::move(claiming)) == 0;
    // Both reloads run whether or not the claim went through, and the return value speaks for the
    // claim alone.
    co_await loadBonuses(true);
    co_await refreshMembership();
    co_return success;
}

QCoro::Task<> ApiProvider::loadServers() {
    // The stored list shows until the service answers; it is read once, not kept twice.
    if (m_settings && m_servers.empty()) {
        if (auto stored = m_settings->storedServerList(); stored && !stored->empty()) {
            m_servers = *std::move(stored);
            notify();
        }
    }
    // The calls are built before the wait: temporaries inside it would be destroyed twice.
    Call<bool> fetch = [this]() -> QCoro::Task<Result<bool>> {
        auto fetching = alive(m_service.fetchServers());
        const Json answer = co_await std::move(fetching);
        const auto servers = answer.find("servers");
        // An unusable answer ends as true, so it keeps the servers shown so far and raises no
        // error. The list is looked up beside the code, not inside the data.
        if (codeOf(answer) != 0 || servers == answer.end() || !servers->is_array()) co_return true;
        Json entries = Json::array();
        for (const auto& server : *servers) entries.push_back(serverEntry(server));
        if (entries.empty()) co_return true;
        m_servers = std::move(entries);
        if (m_settings) {
            auto saving = alive(m_settings->saveServerList(m_servers));
            co_await std::move(saving);
        }
        co_return true;
    };
    Loading loading = [this](bool) { notify(); };
    auto loadingServers = withLoading<bool>(std::move(fetch), nullptr, std::move(loading), false);
    const auto result = co_await std::move(loadingServers);
    // A failed call is reported only when there is nothing to show; with a stored or earlier list
    // the user keeps that without a message.
    if (!result.success && m_servers.empty()) {
        setError(QStringLiteral("Failed to load servers"));
        notify();
    }
}

// Waits for the fetch without reading the answer; loadReferralShortDomains makes the same service
// call and does use it.
QCoro::Task<> ApiProvider::loadPublicRule() {
    auto fetching = alive(m_service.fetchPublicRule());
    co_await std::move(fetching);
}

QCoro::Task<> ApiProvider::loadReferralShortDomains() {
    auto fetching = alive(m_service.fetchPublicRule());
    const Json answer = co_await std::move(fetching);
    if (codeOf(answer) != 0 || !dataOf(answer)) co_return;
    const QStringList domains = readReferralShortDomains(innerRule(*dataOf(answer)));
    // Compares the lists as joined text, so order matters: a, b against b, a counts as a change.
    // An equal list returns without notifying observers.
    if (domains.join(QLatin1Char('\n')) == m_referralShortDomains.join(QLatin1Char('\n'))) co_return;
    m_referralShortDomains = domains;
    notify();
}

// The first caller starts the sync, later ones join it and receive the same documents. The local
// copy keeps the task valid for this wait even if another caller resets the member first.
QCoro::Task<Json> ApiProvider::syncLegalDocuments() {
    if (!m_legalSyncInFlight) {
        m_legalSyncInFlight = Shared<Json>::run(syncLegalSteps());
    }
    const auto running = *m_legalSyncInFlight;
    Json documents = co_await running;
    if (m_legalSyncInFlight && m_legalSyncInFlight->isDone()) m_legalSyncInFlight.reset();
    co_return documents;
}

QCoro::Task<Json> ApiProvider::syncLegalSteps() {
    Json cached = Json::array();
    if (m_settings) {
        auto loading = alive(m_settings->loadLegalDocuments());
        if (const auto stored = co_await std::move(loading)) cached = filterLegalDocuments(*stored);
    }
    notify();
    auto fetching = alive(m_service.fetchLegalDocuments());
    const Json answer = co_await std::move(fetching);
    const Json* data = dataOf(answer);
    const Json documents = filterLegalDocuments(data && data->is_object() ? data->value("legals", Json()) : Json());
    Json outcome = cached;
    // Code 0 is not enough: if nothing is left after filtering, the sync counts as failed and the
    // filtered stored copy, possibly empty, becomes the outcome.
    if (codeOf(answer) == 0 && !documents.empty()) {
        if (m_settings) {
            auto saving = alive(m_settings->saveLegalDocuments(documents));
            co_await std::move(saving);
        }
        outcome = documents;
    } else {
        const QString reason = messageOf(answer).isEmpty() ? QStringLiteral("Invalid legal response") : messageOf(answer);
        kLog.warning(QStringLiteral("Failed to sync legal documents: ") + reason);
    }
    m_legalDocuments = outcome;
    notify();
    co_return outcome;
}

// False stands for both a refused rating and a missing sign-in; in the latter case no request is
// sent.
QCoro::Task<bool> ApiProvider::submitRating(qint64 stars) {
    if (!m_service.isSignedIn()) co_return false;
    auto submitting = alive(m_service.submitRating(stars));
    co_return codeOf(co_await std::move(submitting)) == 0;
}

// An empty optional covers a missing sign-in, a failed answer and data without "stars", so callers
// cannot tell these cases apart.
QCoro::Task<std::optional<qint64>> ApiProvider::loadRating() {
    if (!m_service.isSignedIn()) co_return std::nullopt;
    auto fetching = alive(m_service.fetchRating());
    const Json answer = co_await std::move(fetching);
    const Json* data = dataOf(answer);
    if (codeOf(answer) != 0 || !data || !data->is_object() || !data->contains("stars")) co_return std::nullopt;
    co_return wholeNumber((*data)["stars"]);
}

}  // namespace qm
