#pragma once

#include "common/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

// What the referral page shows while the code is loading.
inline constexpr char kLoadingReferralCode[] = "...";

// Trimmed, the code is neither empty nor the loading placeholder.
bool isValidReferralCode(const QString& code);

// The site root with its empty path segments dropped, then "r" and the trimmed code as
// two more segments when the code is valid.
QString buildReferralSiteLink(const QString& code, const QString& siteRoot);

// "https://<domain>/18978220/<code>" for a short-link domain written as a bare host, with
// a scheme, or with a path; empty for an invalid code or a domain with no usable host.
QString buildReferralShortLink(const QString& code, const QString& domain);

// The first entry that is not blank, trimmed.
std::optional<QString> firstReferralDomain(const QStringList& domains);

// The link a poster's QR code holds: the short link when there is one, else the site link.
QString referralPosterLink(const QString& code, const QString& siteRoot, const QStringList& domains);

// "Referral Code: <code>\n<link>", the label from the catalogue.
QString referralLinkShareText(const QString& label, const QString& code, const QString& link);

// The code as it may stand in a file or gallery name: only [A-Za-z0-9_-], at most 32 of
// them. Codes come from the service; nothing in one may steer where a file goes.
QString fileSafeReferralCode(const QString& code);
QString posterFileName(const QString& code);                  // "quillmoor_referral_<code>.png"
QString posterGalleryName(const QString& code, qint64 nowMs);  // "quillmoor_referral_<code>_<ms>"

// The "days" of the first "refer_bonus" map as a real number; 1 without one.
double posterBonusDays(const Json& bonuses);
// The whole days the poster states, the fraction dropped; 0 when no whole number holds them.
qint64 posterWholeDays(double days);

}  // namespace qm
