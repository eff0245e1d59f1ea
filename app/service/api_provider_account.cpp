// The provider's account operations: sign-in, registration, reset, the guest account, the
// signed-in data load, devices, sign-out and account deletion.
#include "app/service/api_provider.h"

#include "app/service/device_list.h"
#include "app/service/network_manager.h"
#include "app/service/service_result.h"
#include "app/service/settings_store.h"
#include "app/service/tunnel_control.h"
#include "common/log.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using namespace service_result;

// Account operations run here as coroutines: they ask m_service for a Json answer, take code 0 as
// success, and turn the outcome into member state, an error text and a notify(). Sign-in and
// registration first stop a running tunnel and install the descriptor; the silent guest account
// gives up instead when the tunnel is up. After success these paths go through loadSessionData,
// which applies the membership, fills the bonus list once and starts the notices. Password reset
// and deletion hand the descriptor over with the call. Sign-out and both kinds of deletion drop
// the account's state only after the service has answered with code 0.
const Logger kLog(QStringLiteral("[ApiProvider] "));
// Together with kStopPolls this bounds the wait for the tunnel: 10 polls of 200 ms, so about 2
// seconds at most after the toggle has returned.
constexpr Millis kStopPoll = 200ms;
constexpr int kStopPolls = 10;
// Oldest bonus status, in milliseconds, that loadSessionData still takes over. One fetched 12,000
// ms ago is reused, one fetched 45,000 ms ago leads to a new request; exactly 30,000 still counts
// as recent.
constexpr qint64 kBonusReuseMs = 30'000;

// Builds the answer shape of the code-sending operations, for example {"success": false,
// "message": "User email not found"}. toStdString() yields UTF-8, which is what the Json strings
// hold.
Json successMessage(bool success, const QString& message) { return Json{{"success", success}, {"message", message.toStdString()}}; }

}  // namespace

// Does nothing without a tunnel object or when the status is not started. Otherwise it waits for
// the toggle, then polls the status, because the toggle's return alone is not taken as proof that
// the tunnel is down.
QCoro::Task<> ApiProvider::stopTunnelBeforeAuth() {
    if (!m_tlx || m_tlx->status() != TunnelStatus::started) co_return;
    kLog.info(QStringLiteral("Stopping TLX service before auth API call"));
    // toggleService() flips the state rather than naming one, so the started check above must come
    // first; without it a stopped tunnel would be toggled too.
    auto stopping = alive(m_tlx->toggleService());
    co_await std::move(stopping);
    for (int wait = 0; wait < kStopPolls && m_tlx->status() == TunnelStatus::started; ++wait) {
        auto pause = alive(Clock::instance().sleep(kStopPoll));
        co_await std::move(pause);
    }
    // Comes after the wait so that the auth call does not pick up the client pooled while the
    // tunnel was up. It also runs when the polls ran out and the status still says started.
    PooledHttpClient::dropPooledClient();
}

// Needs a discovered endpoint. Without one it sends nothing and leaves the tunnel alone: the error
// is the connecting text while discovery runs, else the text for the last failure's reason, or for
// unknown when none is recorded.
QCoro::Task<bool> ApiProvider::login(QString account, QString password, QString fallbackText, QString connectingText,
                                     DiagnosisTexts texts) {
    NetworkManager& network = m_transport.networkManager();
    if (!network.endpoint()) {
        if (network.discovering()) setError(connectingText);
        else setError(network.lastFailure() ? texts.textFor(network.lastFailure()->reason) : texts.textFor(DiscoveryFailureReason::unknown));
        notify();
        co_return false;
    }
    co_await stopTunnelBeforeAuth();
    installDescriptor();
    // The lambda captures copies of the texts because it runs across suspensions. It loads the
    // account data inside the call, so the loading state set through withLoading spans that as
    // well as the sign-in itself.
    Call<bool> call = [this, account, password, fallbackText, texts]() -> QCoro::Task<Result<bool>> {
        auto signingIn = alive(m_service.login(account, password));
        const Json answer = co_await std::move(signingIn);
        const qint64 code = codeOf(answer);
        if (code == 0) {
            m_transport.networkManager().clearFailure();
            co_await afterSignIn();
            co_return true;
        }
        // Read after the answer, so it reflects what the network layer recorded up to then. The
        // diagnosis text is used only for a network or timeout code with a recorded failure; any
        // other refusal shows the service's message, or the fallback when that is empty.
        const auto failure = m_transport.networkManager().lastFailure();
        if ((code == client_codes::kNetwork || code == client_codes::kTimeout) && failure) {
            setError(texts.textFor(failure->reason));
        } else {
            setError(messageOf(answer).isEmpty() ? fallbackText : messageOf(answer));
        }
        // A refusal is returned as the value false, not as an Error. The call then counts as
        // completed, and the text set above is not replaced by result.error below.
        co_return false;
    };
    const auto result = co_await withLoading<bool>(std::move(call), nullptr, [this](bool loading) { setLoading(loading); }, false);
    if (!result.success) setError(result.error);
    notify();
    co_return result.data.value_or(false);
}

