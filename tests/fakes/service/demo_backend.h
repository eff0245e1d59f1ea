#pragma once

#include "tests/fakes/service/answer.h"

#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace qm::test {

class FakeService;
struct RecordedRequest;

// A service with state behind the fake: accounts by e-mail and by username, guest accounts,
// e-mailed codes, devices up to a limit, membership with usage, plans, bonuses, servers,
// orders and payments with promo codes, the wallet with withdrawals, referral codes with
// their downline and commissions, tickets with responses, and notices with their read state.
// Construction installs every route of the API (and the start-up routes) on the fake.
class DemoBackend {
public:
    using Json = nlohmann::ordered_json;

    struct Account {
        QString id;
        QString email;
        QString username;
        QString password;
        QString status = QStringLiteral("active");  // "guest" for silent accounts
        QString role = QStringLiteral("user");
        QString referralCode;
        QString referredBy;  // the referral code it registered with
        std::int64_t balance = 0;
        std::int64_t held = 0;
        Json membership;
        std::vector<Json> devices;
        std::vector<Json> orders;
        std::vector<Json> payments;
        std::vector<Json> transactions;
        std::vector<Json> commissions;
        std::vector<Json> tickets;
        std::set<QString> readNotices;
        std::set<QString> claimedBonuses;
        std::optional<std::int64_t> stars;
        std::int64_t createdAt = 0;
    };

    explicit DemoBackend(FakeService& service);

    // A signed-up account (password already set).
    Account& addAccount(const QString& email, const QString& username, const QString& password);
    Account* accountByEmail(const QString& email);
    Account* accountByUsername(const QString& username);
    Account* accountByToken(const QString& token);
    // The first silent guest account, as the app registers one on its first start.
    Account* firstGuest();
    const std::map<QString, Account>& accounts() const { return m_accounts; }
    // A token of a sign-in from the device with `serial`, as a stored sign-in would hold it.
    QString signIn(Account& account, const QString& serial);

    // The last code e-mailed to `email`; empty when none is pending.
    QString codeSentTo(const QString& email) const { return m_codes.value(email.toLower()); }
    void setDeviceLimit(int limit) { m_deviceLimit = limit; }
    void addNotice(const QString& title, const QString& content);
    // No notice at all: a new user's notice pop-up would otherwise stack over what a test opens.
    void clearNotices() { m_notices.clear(); }
    // A wallet with money to withdraw and three orders (completed, pending, refunded), for
    // local runs; with sample wallets on, every new account starts with one.
    void addSampleWallet(Account& account);
    void setSampleWallets(bool on) { m_sampleWallets = on; }
    // A long history for the list benchmark: `count` each of orders, support tickets, wallet
    // transactions and invited accounts (the referral team), one a minute back from now.
    void addSampleHistory(Account& account, int count);
    // Told of every code the service "e-mails", so a local run can show it to the person.
    void setCodeListener(std::function<void(const QString& email, const QString& code)> listener) {
        m_codeListener = std::move(listener);
    }
    Json& rule() { return m_rule; }

    // Where the sample zones' servers are: by default names that lead nowhere; a local run
    // points them at its DemoNode listeners ("127.0.0.1:<port>"). The engine configuration's
    // nodes follow them.
    struct ServerNode {
        QString zone;
        QString city;
        QString host;
        int port = 443;
    };
    void setServerNodes(std::vector<ServerNode> nodes);
    // How many servers the list holds (3 by default, one per node): past the sample ones, more
    // countries and cities, each server on one of the nodes in turn.
    void setServerCount(int count);
    const Json& serverList() const { return m_servers; }

    // What every new order offers: its payment methods and the card processor's key (base64).
    static Json demoPaymentMethods();
    static std::string demoProcessorKey();

    // The answer a route gives, also used for the sections of the bootstrap.
    Answer answer(const RecordedRequest& request);

private:
    using Handler = Answer (DemoBackend::*)(const RecordedRequest&, Account*);

