#pragma once

#include "platform/toolkit/method_channel.h"

#include <gtest/gtest.h>

namespace qm::test {

// One row of a channel's agreed answers: the value of a success, the code and message of an error.
struct MethodCase {
    const char* name;
    const char* method;
    toolkit::Value arguments;
    toolkit::MethodResult::Kind kind;
    toolkit::Value value;
    const char* code;
    const char* message;
};

inline void expectAgreedAnswer(const toolkit::MethodResult& result, const MethodCase& c) {
    using Kind = toolkit::MethodResult::Kind;
    ASSERT_EQ(result.kind(), c.kind);
    if (c.kind == Kind::Success) {
        EXPECT_EQ(result.value(), c.value);
    }
    if (c.kind == Kind::Error) {
        EXPECT_EQ(result.error().code, QString::fromUtf8(c.code));
        EXPECT_EQ(result.error().message, QString::fromUtf8(c.message));
        EXPECT_TRUE(result.error().details.isNull());
    }
}

}  // namespace qm::test
