#include "tests/fakes/service/demo_routes.h"

#include "tests/fakes/service/fake_service.h"

namespace qm::test {
namespace {

// A stand-in public key: clients only check that it is there.
const nlohmann::ordered_json kPublicKey = {{"id", "demo"}, {"key", "ZGVtby1lZDI1NTE5LXB1YmxpYy1rZXktMzItYnl0ZXM="}};

}  // namespace

void addDemoRoutes(FakeService& service) {
    service.on({"GET", "/v1/ed25519.pub"}, FakeService::json(0, "ok", kPublicKey));

    const nlohmann::ordered_json keySection = {
        {"status", 200},
        {"body", {{"code", 0}, {"message", "ok"}, {"data", kPublicKey}}},
    };
    service.on({"POST", "/v1/bootstrap"}, FakeService::json(0, "ok", {{"sections", {{"ed25519_pub", keySection}}}}));
}

}  // namespace qm::test
