/*
 * Keeps the saved configurations in memory and records what the bridge asks of them.
 * FakePreferences owns the list, and each FakeManager refers back to it so that saving and
 * removing change the list. Those changes happen at once, while completions are queued and carry
 * the error as it was when the call was made. Starts and stops are recorded but do not move the
 * tunnel's status; a test does that with setStatus(). Provider messages and extension requests
 * stay open until the test answers them.
 */
#pragma once

// A scripted stand-in for the system's VPN configurations and extension manager: completions
// arrive later through the event loop, as the platform's do, with the errors a test scripts.
#include "macos/host/core_bridge.h"
#include "platform/netext/broker_client.h"

#include <QCoreApplication>

#include <deque>

namespace qm::test {

using netext::NetextError;
using netext::VpnStatus;
using OptionalError = std::optional<NetextError>;

// A queued call never runs inside the caller, even on the same thread; it runs on the application
// object's thread when its loop turns. A QCoreApplication must therefore exist.
inline void later(std::function<void()> call) { QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection); }

// The first two fields are fixed, so tests tell failures apart by the text.
inline NetextError failure(const QString& text) { return {QStringLiteral("test"), 1, text}; }

class FakeConnection : public netext::VpnConnection {
public:
    explicit FakeConnection(netext::BrokerClient& client) : VpnConnection(client) {}

    VpnStatus status() const override { return m_status; }
    // The status is stored before the signal goes out, so a slot that reads status() sees the new
    // one. Setting the same status again signals again.
    void setStatus(VpnStatus status) {
        m_status = status;
        Q_EMIT statusChanged();
    }

    // A start that will fail is recorded too. The error is copied now, so resetting `startError`
    // afterwards does not change an answer already queued.
    void startVPNTunnel(std::optional<QVariantMap> options, std::function<void(OptionalError)> completion) override {
        starts.push_back(options);
        const OptionalError error = startError;
        later([completion, error] { completion(error); });
    }
    // The status stays as it was, so a caller waiting for the tunnel to go down waits until the
    // test says so.
    void stopVPNTunnel() override { ++stops; }

    // On a tunnel that is down the error is returned at once, the message is not recorded and the
    // handler is never called. Otherwise the handler waits for answer().
    OptionalError sendProviderMessage(const QByteArray& message, std::function<void(std::optional<QByteArray>)> handler) override {
        if (m_status == VpnStatus::Invalid || m_status == VpnStatus::Disconnected) return failure(QStringLiteral("not running"));
        messages.push_back(message);
        answers.push_back(std::move(handler));
        return std::nullopt;
    }
    void fetchLastDisconnectError(std::function<void(OptionalError)> completion) override {
        const OptionalError error = lastDisconnectError;
        later([completion, error] { completion(error); });
    }

    // Answers the oldest provider message.
    void answer(std::optional<QByteArray> data) {
        // Taken off the queue before it runs, because a handler may send the next message and add
        // to `answers`. There must be an unanswered message.
        auto handler = std::move(answers.front());
        answers.pop_front();
        handler(std::move(data));
    }

    OptionalError startError;
    OptionalError lastDisconnectError;
    // A nullopt entry is a start without options, as opposed to one with an empty map.
    std::vector<std::optional<QVariantMap>> starts;
    int stops = 0;
    // Keeps each accepted message for the whole test, while `answers` shrinks as they are
    // answered.
    std::vector<QByteArray> messages;
    std::deque<std::function<void(std::optional<QByteArray>)>> answers;

private:
    VpnStatus m_status = VpnStatus::Disconnected;
};

// Declared ahead because FakeManager refers to it; the members that use its list are defined
// below, once the class is complete.
class FakePreferences;

class FakeManager : public netext::TunnelProviderManager {
public:
    FakeManager(netext::BrokerClient& client, FakePreferences& preferences)
        : TunnelProviderManager(client, new FakeConnection(client)), m_preferences(preferences) {}

    // The cast relies on the constructor, which gives the base a FakeConnection.
    FakeConnection& fake() const { return static_cast<FakeConnection&>(*connection()); }

    void loadFromPreferences(std::function<void(OptionalError)> completion) override;
    void saveToPreferences(std::function<void(OptionalError)> completion) override;
    void removeFromPreferences(std::function<void(OptionalError)> completion) override;

