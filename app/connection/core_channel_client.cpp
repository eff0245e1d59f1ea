/*
 * Wraps the host's method channel and status channel so that callers get plain answers and one Qt
 * signal. Requests go through invokeBool() or invokeText(), which turn a failed call or an answer
 * of the wrong type into false or none. Status texts from both getTlxStatus() and the event stream
 * pass through readStatus(). The event subscription starts in the constructor and is renewed on a
 * timer while the host has no handler, up to a fixed number of attempts.
 */
#include "app/connection/core_channel_client.h"

#include "common/base64.h"
#include "common/log.h"
#include "common/utf8.h"
#include "platform/toolkit/event_channel.h"
#include "platform/toolkit/method_channel.h"

namespace qm {

using toolkit::Value;

namespace {

const Logger kLog(QStringLiteral("[TlxProvider] "));

// A newer host may send a status this build does not know: it is passed on as it came, and
// noted so the log explains why the tunnel reads as unknown.
ReportedTunnelStatus readStatus(QString text) {
    if (!isTunnelStatusText(text)) kLog.warning(QStringLiteral("status not known here, passed on as it came: ") + text);
    return ReportedTunnelStatus::read(std::move(text));
}

}  // namespace

// The first subscription is made in the body, once m_messenger is bound and the later members have
// their initial values, because subscribeStatus() uses both.
CoreChannelClient::CoreChannelClient(toolkit::BinaryMessenger& messenger, QObject* parent)
    : QObject(parent), m_core(std::make_unique<toolkit::MethodChannel>(kCoreChannel, messenger)), m_messenger(messenger) {
    subscribeStatus(0);
}

// Defined here, where MethodChannel and EventSubscription are complete types; the header just
// declares them, and the unique_ptr members cannot delete an incomplete type.
CoreChannelClient::~CoreChannelClient() = default;

QCoro::Task<bool> CoreChannelClient::invokeBool(QString method, Value arguments) {
    const auto result = co_await m_core->invokeMethod(std::move(method), std::move(arguments));
    // A failed call, a null and an answer that is not a boolean read alike as false.
    co_return result.isSuccess() && result.value().boolean().value_or(false);
}

QCoro::Task<std::optional<QString>> CoreChannelClient::invokeText(QString method) {
    const auto result = co_await m_core->invokeMethod(std::move(method));
    if (!result.isSuccess()) co_return std::nullopt;
    co_return result.value().string();
}

QCoro::Task<bool> CoreChannelClient::checkTlxPermission() {
    return invokeBool(QStringLiteral("checkTlxPermission"), {});
}

QCoro::Task<bool> CoreChannelClient::requestTlxPermission() {
    return invokeBool(QStringLiteral("requestTlxPermission"), {});
}

QCoro::Task<bool> CoreChannelClient::startTlx(QString config) {
    const auto bytes = decodeBase64(QStringView(config));
    if (!bytes) co_return false;
    auto json = decodeUtf8(*bytes);
    if (!json) co_return false;
    Value::Map arguments;
    arguments.emplace(QString::fromLatin1("config"), std::move(*json));
    co_return co_await invokeBool(QString::fromLatin1("startTlx"), std::move(arguments));
}

QCoro::Task<bool> CoreChannelClient::stopTlx() {
    return invokeBool(QStringLiteral("stopTlx"), {});
}

QCoro::Task<ReportedTunnelStatus> CoreChannelClient::getTlxStatus() {
    const auto text = co_await invokeText(QStringLiteral("getTlxStatus"));
    // None covers both a failed call and an answer that is not text, so a host without a usable
    // answer reads as stopped.
    if (!text) co_return ReportedTunnelStatus::of(TunnelStatus::stopped);
    co_return readStatus(*text);
}

QCoro::Task<std::optional<QString>> CoreChannelClient::getLogFilePath() {
    return invokeText(QStringLiteral("getLogFilePath"));
}

QCoro::Task<bool> CoreChannelClient::pullProviderLog() {
    return invokeBool(QStringLiteral("pullProviderLog"), {});
}

QCoro::Task<std::optional<QString>> CoreChannelClient::getRuleSetDir() {
    return invokeText(QStringLiteral("getRuleSetDir"));
}

QCoro::Task<bool> CoreChannelClient::selectOutbound(QString groupTag, QString outboundTag) {
    return invokeBool(QStringLiteral("selectOutbound"),
                      Value::Map{{QStringLiteral("groupTag"), std::move(groupTag)}, {QStringLiteral("outboundTag"), std::move(outboundTag)}});
}

QCoro::Task<QString> CoreChannelClient::getDistributionChannel() {
    co_return (co_await invokeText(QStringLiteral("getDistributionChannel"))).value_or(QStringLiteral("appstore"));
}

// The flag is separate from the value because none is itself an answer to keep. It is set after
// the await, so calls that overlap the first one ask the host as well.
QCoro::Task<std::optional<QString>> CoreChannelClient::getRuleSetDirCached() {
    // A copy: QCoro moves from a member handed to co_return.
    if (m_ruleSetDirAsked) co_return std::optional<QString>(m_ruleSetDir);
    auto dir = co_await getRuleSetDir();
    m_ruleSetDir = dir;
    m_ruleSetDirAsked = true;
    co_return dir;
}

void CoreChannelClient::closeStatusEvents() {
    // The subscription stays in place; onStatusMessage() drops what still arrives.
    m_statusClosed = true;
}

void CoreChannelClient::subscribeStatus(int attempt) {
    m_attempt = attempt;
    const toolkit::EventChannel channel(kStatusChannel, m_messenger);
    m_statusSubscription = channel.listen({
        .onEvent = [this](const Value& event) { onStatusMessage(event); },
        .onError = [this](const toolkit::ChannelError& error) { onStatusStreamError(error); },
    });
}

void CoreChannelClient::onStatusMessage(const Value& event) {
    if (m_statusClosed || !event.map()) return;
    // An event is a map such as type "status" with data "STOPPED"; other types are ignored.
    if (event.value(QStringLiteral("type")).string() != QStringLiteral("status")) return;
    if (const auto text = event.value(QStringLiteral("data")).string()) {
        const ReportedTunnelStatus status = readStatus(*text);
        Q_EMIT statusEvent(status.status, status.text);
    }
}

void CoreChannelClient::onStatusStreamError(const toolkit::ChannelError& error) {
    // Only a host that has not set up the channel yet is worth asking again; any other
    // error leaves the subscription as it is.
    if (!error.isMissingHandler() || m_attempt >= kMaxResubscriptions) return;
    m_statusSubscription->cancel();
    // m_attempt moves on when the timer runs subscribeStatus(), not here. With a limit of 10 and a
    // delay of 300 ms, the host is asked 11 times over at least 3 s before the client gives up.
    const int next = m_attempt + 1;
    m_resubscribe = Clock::instance().singleShot(kResubscribeDelay, [this, next] { subscribeStatus(next); });
}

}  // namespace qm
