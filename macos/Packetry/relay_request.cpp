/*
 * Reads the cursor out of a log relay request and writes the answer as JSON. The whole message
 * must decode as UTF-8 before the bytes after the four-byte prefix are parsed as a number.
 */
#include "macos/Packetry/relay_request.h"

#include "common/json.h"

#include <QStringDecoder>

#include <charconv>

namespace qm::packetry {

std::optional<qint64> relayCursorOf(const QByteArray& message) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(message);
    if (utf8.hasError() || !text.startsWith(QLatin1String("log:"))) return std::nullopt;
    const QByteArray digits = message.mid(4);
    qsizetype start = digits.startsWith('+') ? 1 : 0;
    if (digits.size() <= start) return std::nullopt;
    qint64 cursor = 0;
    const char* first = digits.constData() + start;
    const char* last = digits.constData() + digits.size();
    // from_chars takes a leading '-' but not '+', and no blanks.
    const auto [end, error] = std::from_chars(first, last, cursor);
    // A number beyond qint64 sets error, and trailing characters leave end short of last.
    // "log:+-5" is refused here, as from_chars would accept the "-5" left after the skipped plus.
    if (error != std::errc() || end != last || (start == 1 && *first == '-')) return std::nullopt;
    return cursor;
}

QByteArray relayAnswer(const RelaySlice& slice) {
    Json lines = Json::array();
    for (const auto& line : slice.lines) lines.push_back(line.toStdString());
    return encodeJson(Json{{"next", slice.next}, {"lines", std::move(lines)}});
}

}  // namespace qm::packetry
