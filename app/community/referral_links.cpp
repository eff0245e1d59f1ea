/*
 * Turns a referral code into links, share text and file names, and reads the poster's bonus days
 * out of JSON. The poster link tries a short link on the first non-blank domain and falls back to
 * the site link. Both link builders use the same validity test and encode the trimmed code as a
 * single path segment.
 */
#include "app/community/referral_links.h"

#include <QRegularExpression>
#include <QUrl>

namespace qm {
namespace {

constexpr char kShortLinkPrefix[] = "18978220";
constexpr qsizetype kMaxFileCodeLength = 32;

// A path segment as an address carries it: sub-delimiters, ":" and "@" stay readable.
QString encodedSegment(const QString& segment) {
    // "/", "?" and "#" are not among the characters kept, so a code such as "a/b" becomes "a%2Fb"
    // and cannot add a segment or begin a query.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, "!$&'()*+,;=:@"));
}

}  // namespace

bool isValidReferralCode(const QString& code) {
    const QString trimmed = code.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String(kLoadingReferralCode);
}

QString buildReferralSiteLink(const QString& code, const QString& siteRoot) {
    QUrl root(siteRoot.trimmed());
    // Splitting the encoded path keeps a "%2F" inside its segment; "//a//b/" yields "a" and "b".
    QStringList segments = root.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (isValidReferralCode(code)) segments << QStringLiteral("r") << encodedSegment(code.trimmed());
    // The segments are already encoded, so the path is cleared here and they are appended as plain
    // text below; passing them through the URL again could encode them twice.
    root.setPath(QString());
    QString link = root.toString(QUrl::FullyEncoded | QUrl::RemoveQuery | QUrl::RemoveFragment);
    for (const QString& segment : segments) link += QLatin1Char('/') + segment;
    return link;
}

QString buildReferralShortLink(const QString& code, const QString& domain) {
    if (!isValidReferralCode(code)) return {};
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    static const QRegularExpression tail(QStringLiteral("[/?#].*$"));
    // Lower case comes first because the scheme pattern matches small letters. The scheme must go
    // before the tail, which would otherwise cut at the first slash and leave "https:".
    QString host = domain.trimmed().toLower();
    host.remove(scheme);
    host.remove(tail);
    if (host.isEmpty()) return {};
    // A port, credentials or stray characters leave no host a link can carry.
    QUrl link;
    link.setScheme(QStringLiteral("https"));
    link.setHost(host, QUrl::StrictMode);
    if (!link.isValid() || link.host().isEmpty()) return {};
    return link.toString(QUrl::FullyEncoded) + QLatin1Char('/') + QLatin1String(kShortLinkPrefix) + QLatin1Char('/') +
           encodedSegment(code.trimmed());
}

std::optional<QString> firstReferralDomain(const QStringList& domains) {
    for (const QString& domain : domains) {
        if (const QString trimmed = domain.trimmed(); !trimmed.isEmpty()) return trimmed;
    }
    return std::nullopt;
}

QString referralPosterLink(const QString& code, const QString& siteRoot, const QStringList& domains) {
    // A domain that cleans to nothing gives no short link: the poster then carries the
    // site link rather than an empty QR code.
    if (const auto domain = firstReferralDomain(domains)) {
        // Later domains are not tried when the first non-blank one gives no short link.
        if (QString shortLink = buildReferralShortLink(code, *domain); !shortLink.isEmpty()) return shortLink;
    }
    return buildReferralSiteLink(code, siteRoot);
}

QString referralLinkShareText(const QString& label, const QString& code, const QString& link) {
    return label + QLatin1Char(' ') + code + QLatin1Char('\n') + link;
}

QString fileSafeReferralCode(const QString& code) {
    QString safe;
    for (const QChar c : code) {
        // The limit counts characters kept, not characters read, so dropped ones do not use it up.
        if (safe.size() == kMaxFileCodeLength) break;
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                             u == u'_' || u == u'-';
        if (allowed) safe += c;
    }
    return safe;
}

QString posterFileName(const QString& code) {
    return QStringLiteral("quillmoor_referral_") + fileSafeReferralCode(code) + QStringLiteral(".png");
}

QString posterGalleryName(const QString& code, qint64 nowMs) {
    return QStringLiteral("quillmoor_referral_") + fileSafeReferralCode(code) + QLatin1Char('_') + QString::number(nowMs);
}

double posterBonusDays(const Json& bonuses) {
    if (!bonuses.is_array()) return 1;
    for (const Json& bonus : bonuses) {
        if (!bonus.is_object()) continue;
        const auto name = bonus.find("name");
        // The type is tested before the string is read, since reading another type as a string
        // throws.
        if (name == bonus.end() || !name->is_string() || name->get<std::string>() != "refer_bonus") continue;
        // A "days" that is not a number counts as absent.
        const auto days = readOptionalReal(bonus, "days");
        // The first matching entry decides even without usable days; later ones are not consulted.
        return days && *days ? **days : 1;
    }
    return 1;
}

qint64 posterWholeDays(double days) { return wholeNumber(Json(days)).value_or(0); }

}  // namespace qm
