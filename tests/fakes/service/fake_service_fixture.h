#pragma once

#include "tests/fakes/service/fake_service.h"

#include <gtest/gtest.h>

namespace qm::test {

// Fails the running test once for each request the fake service had no route for.
inline void expectOnlyKnownRequests(const FakeService& service) {
    for (const auto& request : service.unexpectedRequests()) {
        ADD_FAILURE() << "The fake service got a request it does not know: " << request.method.toStdString() << ' '
                      << request.path.toStdString() << " (host " << request.host.toStdString() << ')';
    }
}

// A test with a fresh fake service; unknown requests fail it at the end.
class FakeServiceFixture : public testing::Test {
protected:
    void TearDown() override { expectOnlyKnownRequests(service); }

    FakeService service;
};

}  // namespace qm::test
