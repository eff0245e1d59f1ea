/*
 * Checks a result type that holds either a value or an error, and the functions that build errors
 * of each kind. Values and errors convert to a result implicitly, and a caller tests the result
 * before it reads either side.
 */
#include "common/result.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qm::Error;
using qm::Result;

Result<int> half(int n) {
    // An odd number takes the error path: half(3) fails with "odd: 3", while half(8) gives 4.
    if (n % 2) return Error::format(QStringLiteral("odd: %1").arg(n));
    return n / 2;
}

TEST(ResultTest, HoldsAValueOrAnError) {
    const auto ok = half(8);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok.has_value());
    EXPECT_EQ(*ok, 4);
    EXPECT_EQ(ok.value(), 4);
    EXPECT_EQ(ok.value_or(-1), 4);

    const auto bad = half(3);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), Error::format(QStringLiteral("odd: 3")));
    EXPECT_EQ(bad.value_or(-1), -1);
    // Reading the value of a failed result throws, whereas value_or above quietly gives the
    // fallback.
    EXPECT_THROW((void)bad.value(), qm::BadResultAccess);
}

TEST(ResultTest, ConvertsFromValuesOfOtherTypesAndMovesOutOnlyTypes) {
    const Result<QString> text = QStringLiteral("abc");
    EXPECT_EQ(text->size(), 3);
    Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
    // A unique_ptr cannot be copied, so the result is dereferenced as an rvalue to move the
    // pointer out.
    auto moved = *std::move(owned);
    EXPECT_EQ(*moved, 7);
    // A default-constructed result is a success holding a default value, not an error.
    const Result<QString> defaulted;
    EXPECT_TRUE(defaulted.has_value());
}

TEST(ResultTest, VoidResultCarriesOnlyAnError) {
    const Result<void> ok;
    EXPECT_TRUE(ok);
    // There is no value to read, so the call serves only to throw on failure.
    EXPECT_NO_THROW(ok.value());
    const Result<void> failed = Error::timeout(QStringLiteral("Request timeout"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, Error::Kind::Timeout);
    EXPECT_THROW(failed.value(), qm::BadResultAccess);
}

TEST(ErrorTest, NamedConstructorsSetKindAndCode) {
    struct Case { Error error; Error::Kind kind; int code; };
    // Only an HTTP error carries a code, here the status 503. The others leave it at 0.
    const Case cases[] = {
        {Error::network(QStringLiteral("m")), Error::Kind::Network, 0},
        {Error::timeout(QStringLiteral("m")), Error::Kind::Timeout, 0},
        {Error::http(503, QStringLiteral("m")), Error::Kind::Http, 503},
        {Error::format(QStringLiteral("m")), Error::Kind::Format, 0},
        {Error::cancelled(QStringLiteral("m")), Error::Kind::Cancelled, 0},
        {Error::notFound(QStringLiteral("m")), Error::Kind::NotFound, 0},
        {Error::io(QStringLiteral("m")), Error::Kind::Io, 0},
        {Error::other(QStringLiteral("m")), Error::Kind::Other, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind, c.kind);
        EXPECT_EQ(c.error.code, c.code);
        EXPECT_EQ(c.error.message, QStringLiteral("m"));
    }
}

}  // namespace
