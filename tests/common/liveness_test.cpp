/*
 * Checks that a watch taken from a token turns dead when that token is destroyed, and that a
 * copied token has a life of its own.
 */
#include "common/liveness.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(LivenessTest, WatchSeesTheOwnerGo) {
    std::optional<qm::LifeToken> owner(std::in_place);
    const auto watch = owner->weak();
    EXPECT_TRUE(watch.alive());
    owner.reset();
    EXPECT_FALSE(watch.alive());
    EXPECT_FALSE(qm::LifeWatch().alive());
}

TEST(LivenessTest, CopyOfAnOwnerLivesOnItsOwn) {
    auto original = std::make_optional<qm::LifeToken>();
    auto copy = std::make_optional<qm::LifeToken>(*original);
    const auto watchOriginal = original->weak();
    const auto watchCopy = copy->weak();
    original.reset();
    EXPECT_FALSE(watchOriginal.alive());
    EXPECT_TRUE(watchCopy.alive());
    *copy = qm::LifeToken();
    // Assigning a fresh token does not end the life of the one assigned to.
    EXPECT_TRUE(watchCopy.alive());
}

}  // namespace
