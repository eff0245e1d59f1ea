// Activation of Packetry as a system extension before a start, with the user's approval.
#include "macos/host/core_bridge.h"

#include "common/log.h"
#include "macos/host/sysex_notices.h"
#include "platform/foundation/alert.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/workspace.h"

#include <QFileInfo>

namespace qm {

namespace {

using namespace std::chrono_literals;

const Logger kLog(QStringLiteral("[CoreBridge] "));
constexpr Millis kApprovalTimeout = 300s;
// The stand-in system plays the current release, whose settings have the extensions pane.
constexpr int kSystemMajorVersion = 15;

// Errors the bridge raises itself share one domain and code -1, so only the message tells them
// apart. startVPN passes that message to App as the text of SYSEXT_ACTIVATION_FAILED.
NetextError sysexError(const QString& message) { return {QStringLiteral("com.tarbeck.quillmoor.sysex"), -1, message}; }

// A missing key and a value that is not a string both give an empty string, so a caller that must
// tell these from a truly empty value checks the type itself.
QString infoText(const foundation::Bundle& bundle, const QString& key) {
    const QVariant value = bundle.infoValue(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

}  // namespace

// May call `completion` before it returns: with no extension to activate, or one already activated
// in this run, a Start is answered at once and a Launch is dropped unanswered. Otherwise the
// completion is queued and finishSysexWaiters calls it with the outcome.
void CoreBridge::ensureSystemExtensionActivated(ActivationForm form, Waiter completion) {
    if (!m_system.packaging.systemExtensionMode || m_sysexActivated) {
        if (form == ActivationForm::Start) completion(std::nullopt);
        return;
    }
    m_sysexWaiters.append(std::move(completion));
    // A request is already under way, so this waiter shares its outcome. A running approval timer
    // is not restarted: a start that joins 200 s after the prompt fails 100 s later. Once the
    // timer has fired, it must be armed again, or the new waiter could wait without end.
    if (m_sysexRequest) {
        if (m_sysexAwaitingApproval && !m_sysexApprovalTimer.isActive()) armSysexApprovalTimer();
        return;
    }
    m_sysexRequest = netext::SystemExtensionRequest::activationRequest(m_system.packaging.sysexProviderBundleId);
    m_sysexRequest->setDelegate(this);
    kLog.info(QStringLiteral("submitting system extension activation request"));
    m_system.extensions.submitRequest(m_sysexRequest);
}

// Replaces whatever is installed, without comparing versions, so an equal or older bundled
// extension also takes over.
netext::ReplacementAction CoreBridge::actionForReplacingExtension(netext::SystemExtensionRequest&,
                                                                  const netext::SystemExtensionProperties& existing,
                                                                  const netext::SystemExtensionProperties& replacement) {
    kLog.info(QStringLiteral("replacing system extension %1 (%2) with %3 (%4)")
                  .arg(existing.shortVersion, existing.bundleVersion, replacement.shortVersion, replacement.bundleVersion));
    return netext::ReplacementAction::Replace;
}

void CoreBridge::requestNeedsUserApproval(netext::SystemExtensionRequest&) {
    kLog.info(QStringLiteral("system extension needs user approval in System Settings"));
    // The request stays pending and the waiters stay queued. The flag lets a later start arm the
    // timer again after it has run out.
    m_sysexAwaitingApproval = true;
    guideUserToApproveSystemExtension();
    armSysexApprovalTimer();
}

void CoreBridge::requestDidFinishWithResult(netext::SystemExtensionRequest&, int result) {
    // Cleared before the waiters run, so a waiter that asks for activation again submits a new
    // request instead of joining the finished one.
    m_sysexRequest.reset();
    m_sysexAwaitingApproval = false;
    if (result == int(netext::SystemExtensionRequestResult::Completed)) {
        kLog.info(QStringLiteral("system extension activated"));
        // Holds for this run only; the stored "activatedOnce" outlives it. Set before the waiters
        // run, so a repeated call from one of them succeeds at once.
        m_sysexActivated = true;
        if (auto defaults = foundation::UserDefaults::standard()) defaults->setValue(QStringLiteral("com.tarbeck.quillmoor.sysex.activatedOnce"), true);
        finishSysexWaiters(std::nullopt);
    } else if (result == int(netext::SystemExtensionRequestResult::WillCompleteAfterReboot)) {
        kLog.info(QStringLiteral("system extension activation completes after reboot"));
        const auto notice = restartNotice(m_system.packaging.vpnDisplayName());
        presentSysexNotice(notice.title, notice.message);
        // m_sysexActivated stays false here, so the waiting start fails and the next one submits a
        // new request.
        finishSysexWaiters(sysexError(QStringLiteral("Restart required to finish installing the network extension")));
    } else {
        kLog.error(QStringLiteral("system extension activation finished with unknown result %1").arg(result));
        finishSysexWaiters(sysexError(QStringLiteral("Unknown system extension activation result")));
    }
}

void CoreBridge::requestDidFailWithError(netext::SystemExtensionRequest&, const NetextError& error) {
    m_sysexRequest.reset();
    m_sysexAwaitingApproval = false;
    kLog.error(QStringLiteral("system extension activation failed: %1 %2 %3").arg(error.domain).arg(error.code).arg(error.description));
    // Only a host in an unsupported folder gets a notice, because the user can fix that by moving
    // it. The notice takes just the last path part: "/Volumes/Disk/Host.app" gives "Host.app".
    // Each failure, this one included, still reaches the waiters.
    if (error.domain == netext::kSystemExtensionErrorDomain && error.code == int(netext::SystemExtensionErrorCode::UnsupportedParentBundleLocation)) {
        const auto notice = moveNotice(m_system.packaging.vpnDisplayName(), QFileInfo(m_system.packaging.hostBundlePath).fileName());
        presentSysexNotice(notice.title, notice.message);
    }
    finishSysexWaiters(error);
}

void CoreBridge::finishSysexWaiters(const OptionalError& error) {
    m_sysexApprovalTimer.cancel();
    // A waiter queued while these run waits for the next outcome.
    const auto waiters = std::exchange(m_sysexWaiters, {});
    for (const auto& waiter : waiters) waiter(error);
}

void CoreBridge::armSysexApprovalTimer() {
    // Running out fails the waiters but keeps the request. If the user approves later,
    // requestDidFinishWithResult still records the activation and the next start goes straight
    // through.
    m_sysexApprovalTimer = m_system.clock.singleShot(kApprovalTimeout, [this] {
        kLog.error(QStringLiteral("system extension approval still pending after %1s; failing the waiting start").arg(kApprovalTimeout.count() / 1000));
        finishSysexWaiters(sysexError(QStringLiteral("Waiting for the network extension to be allowed in System Settings")));
    });
}

void CoreBridge::guideUserToApproveSystemExtension() {
    foundation::Workspace::shared().openAddress(approvalSettingsAddress(kSystemMajorVersion));
    const auto notice = approvalNotice(m_system.packaging.vpnDisplayName(), sysexDisplayName());
    presentSysexNotice(notice.title, notice.message);
}

void CoreBridge::presentSysexNotice(const QString& title, const QString& message) {
    if (!foundation::Alert::presentInformational(title, message, QStringLiteral("OK")))
        kLog.info(title + QStringLiteral(": ") + message);
}

QString CoreBridge::sysexDisplayName() const {
    if (const auto bundle = foundation::Bundle::at(m_system.packaging.sysexBundleURL)) {
        QString name = infoText(*bundle, QStringLiteral("CFBundleDisplayName"));
        // Tests the type, not emptiness: CFBundleName is used only when the display name is
        // missing or not a string. A display name that is present but empty skips it and ends at
        // the "Tunnel" name below.
        if (bundle->infoValue(QStringLiteral("CFBundleDisplayName")).typeId() != QMetaType::QString)
            name = infoText(*bundle, QStringLiteral("CFBundleName"));
        if (!name.isEmpty()) return name;
    }
    return m_system.packaging.vpnDisplayName() + QStringLiteral(" Tunnel");
}

}  // namespace qm
