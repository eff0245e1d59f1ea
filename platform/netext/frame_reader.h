#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace qm::netext {

QByteArray encodeFrame(const nlohmann::ordered_json& message);  // empty when over the size cap

// Splits a byte stream into protocol messages. Pure: the channel feeds it what it reads.
class FrameReader {
public:
    enum class Status { NeedMore, Message, Malformed };

    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // Message: `out` holds the next message. Malformed: the stream cannot be trusted any more;
    // `why` says what broke.
    Status next(nlohmann::ordered_json& out, QString& why);

private:
    QByteArray m_buffer;
};

}  // namespace qm::netext
