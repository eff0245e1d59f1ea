// The account operations of the service: sign-in, registration, the guest account, the
// password reset, devices, sign-out and account deletion, and the signed-in data load.
#include "app/service/api_service.h"

#include "app/service/auth_api.h"
#include "app/service/bonus_api.h"
#include "app/service/device_api.h"
#include "app/service/membership_api.h"
#include "app/service/model_json.h"
#include "app/service/preference_keys.h"
#include "app/service/service_result.h"
#include "app/service/user_api.h"
#include "common/iso_time.h"
#include "common/json.h"
#include "common/log.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using namespace service_result;

const Logger kLog(QStringLiteral("[ApiService] "));
// These key strings equal those in api_service.cpp, and both files work on the same entries, so
// they have to change together.
const QString kTokenSecret = QStringLiteral("auth_token");
const QString kTokenTimeKey = prefs::key("auth_token_timestamp");
const QString kDeviceKey = prefs::key("current_device_id");
const QString kDevicesKey = prefs::key("user_devices");
const QString kBonusKey = prefs::key("user_bonus_status");

constexpr Millis kRevocationLimit = 5s;
constexpr Millis kLoadPoll = 50ms;
constexpr qint64 kFreshMs = 300'000;

// Counts a running sign-in, registration or reset for as long as the operation runs.
class AuthFlight {
public:
    // Held as a local of the coroutine, so the count falls on each co_return and on an exception.
    // Two overlapping operations give 2, and checkSession and createGuestAccount hold back until
    // it is 0 again.
    explicit AuthFlight(int& count) : m_count(count) { ++m_count; }
    ~AuthFlight() { --m_count; }
    AuthFlight(const AuthFlight&) = delete;
    AuthFlight& operator=(const AuthFlight&) = delete;

private:
    int& m_count;
};

QString textOf(const Json& object, const char* key) { return model::anyText(object, key); }

}  // namespace

// The record behind m_currentUser is const and may be shared, so the patch goes into a copy that
// then takes its place. Given keys are replaced or added; the others stay.
void ApiService::patchCurrentUser(const Json& fields) {
    if (!m_currentUser) return;
    auto patched = std::make_shared<Json>(*m_currentUser);
    for (const auto& [key, value] : fields.items()) (*patched)[key] = value;
    // Must run before m_currentUser changes. checkSession recognises a restored, unverified user
    // by pointer, and that test would fail after a patch if m_restoredUser kept the old object.
    if (m_restoredUser == m_currentUser) m_restoredUser = patched;
    m_currentUser = std::move(patched);
}

// Callers set m_token beforehand, since persistSession writes it along with the profile. The user
// is set silently at first and announced last, when device id, marks and stores have been brought
// up to date.
QCoro::Task<> ApiService::adoptProfile(const User& user) {
    setCurrentUser(std::make_shared<const Json>(user.profile), false);
    m_deviceId = user.device ? std::optional<QString>(user.device->id) : std::nullopt;
    markCurrentDevice();
    co_await persistSession();
    setCurrentUser(m_currentUser, true);
}

void ApiService::announceDevices() {
    for (const auto& listener : m_deviceListeners) listener(m_devices);
}

void ApiService::announceOrders() {
    for (const auto& listener : m_orderListeners) listener(m_orders);
}

// Without a recorded fetch nothing is fresh. At 299,999 ms after one the data still counts, at
// 300,000 ms (five minutes) it does not.
bool ApiService::isFresh() const {
    return m_lastDataFetchAt && Clock::instance().nowUtcMs() - *m_lastDataFetchAt < kFreshMs;
}

