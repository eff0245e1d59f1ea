/*
 * Registers canned API routes on a fake service, with all sample data coming from one function.
 * The single-purpose routes send a sample envelope as their whole body, while the bootstrap route
 * nests one such envelope per requested section. Access depends only on whether the Authorization
 * header starts with "Bearer "; the token itself isn't compared with anything.
 */
#include "tests/fakes/service/api_routes.h"

#include "tests/fakes/service/fake_service.h"

namespace qm::test {
namespace {

using Json = nlohmann::ordered_json;

// These sections are left out of a bootstrap answer when the request has no bearer token.
bool isPerUser(const std::string& section) {
    return section == "user" || section == "member" || section == "bonus" || section == "notices_unread";
}

}  // namespace

// Returns the full envelope of code, message and data. A name that matches no branch keeps data
// null but still gets code 0.
Json sampleSectionBody(const std::string& section) {
    Json data;
    if (section == "ed25519_pub") data = {{"id", "key-1"}, {"key", "MCowBQYDK2VwAyEAsample"}};
    else if (section == "user") data = {{"id", 7}, {"email", "ada@example.test"}, {"status", "active"}};
    else if (section == "member") data = {{"plan", "monthly"}, {"expired_at", "2030-01-01T00:00:00Z"}};
    else if (section == "bonus") data = Json::array();
    else if (section == "notices_unread") data = {{"count", 2}};
    else if (section == "product") data = {{"products", Json::array()}};
    else if (section == "server") data = {{"servers", Json::array()}};
    return {{"code", 0}, {"message", ""}, {"data", data}};
}

void serveKeyCheck(FakeService& service, const QString& host) {
    service.on(Route{"GET", QStringLiteral("/v1/ed25519.pub"), host},
               Answer{.body = QByteArray::fromStdString(sampleSectionBody("ed25519_pub").dump())});
}

void serveBootstrap(FakeService& service) {
    service.on(Route{"POST", QStringLiteral("/v1/bootstrap")}, [](const RecordedRequest& request) {
        const Json body = request.json();
        const bool signedIn = request.header("Authorization").startsWith("Bearer ");
        Json sections = Json::object();
        // A body that isn't an object, or whose "sections" is missing or not an array, yields an
        // empty "sections" object, not an error.
        if (body.is_object() && body.contains("sections") && body["sections"].is_array()) {
            for (const auto& name : body["sections"]) {
                if (!name.is_string()) continue;
                const std::string section = name.get<std::string>();
                // The section is skipped silently, so a guest asking for "user" and "product" gets
                // just "product".
                if (isPerUser(section) && !signedIn) continue;
                // Assigning by key means that a section asked for twice appears once. The inner
                // body is a complete envelope with its own code and data, beside the section's
                // status.
                sections[section] = {{"status", 200}, {"body", sampleSectionBody(section)}};
            }
        }
        return FakeService::json(0, QString(), Json{{"sections", sections}});
    });
}

void serveUser(FakeService& service) {
    service.on(Route{"POST", QStringLiteral("/v1/user")}, [](const RecordedRequest& request) {
        if (!request.header("Authorization").startsWith("Bearer ")) return FakeService::json(401, QStringLiteral("Unauthorized"));
        return Answer{.body = QByteArray::fromStdString(sampleSectionBody("user").dump())};
    });
}

}  // namespace qm::test
