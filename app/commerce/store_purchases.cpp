/*
 * Holds the run's single store client and starts a resend of unfinished store transactions on two
 * triggers: a change signal of a followed provider that carries a new token, or a direct request
 * with a widget as context. Both go through the same detached call on the transport, store and
 * ledger held here.
 */
#include "app/commerce/store_purchases.h"

#include "app/commerce/apple_iap.h"
#include "app/commerce/store_credit.h"
#include "app/service/api_provider.h"
#include "app/kit/glue/provider_lookups.h"
#include "common/async.h"

namespace qm {
namespace {

std::unique_ptr<StorePurchases>& installed() {
    static std::unique_ptr<StorePurchases> purchases;
    return purchases;
}

}  // namespace

StorePurchases::StorePurchases(std::unique_ptr<AppleIAP> store, ApiTransport& transport, StorePurchaseLedger& ledger)
    : m_store(std::move(store)), m_transport(transport), m_ledger(ledger) {}

StorePurchases::~StorePurchases() = default;

StorePurchases* StorePurchases::instance() { return installed().get(); }

void StorePurchases::install(std::unique_ptr<StorePurchases> purchases) { installed() = std::move(purchases); }

void StorePurchases::follow(ApiProvider& provider) {
    auto resentFor = std::make_shared<QString>();
    QObject::connect(&provider, &ApiProvider::changed, &m_followers, [this, provider = QPointer(&provider), resentFor] {
        const auto token = provider->authToken();
        // Just the last token is remembered, so signals carrying tokens A, A, B start two resends,
        // while a change without a token or a signed-in user starts none.
        if (!provider->isAuthenticated() || !token || *token == *resentFor) return;
        *resentFor = *token;
        resend(provider);
    });
}

void StorePurchases::resend(QPointer<ApiProvider> provider) {
    if (!provider) return;
    detach(resendUnfinishedStoreTransactions({m_transport, *m_store, m_ledger}, provider), "resendStorePurchases");
}

void resendStorePurchases(QWidget* context) {
    if (StorePurchases* purchases = StorePurchases::instance()) purchases->resend(findApiProvider(context));
}

}  // namespace qm
