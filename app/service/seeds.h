#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

// The two fixed labels around a seed's own label in an endpoint host.
struct SeedHost {
    QString firstLabel;
    QString topLevelDomain;
};

// A seed line and the endpoint built from it.
struct DiscoverySeed {
    QString seed;
    QString base;
    friend bool operator==(const DiscoverySeed&, const DiscoverySeed&) = default;
};

inline constexpr int kSeedPoolMaxLines = 64;
inline constexpr int kSeedPoolMaxChars = 4096;

// The DNS label a seed line holds (standard base64 of strict UTF-8), when it is a valid label.
std::optional<QString> seedLabel(const QString& line);
bool isValidSeed(const QString& line);
// "https://" + first label + "." + seed label + "." + top-level domain + "/v1". The label is
// checked and set as the URL's host, so no seed can change the host or the path.
std::optional<QString> decodeSeed(const QString& line, const SeedHost& host);
// The lines of a text split at "\r\n" or "\n", trimmed, without empty ones.
QStringList seedLines(const QString& text);
bool isSeedPoolBody(const QString& text);
// A seed source's answer body: its text, trimmed, when it holds a valid seed.
std::optional<QString> readSeedFile(QByteArrayView body);
// The valid seeds, keeping the file's last lines within 64 lines and 4096 characters.
std::optional<QString> parseSeedPool(const QString& text);
// A seed file's lines, last line first.
QStringList contentCandidates(const QString& content);
// The stored pool's lines that are not built-in seeds, last line first.
QStringList persistedPoolCandidates(const QString& storedPool, const QStringList& builtInSeeds);

}  // namespace qm