// Takes its parameters by value because the coroutine frame must own them across suspensions. The
// sign-in needs two requests: the first yields the token, which must reach the transport before
// the second asks for the profile. Only adoptProfile completes the session.
QCoro::Task<Json> ApiService::login(QString account, QString password) {
    const AuthFlight flight(m_authInFlight);
    auto answer = co_await AuthApi(m_transport).login(loginRequest(account, password, m_deviceInfo));
    if (!answer) co_return make(500, QStringLiteral("Login error: ") + answer.error().message);
    if (answer->code != 0 || !answer->data) co_return make(answer->code, messageOr(*answer, "Login failed"));

    m_token = answer->data->token;
    syncTokenToTransport();
    auto profile = co_await UserApi(m_transport).get(false);
    if (!profile) {
        // A profile request that fails in transit does not undo the sign-in as long as there is a
        // place to keep the token. The answer is 500, but m_token stays and is written to the
        // secret store, so a later refreshSession can fetch the profile. Without a token or
        // preferences the session is cleared.
        if (!m_token || !m_preferences) {
            m_token.reset();
            m_deviceId.reset();
            syncTokenToTransport();
            co_await clearStoredSession();
        } else if (auto stored = co_await m_secrets->write(kTokenSecret, *m_token)) {
            m_storedToken = m_token;
            co_await m_preferences->setInt(kTokenTimeKey, Clock::instance().nowUtcMs());
        }
        co_return make(500, QStringLiteral("Failed to retrieve user profile after login"));
    }
    if (profile->code == 0 && profile->data) {
        co_await adoptProfile(*profile->data);
        co_return make(0, QStringLiteral("Login successful"), Json{{"token", model::str(*m_token)}, {"user", *m_currentUser}});
    }
    // A sign-in whose profile the service does not give is no sign-in.
    m_token.reset();
    syncTokenToTransport();
    // Code 0 without a profile must not look like success, so it becomes 500; a code such as 403
    // is passed on unchanged.
    co_return make(profile->code == 0 ? 500 : profile->code, messageOr(*profile, "Failed to retrieve user profile"));
}

QCoro::Task<Json> ApiService::registerAccount(Registration registration) {
    const AuthFlight flight(m_authInFlight);
    // A username takes precedence: given both, only the username is sent and the email is left
    // out. The fields are filled by position, so their order must follow RegisterRequest.
    const RegisterRequest request{registration.username ? std::nullopt : registration.email,
                                  registration.username,
                                  registration.password,
                                  m_deviceInfo,
                                  registration.code,
                                  registration.referrer};
    auto answer = co_await AuthApi(m_transport).registerAccount(request.toJson());
    if (!answer) co_return make(500, QStringLiteral("Registration error: ") + answer.error().message);
    // This 401 is the expected first half of a registration: the call carried no code, and the
    // service asks for one. It becomes code 0, and the caller repeats the call with the code. The
    // same answer to a call that did carry a code is a failure.
    if (answer->code == 401 && !registration.code && answer->message.toLower().contains(QLatin1String("verification required"))) {
        co_return make(0, QStringLiteral("Verification code sent"));
    }
    if (answer->code != 0 || !answer->data || answer->data->token.isEmpty()) {
        co_return make(answer->code, messageOr(*answer, "Registration failed"));
    }

    m_token = answer->data->token;
    syncTokenToTransport();
    auto profile = co_await UserApi(m_transport).get(false);
    if (!profile) {
        // Stricter than login(): the token is dropped and the stores are emptied even if the
        // profile request only failed in transit.
        m_token.reset();
        m_deviceId.reset();
        syncTokenToTransport();
        co_await clearStoredSession();
        co_return make(500, QStringLiteral("Failed to retrieve user profile after registration"));
    }
    if (profile->code == 0 && profile->data) {
        co_await adoptProfile(*profile->data);
        co_return make(0, QStringLiteral("Registration successful"), Json{{"token", model::str(*m_token)}, {"user", *m_currentUser}});
    }
    m_token.reset();
    syncTokenToTransport();
    co_return make(profile->code == 0 ? 500 : profile->code, messageOr(*profile, "Failed to retrieve user profile"));
}

