#pragma once

#include "common/async.h"
#include "common/clock.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace qm {

// One answer that identical concurrent reads share: pending while the call that fills it
// runs, or complete from the start with a bootstrap section. Only the first completion counts;
// completing with none tells the waiting calls to send their own requests.
class PrefetchedResponse {
public:
    using Answer = std::optional<nlohmann::ordered_json>;

    PrefetchedResponse(QString key, std::optional<QString> token);
    PrefetchedResponse(QString key, std::optional<QString> token, nlohmann::ordered_json body);

    const QString& key() const { return m_key; }
    const std::optional<QString>& token() const { return m_token; }
    Millis createdAt() const { return m_createdAt; }
    // Made from a bootstrap section rather than by a call of its own.
    bool isPrefetched() const { return m_prefetched; }

    void complete(Answer answer);
    bool isCompleted() const;
    // The answer, or none when `limit` passes first.
    QCoro::Task<std::optional<Answer>> waitAtMost(Millis limit);

private:
    QString m_key;
    std::optional<QString> m_token;
    Millis m_createdAt;
    bool m_prefetched = false;
    Shared<Answer> m_answer;
};

// What a bootstrap call learns of its own exchange: the HTTP status and the decoded object.
struct HttpStatusRecord {
    std::optional<int> status;
    std::optional<nlohmann::ordered_json> body;
};

}  // namespace qm
