#pragma once

#include "platform/toolkit/channel_error.h"
#include "platform/toolkit/value.h"

namespace qm::toolkit {

// The outcome of invoking a method: the handler's value, its error, its word that it does
// not serve the method, or no handler on the channel at all. The last one is kept apart
// because only it means "the other side is not set up yet".
class MethodResult {
public:
    enum class Kind { Success, Error, NotImplemented, MissingHandler };

    // Success with null, as success() gives.
    MethodResult() = default;

    static MethodResult success(Value value = {});
    static MethodResult error(ChannelError error);
    static MethodResult notImplemented();
    static MethodResult missingHandler();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    // The answered value; null unless the call succeeded.
    const Value& value() const { return m_value; }
    // The handler's error; empty unless kind() is Error.
    const ChannelError& error() const { return m_error; }

    friend bool operator==(const MethodResult&, const MethodResult&) = default;

private:
    explicit MethodResult(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::Success;
    Value m_value;
    ChannelError m_error;
};

}  // namespace qm::toolkit
