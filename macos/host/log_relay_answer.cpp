/*
 * Builds the request for log lines from a cursor and checks the answer's shape before any of it is
 * used.
 */
#include "macos/host/log_relay_answer.h"

#include "common/json.h"

namespace qm {

QByteArray logRelayRequest(std::int64_t cursor) { return QByteArrayLiteral("log:") + QByteArray::number(qlonglong(cursor)); }

std::optional<LogRelayAnswer> parseLogRelayAnswer(const QByteArray& bytes) {
    const auto document = parseJson(bytes);
    if (!document || !document->is_object()) return std::nullopt;
    const auto next = document->find("next");
    const auto lines = document->find("lines");
    if (next == document->end() || !next->is_number_integer() || lines == document->end() || !lines->is_array()) return std::nullopt;
    LogRelayAnswer answer{next->get<std::int64_t>(), {}};
    for (const auto& line : *lines) {
        // One entry that is not text refuses the whole answer, so pullProviderLog() keeps its
        // cursor and appends nothing.
        if (!line.is_string()) return std::nullopt;
        answer.lines.append(QString::fromStdString(line.get<std::string>()));
    }
    return answer;
}

}  // namespace qm