// Sets up a guest session only while no other one exists. A real sign-in can begin during either
// of its two requests, so the condition is tested before the first and after each. It does not
// raise m_authInFlight itself, because its own count would trip these tests.
QCoro::Task<Json> ApiService::createGuestAccount() {
    const auto guarded = [this](const char* message) {
        // Code 0 with the guarded flag means that nothing failed but the guest account was not
        // adopted. Token and user are read at the moment of the call, so they describe the session
        // that took precedence.
        return Json{{"code", 0},
                    {"guarded", true},
                    {"message", message},
                    {"data", {{"token", m_token ? Json(model::str(*m_token)) : Json(nullptr)}, {"user", m_currentUser ? *m_currentUser : Json(nullptr)}}}};
    };
    if (m_token || m_authInFlight > 0) co_return guarded("Session already exists or is being established");

    auto answer = co_await AuthApi(m_transport).registerGuest(m_deviceInfo.value_or(Json::object()));
    if (!answer) {
        kLog.warning(QStringLiteral("Guest registration error: ") + answer.error().message);
        co_return make(500, QStringLiteral("Guest registration error: ") + answer.error().message);
    }
    if (m_token || m_authInFlight > 0) co_return guarded("Session established during guest registration");
    if (answer->code != 0 || !answer->data) co_return make(answer->code, messageOr(*answer, "Guest registration failed"));

    const QString received = answer->data->token;
    m_token = received;
    syncTokenToTransport();
    auto profile = co_await UserApi(m_transport).get(false);
    // Comparing with received also notices a token that was replaced or reset while the profile
    // was on its way. The newer state is left as it is.
    if (m_token != received || m_authInFlight > 0) co_return guarded("Session replaced during guest bootstrap");
    if (profile && profile->code == 0 && profile->data) {
        co_await adoptProfile(*profile->data);
        kLog.info(QStringLiteral("Guest account created successfully"));
        co_return make(0, QStringLiteral("Guest account created"), Json{{"token", model::str(received)}, {"user", *m_currentUser}});
    }
    // Without its profile the guest account is not usable: forget its token.
    m_token.reset();
    m_deviceId.reset();
    syncTokenToTransport();
    if (!profile) {
        kLog.warning(QStringLiteral("Failed to get profile after guest registration: ") + profile.error().message);
        co_await clearStoredSession();
        co_return make(500, QStringLiteral("Failed to retrieve user profile after guest registration"));
    }
    co_return make(profile->code == 0 ? 500 : profile->code, messageOr(*profile, "Failed to retrieve user profile after guest registration"));
}

// With no code in the request, the wanted answer is a 401 that mentions verification, and it is
// turned into code 0. Session state is not touched, so no AuthFlight is held.
QCoro::Task<Json> ApiService::sendPasswordResetCode(std::optional<Json> descriptor, QString email, QString password) {
    auto answer = co_await AuthApi(m_transport).reset(passwordResetRequest(email, password, descriptor, std::nullopt));
    if (!answer) co_return make(500, QStringLiteral("Failed to send verification code: ") + answer.error().message);
    if (answer->code == 401 && answer->message.toLower().contains(QLatin1String("verification"))) {
        co_return make(0, QStringLiteral("Verification code sent to your email"), Json{{"verification_required", true}});
    }
    co_return make(answer->code, messageOr(*answer, "Failed to send verification code"));
}

QCoro::Task<Json> ApiService::resetPassword(std::optional<Json> descriptor, QString email, QString password, QString code) {
    const AuthFlight flight(m_authInFlight);
    auto answer = co_await AuthApi(m_transport).reset(passwordResetRequest(email, password, descriptor, code));
    if (!answer) co_return make(500, QStringLiteral("Password reset error: ") + answer.error().message);
    if (answer->code != 0 || !answer->data) co_return make(answer->code, messageOr(*answer, "Password reset failed"));

    const Json& data = *answer->data;
    const auto token = data.find("token");
    // Only a non-empty string signs the user in. Otherwise the reset still counts as successful,
    // and m_token keeps the value it had.
    if (token != data.end() && token->is_string() && !token->get_ref<const std::string&>().empty()) {
        m_token = QString::fromStdString(token->get<std::string>());
        syncTokenToTransport();
        if (m_secrets) {
            if (auto stored = co_await m_secrets->write(kTokenSecret, *m_token); !stored) {
                co_return make(500, QStringLiteral("Password reset error: ") + stored.error().message);
            }
            m_storedToken = m_token;
        }
        // Provisional: adoptProfile later takes the device id from the profile, or clears it when
        // the profile names no device.
        if (const auto id = model::optionalAnyText(data, "id")) {
            m_deviceId = *id;
            if (m_preferences) {
                if (auto stored = co_await m_preferences->setString(kDeviceKey, *id); !stored) {
                    co_return make(500, QStringLiteral("Password reset error: ") + stored.error().message);
                }
            }
        }
        auto profile = co_await UserApi(m_transport).get(false);
        if (profile && profile->code == 0 && profile->data) co_await adoptProfile(*profile->data);
    }
    co_return make(0, QStringLiteral("Password reset successful"), data);
}

