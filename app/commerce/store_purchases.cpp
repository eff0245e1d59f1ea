#include "app/commerce/store_purchases.h"

#include "app/commerce/apple_iap.h"
#include "app/commerce/store_credit.h"
#include "app/commerce/store_purchase_ledger.h"
#include "app/service/api_provider.h"
#include "app/service/api_transport.h"
#include "app/shell/kit/provider_lookups.h"
#include "common/async.h"

#include <memory>

namespace qm {
namespace {

void resend(QPointer<ApiProvider> provider) {
    AppleIAP* store = AppleIAP::instance();
    if (!store || !provider) return;
    detach(resendUnfinishedStoreTransactions({ApiTransport::instance(), *store, StorePurchaseLedger::shared()}, provider),
           "resendStorePurchases");
}

}  // namespace

void attachStorePurchases(ApiProvider& provider, toolkit::BinaryMessenger& messenger, std::function<bool()> isStoreBuild) {
    AppleIAP::install(std::make_unique<AppleIAP>(messenger, std::move(isStoreBuild)));
    auto resentFor = std::make_shared<QString>();
    QObject::connect(&provider, &ApiProvider::changed, &provider, [provider = QPointer(&provider), resentFor] {
        const auto token = provider->authToken();
        if (!provider->isAuthenticated() || !token || *token == *resentFor) return;
        *resentFor = *token;
        resend(provider);
    });
}

void resendStorePurchases(QWidget* context) { resend(findApiProvider(context)); }

}  // namespace qm
