#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace qm {

// Packetry's answer to "log:" and a cursor: the cursor to ask with next and the new lines.
struct LogRelayAnswer {
    std::int64_t next = 0;
    QStringList lines;

    bool operator==(const LogRelayAnswer&) const = default;
};

QByteArray logRelayRequest(std::int64_t cursor);
// None unless the bytes are a JSON object with an integer "next" and a list of texts "lines".
std::optional<LogRelayAnswer> parseLogRelayAnswer(const QByteArray& bytes);

}  // namespace qm
