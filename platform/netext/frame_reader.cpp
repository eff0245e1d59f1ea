/*
 * Turns messages into length-prefixed JSON frames and cuts a received byte stream back into
 * messages. A frame is four big-endian length bytes followed by that many bytes of JSON, so {}
 * travels as 00 00 00 02 7B 7D. The reader keeps leftover bytes between calls: after an append,
 * call next until it stops answering Message, since one read may bring several frames or part of
 * one.
 */
#include "platform/netext/frame_reader.h"

#include "common/json.h"
#include "platform/netext/protocol.h"

#include <QtEndian>

namespace qm::netext {

QByteArray encodeFrame(const nlohmann::ordered_json& message) {
    // Invalid UTF-8 becomes the replacement character here; the default handler would throw.
    const std::string payload = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (payload.size() > protocol::kMaxFrameBytes) return {};
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), frame.data());
    frame.append(payload.data(), qsizetype(payload.size()));
    return frame;
}

FrameReader::Status FrameReader::next(nlohmann::ordered_json& out, QString& why) {
    if (m_buffer.size() < 4) return Status::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // Checked before waiting for the payload, so an oversized length is refused at once instead of
    // growing the buffer.
    if (length == 0 || length > protocol::kMaxFrameBytes) {
        why = QStringLiteral("frame length %1 outside 1..%2").arg(length).arg(protocol::kMaxFrameBytes);
        return Status::Malformed;
    }
    if (quint64(m_buffer.size()) < 4 + quint64(length)) return Status::NeedMore;
    const char* begin = m_buffer.constData() + 4;
    auto parsed = parseJson(QByteArrayView(begin, qsizetype(length)));
    // Removed only after parsing, because the parsed view points into this buffer.
    m_buffer.remove(0, 4 + qsizetype(length));
    if (!parsed || !parsed->is_object()) {
        why = QStringLiteral("payload is not a JSON object");
        return Status::Malformed;
    }
    auto message = *std::move(parsed);
    const auto version = message.find("v");
    if (version == message.end() || !version->is_number_integer() || version->get<std::int64_t>() != protocol::kProtocolVersion) {
        why = QStringLiteral("missing or unsupported protocol version");
        return Status::Malformed;
    }
    const auto type = message.find("type");
    if (type == message.end() || !type->is_string()) {
        why = QStringLiteral("message without a type");
        return Status::Malformed;
    }
    out = std::move(message);
    return Status::Message;
}

}  // namespace qm::netext