QCoro::Task<> ApiProvider::afterSignIn() {
    co_await loadSessionData();
    co_await refreshMembership();
}

// Same frame as login, but without the endpoint check and without the diagnosis texts. The result
// tells only whether the account was registered; the outcome of the bonus claims is not looked at.
QCoro::Task<bool> ApiProvider::registerAccount(Registration registration) {
    co_await stopTunnelBeforeAuth();
    installDescriptor();
    Call<bool> call = [this, registration]() -> QCoro::Task<Result<bool>> {
        auto registering = alive(m_service.registerAccount(registration));
        const Json answer = co_await std::move(registering);
        if (codeOf(answer) != 0) {
            setError(messageOr(answer, "Registration failed"));
            co_return false;
        }
        // Must precede the bonus claims: it marks the bonus list as taken, and each claim made
        // while signed in then reloads bonuses and membership itself, which is why no
        // refreshMembership() follows here.
        co_await loadSessionData();
        co_await claimBonus(QStringLiteral("welcome_bonus"));
        if (registration.referrer && !registration.referrer->isEmpty()) co_await claimBonus(QStringLiteral("refer_bonus"));
        co_return true;
    };
    const auto result = co_await withLoading<bool>(std::move(call), nullptr, [this](bool loading) { setLoading(loading); }, false);
    if (!result.success) setError(result.error);
    notify();
    co_return result.data.value_or(false);
}

// Asks for the code through the same service call as the registration, with the three optional
// fields left unset. Code 0 here means only that the request was accepted, so no session data is
// loaded and no bonus is claimed.
QCoro::Task<bool> ApiProvider::sendRegistrationCode(QString email, QString password) {
    co_await stopTunnelBeforeAuth();
    installDescriptor();
    Call<bool> call = [this, email, password]() -> QCoro::Task<Result<bool>> {
        const Registration request{email, password, std::nullopt, std::nullopt, std::nullopt};
        auto sending = alive(m_service.registerAccount(request));
        const Json answer = co_await std::move(sending);
        if (codeOf(answer) == 0) co_return true;
        setError(messageOr(answer, "Failed to send verification code"));
        co_return false;
    };
    const auto result = co_await withLoading<bool>(std::move(call), nullptr, [this](bool loading) { setLoading(loading); }, false);
    if (!result.success) setError(result.error);
    notify();
    co_return result.data.value_or(false);
}

// Leaves the tunnel as it is and passes the descriptor as an argument. Success returns the
// service's message at once; both failure branches set the error first, so the final answer can
// repeat it from m_errorMessage.
QCoro::Task<Json> ApiProvider::sendPasswordResetCode(QString email, QString password) {
    const Json device = descriptor();
    Call<Json> call = [this, device, email, password]() -> QCoro::Task<Result<Json>> {
        auto sending = alive(m_service.sendPasswordResetCode(device, email, password));
        co_return co_await std::move(sending);
    };
    const auto result = co_await withLoading<Json>(std::move(call), nullptr, [this](bool loading) { setLoading(loading); }, false);
    if (!result.success) {
        setError(result.error);
    } else if (codeOf(*result.data) == 0) {
        co_return successMessage(true, messageOf(*result.data));
    } else {
        setError(messageOr(*result.data, "Failed to send verification code"));
    }
    notify();
    co_return successMessage(false, m_errorMessage.value_or(QString()));
}

