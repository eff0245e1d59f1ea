#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace qm::test {

class FakeService;

// The sample answer the service gives for a bootstrap section ("ed25519_pub", "user",
// "member", "bonus", "notices_unread", "product", "server").
nlohmann::ordered_json sampleSectionBody(const std::string& section);

// GET "/v1/ed25519.pub" answered in the service's shape, on `host` or on every host.
void serveKeyCheck(FakeService& service, const QString& host = {});
// POST "/v1/bootstrap" answering every asked section with status 200 and its sample body;
// per-user sections only when the request carries a bearer token.
void serveBootstrap(FakeService& service);
// POST "/v1/user": the sample user for a bearer token, else 401.
void serveUser(FakeService& service);

}  // namespace qm::test
