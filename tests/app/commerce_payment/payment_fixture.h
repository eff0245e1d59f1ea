/*
 * Builds the surroundings in which a payment sheet can run: a signed-in demo account, a card
 * processor on its own host name, a store behind linked messengers, and the sheet controller over
 * them. SetUp creates the parts, open() builds a sheet from services() and starts its checkout,
 * and settle() runs the event loop until a condition holds. What the sheet signals is collected in
 * closes, unavailable and reported for the test to read. Virtual time moves in settle() only when
 * a step is given, so waiting for the network does not by itself run out the sheet's timers.
 */
#pragma once

#include "app/commerce/apple_iap.h"
#include "app/commerce/card_token_client.h"
#include "app/commerce/payment_sheet_state.h"
#include "app/commerce/store_purchase_ledger.h"
#include "app/service/api_provider.h"
#include "macos/host/store_kit_bridge.h"
#include "platform/storekit/store.h"
#include "platform/toolkit/binary_messenger.h"
#include "tests/app/service_data/data_fixture.h"
#include "tests/fakes/service/card_processor.h"

#include <QFile>

namespace qm::test {

using namespace std::chrono_literals;

inline const QString kProcessorHost = QStringLiteral("cards.processor.test");

// The host's store channel served by the store stand-in, over linked messengers: built again
// over the same files it is the store after a restart of the app.
struct StoreSide {
    StoreSide(const QString& folder, VirtualClock& clock, std::function<bool()> isStoreBuild)
        : store(folder + QStringLiteral("/catalogue.json"), folder + QStringLiteral("/state/transactions.json"), clock),
          bridge(store) {
        toolkit::BinaryMessenger::link(hostEnd, appEnd);
        bridge.setup(hostEnd);
        iap = std::make_unique<AppleIAP>(appEnd, std::move(isStoreBuild));
    }

    // The order of declaration counts: bridge is built from store, and iap, declared last, is
    // destroyed first, while both messenger ends still exist.
    storekit::Store store;
    StoreKitBridge bridge;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    std::unique_ptr<AppleIAP> iap;
};

// A signed-in user of the demo backend, the card processor on its own host, the store
// stand-in behind the store channel, and a sheet controller over them.
class PaymentFixture : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        ASSERT_TRUE(service.serveHostNames({QStringLiteral("api.alpha.test"), kProcessorHost}));
        account = &signedIn();
        provider = std::make_unique<ApiProvider>(*api, *transport);
        processor = std::make_unique<FakeCardProcessor>(service, kProcessorHost);
        cardTokens = std::make_unique<CardTokenClient>(QStringLiteral("https://") + kProcessorHost);
        ledger = std::make_unique<StorePurchaseLedger>(*store);
        // The catalogue has to be written and closed before StoreSide is built, because the store
        // is given this same path.
        QFile catalogue(dir.filePath(QStringLiteral("catalogue.json")));
        ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
        catalogue.write(R"({"products": [{"id": "QM_MON", "displayName": "Monthly", "displayPrice": "$9.99"},
                                         {"id": "VORNKASTELUMBRIDARGANSELQLMON", "displayName": "Monthly", "displayPrice": "$9.99"}]})");
        catalogue.close();
        // The lambda reads storeBuild at the time it is called, so a test can set the flag after
        // SetUp.
        storeSide = std::make_unique<StoreSide>(dir.path(), clock, [this] { return storeBuild; });
    }

    // The sheet goes first because it was given pointers to the provider and to the store side's
    // iap. The condition that never holds then makes settle() run all 20 rounds, about 40 ms, so
    // that events still queued are handled before the base fixture goes.
    void TearDown() override {
        sheet.reset();
        storeSide.reset();
        provider.reset();
        settle([] { return false; }, 0ms, 20);
        DataFixture::TearDown();
    }

    static Json monthlyPlan() {
        return Json{{"id", 1}, {"name", "Monthly"}, {"price", 999}, {"displayPrice", 999}, {"apple_sku", "QM_MON"}, {"period", 30},
                    {"quantity", 1}};
    }

    // The provider and iap are passed as raw pointers and stay owned here, so a sheet built from
    // this must go before them.
    PaymentSheetServices services() {
        return PaymentSheetServices{provider.get(), *transport, *cardTokens, storeSide->iap.get(), *ledger, [this] { return storeBuild; }, {}};
    }

    // Opens a sheet for the plan and waits until its order exists (or its creation failed).
    PaymentSheetState& open(Json product = monthlyPlan(), bool waitForOrder = true, qint64 amountCents = 999) {
        sheet = std::make_unique<PaymentSheetState>(PaymentSheetRequest{std::move(product), amountCents, 1}, services());
        // Connected before startCheckout(), so that a signal sent while the checkout starts is
        // caught too.
        QObject::connect(sheet.get(), &PaymentSheetState::closeRequested, [this](std::optional<Json> result) { closes.push_back(result); });
        QObject::connect(sheet.get(), &PaymentSheetState::methodUnavailable, [this] { ++unavailable; });
        QObject::connect(sheet.get(), &PaymentSheetState::errorReported, [this](const QString& text) { reported << text; });
        sheet->startCheckout();
        if (waitForOrder) {
            EXPECT_TRUE(settle([this] { return sheet->state() != PaymentState::processing; })) << "no order";
        }
        return *sheet;
    }

    // Lets network answers arrive, moving virtual time on by `step` each round, until `done`.
    bool settle(const std::function<bool()>& done, Millis step = 0ms, int rounds = 3000) {
        for (int i = 0; i < rounds && !done(); ++i) {
            QTest::qWait(2);
            if (step.count() > 0) clock.advance(step);
        }
        return done();
    }

    void payByCard(const QString& number = QStringLiteral("4242 4242 4242 4242"), const QString& cvc = QStringLiteral("123")) {
        sheet->choosePaymentMethod(QStringLiteral("card"));
        sheet->createPayment();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(sheet->state(), PaymentState::cardInput);
        sheet->setCardNumber(number);
        sheet->setExpiry(QStringLiteral("12/39"));
        sheet->setCvc(cvc);
        ASSERT_TRUE(sheet->canPayByCard());
        sheet->payByCard();
    }

    std::size_t requestCount(const char* method, const QString& path) const {
        return service.requestsTo(Route{method, path}).size();
    }
    std::size_t prefixCount(const char* method, const QString& prefix) const {
        return std::count_if(service.requests().begin(), service.requests().end(),
                             [&](const RecordedRequest& r) { return r.method == method && r.path.startsWith(prefix); });
    }
    // Null when the account has no such order; the pointer leads into account->orders and is not
    // the caller's to free.
    const Json* orderOf(const QString& id) const {
        for (const auto& order : account->orders) {
            if (order["id"] == id.toStdString()) return &order;
        }
        return nullptr;
    }

    bool storeBuild = false;
    DemoBackend::Account* account = nullptr;
    std::unique_ptr<ApiProvider> provider;
    std::unique_ptr<FakeCardProcessor> processor;
    std::unique_ptr<CardTokenClient> cardTokens;
    std::unique_ptr<StorePurchaseLedger> ledger;
    std::unique_ptr<StoreSide> storeSide;
    std::unique_ptr<PaymentSheetState> sheet;
    // One entry for each closeRequested; an empty one means that the sheet closed without a
    // result.
    std::vector<std::optional<Json>> closes;
    int unavailable = 0;
    QStringList reported;
};

}  // namespace qm::test
