/*
 * Builds requests already owned by a shared_ptr, so the manager can watch them through a weak_ptr.
 */
#include "platform/netext/system_extension_request.h"

namespace qm::netext {

std::shared_ptr<SystemExtensionRequest> SystemExtensionRequest::activationRequest(const QString& identifier) {
    return std::shared_ptr<SystemExtensionRequest>(new SystemExtensionRequest(identifier));
}

}  // namespace qm::netext