    // A scripted error stays in force for each later call until the test resets it.
    OptionalError loadError;
    OptionalError saveError;
    OptionalError removeError;
    int saves = 0;

private:
    FakePreferences& m_preferences;
};

// The app's saved configurations, in the order they were saved.
class FakePreferences : public VpnPreferences {
public:
    // The list is copied now, so configurations deleted between the call and its completion are
    // still delivered. With an error the list comes back empty.
    void loadAll(LoadAllCompletion completion) override {
        ++loads;
        const auto managers = saved;
        const OptionalError error = loadAllError;
        auto deliver = [completion, managers, error] { completion(error ? netext::TunnelProviderManagers{} : managers, error); };
        if (deliverOnWorkerThread) {
            deliverOnWorkerThread(deliver);
        } else {
            later(deliver);
        }
    }

    // The manager is kept in `made` but is not saved yet; its first successful save brings it into
    // `saved`.
    std::shared_ptr<netext::TunnelProviderManager> makeManager() override {
        auto manager = std::make_shared<FakeManager>(client, *this);
        if (onMade) onMade(*manager);
        made.push_back(manager);
        return manager;
    }

    // A configuration already in the system, as if saved earlier.
    std::shared_ptr<FakeManager> add(const QString& providerBundleId) {
        // Goes straight into `saved` without counting as a save, so `saves` starts at 0.
        auto manager = std::make_shared<FakeManager>(client, *this);
        manager->setEnabled(true);
        manager->setProtocolConfiguration(netext::TunnelProviderProtocol{providerBundleId, QStringLiteral("Quillmoor"), std::nullopt});
        saved.append(manager);
        return manager;
    }

    // A new configuration joins the saved ones on its first save.
    void keep(const FakeManager* manager) {
        // Saving twice leaves one entry in its old place. The second loop looks in `made` because
        // only a shared pointer can go on the list.
        for (const auto& existing : saved) {
            if (existing.get() == manager) return;
        }
        for (const auto& candidate : made) {
            if (candidate.get() == manager) saved.append(candidate);
        }
    }

    std::shared_ptr<FakeManager> fake(int index) const { return std::static_pointer_cast<FakeManager>(saved.at(index)); }

    // Declared before the manager lists, so it is destroyed after the managers that were built on
    // it.
    netext::BrokerClient client{QStringLiteral("test.host")};  // never connects: nothing here asks it
    netext::TunnelProviderManagers saved;
    std::vector<std::shared_ptr<FakeManager>> made;
    OptionalError loadAllError;
    std::function<void(FakeManager&)> onMade;  // scripts each manager the bridge makes
    std::function<void(std::function<void()>)> deliverOnWorkerThread;
    int loads = 0;
};

inline void FakeManager::loadFromPreferences(std::function<void(OptionalError)> completion) {
    const OptionalError error = loadError;
    later([completion, error] { completion(error); });
}

inline void FakeManager::saveToPreferences(std::function<void(OptionalError)> completion) {
    // Counts attempts, including those that fail.
    ++saves;
    const OptionalError error = saveError;
    if (!error) m_preferences.keep(this);
    later([completion, error] { completion(error); });
}

inline void FakeManager::removeFromPreferences(std::function<void(OptionalError)> completion) {
    const OptionalError error = removeError;
    // This may drop the last reference to the manager, so the queued call must carry copies and
    // not touch its members.
    if (!error) m_preferences.saved.removeIf([this](const auto& manager) { return manager.get() == this; });
    later([completion, error] { completion(error); });
}

// Plays the system's extension manager: keeps the submitted requests for the test to answer.
class FakeExtensions : public netext::SystemExtensionManager {
public:
    explicit FakeExtensions(netext::BrokerClient& client) : SystemExtensionManager(client) {}
    void submitRequest(const std::shared_ptr<netext::SystemExtensionRequest>& request) override { requests.push_back(request); }

    // Both accessors use the newest request, so a test must have let one be submitted first.
    netext::SystemExtensionRequestDelegate& delegate() const { return *requests.back()->delegate(); }
    netext::SystemExtensionRequest& request() const { return *requests.back(); }

    std::vector<std::shared_ptr<netext::SystemExtensionRequest>> requests;
};

}  // namespace qm::test
