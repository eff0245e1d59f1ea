#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace qm {

class ApiProvider;
class ApiTransport;
class AppleIAP;
class StorePurchaseLedger;

// The app's store client with where its purchases are credited: the transport and the
// ledger. Whenever the provider it follows has a signed-in token not seen before (the
// stored sign-in at start-up, a later sign-in), and whenever the shop opens, the store's
// unfinished purchases are sent to the service again.
class StorePurchases {
public:
    StorePurchases(std::unique_ptr<AppleIAP> store, ApiTransport& transport, StorePurchaseLedger& ledger);
    ~StorePurchases();

    // The one of the run, set by the app root; null before.
    static StorePurchases* instance();
    static void install(std::unique_ptr<StorePurchases> purchases);

    AppleIAP& store() { return *m_store; }
    ApiTransport& transport() { return m_transport; }
    StorePurchaseLedger& ledger() { return m_ledger; }

    void follow(ApiProvider& provider);
    void resend(QPointer<ApiProvider> provider);

private:
    std::unique_ptr<AppleIAP> m_store;
    ApiTransport& m_transport;
    StorePurchaseLedger& m_ledger;
    QObject m_followers;  // the provider's connections end with this object
};

// For the shop when it opens: the resend, with the provider above `context`.
void resendStorePurchases(QWidget* context);

}  // namespace qm
