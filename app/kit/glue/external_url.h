#pragma once

#include <QCoroTask>
#include <QUrl>

namespace qm {

// Opens the address in the desktop's external handler (browser or mail program), never
// inside the app. Only web and mail addresses are handed over; any other scheme answers false.
QCoro::Task<bool> openExternalUrl(const QUrl& url);

}  // namespace qm
