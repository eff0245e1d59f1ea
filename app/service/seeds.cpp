/*
 * Turns the text of a seed file into endpoint addresses and ordered lists of candidates. Text is
 * split into trimmed lines, and a line counts as a seed when seedLabel can decode it; the pool
 * functions build on that one check. Later lines take precedence: the pool drops its oldest lines
 * first and the candidate lists run from the end.
 */
#include "app/service/seeds.h"

#include "common/base64.h"
#include "common/utf8.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace qm {

std::optional<QString> seedLabel(const QString& line) {
    if (line.isEmpty()) return std::nullopt;
    const auto bytes = decodeBase64(QStringView(line));
    if (!bytes) return std::nullopt;
    const auto text = decodeUtf8(*bytes);
    if (!text) return std::nullopt;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9-]{1,63}$"));
    if (!label.match(*text).hasMatch()) return std::nullopt;
    return *text;
}

bool isValidSeed(const QString& line) { return seedLabel(line).has_value(); }

std::optional<QString> decodeSeed(const QString& line, const SeedHost& host) {
    const auto label = seedLabel(line);
    if (!label) return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // Strict mode refuses a host with characters that are not allowed and leaves it empty, which
    // the check below turns into no result.
    url.setHost(host.firstLabel + QLatin1Char('.') + *label + QLatin1Char('.') + host.topLevelDomain, QUrl::StrictMode);
    url.setPath(QStringLiteral("/v1"));
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

QStringList seedLines(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    QStringList lines;
    for (const QString& line : text.split(lineBreak)) {
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty()) lines << trimmed;
    }
    return lines;
}

bool isSeedPoolBody(const QString& text) {
    const QStringList lines = seedLines(text);
    return std::any_of(lines.begin(), lines.end(), isValidSeed);
}

std::optional<QString> readSeedFile(QByteArrayView body) {
    // Invalid UTF-8 becomes replacement characters here, so damaged bytes spoil their own line and
    // not the whole body.
    const QString text = QString::fromUtf8(body);
    if (!isSeedPoolBody(text)) return std::nullopt;
    return text.trimmed();
}

std::optional<QString> parseSeedPool(const QString& text) {
    QStringList valid;
    for (const QString& line : seedLines(text)) {
        if (isValidSeed(line)) valid << line;
    }
    if (valid.isEmpty()) return std::nullopt;
    QStringList kept;
    int total = 0;
    for (auto it = valid.crbegin(); it != valid.crend() && kept.size() < kSeedPoolMaxLines; ++it) {
        // The 1 is the line break. Lines of 99 characters cost 100 each, so 40 fit (4000) and the
        // next would make 4100. Stopping here, not skipping, keeps an unbroken run of the last
        // valid seeds.
        if (total + it->size() + 1 > kSeedPoolMaxChars) break;
        total += int(it->size()) + 1;
        kept.prepend(*it);
    }
    return kept.join(QLatin1Char('\n'));
}

QStringList contentCandidates(const QString& content) {
    QStringList lines = seedLines(content);
    std::reverse(lines.begin(), lines.end());
    return lines;
}

QStringList persistedPoolCandidates(const QString& storedPool, const QStringList& builtInSeeds) {
    const auto pool = parseSeedPool(storedPool);
    if (!pool) return {};
    QStringList lines;
    for (const QString& line : seedLines(*pool)) {
        if (!builtInSeeds.contains(line)) lines.prepend(line);
    }
    return lines;
}

}  // namespace qm
