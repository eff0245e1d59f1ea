/*
 * Runs a share from the request to its outcome. share() checks the request, opens a ShareDialog in
 * a modal overlay and then waits for the overlay's result. The dialog's signals decide how that
 * overlay closes: copying closes it with kDone, saving with the list of written paths, and
 * cancelling with no value. share() turns this value back into a ShareOutcome. Saving runs as a
 * separate detached task, because the folder dialog must be answered while share() is still
 * waiting.
 */
#include "platform/sharing/share_sheet.h"

#include "common/async.h"
#include "platform/sharing/saved_files.h"
#include "platform/sharing/share_dialog.h"
#include "platform/toolkit/ui/modal_dialog.h"
#include "platform/toolkit/ui/overlay_host.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>

#include <memory>

namespace qm::sharing {
namespace {

const QString kDone = QStringLiteral("done");

// Completes with the folder on a choice, and with nothing when the dialog finishes without one or
// is destroyed. The last case matters because the dialog is a child of `parent`: if that is
// deleted first, the waiting caller must still be resumed.
QCoro::Task<std::optional<QString>> pickWithDialog(QWidget* parent, QString startFolder) {
    Shared<std::optional<QString>> picked;
    auto* dialog = new QFileDialog(parent, QStringLiteral("Save to folder"), startFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [picked](const QString& folder) { picked.complete(folder); });
    QObject::connect(dialog, &QDialog::finished, dialog, [picked](int) { picked.complete(std::nullopt); });
    QObject::connect(dialog, &QObject::destroyed, [picked] { picked.complete(std::nullopt); });
    dialog->open();
    co_return co_await picked;
}

// Hands out a reference to the one picker in use, so setFolderPicker() can replace it in place.
// The default is put there on first use.
ShareSheet::FolderPicker& folderPicker() {
    static ShareSheet::FolderPicker picker = &pickWithDialog;
    return picker;
}

// Text for any paste target, and the first image as an image as well.
void copyToClipboard(const ShareRequest& request) {
    // The clipboard takes ownership of this object, so it is not deleted here.
    auto* data = new QMimeData;
    data->setText(request.text);
    for (const SharedFile& file : request.files) {
        if (!file.mimeType.startsWith(QLatin1String("image/"))) continue;
        // A file that claims to be an image but cannot be decoded is passed over, and the search
        // goes on to the next one.
        if (const QImage image = QImage::fromData(file.bytes); !image.isNull()) {
            data->setImageData(image);
            break;
        }
    }
    QGuiApplication::clipboard()->setMimeData(data);
}

// Both parameters are taken by value because the task outlives the signal handler that starts it.
// The QPointer turns null if the dialog is deleted while the folder is being picked.
QCoro::Task<> saveInto(QPointer<ShareDialog> dialog, QList<SharedFile> files) {
    auto picking = folderPicker()(dialog, ShareSheet::startFolder());
    const std::optional<QString> folder = co_await std::move(picking);
    if (!dialog || !folder) co_return;
    const auto saved = saveSharedFiles(*folder, files);
    auto* overlay = ui::ModalOverlay::of(dialog);
    // On failure the overlay stays open with the message in the panel, so share() keeps waiting
    // and the person can choose again or cancel.
    if (!saved) {
        dialog->showProblem(saved.error().message);
        co_return;
    }
    if (overlay) overlay->close(QVariant(*saved));
}

}  // namespace

QString ShareSheet::startFolder() { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); }

// An empty picker restores the default dialog.
void ShareSheet::setFolderPicker(FolderPicker picker) { folderPicker() = picker ? std::move(picker) : &pickWithDialog; }

QCoro::Task<Result<ShareOutcome>> ShareSheet::share(QWidget* context, ShareRequest request) {
    if (request.text.isEmpty() && request.files.isEmpty()) co_return Error::other(QStringLiteral("Nothing to share"));
    // saveSharedFiles() makes the same check, but only after a folder has been picked; here a bad
    // name fails before any dialog appears.
    for (const SharedFile& file : request.files) {
        if (!isBareFileName(file.name)) co_return Error::other(QStringLiteral("Not a file name: ") + file.name);
    }
    if (!ui::OverlayHost::of(context)) co_return Error::other(QStringLiteral("No window to share from"));

    auto* dialog = new ShareDialog(request);
    QObject::connect(dialog, &ShareDialog::copyChosen, dialog, [dialog, request] {
        copyToClipboard(request);
        if (auto* overlay = ui::ModalOverlay::of(dialog)) overlay->close(kDone);
    });
    QObject::connect(dialog, &ShareDialog::saveChosen, dialog,
                     [dialog, files = request.files] { detach(saveInto(dialog, files), "share sheet save"); });
    QObject::connect(dialog, &ShareDialog::cancelChosen, dialog, [dialog] {
        if (auto* overlay = ui::ModalOverlay::of(dialog)) overlay->close();
    });
    ui::ModalDialog* overlay = ui::ModalDialog::open(context, dialog);
    if (!overlay) co_return Error::other(QStringLiteral("No window to share from"));
    // Only a close() says what the person did; an overlay deleted with its window says nothing.
    auto answered = std::make_shared<bool>(false);
    // The flag is shared with the handler, so it stays valid for whichever of the two lives
    // longer. It has to be connected before the wait below, or a close could go unnoticed.
    QObject::connect(overlay, &ui::ModalOverlay::closing, [answered] { *answered = true; });
    auto result = overlay->result();
    const QVariant outcome = co_await std::move(result);
    // A save closes with the paths it wrote, a copy with kDone.
    if (outcome.typeId() == QMetaType::QStringList) co_return ShareOutcome{ShareStatus::done, outcome.toStringList()};
    if (outcome.toString() == kDone) co_return ShareOutcome{ShareStatus::done, {}};
    // Cancel closes without a value, which matches neither case above: the flag is set and the
    // share counts as dismissed. If the overlay went away without closing, the flag is still false
    // and the answer is unavailable.
    co_return ShareOutcome{*answered ? ShareStatus::dismissed : ShareStatus::unavailable, {}};
}

}  // namespace qm::sharing