// Answers from the service if it can, else from m_devices, else from the list in the preferences.
// Answers built from held devices carry fromCache, so the caller can tell them from fetched ones.
QCoro::Task<Json> ApiService::fetchDevices() {
    const auto listData = [this](bool withLimit, bool fromCache) {
        // total and limit are both the number held, with no paging: 3 devices give total 3, offset
        // 0, limit 3. device_limit is a separate figure, the last one the service gave.
        const auto count = static_cast<qint64>(m_devices.size());
        Json data{{"devices", Json(m_devices)}, {"total", count}, {"offset", 0}, {"limit", count}};
        if (withLimit) data["device_limit"] = m_deviceLimit ? Json(*m_deviceLimit) : Json(nullptr);
        if (fromCache) data["fromCache"] = true;
        return data;
    };
    const auto nothingFetched = [&] {
        if (!m_devices.empty()) return make(0, QStringLiteral("Using cached devices"), listData(false, true));
        return make(0, QStringLiteral("No devices found"), Json{{"devices", Json::array()}, {"total", 0}, {"offset", 0}, {"limit", 50}});
    };

    loadStoredSession();
    syncTokenToTransport();
    if (!m_token) co_return nothingFetched();

    auto answer = co_await DeviceApi(m_transport).list();
    if (!answer) {
        if (!m_devices.empty()) co_return make(0, QStringLiteral("Devices retrieved from cache"), listData(false, true));
        const auto stored = m_preferences ? m_preferences->getString(kDevicesKey) : std::nullopt;
        // Absent or unreadable text ends up as a null Json, which fails the array test below and
        // leads to the empty answer.
        const auto parsed = stored ? parseJson(stored->toUtf8()) : Result<Json>(Json());
        const Json list = parsed ? *parsed : Json();
        if (!list.is_array()) co_return nothingFetched();
        for (const auto& device : list) {
            if (device.is_object()) m_devices.push_back(device);
        }
        markCurrentDevice();
        announceDevices();
        co_return make(0, QStringLiteral("Devices retrieved from cache"), listData(true, true));
    }
    if (answer->isRateLimited() && !m_devices.empty()) co_return make(429, kRateLimited, listData(true, true));
    if (answer->code == 0 && answer->data) {
        m_devices.clear();
        for (const auto& device : answer->data->devices) m_devices.push_back(device.toJson());
        if (answer->data->limit) m_deviceLimit = answer->data->limit;
        markCurrentDevice();
        if (m_preferences && !m_devices.empty()) co_await m_preferences->setString(kDevicesKey, QString::fromStdString(Json(m_devices).dump()));
        announceDevices();
        co_return make(0, QStringLiteral("Devices retrieved successfully"), listData(true, false));
    }
    // A refusal keeps the service's code and message if there are devices to show; with none held,
    // nothingFetched answers code 0 and an empty list.
    if (!m_devices.empty()) co_return make(answer->code, answer->message, listData(true, true));
    co_return nothingFetched();
}

QCoro::Task<Json> ApiService::currentDevice() {
    co_await Clock::instance().sleep(200ms);
    // The marks are renewed after the pause, since the list or the device id may have changed
    // during it. No request is sent.
    markCurrentDevice();
    for (const auto& device : m_devices) {
        const auto current = device.find("is_current");
        if (current != device.end() && current->is_boolean() && current->get<bool>()) {
            co_return make(0, QStringLiteral("Current device retrieved"), device);
        }
    }
    co_return make(404, QStringLiteral("No current device"));
}

QCoro::Task<Json> ApiService::removeDevice(QString id) {
    // Once preferences exist, this also renews the is_current marks, on which the loop below
    // relies to refuse the current device.
    loadStoredSession();
    syncTokenToTransport();
    if (!m_token) co_return make(401, kAuthenticationRequired);
    for (const auto& device : m_devices) {
        const auto current = device.find("is_current");
        const bool isCurrent = current != device.end() && current->is_boolean() && current->get<bool>();
        if (isCurrent && (textOf(device, "id") == id || textOf(device, "serial") == id)) {
            co_return make(400, QStringLiteral("The current device cannot be removed"));
        }
    }
    auto answer = co_await DeviceApi(m_transport).remove(id);
    if (!answer) co_return make(500, QStringLiteral("Failed to remove device: ") + answer.error().message);
    if (answer->code != 0) co_return make(answer->code, messageOr(*answer, "Failed to remove device"));
    std::erase_if(m_devices, [&](const Json& device) { return textOf(device, "serial") == id; });
    announceDevices();
    co_return make(0, QStringLiteral("Device removed successfully"));
}

