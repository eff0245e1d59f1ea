/*
 * Holds the decisions of endpoint discovery as functions of their arguments: they do no network or
 * file access and take the current time as a parameter. They cover checking the configured
 * endpoint and a server's answer, wording what the log shows, locating the seed file, and keeping
 * the no-bootstrap memory. Input that cannot be used leads to an empty, none or false result, or
 * to an Invalid state with its log line, not to an exception.
 */
#include "app/service/discovery_rules.h"

#include "common/json.h"

#include <QUrl>

namespace qm {

ConfiguredEndpoint validateEndpoint(const QString& configured) {
    const QString text = configured.trimmed();
    if (text.isEmpty()) return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty()) {
        return {ConfiguredEndpoint::State::Invalid, {}, QStringLiteral("Rejected malformed Quillmoor API endpoint")};
    }
    // QUrl gives the scheme in lower case, so "HTTPS" passes as well.
    if (url.scheme() != QLatin1String("https")) {
        return {ConfiguredEndpoint::State::Invalid, {},
                QStringLiteral("Rejected insecure Quillmoor API endpoint; HTTPS is required outside local debug development")};
    }
    QString endpoint = text;
    // The slash goes first so that a path ending in "/v1/" becomes "/v1" and is not extended
    // again; an endpoint without a path just gains "/v1".
    if (endpoint.endsWith(QLatin1Char('/'))) endpoint.chop(1);
    if (!endpoint.endsWith(QLatin1String("/v1"))) endpoint += QStringLiteral("/v1");
    return {ConfiguredEndpoint::State::Valid, endpoint, {}};
}

bool isAuthenticEndpointAnswer(int status, const nlohmann::ordered_json& body) {
    if (status != 200 || !body.is_object()) return false;
    const auto code = body.find("code");
    // JSON numbers compare by value here, so 0.0 passes like 0, but the text "0" does not.
    if (code == body.end() || !code->is_number() || *code != 0) return false;
    const auto message = body.find("message");
    if (message == body.end() || message->is_null()) return false;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) return false;
    const auto id = data->find("id");
    const auto key = data->find("key");
    return id != data->end() && !id->is_null() && key != data->end() && !key->is_null();
}

QString maskAddress(const QString& address) {
    const QStringList parts = address.split(QLatin1Char('.'));
    // Four dotted parts a.b.c.d become "a.b.c.*". Otherwise only the text before the first colon
    // is kept, so an address starting with 2001:db8 becomes "2001:*", and anything else is hidden
    // completely.
    if (parts.size() == 4) return parts.mid(0, 3).join(QLatin1Char('.')) + QStringLiteral(".*");
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0) return QStringLiteral("***");
    return address.left(colon) + QStringLiteral(":*");
}

QString summariseTrace(const QString& body) {
    QString ip, location, colo;
    for (const QString& line : body.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("ip="))) ip = line.mid(3);
        else if (line.startsWith(QLatin1String("loc="))) location = line.mid(4);
        else if (line.startsWith(QLatin1String("colo="))) colo = line.mid(5);
    }
    // Both parts are needed: loc=DE with colo=FRA gives "DE (FRA)", while either one alone falls
    // back to the masked IP.
    if (!location.isEmpty() && !colo.isEmpty()) return location + QStringLiteral(" (") + colo + QLatin1Char(')');
    if (ip.isEmpty()) return QStringLiteral("OK");
    return QStringLiteral("IP: ") + maskAddress(ip);
}

std::optional<QString> networkTypeName(const QList<ConnectionKind>& kinds) {
    // A single none anywhere in the list means no network; otherwise the first kind alone gives
    // the name.
    if (kinds.isEmpty() || kinds.contains(ConnectionKind::none)) return std::nullopt;
    switch (kinds.first()) {
    case ConnectionKind::bluetooth: return QStringLiteral("Bluetooth");
    case ConnectionKind::wifi: return QStringLiteral("WiFi");
    case ConnectionKind::ethernet: return QStringLiteral("Ethernet");
    case ConnectionKind::mobile: return QStringLiteral("Mobile Data");
    case ConnectionKind::vpn: return QStringLiteral("VPN");
    case ConnectionKind::satellite: return QStringLiteral("Satellite");
    case ConnectionKind::other:
    case ConnectionKind::none: break;
    }
    return QStringLiteral("Other");
}

std::optional<SeedFileCoordinates> parseRawContentAddress(const QString& address, const QString& rawContentHost) {
    const QUrl url(address);
    if (!url.isValid() || url.host().compare(rawContentHost, Qt::CaseInsensitive) != 0) return std::nullopt;
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() < 4) return std::nullopt;
    SeedFileCoordinates coordinates{segments[0], segments[1], {}, {}};
    // Both address forms lead to the same place: org/repo/main/a/seed.txt and
    // org/repo/refs/heads/main/a/seed.txt each give the branch "main" and the file "a/seed.txt".
    if (segments.size() >= 5 && segments[2] == QLatin1String("refs") && segments[3] == QLatin1String("heads")) {
        coordinates.branch = segments[4];
        coordinates.file = segments.mid(5).join(QLatin1Char('/'));
    } else {
        coordinates.branch = segments[2];
        coordinates.file = segments.mid(3).join(QLatin1Char('/'));
    }
    return coordinates;
}

NoBootstrapMemory readNoBootstrapMemory(const std::optional<QString>& stored) {
    NoBootstrapMemory memory;
    if (!stored || stored->isEmpty()) return memory;
    const auto doc = parseJson(stored->toUtf8());
    if (!doc || !doc->is_object()) return memory;
    for (const auto& [base, end] : doc->items()) {
        // Entries whose value is not an integer are skipped and the rest are kept, while text that
        // is not a JSON object gives an empty memory.
        if (end.is_number_integer()) memory.insert(QString::fromStdString(base), end.get<qint64>());
    }
    return memory;
}

QString writeNoBootstrapMemory(const NoBootstrapMemory& memory) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (auto it = memory.cbegin(); it != memory.cend(); ++it) doc[it.key().toStdString()] = it.value();
    return QString::fromStdString(doc.dump());
}

// An end more than a day ahead is not honoured, so an entry cannot last very long after the clock
// is set back. At the end time itself the entry is already over.
bool isInForce(qint64 end, qint64 now) { return now < end && end - now <= kDayMs; }

bool isSeedPoolRefreshDue(qint64 lastRefreshMs, qint64 nowMs) {
    const qint64 since = nowMs - lastRefreshMs;
    // A last refresh that lies in the future, as after a clock change, counts as due, and so does
    // one exactly a day old.
    return !(lastRefreshMs > 0 && since >= 0 && since < kDayMs);
}

}  // namespace qm
