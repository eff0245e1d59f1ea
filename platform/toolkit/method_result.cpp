/*
 * Builds a MethodResult for each outcome; only success and error fill a field of their own, and
 * the rest keeps its defaults, which matters because equality compares every field.
 */
#include "platform/toolkit/method_result.h"

namespace qm::toolkit {

MethodResult MethodResult::success(Value value) {
    MethodResult result(Kind::Success);
    result.m_value = std::move(value);
    return result;
}

MethodResult MethodResult::error(ChannelError error) {
    MethodResult result(Kind::Error);
    result.m_error = std::move(error);
    return result;
}

MethodResult MethodResult::notImplemented() { return MethodResult(Kind::NotImplemented); }

MethodResult MethodResult::missingHandler() { return MethodResult(Kind::MissingHandler); }

}  // namespace qm::toolkit
