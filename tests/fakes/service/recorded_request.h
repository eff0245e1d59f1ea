#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <utility>

namespace qm::test {

// One request as the fake service received it, kept for the test to inspect.
struct RecordedRequest {
    QByteArray method;  // "GET", "POST", ...
    QString path;       // without the query
    QUrlQuery query;
    QString host;       // the Host header without its port
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name, compared without letter case; empty when absent.
    QByteArray header(QByteArrayView name) const;
    // The body as JSON; a discarded value when it is not JSON.
    nlohmann::ordered_json json() const;
};

}  // namespace qm::test
