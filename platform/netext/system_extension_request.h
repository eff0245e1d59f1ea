#pragma once

#include "platform/netext/netext_error.h"

#include <QObject>
#include <QString>

#include <memory>

namespace qm::netext {

class SystemExtensionRequest;

struct SystemExtensionProperties {
    QString bundleIdentifier;
    QString shortVersion;   // "CFBundleShortVersionString"
    QString bundleVersion;  // "CFBundleVersion"
};

enum class ReplacementAction { Cancel, Replace };

// Results of a finished request; other values may come from the system as they are.
enum class SystemExtensionRequestResult { Completed = 0, WillCompleteAfterReboot = 1 };

// Told about the outcome of an activation request, on the main thread.
class SystemExtensionRequestDelegate {
public:
    virtual ~SystemExtensionRequestDelegate() = default;
    virtual ReplacementAction actionForReplacingExtension(SystemExtensionRequest& request, const SystemExtensionProperties& existing,
                                                          const SystemExtensionProperties& replacement) = 0;
    virtual void requestNeedsUserApproval(SystemExtensionRequest& request) = 0;
    virtual void requestDidFinishWithResult(SystemExtensionRequest& request, int result) = 0;
    virtual void requestDidFailWithError(SystemExtensionRequest& request, const NetextError& error) = 0;
};

// A request to activate the system extension `identifier` that ships inside the main bundle
// under Contents/Library/SystemExtensions/<identifier>.systemextension. Whoever submits it
// keeps it alive until it finishes or fails; a request that is gone is told nothing.
class SystemExtensionRequest {
public:
    static std::shared_ptr<SystemExtensionRequest> activationRequest(const QString& identifier);

    QString identifier() const { return m_identifier; }
    void setDelegate(SystemExtensionRequestDelegate* delegate) { m_delegate = delegate; }
    SystemExtensionRequestDelegate* delegate() const { return m_delegate; }

private:
    explicit SystemExtensionRequest(QString identifier) : m_identifier(std::move(identifier)) {}
    QString m_identifier;
    SystemExtensionRequestDelegate* m_delegate = nullptr;
};

}  // namespace qm::netext
