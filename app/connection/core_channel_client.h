#pragma once

#include "common/clock.h"
#include "common/tunnel_status.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace qm::toolkit {
class BinaryMessenger;
class EventSubscription;
class MethodChannel;
struct ChannelError;
class Value;
}  // namespace qm::toolkit

namespace qm {

// App's side of the host's core and status channels. Every call answers a fixed fall-back
// value instead of failing, so no caller ever handles a channel error. The host's status
// texts are read into a TunnelStatus here, where they arrive, and passed on with the text as
// the host wrote it; its events come out as statusEvent().
class CoreChannelClient : public QObject {
    Q_OBJECT
public:
    static inline const QString kCoreChannel = QStringLiteral("com.tarbeck.quillmoor/core");
    static inline const QString kStatusChannel = QStringLiteral("com.tarbeck.quillmoor/status");
    static constexpr int kMaxResubscriptions = 10;
    static constexpr Millis kResubscribeDelay{300};

    // Subscribes to the status channel at once.
    explicit CoreChannelClient(toolkit::BinaryMessenger& messenger, QObject* parent = nullptr);
    ~CoreChannelClient() override;

    QCoro::Task<bool> checkTlxPermission();
    QCoro::Task<bool> requestTlxPermission();
    // `config` is the encoded engine configuration; the host gets its JSON text. Text that is
    // not strict base64 of UTF-8 answers false without a call.
    QCoro::Task<bool> startTlx(QString config);
    QCoro::Task<bool> stopTlx();
    QCoro::Task<ReportedTunnelStatus> getTlxStatus();
    QCoro::Task<std::optional<QString>> getLogFilePath();
    // The host appends the extension's new lines to the log file; true when it did.
    QCoro::Task<bool> pullProviderLog();
    QCoro::Task<std::optional<QString>> getRuleSetDir();
    QCoro::Task<bool> selectOutbound(QString groupTag, QString outboundTag);
    QCoro::Task<QString> getDistributionChannel();

    // The rule-set directory, asked of the host once per run (a none answer is kept too).
    QCoro::Task<std::optional<QString>> getRuleSetDirCached();

    // Ends statusEvent(): nothing is emitted afterwards.
    void closeStatusEvents();
    // How many times the status channel was subscribed again after the host had no handler.
    int resubscriptions() const { return m_attempt; }

Q_SIGNALS:
    // `text` is the host's own, kept for a status the enum does not know.
    void statusEvent(qm::TunnelStatus status, const QString& text);

private:
    QCoro::Task<bool> invokeBool(QString method, toolkit::Value arguments);
    QCoro::Task<std::optional<QString>> invokeText(QString method);
    void subscribeStatus(int attempt);
    void onStatusMessage(const toolkit::Value& event);
    void onStatusStreamError(const toolkit::ChannelError& error);

    std::unique_ptr<toolkit::MethodChannel> m_core;
    toolkit::BinaryMessenger& m_messenger;
    std::unique_ptr<toolkit::EventSubscription> m_statusSubscription;
    int m_attempt = 0;
    Timer m_resubscribe;
    bool m_statusClosed = false;
    bool m_ruleSetDirAsked = false;
    std::optional<QString> m_ruleSetDir;
};

}  // namespace qm
