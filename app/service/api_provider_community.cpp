// The provider's wallet and orders, referral and commission data, tickets and notices.
#include "app/service/api_provider.h"

#include "app/service/model_json.h"
#include "app/service/public_models.h"
#include "app/service/service_result.h"
#include "app/service/settings_store.h"
#include "common/async.h"
#include "common/log.h"

#include <array>

namespace qm {
namespace {

using namespace service_result;

const Logger kLog(QStringLiteral("[ApiProvider] "));
constexpr std::array<const char*, 5> kTierNames{"Bronze", "Silver", "Gold", "Platinum", "Diamond"};
constexpr std::size_t kMaxTiers = kTierNames.size();
// deriveReferralRules checks these before it indexes the rule, because operator[] on a const Json
// must not be given a key that is absent.
constexpr std::array<const char*, 3> kRuleKeys{"default_commission_rates", "referral_requirements", "revenue_requirements"};
constexpr std::array<const char*, 4> kReferralCodeKeys{"code", "tier", "total_count", "total_commission"};

// A rate as a whole percent, rounded so that 0.07 gives 7.
qint64 percentOf(const Json& rate) {
    // Rounding matters because the product is binary floating point: 0.29 * 100 comes out just
    // below 29, and cutting it off would give 28. A rate that is not a number counts as 0.
    return rate.is_number() ? wholeNumber(Json(rate.get<double>() * 100), Rounding::Nearest).value_or(0) : 0;
}

// A requirement list may be shorter than the rate list, so a missing entry reads as 0 instead of
// running past the end: index 2 of [0, 5] gives 0, and so does an entry that is not a whole
// number.
qint64 wholeAt(const Json& list, std::size_t index) {
    if (!list.is_array() || index >= list.size()) return 0;
    return wholeNumber(list[index]).value_or(0);
}

Json orNull(const Json* data) { return data ? *data : Json(nullptr); }

}  // namespace

QCoro::Task<> ApiProvider::loadWallet() {
    // The lambda is itself a coroutine, so its captures live in the lambda object and not in the
    // coroutine frame. The object has to outlive the task it starts, which is why it is moved into
    // the call that is awaited below. The other loaders follow the same pattern.
    Call<bool> call = [this]() -> QCoro::Task<Result<bool>> {
        auto fetchingWallet = alive(m_service.fetchWallet());
        const Json wallet = co_await std::move(fetchingWallet);
        if (const Json* data = dataOf(wallet); codeOf(wallet) == 0 && data) {
            // The default of value() covers an absent key only; a key that holds another type
            // throws. The fields are set in order, so those before the throw already hold their
            // new values.
            m_walletBalance = data->value("balance", qint64(0));
            m_heldBalance = data->value("clearing_balance", qint64(0));
            m_availableBalance = data->value("available_balance", qint64(0));
            m_walletId = QString::fromStdString(data->value("id", std::string()));
        }
        auto fetchingPage = alive(m_service.fetchWalletTransactions());
        const Json page = co_await std::move(fetchingPage);
        if (const Json* data = dataOf(page); codeOf(page) == 0 && data) m_walletTransactions = data->value("transactions", Json::array());
        // True is returned even when the service refused one or both requests: what was not
        // answered keeps its previous value, and a refusal alone sets no error text.
        co_return true;
    };
    const auto result = co_await withLoading<bool>(std::move(call), nullptr, [this](bool loading) { setLoadingKeepError(loading); }, false);
    if (!result.success) {
        setError(QStringLiteral("Failed to load wallet data"));
        notify();
    }
}

QCoro::Task<> ApiProvider::loadOrders() {
    Call<bool> call = [this]() -> QCoro::Task<Result<bool>> {
        auto fetching = alive(m_service.fetchOrders());
        Json answer = co_await std::move(fetching);
        if (codeOf(answer) != 0) co_return Error::other(messageOr(answer, "Failed to load orders"));
        // Moved, not copied: the list may hold thousands of orders.
        Json data = takeData(answer);
        // The service may send a bare list or an object with the list under "orders". Any other
        // data in a successful answer, such as {"orders": null}, empties m_orders, while a refused
        // answer has already returned and keeps the old list.
        Json list = Json::array();
        if (data.is_array()) list = std::move(data);
        else if (data.is_object() && data.contains("orders") && data["orders"].is_array()) list = std::move(data["orders"]);
        // An element that is not an object becomes {} instead of being dropped, so positions and
        // count stay and readers can look up keys without a type error: [{"id": 1}, 7] becomes
        // [{"id": 1}, {}].
        for (auto& order : list) {
            if (!order.is_object()) order = Json::object();
        }
        m_orders = std::move(list);
        co_return true;
    };
    const auto result = co_await withLoading<bool>(std::move(call), nullptr, [this](bool loading) { setLoading(loading); }, false);
    if (!result.success) {
        setError(result.error);
        notify();
    }
}

QCoro::Task<bool> ApiProvider::cancelOrder(QString orderId) {
    Call<bool> call = [this, orderId]() -> QCoro::Task<Result<bool>> {
        auto cancelling = alive(m_service.cancelOrder(orderId));
        const Json answer = co_await std::move(cancelling);
        if (codeOf(answer) != 0) co_return Error::other(messageOr(answer, "Failed to cancel order"));
        // The list is reloaded before true is returned. loadOrders reports its own failure through
        // setError, so a failed reload does not turn a completed cancellation into false.
        co_await loadOrders();
        co_return true;
    };
    const auto result = co_await safeCall<bool>(std::move(call), nullptr, false);
    if (result.success) co_return true;
    setError(result.error);
    notify();
    co_return false;
}

QCoro::Task<> ApiProvider::loadReferralCode() {
    Call<bool> call = [this]() -> QCoro::Task<Result<bool>> {
        auto fetching = alive(m_service.getReferralCode());
        const Json answer = co_await std::move(fetching);
        if (const Json* data = dataOf(answer); codeOf(answer) == 0 && data) {
            // All four keys are checked before the first field is assigned, so an answer that
            // lacks one changes nothing here and goes to the fallback at the end of the method.
            for (const char* key : kReferralCodeKeys) {
                if (!data->contains(key)) co_return Error::other(QStringLiteral("API missing: ") + QLatin1String(key));
            }
            m_cachedReferralCode = model::anyText(*data, "code");
            m_referralTier = data->value("tier", qint64(1));
            m_totalReferrals = data->value("total_count", qint64(0));
            m_totalEarned = data->value("total_commission", qint64(0));
            co_return true;
        }
        // Reached when the service refused or sent no data. The code from the user's profile then
        // counts as success, and the tier and totals keep the values they had.
        if (const auto code = m_currentUser ? model::optionalAnyText(*m_currentUser, "referral_code") : std::nullopt) {
            m_cachedReferralCode = *code;
            co_return true;
        }
        co_return Error::other(QStringLiteral("Failed to load referral code"));
    };
    const auto result = co_await withLoading<bool>(std::move(call), nullptr, [this](bool loading) { setLoading(loading); }, false);
    if (!result.success) {
        // This second fallback serves failures that left the lambda before the first one, such as
        // an answer without "tier". With a code in the profile the user sees that code and no
        // error; the error is set only when there is none.
        if (const auto code = m_currentUser ? model::optionalAnyText(*m_currentUser, "referral_code") : std::nullopt) {
            m_cachedReferralCode = *code;
        } else {
            setError(result.error);
        }
    }
    notify();
}

void ApiProvider::applyReferralStats(const Json& data) {
    // The text map is rebuilt from scratch, while the typed fields below keep their value when a
    // key is absent. loadReferralStats takes an empty map as the sign that no stats have been
    // applied yet.
    m_referralStatsText.clear();
    for (const auto& [key, value] : data.items()) m_referralStatsText.insert(QString::fromStdString(key), model::textForm(value));
    const auto whole = [&](const char* key, qint64& field) {
        // The outer test asks whether the key could be read, the inner one whether it held a
        // value. If either fails the field stays as it was, so a partial answer does not reset the
        // rest to 0.
        if (const auto value = model::readOptionalWhole(data, key); value && *value) field = **value;
    };
    // m_totalReferrals and m_totalEarned are also set by loadReferralCode from "total_count" and
    // "total_commission", so the load that finishes last decides what they show.
    whole("total_referrals", m_totalReferrals);
    whole("active_referrals", m_activeReferrals);
    whole("total_earned", m_totalEarned);
    whole("pending_rewards", m_pendingRewards);
    whole("referrals_to_next_tier", m_referralsToNextTier);
    if (const auto tier = readOptionalText(data, "current_tier"); tier && *tier) m_currentTier = **tier;
    if (const auto tier = readOptionalText(data, "next_tier"); tier && *tier) m_nextTier = **tier;
    if (const auto rate = readOptionalReal(data, "conversion_rate"); rate && *rate) m_conversionRate = **rate;
}

QCoro::Task<> ApiProvider::loadReferralStats() {
    // The stored copy fills the page while the request runs, but only before any stats were
    // applied; otherwise a refresh would briefly put older numbers over newer ones.
    if (m_settings && m_settings->cachedReferralStats() && m_referralStatsText.isEmpty()) {
        applyReferralStats(*m_settings->cachedReferralStats());
        notify();
    }
    Call<bool> call = [this]() -> QCoro::Task<Result<bool>> {
        setError(std::nullopt);
        auto fetching = alive(m_service.getReferralStats());
        const Json answer = co_await std::move(fetching);
        const Json* data = dataOf(answer);
        // A refusal is a successful result that carries false, so the check after safeCall sets no
        // error text and the stats already shown remain.
        if (codeOf(answer) != 0 || !data) co_return false;
        applyReferralStats(*data);
        if (m_settings) {
            auto saving = alive(m_settings->saveReferralStats(*data));
            co_await std::move(saving);
        }
        co_return true;
    };
    const auto result = co_await safeCall<bool>(std::move(call), nullptr, false);
    if (!result.success) setError(result.error);
    notify();
}

QCoro::Task<> ApiProvider::loadDownline() {
    // The stored team is shown only while none is held, for the same reason as in
    // loadReferralStats.
    if (m_settings && m_settings->cachedDownlineData() && m_downlineData.empty()) {
        m_downlineData = *m_settings->cachedDownlineData();
        notify();
    }
    Call<bool> call = [this]() -> QCoro::Task<Result<bool>> {
        setError(std::nullopt);
        // The request depends on m_referralTier, which loadReferralCode sets. Called before that
        // load has finished, it asks with the tier held until then.
        auto fetching = alive(m_service.getDownlineData(m_referralTier));
        Json answer = co_await std::move(fetching);
        // The presence of data is tested first because takeData moves it out of the answer. On a
        // refusal m_downlineData stays and nothing is saved below, since the result carries false.
        if (codeOf(answer) != 0 || !dataOf(answer)) co_return false;
        m_downlineData = takeData(answer);
        co_return true;
    };
    const auto result = co_await safeCall<bool>(std::move(call), nullptr, false);
    if (!result.success) setError(result.error);
    notify();
    // Kept for the next start once the page has the team: the save's outcome changes nothing shown.
    if (result.success && *result.data && m_settings) detach(m_settings->saveDownlineData(m_downlineData), "saveDownlineData");
}

QCoro::Task<> ApiProvider::loadCommissions(bool force) {
    // A forced load skips the stored copies and also passes the flag on to both requests.
    if (!force && m_settings) {
        if (m_settings->cachedCommissionStats() && m_commissionStats.empty()) {
            m_commissionStats = *m_settings->cachedCommissionStats();
            notify();
        }
        const auto& history = m_settings->cachedCommissionHistory();
        // An empty stored history is passed over, because it would change nothing and only cost a
        // notification.
        if (history && !history->empty() && m_commissionHistory.empty()) {
            m_commissionHistory = *history;
            notify();
        }
    }
    Call<bool> call = [this, force]() -> QCoro::Task<Result<bool>> {
        // Stats and history are fetched one after the other and stand alone: if one is refused,
        // the other is still applied and saved. The value stays false only when neither was
        // usable, and even that is no error.
        bool any = false;
        auto fetchingStats = alive(m_service.getCommissionStats(force));
        const Json stats = co_await std::move(fetchingStats);
        if (const Json* data = dataOf(stats); codeOf(stats) == 0 && data) {
            m_commissionStats = *data;
            if (m_settings) {
                auto saving = alive(m_settings->saveCommissionStats(*data));
                co_await std::move(saving);
            }
            any = true;
        }
        auto fetchingHistory = alive(m_service.getCommissionHistory(force));
        const Json history = co_await std::move(fetchingHistory);
        if (const Json* data = dataOf(history); codeOf(history) == 0 && data) {
            // A successful answer without "commissions" counts as an empty history, which then
            // also replaces the stored one.
            m_commissionHistory = data->value("commissions", Json::array());
            if (m_settings) {
                auto saving = alive(m_settings->saveCommissionHistory(m_commissionHistory));
                co_await std::move(saving);
            }
            any = true;
        }
        co_return any;
    };
    const auto result = co_await safeCall<bool>(std::move(call), nullptr, false);
    if (!result.success) setError(result.error);
    notify();
}

QCoro::Task<Result<bool>> ApiProvider::deriveReferralRules() {
    auto fetching = alive(m_service.fetchPublicRule());
    const Json answer = co_await std::move(fetching);
    const Json* data = dataOf(answer);
    if (codeOf(answer) != 0 || !data) co_return false;
    const Json& rule = innerRule(*data);
    for (const char* key : kRuleKeys) {
        // This runs before any member is assigned, so an incomplete rule leaves the earlier rates,
        // payout rules and rewards in place.
        if (!rule.contains(key)) co_return Error::other(QStringLiteral("API missing: ") + QLatin1String(key));
    }
    const Json& rates = rule["default_commission_rates"];
    // Two scales come out of this method: m_commissionRates holds fractions from
    // "first_commission_rates" when the rule has them, while the reward tiers hold whole percents
    // from "default_commission_rates".
    const Json firstRates = rule.contains("first_commission_rates") ? rule["first_commission_rates"] : rates;
    m_commissionRates.clear();
    // A rate that is not a number becomes 0.0 instead of being skipped, so the rates after it keep
    // their positions.
    for (const auto& rate : firstRates.is_array() ? firstRates : Json::array()) m_commissionRates << (rate.is_number() ? rate.get<double>() : 0.0);

    Json currencies = Json::array({"HKD", "AUD", "CNY"});
    // A list from the service replaces the three defaults completely, even when it is empty.
    if (rule.contains("supported_currencies") && rule["supported_currencies"].is_array()) {
        currencies = Json::array();
        for (const auto& currency : rule["supported_currencies"]) currencies.push_back(model::str(model::textForm(currency)));
    }
    // The defaults are passed as Json, so a value of whatever type the service sends is kept as it
    // is, and each default applies only when its key is absent.
    m_payoutRules = Json{{"min_withdraw_config", rule.value("min_withdraw_config", Json(50000))},
                         {"withdrawal_fee_config", rule.value("withdrawal_fee_config", Json(200))},
                         {"rate_fee_config", rule.value("rate_fee_config", Json::object())},
                         {"supported_currencies", currencies}};
    m_serverCountOffset = model::readWhole(rule, "server_count_per_region_offset", 50).value_or(50);

    // The first rate is the direct commission and the rest are the indirect ones: [0.1, 0.05,
    // 0.02] gives direct 10 and indirect [5, 2]. Every tier gets these same values; only its name
    // and threshold differ.
    Json indirect = Json::array();
    for (std::size_t i = 1; rates.is_array() && i < rates.size(); ++i) indirect.push_back(percentOf(rates[i]));
    const qint64 direct = rates.is_array() && !rates.empty() ? percentOf(rates[0]) : 0;
    m_referralRewards = Json::array();
    // The number of tiers is the smaller of the rate count and the name count: three rates give
    // Bronze to Gold, and seven rates stop at Diamond.
    for (std::size_t tier = 0; rates.is_array() && tier < rates.size() && tier < kMaxTiers; ++tier) {
        // Each inner pair starts with a text, so the JSON library builds an object from the braces
        // and not a list. The thresholds are matched by position: tier 1, Silver, takes the second
        // entry of both requirement lists.
        m_referralRewards.push_back({{"name", kTierNames[tier]},
                                     {"direct_commission", direct},
                                     {"indirect_commission", indirect},
                                     {"threshold",
                                      {{"member", wholeAt(rule["referral_requirements"], tier)},
                                       {"commission", wholeAt(rule["revenue_requirements"], tier)}}}});
    }
    // An empty reward list is not stored. loadReferralRules asks the service only while no copy is
    // stored, so saving an empty one would stop later loads from fetching the tiers.
    if (m_settings && !m_referralRewards.empty()) {
        Json savedRates = Json::array();
        for (double rate : m_commissionRates) savedRates.push_back(rate);
        // Built before the co_await: a braced list cannot live across a suspension.
        Json copy{{"rewards", m_referralRewards}, {"payout", m_payoutRules}, {"first_commission_rates", savedRates},
                  {"server_count_offset", m_serverCountOffset}};
        auto saving = alive(m_settings->saveReferralRules(std::move(copy)));
        co_await std::move(saving);
    }
    co_return true;
}

QCoro::Task<> ApiProvider::loadReferralRules() {
    // A stored copy is used without looking at its age; the rule is fetched only when there is
    // none. The key names read below have to match those deriveReferralRules writes.
    if (!m_settings || !m_settings->cachedReferralRules()) {
        Call<bool> call = [this] { return deriveReferralRules(); };
        const auto result = co_await safeCall<bool>(std::move(call), nullptr, false);
        if (!result.success) setError(result.error);
    } else {
        // The reference points into the settings store, so it is used up before the next co_await,
        // during which the stored copy could be replaced.
        const Json& copy = *m_settings->cachedReferralRules();
        m_referralRewards = copy.value("rewards", Json::array());
        m_payoutRules = copy.value("payout", Json::object());
        m_commissionRates.clear();
        for (const auto& rate : copy.value("first_commission_rates", Json::array())) m_commissionRates << (rate.is_number() ? rate.get<double>() : 0.0);
        m_serverCountOffset = model::readWhole(copy, "server_count_offset", 50).value_or(50);
    }
    // The stats are requested whichever way the rules were found. A refusal keeps the old stats
    // silently, and unlike loadCommissions this does not store the new ones.
    auto fetchingStats = alive(m_service.getCommissionStats(false));
    const Json stats = co_await std::move(fetchingStats);
    if (const Json* data = dataOf(stats); codeOf(stats) == 0 && data) m_commissionStats = *data;
    notify();
}

QCoro::Task<Result<Json>> ApiProvider::loadSupportTickets() {
    Call<Json> call = [this]() -> QCoro::Task<Result<Json>> {
        auto fetching = alive(m_service.fetchTickets());
        Json answer = co_await std::move(fetching);
        if (codeOf(answer) != 0) co_return Error::other(messageOr(answer, "Failed to get support tickets"));
        Json tickets = takeData(answer);
        // Data that is not a list, including none at all, counts as having no tickets and not as a
        // failure.
        co_return Result<Json>(tickets.is_array() ? std::move(tickets) : Json::array());
    };
    auto result = co_await safeCall<Json>(std::move(call), nullptr, false);
    if (result.success) co_return std::move(*result.data);
    // A failure is not an empty list: the caller keeps the tickets it has.
    setError(result.error);
    notify();
    co_return Error::other(*result.error);
}

QCoro::Task<Result<std::optional<Json>>> ApiProvider::submitTicket(QString subject, QString content) {
    // There is no safeCall, setError or notify here: a refusal goes back in the result, and
    // showing it is up to the caller.
    auto pending = alive(m_service.submitTicket(subject, content));
    const Json answer = co_await std::move(pending);
    if (codeOf(answer) != 0) co_return Error::other(messageOr(answer, "Support request failed"));
    // An answer with no data and one whose data is null both give std::nullopt, which means the
    // ticket was accepted but nothing came back to show.
    co_return std::optional<Json>(orNull(dataOf(answer)).is_null() ? std::nullopt : std::optional<Json>(*dataOf(answer)));
}

QCoro::Task<Json> ApiProvider::replyToTicket(qint64 ticketId, QString text) {
    Call<Json> call = [this, ticketId, text]() -> QCoro::Task<Result<Json>> {
        auto pending = alive(m_service.replyToTicket(ticketId, text));
        const Json answer = co_await std::move(pending);
        if (codeOf(answer) == 0) co_return Result<Json>(Json{{"success", true}});
        // A refused reply travels as a successful result, so it does not touch the provider's
        // error text. Only a failure of the call itself reaches setError below, and both end in
        // the same {"success", "error"} shape for the caller.
        co_return Result<Json>(Json{{"success", false}, {"error", model::str(messageOr(answer, "Unknown error"))}});
    };
    const auto result = co_await safeCall<Json>(std::move(call), nullptr, false);
    if (result.success) co_return *result.data;
    setError(result.error);
    notify();
    co_return Json{{"success", false}, {"error", model::str(*result.error)}};
}

QCoro::Task<bool> ApiProvider::loadNotices() {
    if (!isAuthenticated()) {
        m_notices.clear();
        m_unreadNoticeCount = 0;
        notify();
        co_return false;
    }
    // A call made while another runs returns false at once without waiting, so false does not
    // always mean that loading failed. The flag is set before the first suspension, which keeps a
    // second call from slipping in between.
    if (m_isLoadingNotices) co_return false;
    m_isLoadingNotices = true;
    notify();
    auto fetching = alive(m_service.fetchNotices());
    const Json answer = co_await std::move(fetching);
    const Json* data = dataOf(answer);
    const bool usable = codeOf(answer) == 0 && data && data->is_object() && data->contains("notices") && (*data)["notices"].is_array();
    if (usable) {
        QList<Notice> notices;
        for (const auto& entry : (*data)["notices"]) {
            if (!entry.is_object()) continue;
            Notice notice = Notice::fromJson(entry);
            // Entries without an id, title or content are left out. The id matters most, since
            // markNoticeRead finds a notice by it.
            if (!notice.id.isEmpty() && !notice.title.isEmpty() && !notice.content.isEmpty()) notices << notice;
        }
        m_notices = notices;
        const auto unread = data->find("unread_count");
        const auto count = unread != data->end() ? wholeNumber(*unread) : std::nullopt;
        // The service's count wins because it may cover more than the list: 12 unread with 10
        // notices listed shows 12. Without a whole number there, the unread notices that were kept
        // are counted.
        m_unreadNoticeCount = count ? *count : std::count_if(notices.begin(), notices.end(), [](const Notice& notice) { return !notice.read; });
    }
    m_isLoadingNotices = false;
    notify();
    // After an unusable answer the earlier notices and count are still in place; only the loading
    // flag has changed.
    co_return usable;
}

QCoro::Task<bool> ApiProvider::loadUnreadNoticeCount() {
    if (!isAuthenticated()) {
        // The listeners are told only if the count really changes, so repeated calls while signed
        // out stay quiet.
        if (m_unreadNoticeCount != 0) {
            m_unreadNoticeCount = 0;
            notify();
        }
        co_return false;
    }
    auto fetching = alive(m_service.fetchUnreadNoticeCount());
    const Json answer = co_await std::move(fetching);
    const Json* data = dataOf(answer);
    const auto count = codeOf(answer) == 0 && data && data->is_object() && data->contains("unread_count")
                           ? wholeNumber((*data)["unread_count"])
                           : std::nullopt;
    // A missing or non-whole count leaves the old one standing instead of showing 0.
    if (!count) co_return false;
    m_unreadNoticeCount = *count;
    notify();
    co_return true;
}

QCoro::Task<bool> ApiProvider::markNoticeRead(QString noticeId) {
    const auto found = std::find_if(m_notices.begin(), m_notices.end(), [&](const Notice& notice) { return notice.id == noticeId; });
    if (found == m_notices.end()) co_return false;
    // A notice already read needs no request, and returning here also keeps the unread count from
    // being lowered for it again.
    if (found->read) co_return true;
    auto pending = alive(m_service.markNoticeRead(noticeId));
    const Json answer = co_await std::move(pending);
    if (codeOf(answer) != 0) {
        notify();
        co_return false;
    }
    // The list may have changed while the request ran: look the notice up again.
    for (auto& notice : m_notices) {
        if (notice.id == noticeId) notice = notice.copyMarkedRead();
    }
    // The count is loaded separately from the list and may already be 0, so it is guarded against
    // going negative.
    if (m_unreadNoticeCount > 0) --m_unreadNoticeCount;
    notify();
    co_return true;
}

QCoro::Task<bool> ApiProvider::markAllNoticesRead() {
    // The count decides, not the list, because unread notices may exist that m_notices does not
    // hold.
    if (m_unreadNoticeCount == 0) co_return true;
    auto marking = alive(m_service.markAllNoticesRead());
    const Json answer = co_await std::move(marking);
    if (codeOf(answer) != 0) {
        notify();
        co_return false;
    }
    QList<Notice> marked;
    for (const auto& notice : m_notices) marked << (notice.read ? notice : notice.copyMarkedRead());
    m_notices = marked;
    m_unreadNoticeCount = 0;
    notify();
    co_return true;
}

QCoro::Task<bool> ApiProvider::publishNotice(QString title, QString content) {
    const QString trimmedTitle = title.trimmed();
    const QString trimmedContent = content.trimmed();
    // Lengths are measured after trimming, in UTF-16 units, and the limits themselves are allowed:
    // " News " trims to 4 and is refused, while a title of 5 passes. A refusal here sends nothing
    // and sets no error text.
    if (!isAdmin() || trimmedTitle.size() < 5 || trimmedTitle.size() > 100 || trimmedContent.size() < 10 || trimmedContent.size() > 5000) {
        co_return false;
    }
    auto pending = alive(m_service.publishNotice(trimmedTitle, trimmedContent));
    const Json answer = co_await std::move(pending);
    if (codeOf(answer) != 0) {
        notify();
        co_return false;
    }
    // The outcome of the reload is ignored, so true means the notice was published, even if the
    // list could not be refreshed.
    co_await loadNotices();
    co_return true;
}

}  // namespace qm
