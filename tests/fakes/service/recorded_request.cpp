/*
 * Looks up headers and parses the body of a recorded request on demand, signalling bad input by
 * the returned value, not an exception.
 */
#include "tests/fakes/service/recorded_request.h"

namespace qm::test {

QByteArray RecordedRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

nlohmann::ordered_json RecordedRequest::json() const {
    return nlohmann::ordered_json::parse(body.cbegin(), body.cend(), nullptr, false);
}

}  // namespace qm::test
