#pragma once

#include "common/result.h"
#include "platform/sharing/share_request.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace qm::sharing {

// The system share sheet of the desktop: a dialog over the window of `context` that shares
// the text (and the files) by copying to the clipboard, or saves the files into a folder
// the person picks (offered first: the pictures folder). It answers done when something was
// copied or saved (with the paths saved), dismissed when the person closed it, and
// unavailable when it went away without an answer (its window closed). It fails when there
// is nothing to share, a file name is not bare, or there is no window to show it on.
class ShareSheet {
public:
    static QCoro::Task<Result<ShareOutcome>> share(QWidget* context, ShareRequest request);

    // The folder the folder dialog opens in: the user's pictures folder.
    static QString startFolder();

    // Asks the person for a folder, opening in `startFolder`; none when they cancel. The
    // default shows a folder dialog without a nested event loop; tests put their own.
    using FolderPicker = std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QString startFolder)>;
    static void setFolderPicker(FolderPicker picker);
};

}  // namespace qm::sharing