// The service takes the password before the code, the reverse of this method's parameters. Both
// are QString, so a mix-up would compile without a warning.
QCoro::Task<bool> ApiProvider::resetPassword(QString email, QString code, QString password) {
    const Json device = descriptor();
    Call<Json> call = [this, device, email, password, code]() -> QCoro::Task<Result<Json>> {
        auto resetting = alive(m_service.resetPassword(device, email, password, code));
        co_return co_await std::move(resetting);
    };
    const auto result = co_await withLoading<Json>(std::move(call), nullptr, [this](bool loading) { setLoading(loading); }, false);
    if (!result.success) {
        setError(result.error);
    } else if (codeOf(*result.data) == 0) {
        // These loads run after withLoading has returned, so they lie outside its loading state.
        // loadSessionData returns at once if the service holds no signed-in session after the
        // reset.
        co_await loadSessionData();
        co_await refreshMembership();
        co_await loadShop();
        notify();
        co_return true;
    } else {
        setError(messageOr(*result.data, "Password reset failed"));
    }
    notify();
    co_return false;
}

// Works silently: failures go to the log and the return value, never to setError(), and no loading
// state is set. Without an endpoint, or with the tunnel up, it returns false before sending
// anything.
QCoro::Task<bool> ApiProvider::ensureGuestAccount() {
    if (!m_transport.networkManager().endpoint()) {
        kLog.info(QStringLiteral("Cannot create guest account - client not initialized"));
        co_return false;
    }
    if (m_tlx && m_tlx->status() == TunnelStatus::started) {
        kLog.info(QStringLiteral("Silent guest bootstrap skipped: tunnel is up"));
        co_return false;
    }
    co_await stopTunnelBeforeAuth();
    installDescriptor();
    auto creating = alive(m_service.createGuestAccount());
    const Json answer = co_await std::move(creating);
    // A guarded answer means that the service stood down. It is checked before the code and
    // reported as true, yet no account data is loaded on this path.
    if (answer.value("guarded", false)) {
        kLog.info(QStringLiteral("Silent guest bootstrap stood down"));
        co_return true;
    }
    if (codeOf(answer) != 0) {
        kLog.info(QStringLiteral("Silent guest account creation failed: ") + messageOf(answer));
        co_return false;
    }
    m_transport.networkManager().clearFailure();
    co_await loadSessionData();
    co_await refreshMembership();
    kLog.info(QStringLiteral("Guest account created silently"));
    notify();
    co_return true;
}

// Common step after sign-in, registration, reset, guest creation and refresh. It returns early
// when the service is not signed in, so callers need no check of their own; quick is passed on to
// the service unchanged.
QCoro::Task<> ApiProvider::loadSessionData(bool quick) {
    if (!m_service.isSignedIn()) co_return;
    auto loading = alive(m_service.loadAuthenticatedData(quick));
    co_await std::move(loading);
    const auto& membership = m_service.membershipResult();
    if (membership && codeOf(*membership) == 0 && dataOf(*membership)) {
        // A membership the client cannot read does not undo the sign-in that loaded it.
        if (auto applied = co_await applyMembership(*dataOf(*membership)); !applied) {
            kLog.warning(QStringLiteral("Error applying membership: ") + applied.error().message);
        }
    }
    // The flag limits this to the first pass, so a later refresh does not replace a list that is
    // already in use. Within that pass a recent status with a "bonuses" array saves a request;
    // anything else goes through loadBonuses().
    if (!m_bonusListTaken) {
        const auto& status = m_service.bonusStatus();
        const auto fetchedAt = m_service.bonusStatusFetchedAt();
        const Json* data = status ? dataOf(*status) : nullptr;
        const bool recent = fetchedAt && Clock::instance().nowUtcMs() - *fetchedAt <= kBonusReuseMs;
        if (recent && data && data->contains("bonuses") && (*data)["bonuses"].is_array()) {
            m_bonuses = (*data)["bonuses"];
            m_isLoadingBonuses = false;
        } else {
            co_await loadBonuses();
        }
        m_bonusListTaken = true;
    }
    // Detached so that sign-in does not wait for the notices; they may arrive after this method
    // has returned.
    detach(loadNotices(), "loadNotices");
    notify();
}

