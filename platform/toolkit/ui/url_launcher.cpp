/*
 * Checks that an address has an allowed scheme and a target before QDesktopServices opens it.
 */
#include "platform/toolkit/ui/url_launcher.h"

#include <QDesktopServices>

namespace qm::ui {

bool isLaunchableUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host; its recipient stands in the path.
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

bool UrlLauncher::launch(const QUrl& url) {
    if (!isLaunchableUrl(url)) return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace qm::ui