// Signs out locally whatever the service answers. The revocation is tried first because it needs
// the token, and kRevocationLimit keeps it from holding up the rest for more than 5 s.
QCoro::Task<Json> ApiService::logout(bool localOnly) {
    if (!localOnly) {
        loadStoredSession();
        syncTokenToTransport();
    }
    QString deviceToRevoke = m_deviceInfo ? textOf(*m_deviceInfo, "serial").trimmed() : QString();
    if (deviceToRevoke.isEmpty()) deviceToRevoke = m_deviceId.value_or(QString());

    // Stays true when no revocation was attempted, as with localOnly or without a token.
    bool revoked = true;
    std::optional<QString> reason;
    if (!localOnly && !deviceToRevoke.isEmpty() && m_token) {
        const auto outcome = co_await waitAtMost(DeviceApi(m_transport).remove(deviceToRevoke), kRevocationLimit);
        if (!outcome || !*outcome) {
            kLog.debug(QStringLiteral("Remote logout cleanup failed"));
            revoked = false;
            reason = QStringLiteral("Server session could not be revoked");
        } else if ((**outcome).code != 0) {
            revoked = false;
            if (!(**outcome).message.trimmed().isEmpty()) reason = (**outcome).message;
        }
    }

    // Memory is cleared before clearStoredSession can suspend, so code that runs meanwhile does
    // not find the old user, devices or orders here. The listeners are told last, after the stores
    // have been dealt with.
    m_currentUser.reset();
    m_token.reset();
    m_deviceId.reset();
    m_restoredUser.reset();
    m_sessionRestored = false;
    syncTokenToTransport();
    m_devices.clear();
    m_orders.clear();
    m_lastGood.clear();
    m_membershipResult.reset();
    m_bonusStatus.reset();
    m_bonusStatusFetchedAt.reset();
    m_authDataLoaded = false;
    m_lastDataFetchAt.reset();
    co_await clearStoredSession();
    setCurrentUser(nullptr, true);
    announceDevices();
    announceOrders();

    // The code is 0 in both cases. After a timeout the message reads "Logged out locally; Server
    // session could not be revoked", and revoked is false.
    Json answer = make(0, revoked ? QStringLiteral("Logout successful")
                                  : QStringLiteral("Logged out locally; ") + reason.value_or(QStringLiteral("server session could not be revoked")));
    // The screen warns when this computer may still be signed in at the service.
    answer["revoked"] = revoked;
    co_return answer;
}

QCoro::Task<Json> ApiService::sendDeletionCode(std::optional<Json> descriptor, QString email, QString password) {
    auto answer = co_await AuthApi(m_transport).deleteAccount(accountDeletionRequest(email, std::nullopt, password, descriptor, std::nullopt));
    if (!answer) co_return make(500, QStringLiteral("Failed to send verification code: ") + answer.error().message);
    if (answer->code == 401 && answer->message.toLower().contains(QLatin1String("verification"))) {
        co_return make(0, QStringLiteral("Verification code sent to your email"), Json{{"verification_required", true}});
    }
    if (answer->code != 0) co_return make(answer->code, messageOr(*answer, "Failed to send verification code"));
    co_return make(0, messageOr(*answer, "Verification code sent"), Json{{"verification_required", true}});
}

QCoro::Task<Json> ApiService::deleteAccount(std::optional<Json> descriptor, QString email, QString password, QString code) {
    auto answer = co_await AuthApi(m_transport).deleteAccount(accountDeletionRequest(email, std::nullopt, password, descriptor, code));
    if (!answer) co_return make(500, QStringLiteral("Account deletion error: ") + answer.error().message);
    if (answer->code != 0) co_return make(answer->code, messageOr(*answer, "Account deletion failed"));
    // Only the local part is run: the service has just deleted the account, so no revocation is
    // requested.
    co_await logout(true);
    co_return make(0, QStringLiteral("Account deleted successfully"), answer->data.value_or(Json(nullptr)));
}

