#pragma once

#include <functional>

class QWidget;

namespace qm {

namespace toolkit { class BinaryMessenger; }

class ApiProvider;

// Installs the app's store client on the host's messenger and, whenever a user is signed in
// with a token not seen before (the stored sign-in at start-up, a later sign-in), sends the
// store's unfinished purchases to the service again.
void attachStorePurchases(ApiProvider& provider, toolkit::BinaryMessenger& messenger, std::function<bool()> isStoreBuild);

// The same resend, for the shop when it opens; nothing happens without an installed store
// client or a provider above `context`.
void resendStorePurchases(QWidget* context);

}  // namespace qm
