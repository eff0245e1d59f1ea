#pragma once

#include <QUrl>

namespace qm::ui {

// Only web and mail addresses leave the app: any other scheme (file, a custom handler,
// javascript, ...) could make the desktop run or open something the user never chose.
bool isLaunchableUrl(const QUrl& url);

// Hands the address to the desktop's external handler (browser, mail program); false when
// the scheme is not allowed or the desktop did not take it.
class UrlLauncher {
public:
    static bool launch(const QUrl& url);
};

}  // namespace qm::ui
