// The demo backend's payments: what lets a person pay for a plan against the local demo.
#include "tests/fakes/service/demo_backend.h"

#include "tests/fakes/service/demo_answers.h"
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

// A checkout address's payment succeeds at this status check.
constexpr int kChecksToSucceed = 3;


// Full price in cents before any promo: a plan at 500 with an order amount of 3 costs 1500. Both
// fields must be present as numbers.
std::int64_t priceOf(const Json& plan, const Json& order) {
    return plan["price"].get<std::int64_t>() * order["amount"].get<std::int64_t>();
}

}  // namespace

// payOrder checks the requested method against this same list. A method added here is accepted
// there, and takes the checkout address path unless payOrder also names it among those that settle
// at once.
Json DemoBackend::demoPaymentMethods() { return Json::array({"balance", "card", "alipay", "wechat_pay", "apple"}); }

// The processor's publishable key as the service sends it: base64 of its text.
std::string DemoBackend::demoProcessorKey() { return QByteArrayLiteral("pk_test_quillmoor_demo").toBase64().toStdString(); }

// Values are percentages: below 100 is paid back as cashback, 100 waives the payment. Codes match
// case-sensitively.
void DemoBackend::addDemoPromoCodes() {
    m_promoCodes.insert(QStringLiteral("SPRING20"), 20);
    m_promoCodes.insert(QStringLiteral("FREEPASS"), 100);
}

// Settles a payment once: the status check on entry keeps a second call from marking the order
// paid or crediting cashback again. `payment` has to be the element stored in the account, not a
// copy, or the new status is lost.
void DemoBackend::succeedPayment(Account& account, Json& payment) {
    if (payment["status"] == "succeeded") return;
    payment["status"] = "succeeded";
    const std::string orderId = payment["order_id"].get<std::string>();
    for (auto& order : account.orders) {
        if (order["id"] != orderId) continue;
        markPaid(account, order);
        const std::int64_t discount = payment["promo_discount"].get<std::int64_t>();
        // Zero means no promo was used; at 100 nothing was charged, so there is nothing to pay
        // back.
        if (discount <= 0 || discount >= 100) break;
        // A promo below 100 % pays back part of the price into the wallet, in whole cents with
        // halves rounded up: the amount the payment sheet promises.
        const std::int64_t price = priceOf(planById(QString::fromStdString(order["product_id"].get<std::string>())), order);
        // For a price of 999 and a 20 % promo: (19980 + 50) / 100 gives 200, where the exact share
        // is 199.8.
        const std::int64_t cashback = (price * discount + 50) / 100;
        account.balance += cashback;
        account.transactions.push_back({{"id", m_nextId++}, {"type", "credit"}, {"reason", "promo_cashback"}, {"amount", cashback},
                                        {"reference", "order:" + orderId},
                                        {"created_at", formatIsoUtc(Clock::instance().nowUtcMs()).toStdString()}});
        break;
    }
}

// Every refusal comes before the first change, so a failed request leaves the order, the payments
// and the wallet as they were. `account` is used unchecked and must not be null.
Answer DemoBackend::payOrder(const RecordedRequest& request, Account* account) {
    const Json body = request.json();
    const std::string orderId = str(text(body, "id"));
    const QString method = text(body, "method");
    const QString token = text(body, "token");
    // A store transaction is credited once; sending it again answers the same payment.
    if (method == QLatin1String("apple") && !token.isEmpty()) {
        // This has to run before the order checks: after the first success the order is no longer
        // pending, and a repeat would get a 400. The method is compared first because payOrder
        // stores a token for store payments alone.
        for (const auto& payment : account->payments) {
            if (payment["method"] == "apple" && payment["token"] == str(token)) return ok(payment);
        }
    }
    auto order = std::find_if(account->orders.begin(), account->orders.end(), [&](const Json& o) { return o["id"] == orderId; });
    if (order == account->orders.end()) return fail(404, QStringLiteral("Order not found"));
    if ((*order)["status"] != "pending") return fail(400, QStringLiteral("BadRequest: order is not pending"));
    const Json methods = demoPaymentMethods();
    if (std::find(methods.begin(), methods.end(), Json(str(method))) == methods.end()) {
        return fail(400, QStringLiteral("Validation error: method must be one of balance, card, alipay, wechat_pay, apple"));
    }
    const QString promo = text(body, "promo_code");
    if (!promo.isEmpty() && !m_promoCodes.contains(promo)) return fail(400, QStringLiteral("BadRequest: promo code not found"));
    const int discount = m_promoCodes.value(promo, 0);
    const Json plan = planById(QString::fromStdString((*order)["product_id"].get<std::string>()));
    // A full discount skips the card token, store transaction and balance checks below, but the
    // method must still be a listed one.
    const bool paidInFull = discount >= 100;
    if (!paidInFull && method == QLatin1String("card") && !token.startsWith(QLatin1String("tok_"))) {
        return fail(400, QStringLiteral("BadRequest: a card payment needs a card token"));
    }
    if (!paidInFull && method == QLatin1String("apple") && token.isEmpty()) {
        return fail(400, QStringLiteral("BadRequest: a store payment needs its transaction"));
    }
    // Held money can't be spent: with 62500 in the balance and 2500 held, 60000 is available. The
    // full price is needed even with a partial promo, whose share comes back only after payment.
    if (!paidInFull && method == QLatin1String("balance") && account->balance - account->held < priceOf(plan, *order)) {
        return fail(400, QStringLiteral("insufficient balance"));
    }
    Json payment{{"id", m_nextId++}, {"order_id", orderId}, {"method", str(method)}, {"status", "pending"}, {"promo_discount", discount},
                 {"checks", 0}};
    if (method == QLatin1String("apple")) payment["token"] = str(token);
    account->payments.push_back(payment);
    // push_back stored a copy, so later changes go through this reference; `payment` would no
    // longer reach the account.
    Json& stored = account->payments.back();
    if (!paidInFull && method == QLatin1String("balance")) pay(*account, priceOf(plan, *order), *order);
    if (paidInFull || method == QLatin1String("balance") || method == QLatin1String("card") || method == QLatin1String("apple")) {
        // These methods finish within the request. The others stay pending, and their order with
        // them, until paymentStatus has been asked often enough.
        succeedPayment(*account, stored);
    } else {
        stored["redirect_url"] = "https://pay.demo.test/checkout/" + orderId;
    }
    return ok(stored);
}

// The client's own polling moves a checkout payment forward: checks one and two answer "pending",
// and the third settles it and already answers "succeeded". Only the caller's payments are
// searched, so an id from another account gives 404.
Answer DemoBackend::paymentStatus(const RecordedRequest& request, Account* account) {
    const QString id = QUrl::fromPercentEncoding(request.path.mid(QStringLiteral("/v1/confirm/payment/").size()).toUtf8());
    for (auto& payment : account->payments) {
        // Comparing as text lets a malformed id end in the 404 without any number parsing.
        if (QString::number(payment["id"].get<std::int64_t>()) != id) continue;
        payment["checks"] = payment["checks"].get<int>() + 1;
        if (payment["status"] == "pending" && payment["checks"].get<int>() >= kChecksToSucceed) succeedPayment(*account, payment);
        return ok(payment);
    }
    return fail(404, QStringLiteral("Payment not found"));
}

}  // namespace qm::test
