#pragma once

#include "common/json.h"

#include <QString>

#include <map>

namespace qm {

class AppLocalizations;

// The links a share carries; the short link may be empty.
struct ReferralShareInfo {
    QString code;
    QString shortLink;
    QString siteLink;
};

struct ShareTargetTemplate {
    QString name;
    QString urlTemplate;  // "{message}", "{url}" and "{title}" are replaced
    QString errorName;
};

// By target id: twitter, whatsapp, telegram, wechat, facebook, reddit.
const std::map<QString, ShareTargetTemplate>& shareTargetTemplates();

// Each value percent-encoded as one URI component, so nothing in a value can add a query
// field or start another placeholder.
QString fillShareTemplate(const QString& urlTemplate, const QString& message, const QString& url, const QString& title);

// None or "..." give the empty text; a text is trimmed; a number reads as its digits.
QString cleanReferralCode(const Json& value);

QString preferredShareLink(const ReferralShareInfo& info);
QString shareMessageText(const AppLocalizations& texts, const ReferralShareInfo& info);

}  // namespace qm
