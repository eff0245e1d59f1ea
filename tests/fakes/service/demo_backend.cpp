/*
 * Plays the service's HTTP API from memory, so that a client can sign in, buy, refer and ask for
 * support with no real server behind it. The constructor fills one route table and registers each
 * entry with the fake service; a request then reaches a single dispatcher, which finds its route,
 * turns the bearer token into an account, refuses signed-in routes without one and calls the
 * handler. Handlers read and change shared accounts, tokens, codes and notices, so an earlier
 * request shapes the answers to later ones. One counter supplies the numbers in ids, tokens and
 * codes, which keeps them distinct within a run.
 */
#include "tests/fakes/service/demo_backend.h"

#include "tests/fakes/service/demo_answers.h"
#include "tests/fakes/service/demo_engine_config.h"
#include "tests/fakes/service/demo_support_desk.h"
#include "tests/fakes/service/fake_service.h"

#include "common/clock.h"
#include "common/iso_time.h"

#include <QUrl>

namespace qm::test {
namespace {

using demo::fail;
using demo::Json;
using demo::ok;
using demo::str;
using demo::text;

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kGigabyte = 1'000'000'000;
// Compared with the wallet balance, which pay() treats as cents, so 50'000 stands for 500.00.
constexpr std::int64_t kMinimumWithdrawal = 50'000;

// Takes the time from the shared Clock, so the timestamps follow whatever that clock reports. A
// negative offset gives a moment in the past.
std::string isoNow(std::int64_t offsetMs = 0) { return formatIsoUtc(Clock::instance().nowUtcMs() + offsetMs).toStdString(); }

// Returned by answer() before a handler runs, which is why handlers of signed-in routes can
// dereference their account without checking it.
Answer unauthorised() { return FakeService::json(401, QStringLiteral("Unauthorized")).withStatus(401); }

// The id at the end of a path with an id: the segment after `prefix`, decoded.
QString idAfter(const QString& path, const QString& prefix) {
    // For "/v1/notices/n5/read" and the prefix "/v1/notices/" this gives "n5". The segment is cut
    // out before it is decoded, so an escaped slash inside an id stays part of the id. The path is
    // not checked against the prefix: pass the same prefix the route was registered with.
    return QUrl::fromPercentEncoding(path.mid(prefix.size()).section(QLatin1Char('/'), 0, 0).toUtf8());
}

// The scheme must be spelled exactly "Bearer " (seven characters, hence the 7). Any other header,
// or none, gives an empty token, which accountByToken() resolves to no account.
QString bearer(const RecordedRequest& request) {
    const QByteArray header = request.header("Authorization");
    return header.startsWith("Bearer ") ? QString::fromUtf8(header.mid(7)) : QString();
}

}  // namespace

// The handlers registered here hold `this`, so the backend must stay alive, and at the same
// address, for as long as the service can deliver requests. Server nodes have to be set before
// buildServers() runs, because it divides by their number.
DemoBackend::DemoBackend(FakeService& service) {
    // `prefix` makes the entry match any path that starts with `path`, for routes that carry an
    // id. `signedIn` makes answer() refuse the request when its token belongs to no account.
    const auto route = [this](const char* method, const char* path, bool prefix, bool signedIn, Handler handler) {
        m_routes.push_back({method, QString::fromLatin1(path), prefix, signedIn, handler});
    };
    route("GET", "/v1/ed25519.pub", false, false, &DemoBackend::keyCheck);
    route("POST", "/v1/bootstrap", false, false, &DemoBackend::bootstrap);
    route("POST", "/v1/auth/login", false, false, &DemoBackend::login);
    route("POST", "/v1/auth/register", false, false, &DemoBackend::registerAccount);
    route("POST", "/v1/auth/reset", false, false, &DemoBackend::reset);
    route("POST", "/v1/auth/delete", false, false, &DemoBackend::deleteAccount);
    route("POST", "/v1/user", false, true, &DemoBackend::profile);
    route("POST", "/v1/device", false, true, &DemoBackend::deviceList);
    route("DELETE", "/v1/device/", true, true, &DemoBackend::deviceRemove);
    route("GET", "/v1/member", false, true, &DemoBackend::member);
    route("POST", "/v1/member", false, true, &DemoBackend::memberConfig);
    route("GET", "/v1/bonus", false, true, &DemoBackend::bonusList);
    route("POST", "/v1/bonus", false, true, &DemoBackend::bonusClaim);
    route("POST", "/v1/public/bonus", false, false, &DemoBackend::publicBonuses);
    route("POST", "/v1/public/product", false, false, &DemoBackend::products);
    route("GET", "/v1/public/server", false, false, &DemoBackend::servers);
    route("GET", "/v1/public/rule", false, false, &DemoBackend::publicRule);
    route("GET", "/v1/public/legal", false, false, &DemoBackend::legal);
    route("GET", "/v1/review", false, true, &DemoBackend::ratingGet);
    route("POST", "/v1/review", false, true, &DemoBackend::ratingSubmit);
    route("GET", "/v1/order", false, true, &DemoBackend::orderList);
    route("POST", "/v1/order", false, true, &DemoBackend::orderCreate);
    route("DELETE", "/v1/order/", true, true, &DemoBackend::orderCancel);
    route("PUT", "/v1/confirm/order/", true, true, &DemoBackend::orderConfirm);
    route("POST", "/v1/payment", false, true, &DemoBackend::payOrder);
    route("PUT", "/v1/confirm/payment/", true, true, &DemoBackend::paymentStatus);
    route("POST", "/v1/promo", false, true, &DemoBackend::promo);
    route("GET", "/v1/wallet", false, true, &DemoBackend::wallet);
    route("POST", "/v1/wallet", false, true, &DemoBackend::walletTransactions);
    route("PUT", "/v1/wallet", false, true, &DemoBackend::withdraw);
    route("GET", "/v1/affiliate", false, true, &DemoBackend::affiliate);
    route("POST", "/v1/affiliate", false, true, &DemoBackend::downline);
    route("GET", "/v1/commission", false, true, &DemoBackend::commissionStats);
    route("POST", "/v1/commission", false, true, &DemoBackend::commissionHistory);
    route("GET", "/v1/ticket", false, true, &DemoBackend::ticketList);
    route("POST", "/v1/ticket", false, true, &DemoBackend::ticketCreate);
    route("PUT", "/v1/ticket/", true, true, &DemoBackend::ticketReply);
    route("GET", "/v1/notices", false, true, &DemoBackend::noticeList);
    route("GET", "/v1/notices/unread-count", false, true, &DemoBackend::noticeUnread);
    route("POST", "/v1/notices/read-all", false, true, &DemoBackend::noticeReadAll);
    route("POST", "/v1/notices/", true, true, &DemoBackend::noticeRead);
    route("POST", "/v1/admin/notices", false, true, &DemoBackend::noticePublish);
    // Each route gets the same callback, and answer() looks the entry up again for itself. That
    // lets bootstrap() send made-up requests through the same lookup and sign-in check without
    // going through the service.
    for (const auto& entry : m_routes) {
        const auto handler = [this](const RecordedRequest& request) { return answer(request); };
        if (entry.prefix) service.onPrefix(Route{entry.method, entry.path}, handler);
        else service.on(Route{entry.method, entry.path}, handler);
    }

    const std::string created = isoNow(-30 * kDayMs);
    // planById() reads `id` as an integer, and markPaid() reads `price` and `period` the same way,
    // the period being in days. A new plan needs all three. addSampleHistory() also counts on the
    // ids 1 to 3 being there.
    m_plans = Json::array({
        {{"id", 1}, {"name", "Monthly"}, {"price", 999}, {"original_price", 1299}, {"apple_sku", "QM_MON"}, {"period", 30}, {"status", "active"}, {"created_at", created}},
        {{"id", 2}, {"name", "Yearly"}, {"price", 8999}, {"apple_sku", "QM_YEA"}, {"period", 365}, {"status", "active"}, {"created_at", created}},
        {{"id", 3}, {"name", "Two years"}, {"price", 15999}, {"apple_sku", "QM_TWY"}, {"period", 730}, {"status", "active"}, {"created_at", created}},
    });
    m_bonuses = Json::array({{{"name", "welcome_bonus"}, {"days", 3}}, {{"name", "refer_bonus"}, {"days", 7}}, {{"name", "share_bonus"}, {"days", 1}}});
    m_serverNodes = {{QStringLiteral("JP"), QStringLiteral("Tokyo"), QStringLiteral("jp1.demo.test")},
                     {QStringLiteral("SG"), QStringLiteral("Singapore"), QStringLiteral("sg1.demo.test")},
                     {QStringLiteral("US"), QStringLiteral("Seattle"), QStringLiteral("us1.demo.test")}};
    buildServers();
    m_rule = {{"display_prices", {{"Monthly", {{"windows_onetime", 999}}}}},
              {"subscription_price_ids", Json::object()},
              {"referral_short_domains", Json::array({"go.demo.test"})},
              {"default_commission_rates", Json::array({0.2, 0.1, 0.05})},
              {"referral_requirements", Json::array({0, 10, 50})},
              {"revenue_requirements", Json::array({0, 5000, 20000})},
              {"server_count_per_region_offset", 50}};
    m_legal = {{"id", 1}, {"hash", "legal-1"}, {"user_agreement", "Use the service fairly."}, {"privacy_policy", "We keep what we need."},
               {"created_at", created}, {"updated_at", created}};
    m_promoCodes.insert(QStringLiteral("WELCOME10"), 10);
    addDemoPromoCodes();
    addNotice(QStringLiteral("Welcome"), QStringLiteral("New servers in Singapore."));
}

// Returns a reference into m_accounts, so callers can go on filling in the account after it is
// stored. Nothing is checked for duplicates here; registerAccount() does that before it calls.
DemoBackend::Account& DemoBackend::createAccount(const QString& email, const QString& username, const QString& password,
                                                 const QString& status) {
    const QString id = newId("u");
    Account& account = m_accounts[id];
    account.id = id;
    account.email = email;
    account.username = username;
    account.password = password;
    account.status = status;
    // Derived from the unique id, so it is unique too and never empty: "u5" becomes "RU5". Other
    // accounts store this code, not the id, in referredBy.
    account.referralCode = QStringLiteral("R") + id.toUpper();
    account.createdAt = Clock::instance().nowUtcMs();
    // A guest starts on an unpaid trial that ends in one day; any other status starts on a paid,
    // active membership of 30 days.
    const bool guest = status == QLatin1String("guest");
    account.membership = {{"id", str(newId("m"))},
                          {"status", guest ? "trial" : "active"},
                          {"expired_at", isoNow((guest ? 1 : 30) * kDayMs)},
                          {"updated_at", isoNow()},
                          {"paid", !guest},
                          {"usage",
                           {{"month_bytes", 3 * kGigabyte},
                            {"cap_bytes", 100 * kGigabyte},
                            {"show_warning", false},
                            {"over_quota", false},
                            {"allowed_countries", Json::array()},
                            {"resets_at", isoNow(10 * kDayMs)}}}};
    // Applies to each account created while the flag is set, including the invitees that
    // addSampleHistory() makes. Accounts that already exist are left as they are.
    if (m_sampleWallets) addSampleWallet(account);
    return account;
}

// Seeds an active account directly, with no verification code and no duplicate check. The caller
// must pick an unused email and username, since the lookups return the first match they meet.
DemoBackend::Account& DemoBackend::addAccount(const QString& email, const QString& username, const QString& password) {
    return createAccount(email, username, password, QStringLiteral("active"));
}

// Ignores case, in line with m_codes, whose keys are lowercased. An empty email never matches:
// guests and username accounts store an empty one, and without the guard a blank login would find
// one of them.
DemoBackend::Account* DemoBackend::accountByEmail(const QString& email) {
    for (auto& [id, account] : m_accounts) {
        if (!email.isEmpty() && account.email.compare(email, Qt::CaseInsensitive) == 0) return &account;
    }
    return nullptr;
}

// Goes by the order of m_accounts, which is keyed by id, so the result need not be the oldest
// guest. Null when there is none.
DemoBackend::Account* DemoBackend::firstGuest() {
    for (auto& [id, account] : m_accounts) {
        if (account.status == QLatin1String("guest")) return &account;
    }
    return nullptr;
}

// Case matters here, unlike with emails. The empty check keeps guests and email accounts, which
// have no username, from matching a blank name.
DemoBackend::Account* DemoBackend::accountByUsername(const QString& username) {
    for (auto& [id, account] : m_accounts) {
        if (!username.isEmpty() && account.username == username) return &account;
    }
    return nullptr;
}

// An unknown token yields an empty id from m_tokens. Account ids start with "u", so the empty id
// finds nothing and the result is null.
DemoBackend::Account* DemoBackend::accountByToken(const QString& token) {
    const auto found = m_accounts.find(m_tokens.value(token));
    return found == m_accounts.end() ? nullptr : &found->second;
}

// All prefixes share one counter, and numeric ids for transactions, tickets and commissions draw
// on it too. Ids are therefore not consecutive within a kind, and tests should not expect them to
// be.
QString DemoBackend::newId(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(m_nextId++); }

// A counter at 7 gives the code "100007", so codes have six digits until the counter reaches
// 900000. A new code replaces an earlier one for the same address. It is stored before the
// listener is told, so a listener can use it at once.
void DemoBackend::issueCode(const QString& email) {
    const QString code = QString::number(100000 + m_nextId++);
    m_codes.insert(email.toLower(), code);
    if (m_codeListener) m_codeListener(email, code);
}

// Gives the account a new token for the machine with this serial. A known serial keeps its device
// record and id and only has its token replaced; an unknown one adds a record. The device limit is
// not looked at here, login() checks it first.
QString DemoBackend::signIn(Account& account, const QString& serial) {
    auto device = std::find_if(account.devices.begin(), account.devices.end(),
                               [&](const Json& d) { return d["serial"] == str(serial); });
    if (device == account.devices.end()) {
        account.devices.push_back({{"id", str(newId("d"))}, {"user_id", str(account.id)}, {"name", "Demo machine"},
                                   {"serial", str(serial)}, {"system", "linux 6.1"}, {"created_at", isoNow()}, {"updated_at", isoNow()}});
        // The push_back may have moved the elements, so the old iterator cannot be used and the
        // new record is found from the end.
        device = account.devices.end() - 1;
    }
    const QString token = QStringLiteral("tok-") + newId("t");
    // The token is kept in two places: m_tokens leads from it to the account, and the device
    // record ties it to one machine. profile() and deviceRemove() depend on the second.
    m_tokens.insert(token, account.id);
    (*device)["token"] = str(token);
    return token;
}

// Appends, and noticePublish() relies on that when it returns the last notice. The new id is in no
// account's readNotices, so the notice starts out unread for everybody.
void DemoBackend::addNotice(const QString& title, const QString& content) {
    m_notices.push_back({{"id", str(newId("n"))}, {"title", str(title)}, {"content", str(content)}, {"status", "published"},
                         {"created_at", isoNow()}, {"updated_at", nullptr}});
}

// An exact path wins at once; among prefixes the longest wins, so the order of the table does not
// matter. POST "/v1/notices/read-all" also starts with the prefix "/v1/notices/", yet it reaches
// noticeReadAll() because its exact entry is preferred. Null when nothing matches.
const DemoBackend::RouteEntry* DemoBackend::routeFor(const QByteArray& method, const QString& path) const {
    const RouteEntry* best = nullptr;
    for (const auto& entry : m_routes) {
        if (entry.method != method) continue;
        if (!entry.prefix && entry.path == path) return &entry;
        if (entry.prefix && path.startsWith(entry.path) && (!best || entry.path.size() > best->path.size())) best = &entry;
    }
    return best;
}

// The route is settled first, so an unknown path gets 404 even without a token. The account is
// looked up for open routes as well and may be null there; only routes marked signedIn guarantee
// one to their handler.
Answer DemoBackend::answer(const RecordedRequest& request) {
    const RouteEntry* entry = routeFor(request.method, request.path);
    if (!entry) return fail(404, QStringLiteral("Not Found")).withStatus(404);
    Account* account = accountByToken(bearer(request));
    if (entry->signedIn && !account) return unauthorised();
    return (this->*entry->handler)(request, account);
}

Json DemoBackend::profileOf(const Account& account) const {
    Json profile{{"id", str(account.id)}, {"uuid", str(QStringLiteral("uuid-") + account.id)}, {"email", str(account.email)}};
    // An account without a username leaves the key out altogether, whereas an empty email is still
    // sent as an empty string.
    if (!account.username.isEmpty()) profile["username"] = str(account.username);
    profile["status"] = str(account.status);
    profile["role"] = str(account.role);
    profile["referral_code"] = str(account.referralCode);
    profile["balance"] = account.balance;
    profile["created_at"] = formatIsoUtc(account.createdAt).toStdString();
    return profile;
}

Answer DemoBackend::keyCheck(const RecordedRequest&, Account*) {
    return ok({{"id", "demo"}, {"key", "ZGVtby1lZDI1NTE5LXB1YmxpYy1rZXktMzItYnl0ZXM="}});
}

// Answers several GET and POST calls in one. Each requested section goes through answer() as a
// request of its own and brings back its own status and body, so one that needs sign-in can be
// refused while the others succeed and the whole still reports success. Names that are not strings
// or not in the table are skipped, and a repeated name overwrites its earlier entry.
Answer DemoBackend::bootstrap(const RecordedRequest& request, Account*) {
    // Only what is listed here can be asked for. The bootstrap route itself is absent, so a
    // request cannot make it call itself.
    static const std::map<std::string, std::pair<QByteArray, QString>> sections{
        {"ed25519_pub", {"GET", QStringLiteral("/v1/ed25519.pub")}}, {"user", {"POST", QStringLiteral("/v1/user")}},
        {"member", {"GET", QStringLiteral("/v1/member")}},           {"bonus", {"GET", QStringLiteral("/v1/bonus")}},
        {"notices_unread", {"GET", QStringLiteral("/v1/notices/unread-count")}},
        {"product", {"POST", QStringLiteral("/v1/public/product")}}, {"server", {"GET", QStringLiteral("/v1/public/server")}}};
    const Json body = request.json();
    Json answered = Json::object();
    if (body.is_object() && body.contains("sections") && body["sections"].is_array()) {
        for (const auto& name : body["sections"]) {
            const auto section = name.is_string() ? sections.find(name.get<std::string>()) : sections.end();
            if (section == sections.end()) continue;
            // The copy keeps the headers, and with them the bearer token, so the section runs as
            // the same account. Method, path and body are replaced so that the handler sees an
            // ordinary call.
            RecordedRequest inner = request;
            inner.method = section->second.first;
            inner.path = section->second.second;
            inner.body = "{}";
            const Answer part = answer(inner);
            // With exceptions switched off, a body that is not JSON gives a discarded value here
            // instead of a throw.
            answered[section->first] = {{"status", part.status}, {"body", Json::parse(part.body.toStdString(), nullptr, false)}};
        }
    }
    return ok({{"sections", answered}});
}

// A non-empty email decides the lookup, and the username is then ignored. If both are empty no
// account is found, so guests cannot sign in this way. An unknown account and a wrong password get
// the same message.
Answer DemoBackend::login(const RecordedRequest& request, Account*) {
    const Json body = request.json();
    Account* account = text(body, "email").isEmpty() ? accountByUsername(text(body, "username")) : accountByEmail(text(body, "email"));
    if (!account || account->password != text(body, "password")) return fail(400, QStringLiteral("Invalid account or password"));
    const QString serial = text(body, "serial");
    // The limit holds back new machines only. With a limit of 3 and three devices on the account,
    // a fourth serial gets 403, while any of the three can sign in again.
    const bool known = std::any_of(account->devices.begin(), account->devices.end(), [&](const Json& d) { return d["serial"] == str(serial); });
    if (!known && static_cast<int>(account->devices.size()) >= m_deviceLimit) return fail(403, QStringLiteral("Device limit reached"));
    const QString token = signIn(*account, serial);
    return ok({{"id", str(account->id)}, {"token", str(token)}}, QStringLiteral("Login successful"));
}

// Picks one of three ways by the fields that are filled in. With email, username and password all
// empty it makes a guest; a username makes an account at once and takes priority over an email;
// otherwise the email has to be confirmed. That last way takes two calls: the first stores a code
// and answers 401, the second must send all fields again along with the code, because nothing else
// is remembered in between.
Answer DemoBackend::registerAccount(const RecordedRequest& request, Account*) {
    const Json body = request.json();
    const QString email = text(body, "email");
    const QString username = text(body, "username");
    const QString password = text(body, "password");
    const QString serial = text(body, "serial");
    Account* account = nullptr;
    if (email.isEmpty() && username.isEmpty() && password.isEmpty()) {
        account = &createAccount({}, {}, {}, QStringLiteral("guest"));
    } else if (!username.isEmpty()) {
        if (accountByUsername(username)) return fail(409, QStringLiteral("Username already taken"));
        account = &createAccount({}, username, password, QStringLiteral("active"));
    } else {
        if (accountByEmail(email)) return fail(409, QStringLiteral("Email already registered"));
        const QString code = text(body, "code");
        if (code.isEmpty()) {
            issueCode(email);
            return fail(401, QStringLiteral("Verification required: a code was sent to your email"));
        }
        // An address with no code issued looks up as an empty string. The empty case was handled
        // above, so such a request cannot pass.
        if (code != m_codes.value(email.toLower())) return fail(400, QStringLiteral("Invalid verification code"));
        // A code works once; another registration or reset needs a new one.
        m_codes.remove(email.toLower());
        account = &createAccount(email, {}, password, QStringLiteral("active"));
    }
    // Holds the inviter's referral code rather than its id, and is stored without checking that
    // the code exists. Empty means nobody invited this account, and markPaid() and downline() test
    // for that.
    account->referredBy = text(body, "referrer");
    const QString token = signIn(*account, serial);
    return ok({{"id", str(account->id)}, {"token", str(token)}}, QStringLiteral("Registered"));
}

// Takes two calls like email registration: without a code it issues one and answers 401, with the
// right code it sets the password and signs the machine in. The old password is not asked for.
Answer DemoBackend::reset(const RecordedRequest& request, Account*) {
    const Json body = request.json();
    Account* account = accountByEmail(text(body, "email"));
    if (!account) return fail(404, QStringLiteral("Email not found"));
    const QString code = text(body, "code");
    if (code.isEmpty()) {
        issueCode(account->email);
        return fail(401, QStringLiteral("Verification code sent"));
    }
    if (code != m_codes.value(account->email.toLower())) return fail(400, QStringLiteral("Invalid verification code"));
    m_codes.remove(account->email.toLower());
    account->password = text(body, "password");
    const QString token = signIn(*account, text(body, "serial"));
    return ok({{"id", str(account->id)}, {"token", str(token)}}, QStringLiteral("Password changed"));
}

// The password is checked before a code is issued, so a wrong one sends nothing. An account named
// by email then needs a code in a second call; one named by username is deleted in a single step.
Answer DemoBackend::deleteAccount(const RecordedRequest& request, Account*) {
    const Json body = request.json();
    const QString email = text(body, "email");
    Account* account = email.isEmpty() ? accountByUsername(text(body, "username")) : accountByEmail(email);
    if (!account || account->password != text(body, "password")) return fail(400, QStringLiteral("Invalid account or password"));
    if (!email.isEmpty()) {
        const QString code = text(body, "code");
        if (code.isEmpty()) {
            issueCode(email);
            return fail(401, QStringLiteral("Verification required"));
        }
        if (code != m_codes.value(email.toLower())) return fail(400, QStringLiteral("Invalid verification code"));
        m_codes.remove(email.toLower());
    }
    // Copied, because the string inside the account is destroyed along with it by the erase below.
    const QString id = account->id;
    // Erasing returns the next element, so the iterator is moved on by hand only when the token
    // belongs to another account.
    for (auto it = m_tokens.begin(); it != m_tokens.end();) it = it.value() == id ? m_tokens.erase(it) : std::next(it);
    m_accounts.erase(id);
    return ok(nullptr, QStringLiteral("Account deleted"));
}

Answer DemoBackend::profile(const RecordedRequest& request, Account* account) {
    Json profile = profileOf(*account);
    const QString token = bearer(request);
    for (const auto& device : account->devices) {
        // Matches the device that holds the token of this very request, so the profile describes
        // the machine that is asking. With no match the `device` key is left out.
        if (device.value("token", "") == str(token)) {
            Json shown = device;
            shown.erase("token");
            profile["device"] = shown;
        }
    }
    return ok(profile);
}

Answer DemoBackend::deviceList(const RecordedRequest&, Account* account) {
    Json devices = Json::array();
    // Taken by value on purpose: the token is removed from the copy that is sent, while the stored
    // record has to keep it for profile() and deviceRemove().
    for (Json device : account->devices) {
        device.erase("token");
        devices.push_back(device);
    }
    return ok({{"devices", devices}, {"device_limit", m_deviceLimit}, {"total", devices.size()}});
}

// Accepts either the device id or its serial. An account may remove the machine it is calling
// from; the token goes with it, so that machine's next signed-in request gets 401.
Answer DemoBackend::deviceRemove(const RecordedRequest& request, Account* account) {
    const std::string id = str(idAfter(request.path, QStringLiteral("/v1/device/")));
    const auto before = account->devices.size();
    std::erase_if(account->devices, [&](const Json& d) {
        const bool match = d["id"] == id || d["serial"] == id;
        // Done inside the predicate because the record, and the token written in it, are gone once
        // the element is erased.
        if (match) m_tokens.remove(QString::fromStdString(d.value("token", "")));
        return match;
    });
    // An unchanged size is the sign that nothing matched.
    if (account->devices.size() == before) return fail(404, QStringLiteral("Device not found"));
    return ok(nullptr, QStringLiteral("Device removed"));
}

Answer DemoBackend::member(const RecordedRequest&, Account* account) { return ok(account->membership); }

// Builds the configuration anew on each call from m_serverNodes, and sends its JSON text as
// Base64. A change through setServerNodes() shows in the next call, whereas setServerCount()
// affects only the public server list and not this one.
Answer DemoBackend::memberConfig(const RecordedRequest&, Account* account) {
    std::vector<DemoEngineNode> nodes;
    for (const auto& node : m_serverNodes) nodes.push_back({str(node.zone), str(node.host), node.port});
    const Json config = demoEngineConfig(account->id, nodes);
    return ok({{"config", QByteArray::fromStdString(config.dump()).toBase64().toStdString()}});
}

Answer DemoBackend::bonusList(const RecordedRequest&, Account* account) {
    Json bonuses = Json::array();
    // Works on a copy, because m_bonuses is shared by all accounts while the two flags depend on
    // who is asking.
    for (Json bonus : m_bonuses) {
        const bool claimed = account->claimedBonuses.count(QString::fromStdString(bonus["name"].get<std::string>())) > 0;
        bonus["claimed"] = claimed;
        bonus["available"] = !claimed;
        bonuses.push_back(bonus);
    }
    return ok(bonuses);
}

Answer DemoBackend::bonusClaim(const RecordedRequest& request, Account* account) {
    const QString name = text(request.json(), "name");
    const auto bonus = std::find_if(m_bonuses.begin(), m_bonuses.end(), [&](const Json& b) { return b["name"] == str(name); });
    if (bonus == m_bonuses.end()) return fail(404, QStringLiteral("Bonus not found"));
    // The insert is both the test and the record: it reports false when the name was already in
    // the set. The bonus is looked up first, so unknown names never enter the set.
    if (!account->claimedBonuses.insert(name).second) return fail(400, QStringLiteral("Bonus already claimed"));
    Json claimed = *bonus;
    claimed["claimed"] = true;
    return ok(claimed, QStringLiteral("Bonus claimed"));
}

Answer DemoBackend::publicBonuses(const RecordedRequest&, Account*) { return ok(m_bonuses); }
Answer DemoBackend::products(const RecordedRequest&, Account*) { return ok({{"products", m_plans}, {"total", m_plans.size()}}); }
void DemoBackend::setServerNodes(std::vector<ServerNode> nodes) {
    // An empty list is ignored and the old nodes stay, since buildServers() takes a remainder by
    // their number.
    if (nodes.empty()) return;
    m_serverNodes = std::move(nodes);
    buildServers();
}

void DemoBackend::setServerCount(int count) {
    // Zero and negative counts become 1. A count below the number of nodes lists only the first
    // ones.
    m_serverCount = std::max(1, count);
    buildServers();
}

// Rebuilds the whole list, with ids from 1. Hosts repeat over the nodes, countries over the nodes'
// zones followed by the extra ones. With three nodes and seven extras, index 3 gets node 0's host
// and "DE"; index 10 gets node 1's host (10 % 3) and node 0's zone again (10 % 10). Must run again
// after a change to the nodes or the count.
void DemoBackend::buildServers() {
    static const char* const kMoreCountries[] = {"DE", "GB", "FR", "NL", "CA", "AU", "KR"};
    const std::string created = isoNow(-30 * kDayMs);
    m_servers = Json::array();
    for (int i = 0; i < m_serverCount; ++i) {
        const ServerNode& node = m_serverNodes[std::size_t(i) % m_serverNodes.size()];
        // The first pass over the nodes keeps their real city names; later entries reuse a host
        // and are called "City 4", "City 5" and so on.
        const bool sample = std::size_t(i) < m_serverNodes.size();
        const std::size_t zones = m_serverNodes.size() + std::size(kMoreCountries);
        const std::size_t zone = std::size_t(i) % zones;
        const std::string country = zone < m_serverNodes.size() ? str(m_serverNodes[zone].zone) : kMoreCountries[zone - m_serverNodes.size()];
        // The port is written only when it is not 443, so a node on port 8443 is listed as
        // "host:8443".
        const std::string addr = node.port == 443 ? str(node.host) : str(node.host) + ":" + std::to_string(node.port);
        m_servers.push_back({{"id", i + 1}, {"zone", country}, {"addr", addr},
                             {"city", sample ? str(node.city) : "City " + std::to_string(i + 1)}, {"country", country},
                             {"premium", i % 3 == 1}, {"created_at", created}});
    }
}

Answer DemoBackend::servers(const RecordedRequest&, Account*) { return ok({{"servers", m_servers}}); }
Answer DemoBackend::publicRule(const RecordedRequest&, Account*) { return ok({{"rule", m_rule}}); }
Answer DemoBackend::legal(const RecordedRequest&, Account*) { return ok({{"legal", m_legal}}); }

Answer DemoBackend::ratingGet(const RecordedRequest&, Account* account) {
    // An account that has not rated gets a success with null data, not an error.
    if (!account->stars) return ok(nullptr);
    return ok({{"stars", *account->stars}, {"created_at", isoNow()}});
}

Answer DemoBackend::ratingSubmit(const RecordedRequest& request, Account* account) {
    const Json body = request.json();
    // Only a JSON integer will do: 4.5 and "5" are both refused. A later rating replaces the
    // earlier one.
    if (!body.is_object() || !body.contains("stars") || !body["stars"].is_number_integer()) return fail(400, QStringLiteral("Invalid stars"));
    account->stars = body["stars"].get<std::int64_t>();
    return ok({{"stars", *account->stars}, {"created_at", isoNow()}, {"updated_at", isoNow()}});
}

Answer DemoBackend::orderList(const RecordedRequest&, Account* account) { return ok({{"orders", Json(account->orders)}}); }

// Compares ids as text, because orders keep the product id as a string. Returns a copy, or a null
// value when no plan has the id.
Json DemoBackend::planById(const QString& id) const {
    for (const auto& plan : m_plans) {
        if (QString::number(plan["id"].get<int>()) == id) return plan;
    }
    return nullptr;
}

// Creates the order as pending and charges nothing; the membership changes only when markPaid()
// runs. `amount` multiplies both the price and the period of the plan there.
Answer DemoBackend::orderCreate(const RecordedRequest& request, Account* account) {
    const Json body = request.json();
    if (!body.is_object() || !body.contains("product_id") || !body.contains("amount") || !body["amount"].is_number_integer()) {
        return fail(400, QStringLiteral("BadRequest: product and amount required"));
    }
    // Clients may send 2 or "2", and both are stored as "2". Strings need their own branch because
    // dump() would put quotes around them.
    const QString productId = body["product_id"].is_string() ? QString::fromStdString(body["product_id"].get<std::string>())
                                                              : QString::fromStdString(body["product_id"].dump());
    // Refusing unknown products here is what lets markPaid() use the plan it looks up without a
    // null check.
    if (planById(productId).is_null()) return fail(404, QStringLiteral("Product not found"));
    const Json order{{"id", str(newId("o"))}, {"product_id", str(productId)}, {"amount", body["amount"]}, {"status", "pending"},
                     {"payment_methods", demoPaymentMethods()}, {"pk", demoProcessorKey()},
                     {"created_at", isoNow()}, {"updated_at", isoNow()}};
    account->orders.push_back(order);
    return ok(order, QStringLiteral("Order created"));
}

Answer DemoBackend::orderCancel(const RecordedRequest& request, Account* account) {
    const std::string id = str(idAfter(request.path, QStringLiteral("/v1/order/")));
    for (auto& order : account->orders) {
        if (order["id"] != id) continue;
        // A completed order has already extended the membership, and a cancelled one is finished,
        // so neither can be cancelled.
        if (order["status"] != "pending") return fail(400, QStringLiteral("Only pending orders can be cancelled"));
        order["status"] = "cancelled";
        return ok(nullptr, QStringLiteral("Order cancelled"));
    }
    return fail(404, QStringLiteral("Order not found"));
}

// Completes the order, extends the membership and credits the inviter. It does not look at the
// order's status, and each call adds the time and the commission again, so callers must make sure
// it runs once per order, as orderConfirm() does.
void DemoBackend::markPaid(Account& account, Json& order) {
    order["status"] = "completed";
    order["updated_at"] = isoNow();
    const Json plan = planById(QString::fromStdString(order["product_id"].get<std::string>()));
    // Two of the yearly plan give 365 * 2 = 730 days.
    const std::int64_t days = plan["period"].get<std::int64_t>() * order["amount"].get<std::int64_t>();
    account.membership["status"] = "active";
    account.membership["paid"] = true;
    // A paid period runs on from the current expiry when that is still ahead.
    const std::int64_t now = Clock::instance().nowUtcMs();
    // An expiry that is not a string counts as none, and the paid time then starts now.
    const auto expiry = account.membership["expired_at"].is_string()
                            ? parseIsoTimeOrNull(QString::fromStdString(account.membership["expired_at"].get<std::string>()))
                            : std::nullopt;
    // Taking the later of now and the expiry keeps the days that are left and ignores an expiry
    // already past. With 10 days left, 730 bought days end 740 days from now.
    account.membership["expired_at"] = formatIsoUtc(std::max(now, expiry.value_or(now)) + days * kDayMs).toStdString();
    // The inviter earns a commission on what its invitee pays.
    for (auto& [id, inviter] : m_accounts) {
        if (account.referredBy.isEmpty() || inviter.referralCode != account.referredBy) continue;
        // One fifth of the price, in integer arithmetic that drops the remainder: two yearly plans
        // cost 17998 and earn 3599. Only the direct inviter is paid, hence the fixed distance of
        // 1.
        const std::int64_t commission = plan["price"].get<std::int64_t>() * order["amount"].get<std::int64_t>() / 5;
        inviter.commissions.push_back({{"id", m_nextId++}, {"aff_id", 1}, {"src_id", 2}, {"amount", commission}, {"distance", 1},
                                       {"created_at", isoNow()}});
        inviter.balance += commission;
    }
}

// Pays an order from the wallet and records the amount as negative. The balance is not checked
// here, so the caller has to know that it covers `cents`.
void DemoBackend::pay(Account& account, std::int64_t cents, Json& order) {
    account.balance -= cents;
    account.transactions.push_back({{"id", m_nextId++}, {"type", "payment"}, {"amount", -cents}, {"order_id", order["id"]}, {"created_at", isoNow()}});
    markPaid(account, order);
}

Answer DemoBackend::orderConfirm(const RecordedRequest& request, Account* account) {
    const std::string id = str(idAfter(request.path, QStringLiteral("/v1/confirm/order/")));
    for (auto& order : account->orders) {
        if (order["id"] != id) continue;
        // The proof of payment is a succeeded entry in the account's payments for this order; the
        // order's own status is not enough.
        const bool paid = std::any_of(account->payments.begin(), account->payments.end(),
                                      [&](const Json& p) { return p["order_id"] == id && p["status"] == "succeeded"; });
        if (!paid) return fail(400, QStringLiteral("Order is not paid"));
        // Confirming again returns the same order but skips this step, so a client that repeats
        // the call does not gain more time or pay the inviter twice.
        if (order["status"] != "completed") markPaid(*account, order);
        return ok(order);
    }
    return fail(404, QStringLiteral("Order not found"));
}

// Codes must match exactly, including case. The lookup records nothing, so the same code can be
// asked for repeatedly; WELCOME10 answers with a discount of 10.
Answer DemoBackend::promo(const RecordedRequest& request, Account*) {
    const QString code = text(request.json(), "code");
    if (!m_promoCodes.contains(code)) return fail(404, QStringLiteral("Promo code not found"));
    return ok({{"code", str(code)}, {"discount", m_promoCodes.value(code)}});
}

Json DemoBackend::walletOf(const Account& account) const {
    return {{"id", str(QStringLiteral("w-") + account.id)},
            {"balance", account.balance},
            {"clearing_balance", account.held},
            {"available_balance", std::max<std::int64_t>(0, account.balance - account.held)},
            {"next_available_at", account.held > 0 ? Json(isoNow(7 * kDayMs)) : Json(nullptr)},
            {"currency", "AUD"},
            {"status", "active"}};
}

Answer DemoBackend::wallet(const RecordedRequest&, Account* account) { return ok(walletOf(*account)); }

Answer DemoBackend::walletTransactions(const RecordedRequest&, Account* account) {
    return ok({{"wallet_id", str(QStringLiteral("w-") + account->id)}, {"balance", account->balance}, {"currency", "AUD"},
               {"transactions", Json(account->transactions)}});
}

// Always takes the whole available sum, as the request names no amount. With a balance of 80'000
// and 20'000 held, 60'000 is available; that passes the minimum, and the held 20'000 remains.
Answer DemoBackend::withdraw(const RecordedRequest& request, Account* account) {
    const Json body = request.json();
    // An Alipay payout has no address, city or postal code.
    for (const char* key : {"name", "account", "target_currency"}) {
        if (text(body, key).isEmpty()) return fail(400, QStringLiteral("Missing ") + QLatin1String(key));
    }
    const std::int64_t available = account->balance - account->held;
    // The minimum applies to what is available, not to the full balance, so held money does not
    // help to reach it. A negative difference is refused here too.
    if (available < kMinimumWithdrawal) return fail(400, QStringLiteral("Balance below the minimum withdrawal"));
    account->balance -= available;
    account->transactions.push_back({{"id", m_nextId++}, {"type", "debit"}, {"reason", "withdrawal"}, {"amount", available},
                                     {"status", "pending"}, {"target_currency", body["target_currency"]},
                                     {"created_at", isoNow()}});
    return ok(nullptr, QStringLiteral("Withdrawal requested"));
}

// Adds `count` orders, transactions, tickets and invitees to the account. Entry i is dated i
// minutes back, so each list runs from newest to oldest. The records are written directly:
// completed orders do not extend the membership, and the transactions leave the balance alone.
void DemoBackend::addSampleHistory(Account& account, int count) {
    constexpr std::int64_t kMinuteMs = 60'000;
    static const char* const kOrderStatuses[] = {"completed", "pending", "cancelled"};
    static const char* const kTicketStatuses[] = {"open", "admin_responded", "closed"};
    for (int i = 0; i < count; ++i) {
        const std::string at = isoNow(-i * kMinuteMs);
        // The remainder plus one gives 1, 2 and 3 in turn, the ids of the plans set up in the
        // constructor.
        account.orders.push_back({{"id", str(newId("o"))}, {"product_id", std::to_string(i % 3 + 1)}, {"amount", 1},
                                  {"status", kOrderStatuses[i % 3]}, {"created_at", at}, {"updated_at", at}});
        const bool credit = i % 2 == 0;
        // Amounts climb from 500 to 5400 in steps of 100 and start over after 50 entries; credits
        // and debits alternate.
        account.transactions.push_back({{"id", m_nextId++}, {"type", credit ? "credit" : "debit"},
                                        {"reason", credit ? "commission" : "payment"}, {"amount", 500 + i % 50 * 100},
                                        {"created_at", at}});
        account.tickets.push_back({{"id", m_nextId++}, {"user_id", str(account.id)}, {"subject", "Question " + std::to_string(i + 1)},
                                   {"content", "How do I change the server?"}, {"status", kTicketStatuses[i % 3]},
                                   {"responses", Json::array()}, {"created_at", at}, {"updated_at", at}});
        // The counter is read before createAccount() takes its next number from it, so "team21"
        // gets the id "u21" and the names cannot collide. This adds to m_accounts while `account`
        // refers to an element of it, so the container has to keep its elements in place as it
        // grows.
        Account& invitee = createAccount({}, QStringLiteral("team%1").arg(m_nextId), {}, QStringLiteral("active"));
        invitee.referredBy = account.referralCode;
    }
}

Answer DemoBackend::affiliate(const RecordedRequest&, Account* account) {
    std::int64_t count = 0;
    // Counts direct invitees only. Referral codes are never empty, so accounts that nobody invited
    // are not counted.
    for (const auto& [id, other] : m_accounts) count += other.referredBy == account->referralCode ? 1 : 0;
    std::int64_t total = 0;
    for (const auto& commission : account->commissions) total += commission["amount"].get<std::int64_t>();
    return ok({{"id", m_accounts.size()}, {"code", str(account->referralCode)}, {"tier", 1}, {"total_count", count},
               {"total_commission", total}, {"status", "active"}, {"created_at", formatIsoUtc(account->createdAt).toStdString()}});
}

// Walks the invitations level by level, each round looking for accounts invited by those found in
// the round before. If A invited B and C, and B invited D, a depth of 2 gives [B, C] and [D]. A
// depth of 5 adds one empty level, after which no codes are left and the loop ends. Without an
// integer depth it is 1; zero or less gives no levels.
Answer DemoBackend::downline(const RecordedRequest& request, Account* account) {
    const Json body = request.json();
    const std::int64_t depth = body.is_object() && body.contains("depth") && body["depth"].is_number_integer() ? body["depth"].get<std::int64_t>() : 1;
    Json levels = Json::array();
    // A set: a level of thousands of invitees is looked up once per account, not scanned.
    std::set<QString> codes{account->referralCode};
    for (std::int64_t level = 0; level < depth && !codes.empty(); ++level) {
        Json entries = Json::array();
        std::set<QString> next;
        for (const auto& [id, other] : m_accounts) {
            if (other.referredBy.isEmpty() || !codes.contains(other.referredBy)) continue;
            entries.push_back({{"id", m_accounts.size()}, {"code", str(other.referralCode)}, {"user_id", str(other.id)}, {"count", 0},
                               {"commission", 0}, {"status", "active"}, {"created_at", formatIsoUtc(other.createdAt).toStdString()}});
            next.insert(other.referralCode);
        }
        levels.push_back(entries);
        codes = next;
    }
    return ok({{"levels", levels.size()}, {"downline", levels}});
}

Answer DemoBackend::commissionStats(const RecordedRequest&, Account* account) {
    std::int64_t total = 0;
    for (const auto& commission : account->commissions) total += commission["amount"].get<std::int64_t>();
    // The split by distance has a single entry, since markPaid() writes commissions with distance
    // 1 only.
    return ok({{"total_earned", total}, {"this_month", total}, {"total_count", account->commissions.size()}, {"total_commission", total},
               {"by_distance", {{"1", total}}}});
}

Answer DemoBackend::commissionHistory(const RecordedRequest&, Account* account) {
    return ok({{"commissions", Json(account->commissions)}, {"total", account->commissions.size()}});
}

Answer DemoBackend::ticketList(const RecordedRequest&, Account* account) { return ok({{"tickets", Json(account->tickets)}}); }

Answer DemoBackend::ticketCreate(const RecordedRequest& request, Account* account) {
    const Json body = request.json();
    if (text(body, "subject").isEmpty() || text(body, "content").isEmpty()) return fail(400, QStringLiteral("Subject and content required"));
    // This copy is what the client receives. The staff answer is applied to the stored ticket
    // afterwards, so any change it makes appears when the tickets are next read and not in this
    // response.
    const Json ticket{{"id", m_nextId++}, {"user_id", str(account->id)}, {"subject", body["subject"]}, {"content", body["content"]},
                      {"status", "open"}, {"responses", Json::array()}, {"created_at", isoNow()}, {"updated_at", isoNow()}};
    account->tickets.push_back(ticket);
    answerNewTicketAsStaff(account->tickets.back());
    return ok(ticket);
}

// Adds the user's reply and an automatic one from support to the stored ticket. The ticket is
// found before the text is checked, so an unknown id gives 404 even when the reply is empty.
Answer DemoBackend::ticketReply(const RecordedRequest& request, Account* account) {
    const QString id = idAfter(request.path, QStringLiteral("/v1/ticket/"));
    const QString reply = text(request.json(), "response");
    for (auto& ticket : account->tickets) {
        if (QString::number(ticket["id"].get<int>()) != id) continue;
        if (reply.isEmpty()) return fail(400, QStringLiteral("Empty reply"));
        ticket["responses"].push_back({{"from", "user"}, {"time", isoNow()}, {"txt", str(reply)}});
        // Dated one minute ahead, so that support's answer sorts after the user's message.
        ticket["responses"].push_back({{"from", "support"}, {"time", isoNow(60'000)}, {"txt", "Thanks, we are looking into it."}});
        ticket["updated_at"] = isoNow();
        return ok(ticket);
    }
    return fail(404, QStringLiteral("Ticket not found"));
}

Answer DemoBackend::noticeList(const RecordedRequest&, Account* account) {
    Json notices = Json::array();
    int unread = 0;
    // The copy takes the read flag, which differs from account to account; the shared notice stays
    // unmarked. The unread count follows the same rule as noticeUnread(), so the two agree.
    for (Json notice : m_notices) {
        const bool read = account->readNotices.count(QString::fromStdString(notice["id"].get<std::string>())) > 0;
        notice["is_read"] = read;
        unread += read ? 0 : 1;
        notices.push_back(notice);
    }
    return ok({{"notices", notices}, {"unread_count", unread}});
}

Answer DemoBackend::noticeUnread(const RecordedRequest&, Account* account) {
    int unread = 0;
    for (const auto& notice : m_notices) unread += account->readNotices.count(QString::fromStdString(notice["id"].get<std::string>())) ? 0 : 1;
    return ok({{"unread_count", unread}});
}

Answer DemoBackend::noticeRead(const RecordedRequest& request, Account* account) {
    // The route matches by prefix and lets through anything under "/v1/notices/", so the ending is
    // checked here: "/v1/notices/n4/read" is accepted, "/v1/notices/n4" gets 404.
    if (!request.path.endsWith(QLatin1String("/read"))) return fail(404, QStringLiteral("Not Found")).withStatus(404);
    const QString id = idAfter(request.path, QStringLiteral("/v1/notices/"));
    const bool known = std::any_of(m_notices.begin(), m_notices.end(), [&](const Json& n) { return n["id"] == str(id); });
    if (!known) return fail(404, QStringLiteral("Notice not found"));
    // Being a set, it takes the same id twice without effect, so marking a notice read again also
    // succeeds.
    account->readNotices.insert(id);
    return ok(Json::object());
}

Answer DemoBackend::noticeReadAll(const RecordedRequest&, Account* account) {
    // Marks the notices that exist now. One published later has a new id and shows up as unread.
    for (const auto& notice : m_notices) account->readNotices.insert(QString::fromStdString(notice["id"].get<std::string>()));
    return ok(Json::object());
}

Answer DemoBackend::noticePublish(const RecordedRequest& request, Account* account) {
    // Being signed in is not enough here. The route check covers only the token, so the role has
    // to be tested by the handler itself.
    if (account->role != QLatin1String("admin")) return fail(403, QStringLiteral("Forbidden")).withStatus(403);
    const Json body = request.json();
    addNotice(text(body, "title"), text(body, "content"));
    return ok(m_notices.back());
}

}  // namespace qm::test