// Returns true only for code 0 with data whose "authenticated" is true. An answer without these
// gives a plain false with no error text; only a call that fails as such sets one.
QCoro::Task<bool> ApiProvider::refreshAccount(bool quick) {
    Call<bool> call = [this, quick]() -> QCoro::Task<Result<bool>> {
        auto refreshing = alive(m_service.refreshSession(quick));
        const Json answer = co_await std::move(refreshing);
        const Json* data = dataOf(answer);
        if (codeOf(answer) != 0 || !data || !data->value("authenticated", false)) co_return false;
        co_await loadSessionData(quick);
        co_return true;
    };
    const auto result = co_await safeCall<bool>(std::move(call), nullptr, false);
    if (!result.success) {
        setError(result.error);
        notify();
    }
    co_return result.data.value_or(false);
}

QCoro::Task<> ApiProvider::ensureServiceStarted() {
    // The start-up outlives a provider that goes meanwhile (the window closing).
    QPointer guard(this);
    co_await m_service.ensureStarted();
    if (guard) notify();
}

QCoro::Task<> ApiProvider::serviceInitialized() { return m_service.initialized(); }

// Accepts two shapes of data: a bare array of devices, or an object with "devices" and perhaps
// "device_limit". Other data leaves an empty list, while a non-zero code returns an Error before
// m_devices is touched.
QCoro::Task<> ApiProvider::loadDevices() {
    Call<bool> call = [this]() -> QCoro::Task<Result<bool>> {
        auto fetching = alive(m_service.fetchDevices());
        const Json answer = co_await std::move(fetching);
        if (codeOf(answer) != 0) co_return Error::other(messageOr(answer, "Failed to load devices"));
        const Json* data = dataOf(answer);
        Json list = Json::array();
        if (data && data->is_array()) list = *data;
        if (data && data->is_object()) {
            list = data->value("devices", Json::array());
            if (const auto limit = data->find("device_limit"); limit != data->end()) {
                // Overwrites the limit only when readDeviceLimit yields a value, so an unreadable
                // one, like a bare array without any, keeps the limit known before.
                if (const auto positive = readDeviceLimit(*limit)) m_deviceLimit = positive;
            }
        }
        m_devices = list;
        Call<Json> currentDevice = [this]() -> QCoro::Task<Result<Json>> {
            auto asking = alive(m_service.currentDevice());
            co_return co_await std::move(asking);
        };
        // Has a safeCall of its own so that a failure here is only logged and does not turn the
        // device list already stored into an error.
        auto asking = safeCall<Json>(std::move(currentDevice), nullptr, false);
        const auto current = co_await std::move(asking);
        if (!current.success) kLog.debug(QStringLiteral("Error loading current device: ") + current.error.value_or(QString()));
        else if (codeOf(*current.data) == 0) notify();
        co_return true;
    };
    const auto result = co_await withLoading<bool>(std::move(call), nullptr, [this](bool loading) { setLoading(loading); }, false);
    if (!result.success) {
        setError(result.error);
        notify();
    }
}

// Uses safeCall because the loading state comes from loadDevices() inside it. That reload reports
// its own errors; once the service has removed the device, the result is true even if the reload
// fails.
QCoro::Task<bool> ApiProvider::removeDevice(QString serial) {
    Call<bool> call = [this, serial]() -> QCoro::Task<Result<bool>> {
        auto removing = alive(m_service.removeDevice(serial));
        const Json answer = co_await std::move(removing);
        if (codeOf(answer) != 0) co_return Error::other(messageOr(answer, "Failed to remove device"));
        co_await loadDevices();
        co_return true;
    };
    const auto result = co_await safeCall<bool>(std::move(call), nullptr, false);
    if (!result.success) {
        setError(result.error);
        notify();
        co_return false;
    }
    co_return true;
}