    Answer login(const RecordedRequest& request, Account*);
    Answer registerAccount(const RecordedRequest& request, Account*);
    Answer reset(const RecordedRequest& request, Account*);
    Answer deleteAccount(const RecordedRequest& request, Account*);
    Answer profile(const RecordedRequest&, Account* account);
    Answer deviceList(const RecordedRequest&, Account* account);
    Answer deviceRemove(const RecordedRequest& request, Account* account);
    Answer member(const RecordedRequest&, Account* account);
    Answer memberConfig(const RecordedRequest&, Account* account);
    Answer bonusList(const RecordedRequest&, Account* account);
    Answer bonusClaim(const RecordedRequest& request, Account* account);
    Answer publicBonuses(const RecordedRequest&, Account*);
    Answer products(const RecordedRequest&, Account*);
    Answer servers(const RecordedRequest&, Account*);
    Answer publicRule(const RecordedRequest&, Account*);
    Answer legal(const RecordedRequest&, Account*);
    Answer ratingGet(const RecordedRequest&, Account* account);
    Answer ratingSubmit(const RecordedRequest& request, Account* account);
    Answer orderList(const RecordedRequest&, Account* account);
    Answer orderCreate(const RecordedRequest& request, Account* account);
    Answer orderCancel(const RecordedRequest& request, Account* account);
    Answer orderConfirm(const RecordedRequest& request, Account* account);
    // Payments (demo_payments.cpp): card payments with a processor token, checkout addresses
    // whose payment succeeds after a few status checks, store purchases credited once per
    // transaction, promo codes as cashback or a full discount.
    Answer payOrder(const RecordedRequest& request, Account* account);
    Answer paymentStatus(const RecordedRequest& request, Account* account);
    void succeedPayment(Account& account, Json& payment);
    void addDemoPromoCodes();
    Answer promo(const RecordedRequest& request, Account* account);
    Answer wallet(const RecordedRequest&, Account* account);
    Answer walletTransactions(const RecordedRequest&, Account* account);
    Answer withdraw(const RecordedRequest& request, Account* account);
    Answer affiliate(const RecordedRequest&, Account* account);
    Answer downline(const RecordedRequest& request, Account* account);
    Answer commissionStats(const RecordedRequest&, Account* account);
    Answer commissionHistory(const RecordedRequest&, Account* account);
    Answer ticketList(const RecordedRequest&, Account* account);
    Answer ticketCreate(const RecordedRequest& request, Account* account);
    Answer ticketReply(const RecordedRequest& request, Account* account);
    Answer noticeList(const RecordedRequest&, Account* account);
    Answer noticeUnread(const RecordedRequest&, Account* account);
    Answer noticeRead(const RecordedRequest& request, Account* account);
    Answer noticeReadAll(const RecordedRequest&, Account* account);
    Answer noticePublish(const RecordedRequest& request, Account* account);
    Answer keyCheck(const RecordedRequest&, Account*);
    Answer bootstrap(const RecordedRequest& request, Account* account);

    struct RouteEntry {
        QByteArray method;
        QString path;
        bool prefix;
        bool signedIn;
        Handler handler;
    };
    const RouteEntry* routeFor(const QByteArray& method, const QString& path) const;

    Account& createAccount(const QString& email, const QString& username, const QString& password, const QString& status);
    Json profileOf(const Account& account) const;
    Json walletOf(const Account& account) const;
    Json planById(const QString& id) const;
    void markPaid(Account& account, Json& order);
    void pay(Account& account, std::int64_t cents, Json& order);
    QString newId(const char* prefix);
    // A new pending code for the address, as if it were e-mailed.
    void issueCode(const QString& email);

    std::vector<RouteEntry> m_routes;
    std::map<QString, Account> m_accounts;
    QHash<QString, QString> m_tokens;  // token to account id
    QHash<QString, QString> m_codes;   // e-mail address to pending code
    std::vector<Json> m_notices;
    Json m_plans;
    Json m_bonuses;
    void buildServers();

    std::vector<ServerNode> m_serverNodes;
    int m_serverCount = 3;
    Json m_servers;
    Json m_rule;
    Json m_legal;
    QHash<QString, int> m_promoCodes;
    int m_deviceLimit = 3;
    bool m_sampleWallets = false;
    int m_nextId = 100;
    std::function<void(const QString&, const QString&)> m_codeListener;
};

}  // namespace qm::test