QCoro::Task<Json> ApiService::deleteUsernameAccount(std::optional<Json> descriptor, QString password, QString username) {
    // A single request without a code deletes the account. Mind the order: this method takes the
    // password first, accountDeletionRequest the username, and a swap of the two would still
    // compile.
    auto answer = co_await AuthApi(m_transport).deleteAccount(accountDeletionRequest(std::nullopt, username, password, descriptor, std::nullopt));
    if (!answer) co_return make(500, QStringLiteral("Account deletion error: ") + answer.error().message);
    if (answer->code != 0) co_return make(answer->code, messageOr(*answer, "Account deletion failed"));
    co_await logout(true);
    co_return make(0, QStringLiteral("Account deleted successfully"), answer->data.value_or(Json(nullptr)));
}

// Runs one load at a time. A second caller waits until the flag falls and then gets code 0 however
// the load ended, so the outcome has to be read from the members.
QCoro::Task<Json> ApiService::loadAuthenticatedData(bool quick) {
    if (m_authDataLoading) {
        while (m_authDataLoading) co_await Clock::instance().sleep(kLoadPoll);
        co_return make(0, QStringLiteral("Already loading"));
    }
    if (m_authDataLoaded && isFresh()) co_return make(0, QStringLiteral("Using cached auth data"));
    loadStoredSession();
    syncTokenToTransport();
    if (!m_token) co_return make(401, QStringLiteral("Not authenticated"));

    // No suspension lies between the test of this flag and this line, so a second caller on the
    // same thread cannot slip in between.
    m_authDataLoading = true;
    // QCoro tasks start as soon as they are created, so both requests run side by side and the
    // wait is for the slower one, not for the sum.
    auto memberRequest = MembershipApi(m_transport).get(quick);
    auto bonusRequest = BonusApi(m_transport).list(quick);
    auto member = co_await std::move(memberRequest);
    auto bonus = co_await std::move(bonusRequest);
    // Lowered before the answers are judged, because each return below must leave the flag down
    // for the waiting callers.
    m_authDataLoading = false;

    const auto held = [this] {
        return Json{{"membership", m_membershipResult.value_or(Json(nullptr))}, {"bonusStatus", m_bonusStatus.value_or(Json(nullptr))}};
    };
    // One failed request discards the other's answer too, and if both fail, the membership error
    // is the one reported. Data held from earlier goes along with the 500, if there is some.
    if (!member || !bonus) {
        const QString text = QStringLiteral("Failed to load authenticated data: ") + (!member ? member.error() : bonus.error()).message;
        if (!m_membershipResult && !m_bonusStatus) co_return make(500, text);
        co_return make(500, text + QStringLiteral(". Using cached data."), held());
    }
    if ((member->isRateLimited() || bonus->isRateLimited()) && (m_membershipResult || m_bonusStatus)) {
        co_return make(429, kRateLimited, held());
    }
    if (member->code == 0) {
        m_membershipResult = Json{{"code", 0}, {"message", model::str(member->message)}, {"data", member->data ? member->data->toJson() : Json(nullptr)}};
    }
    if (bonus->code == 0) {
        Json bonuses = Json::array();
        for (const auto& item : bonus->data.value_or(QList<Bonus>())) bonuses.push_back(item.toJson());
        // The same form goes into the preferences, and restoreStoredState reads it back into
        // m_bonusStatus, so a change of shape has to allow for copies already stored.
        m_bonusStatus = Json{{"code", 0}, {"message", model::str(bonus->message)}, {"data", {{"bonuses", bonuses}}}};
        if (m_preferences) co_await m_preferences->setString(kBonusKey, QString::fromStdString(m_bonusStatus->dump()));
        m_bonusStatusFetchedAt = Clock::instance().nowUtcMs();
    }
    // Both halves must have succeeded. With membership 0 and bonuses 500 the membership is updated
    // but the fetch time is not, so the next call asks the service again.
    if (member->code == 0 && bonus->code == 0) {
        m_authDataLoaded = true;
        m_lastDataFetchAt = Clock::instance().nowUtcMs();
    }
    co_return make(0, QStringLiteral("Authenticated data loaded"));
}

}  // namespace qm
