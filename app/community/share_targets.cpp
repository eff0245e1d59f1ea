/*
 * Turns referral data into what a share target needs: a message text, a preferred link and an
 * address built from the target's template. Values are percent-encoded as they enter a template,
 * so callers pass plain text. An empty short link means there is none, and both link and message
 * then fall back to the site link.
 */
#include "app/community/share_targets.h"

#include "app/community/referral_links.h"
#include "app/l10n/app_localizations.h"

#include <QUrl>

namespace qm {
namespace {

// Encodes everything that could end or split a query value: "a b&c" becomes "a%20b%26c". The
// result is pure ASCII, so fromLatin1 loses nothing.
QString component(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value, "!~*'()")); }

}  // namespace

const std::map<QString, ShareTargetTemplate>& shareTargetTemplates() {
    static const std::map<QString, ShareTargetTemplate> templates{
        {QStringLiteral("twitter"),
         {QStringLiteral("X (Twitter)"), QStringLiteral("https://x.com/intent/tweet?text={message}"), QStringLiteral("X")}},
        {QStringLiteral("whatsapp"),
         {QStringLiteral("WhatsApp"), QStringLiteral("https://wa.me/?text={message}"), QStringLiteral("WhatsApp")}},
        {QStringLiteral("telegram"),
         {QStringLiteral("Telegram"), QStringLiteral("https://t.me/share/url?url={url}&text={message}"), QStringLiteral("Telegram")}},
        {QStringLiteral("wechat"),
         {QStringLiteral("WeChat"), QStringLiteral("weixin://dl/moments?text={message}"), QStringLiteral("WeChat")}},
        {QStringLiteral("facebook"),
         {QStringLiteral("Facebook"), QStringLiteral("https://www.facebook.com/sharer/sharer.php?u={url}"), QStringLiteral("Facebook")}},
        {QStringLiteral("reddit"),
         {QStringLiteral("Reddit"), QStringLiteral("https://www.reddit.com/submit?url={url}&title={title}"), QStringLiteral("Reddit")}},
    };
    return templates;
}

// The replacements run one after another, yet a message containing "{url}" stays intact, because
// its braces are already encoded when the next one runs. A placeholder the template lacks is
// simply skipped.
QString fillShareTemplate(const QString& urlTemplate, const QString& message, const QString& url, const QString& title) {
    QString filled = urlTemplate;
    filled.replace(QStringLiteral("{message}"), component(message));
    filled.replace(QStringLiteral("{url}"), component(url));
    filled.replace(QStringLiteral("{title}"), component(title));
    return filled;
}

// Strings are trimmed and numbers become their JSON text, so 12345 gives "12345". Other types, and
// the placeholder shown while the code loads, give an empty string, which callers read as no code.
QString cleanReferralCode(const Json& value) {
    QString text;
    if (value.is_string()) text = QString::fromStdString(value.get<std::string>()).trimmed();
    else if (value.is_number()) text = QString::fromStdString(value.dump());
    return text == QLatin1String(kLoadingReferralCode) ? QString() : text;
}

QString preferredShareLink(const ReferralShareInfo& info) { return info.shortLink.isEmpty() ? info.siteLink : info.shortLink; }

QString shareMessageText(const AppLocalizations& texts, const ReferralShareInfo& info) {
    // The longer text takes both links, so it is used only when a short one exists.
    if (!info.shortLink.isEmpty()) return texts.referralShareTextWithDownload(info.code, info.shortLink, info.siteLink);
    return texts.referralShareText(info.code, info.siteLink);
}

}  // namespace qm
