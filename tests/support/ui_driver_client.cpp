/*
 * Speaks to the driver over a local socket: each command is sent as one line of JSON, then the
 * call blocks until one line comes back. The commands all pass through ask(), which turns a failed
 * send, silence, malformed JSON or an answer without a true "ok" into an empty optional and keeps
 * the reason in m_lastError. connectTo() has to succeed before them. The waits are built on the
 * same lookups, repeated until they hold or the time is up.
 */
#include "support/ui_driver_client.h"

#include <QTest>

namespace qm::test {

bool UiDriverClient::connectTo(const QString& socketPath, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            m_socket.connectToServer(socketPath);
            if (m_socket.waitForConnected(200)) return true;
            // Drops the failed try: QLocalSocket refuses a new connectToServer() while it is still
            // connecting.
            m_socket.abort();
            return false;
        },
        timeoutMs);
}

std::optional<UiDriverClient::Json> UiDriverClient::ask(const Json& request) {
    // The newline ends the request. dump() without an indent adds none of its own and escapes
    // those inside strings.
    m_socket.write(QByteArray::fromStdString(request.dump()) + '\n');
    if (!m_socket.waitForBytesWritten(5'000)) {
        m_lastError = QStringLiteral("cannot send to the driver");
        return std::nullopt;
    }
    // An answer may arrive in pieces; the 15 s limit holds for each wait for more bytes, not for
    // the whole line.
    while (!m_socket.canReadLine()) {
        if (!m_socket.waitForReadyRead(15'000)) {
            m_lastError = QStringLiteral("no answer from the driver");
            return std::nullopt;
        }
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, which is no
    // object and so fails the check below.
    const Json answer = Json::parse(m_socket.readLine().toStdString(), nullptr, false);
    if (!answer.is_object() || !answer.value("ok", false)) {
        m_lastError = answer.is_object() ? QString::fromStdString(answer.value("error", std::string())) : QStringLiteral("bad answer");
        return std::nullopt;
    }
    return answer;
}

bool UiDriverClient::click(const QString& key) { return ask({{"command", "click"}, {"key", key.toStdString()}}).has_value(); }

bool UiDriverClient::clickAt(const QString& key, double x, double y) {
    return ask({{"command", "click"}, {"key", key.toStdString()}, {"x", x}, {"y", y}}).has_value();
}

bool UiDriverClient::longPress(const QString& key, int holdMs) {
    return ask({{"command", "click"}, {"key", key.toStdString()}, {"holdMs", holdMs}}).has_value();
}

bool UiDriverClient::type(const QString& key, const QString& text) {
    return ask({{"command", "type"}, {"key", key.toStdString()}, {"text", text.toStdString()}}).has_value();
}

bool UiDriverClient::pressKey(const QString& key, Qt::Key code) {
    return ask({{"command", "key"}, {"key", key.toStdString()}, {"code", int(code)}}).has_value();
}

std::optional<QString> UiDriverClient::text(const QString& key) {
    const auto answer = ask({{"command", "find"}, {"key", key.toStdString()}});
    // A view that is not found is a regular answer, so m_lastError keeps its earlier text.
    if (!answer || !answer->value("found", false)) return std::nullopt;
    return QString::fromStdString(answer->value("text", std::string()));
}

int UiDriverClient::count(const QString& keyPrefix) {
    const auto answer = ask({{"command", "count"}, {"key", keyPrefix.toStdString()}});
    // -1 tells a failed request from a count of zero; rowWith() runs no loop for either.
    return answer ? answer->value("count", 0) : -1;
}

QString UiDriverClient::rowKey(const QString& list, int row, const QString& target) {
    const QString key = list + QLatin1Char('#') + QString::number(row);
    return target.isEmpty() ? key : key + QLatin1Char('/') + target;
}

int UiDriverClient::rowWith(const QString& list, const QString& text) {
    const int rows = rowCount(list);
    for (int row = 0; row < rows; ++row) {
        // Costs one request per row. A row without text counts as empty.
        if (this->text(rowKey(list, row)).value_or(QString()).contains(text)) return row;
    }
    return -1;
}

bool UiDriverClient::grab(const QString& path) {
    return ask({{"command", "grab"}, {"path", path.toStdString()}}).has_value();
}

std::optional<UiDriverClient::Json> UiDriverClient::audit() { return ask({{"command", "audit"}}); }

std::optional<QSize> UiDriverClient::resize(QSize size) {
    const auto answer = ask({{"command", "resize"}, {"width", size.width()}, {"height", size.height()}});
    if (!answer) return std::nullopt;
    return QSize(answer->value("width", 0), answer->value("height", 0));
}

bool UiDriverClient::settle(int timeoutMs) {
    // ask() gives up after 15 s of silence, whatever longer time is asked for here.
    return ask({{"command", "settle"}, {"timeoutMs", timeoutMs}}).has_value();
}

std::optional<QRect> UiDriverClient::rect(const QString& key) {
    const auto answer = ask({{"command", "rect"}, {"key", key.toStdString()}});
    if (!answer || !(*answer)["rect"].is_array() || (*answer)["rect"].size() != 4) return std::nullopt;
    const Json& r = (*answer)["rect"];
    return QRect(r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>());
}

bool UiDriverClient::waitFor(const QString& key, int timeoutMs) {
    return QTest::qWaitFor([&] { return exists(key); }, timeoutMs);
}

bool UiDriverClient::waitForText(const QString& key, const QString& expected, int timeoutMs) {
    // A missing text equals no string, not even an empty `expected`.
    return QTest::qWaitFor([&] { return text(key) == expected; }, timeoutMs);
}

}  // namespace qm::test