// A failure is logged and not returned, so sign-out or deletion still finishes when the stored
// copies could not be cleared.
QCoro::Task<> ApiProvider::clearAccountCaches() {
    if (!m_settings) co_return;
    auto clearing = alive(m_settings->clearAccountData());
    if (auto cleared = co_await std::move(clearing); !cleared) {
        kLog.warning(QStringLiteral("Could not clear the account's stored copies: ") + cleared.error().message);
    }
}

QCoro::Task<Json> ApiProvider::logout(bool localOnly) {
    auto signingOut = alive(m_service.logout(localOnly));
    Json answer = co_await std::move(signingOut);
    // Any other code leaves state and stored copies untouched, and the caller reads the reason
    // from the returned answer. On success the members are reset before the first wait, so nothing
    // that runs during the clearing sees the old account.
    if (codeOf(answer) == 0) {
        resetState();
        co_await clearAccountCaches();
        notify();
    }
    co_return answer;
}

// First step for accounts with an email address: it has a code sent, which
// confirmAccountDeletion() then takes. The two early refusals travel only in the returned message
// and do not set the provider's error.
QCoro::Task<Json> ApiProvider::requestAccountDeletion(QString password) {
    if (hasUsername()) co_return successMessage(false, QStringLiteral("This account was registered with a username and is deleted in one step"));
    const QString address = email().value_or(QString());
    if (address.isEmpty()) co_return successMessage(false, QStringLiteral("User email not found"));
    const Json device = descriptor();
    Call<Json> call = [this, device, address, password]() -> QCoro::Task<Result<Json>> {
        auto sending = alive(m_service.sendDeletionCode(device, address, password));
        co_return co_await std::move(sending);
    };
    const auto result = co_await withLoading<Json>(std::move(call), nullptr, [this](bool loading) { setLoading(loading); }, false);
    if (result.success && codeOf(*result.data) == 0) co_return successMessage(true, messageOf(*result.data));
    setError(result.success ? messageOr(*result.data, "Failed to send verification code") : *result.error);
    notify();
    co_return successMessage(false, *m_errorMessage);
}

// Repeats the checks of the first step, since the account may have changed in between. It returns
// a bool, so here the reason has to go through setError().
QCoro::Task<bool> ApiProvider::confirmAccountDeletion(QString code, QString password) {
    const QString address = email().value_or(QString());
    if (hasUsername() || address.isEmpty()) {
        setError(hasUsername() ? QStringLiteral("This account was registered with a username and is deleted in one step")
                               : QStringLiteral("User email not found"));
        notify();
        co_return false;
    }
    const Json device = descriptor();
    Call<Json> call = [this, device, address, password, code]() -> QCoro::Task<Result<Json>> {
        auto deleting = alive(m_service.deleteAccount(device, address, password, code));
        co_return co_await std::move(deleting);
    };
    const auto result = co_await withLoading<Json>(std::move(call), nullptr, [this](bool loading) { setLoading(loading); }, false);
    co_return co_await finishAccountDeletion(result);
}

// Shared end of both deletions. Only code 0 resets the state; a failed call gives its own error,
// and a refusal gives the service's message or the default text.
QCoro::Task<bool> ApiProvider::finishAccountDeletion(CallResult<Json> result) {
    if (result.success && codeOf(*result.data) == 0) {
        resetState();
        co_await clearAccountCaches();
        notify();
        co_return true;
    }
    setError(result.success ? messageOr(*result.data, "Account deletion failed") : *result.error);
    notify();
    co_return false;
}

// Deletes with the password alone, without a code sent beforehand. The hasUsername() check is also
// what permits the dereference of username() below.
QCoro::Task<bool> ApiProvider::deleteUsernameAccount(QString password) {
    if (!hasUsername()) {
        setError(QStringLiteral("Username not found"));
        notify();
        co_return false;
    }
    const Json device = descriptor();
    const QString name = *username();
    Call<Json> call = [this, device, password, name]() -> QCoro::Task<Result<Json>> {
        auto deleting = alive(m_service.deleteUsernameAccount(device, password, name));
        co_return co_await std::move(deleting);
    };
    const auto result = co_await withLoading<Json>(std::move(call), nullptr, [this](bool loading) { setLoading(loading); }, false);
    co_return co_await finishAccountDeletion(result);
}

}  // namespace qm
