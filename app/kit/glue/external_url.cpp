/*
 * Wraps the launcher's answer in a task, without awaiting anything.
 */
#include "app/kit/glue/external_url.h"

#include "platform/toolkit/ui/url_launcher.h"

namespace qm {

QCoro::Task<bool> openExternalUrl(const QUrl& url) { co_return ui::UrlLauncher::launch(url); }

}  // namespace qm
