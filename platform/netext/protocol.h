#pragma once

// The broker's wire protocol, shared by the host's client library, netextd, netextctl and the
// provider library. A frame is a 4-byte big-endian payload length and a JSON object payload.
// Every message carries "v" (kProtocolVersion) and "type"; a request also carries "id", and its
// reply is {"type": "reply", "id", "result"} or {"type": "reply", "id", "error"}.
// A frame that breaks any of these rules closes that one connection.

#include <cstdint>

namespace qm::netext::protocol {

inline constexpr int kProtocolVersion = 1;
inline constexpr std::uint32_t kMaxFrameBytes = 4 * 1024 * 1024;

namespace type {
// Replies to any request.
inline constexpr const char* kReply = "reply";

// App (host) to broker; "hello" must come first and names the app {"bundleId"}.
inline constexpr const char* kHello = "hello";                  // -> {"statuses": [{"configId", "status"}]}
inline constexpr const char* kLoadAll = "loadAll";              // -> {"configurations": [configuration]}
inline constexpr const char* kLoad = "load";                    // {"configId"} -> {"configuration"}
inline constexpr const char* kSave = "save";                    // {"configuration"} -> {"configuration"}
inline constexpr const char* kRemove = "remove";                // {"configId"} -> {}
inline constexpr const char* kStart = "start";                  // {"configId", "options"} -> {}
inline constexpr const char* kStop = "stop";                    // {"configId"} -> {}
inline constexpr const char* kProviderMessage = "providerMessage";  // {"configId", "data"} -> {"data"}
inline constexpr const char* kLastDisconnectError = "lastDisconnectError";  // {"configId"} -> {"error"}
inline constexpr const char* kActivate = "activate";            // {"identifier", "shortVersion", "bundleVersion"} -> {}
inline constexpr const char* kReplacementAction = "replacementAction";  // {"requestId", "replace"} -> {}

// Broker to app, unasked.
inline constexpr const char* kStatusEvent = "status";           // {"configId", "status"}
inline constexpr const char* kActivationEvent = "activation";   // {"requestId", "event", ...}

// Control tool to broker.
inline constexpr const char* kDescribe = "ctl.describe";        // -> {"configurations", "activations"}
inline constexpr const char* kApprove = "ctl.approve";          // {"identifier"} -> {}
inline constexpr const char* kFail = "ctl.fail";                // {"identifier", "code", "description"} -> {}
inline constexpr const char* kDefer = "ctl.defer";              // {"identifier"} -> {}: completes after a restart
inline constexpr const char* kReset = "ctl.reset";              // {"identifier"} -> {}
inline constexpr const char* kAutoApprove = "ctl.autoApprove";  // {"enabled"} -> {}
inline constexpr const char* kSleep = "ctl.sleep";              // -> {}
inline constexpr const char* kWake = "ctl.wake";                // -> {}

// Broker to provider.
inline constexpr const char* kStartTunnel = "startTunnel";      // {"options", "protocol"} -> {}
inline constexpr const char* kStopTunnel = "stopTunnel";        // {"reason"} -> {}
inline constexpr const char* kProviderSleep = "sleep";          // -> {}
inline constexpr const char* kProviderWake = "wake";            // no reply
inline constexpr const char* kAppMessage = "appMessage";        // {"data"} -> {"data"}

// Provider to broker; the reply carries the tunnel descriptor when "descriptor" is true.
inline constexpr const char* kSetTunnelNetworkSettings = "setTunnelNetworkSettings";  // {"settings"} -> {"descriptor"}
}  // namespace type

// Activation events ("event" of kActivationEvent).
namespace activation {
inline constexpr const char* kReplace = "replace";              // {"existing", "replacement"}: answer kReplacementAction
inline constexpr const char* kNeedsApproval = "needsApproval";
inline constexpr const char* kFinished = "finished";            // {"result"}
inline constexpr const char* kFailed = "failed";                // {"error"}
}  // namespace activation

}  // namespace qm::netext::protocol
