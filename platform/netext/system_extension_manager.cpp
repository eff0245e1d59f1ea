/*
 * Starts the activation of a system extension found in the app's own bundle and translates the
 * broker's events into calls on the request's delegate. A request whose extension is not there
 * fails without reaching the broker; otherwise its identifier and versions go out, and one
 * callback handles the events that come back. Both paths hold the request only weakly, so its
 * submitter decides how long it lives.
 */
#include "platform/netext/system_extension_manager.h"

#include "platform/foundation/bundle.h"
#include "platform/netext/broker_client.h"
#include "platform/netext/protocol.h"
#include "platform/netext/system_extension_request.h"


namespace qm::netext {

namespace {

using Json = nlohmann::ordered_json;

// A key that is missing or holds something other than a string gives an empty string; a number is
// not converted.
QString infoText(const foundation::Bundle& bundle, const char* key) {
    const QVariant value = bundle.infoValue(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

SystemExtensionProperties propertiesFrom(const QString& identifier, const messages::ExtensionVersion& version) {
    return {identifier, version.shortVersion, version.bundleVersion};
}

}  // namespace

SystemExtensionManager& SystemExtensionManager::shared() {
    static SystemExtensionManager instance(BrokerClient::shared());
    return instance;
}

void SystemExtensionManager::submitRequest(const std::shared_ptr<SystemExtensionRequest>& request) {
    // Weak, so that a pending activation does not keep an abandoned request alive; each callback
    // locks it again before use.
    std::weak_ptr<SystemExtensionRequest> weak = request;
    const QString identifier = request->identifier();
    const auto bundle = foundation::Bundle::at(foundation::Bundle::main().path() + QStringLiteral("/Contents/Library/SystemExtensions/") +
                                               identifier + QStringLiteral(".systemextension"));
    if (!bundle) {
        // Queued so that the delegate hears of the failure from the event loop of the client's
        // thread, and not from inside submitRequest().
        QMetaObject::invokeMethod(&m_client, [weak, identifier] {
            const auto alive = weak.lock();
            if (alive && alive->delegate())
                alive->delegate()->requestDidFailWithError(*alive, systemExtensionError(SystemExtensionErrorCode::ExtensionNotFound,
                                                                                       QStringLiteral("No system extension ") + identifier +
                                                                                           QStringLiteral(" inside the app bundle")));
        }, Qt::QueuedConnection);
        return;
    }
    BrokerClient& client = m_client;
    m_client.activate({{"identifier", identifier.toStdString()},
                       {"shortVersion", infoText(*bundle, "CFBundleShortVersionString").toStdString()},
                       {"bundleVersion", infoText(*bundle, "CFBundleVersion").toStdString()}},
                      [weak, identifier, &client](const messages::ActivationEvent& event) {
                          // The lock also keeps the request alive through the delegate call, even
                          // if the delegate's owner drops its own pointer meanwhile.
                          const auto alive = weak.lock();
                          if (!alive || !alive->delegate()) return;
                          auto* delegate = alive->delegate();
                          // The one event that is answered: the delegate decides at once, and the
                          // request id ties its decision to the broker's question.
                          if (event.event == QLatin1String(protocol::activation::kReplace)) {
                              const auto action = delegate->actionForReplacingExtension(
                                  *alive, propertiesFrom(identifier, event.existing), propertiesFrom(identifier, event.replacement));
                              client.answerReplacement(event.requestId, action == ReplacementAction::Replace);
                          } else if (event.event == QLatin1String(protocol::activation::kNeedsApproval)) {
                              delegate->requestNeedsUserApproval(*alive);
                          } else if (event.event == QLatin1String(protocol::activation::kFinished)) {
                              delegate->requestDidFinishWithResult(*alive, event.result);
                          } else if (event.event == QLatin1String(protocol::activation::kFailed)) {
                              // A failure that comes without details is reported as Unknown.
                              delegate->requestDidFailWithError(
                                  *alive, event.error.value_or(systemExtensionError(SystemExtensionErrorCode::Unknown, QStringLiteral("Activation failed"))));
                          }
                      });
}

}  // namespace qm::netext
