#pragma once

#include "platform/toolkit/value.h"

#include <QString>

namespace qm::toolkit {

// One call on a method channel: the method's name and its arguments.
struct MethodCall {
    QString method;
    Value arguments;

    friend bool operator==(const MethodCall&, const MethodCall&) = default;
};

}  // namespace qm::toolkit
