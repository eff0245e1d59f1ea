/*
 * Decides whether a new-notice pop-up is due and remembers which notices one has covered. A check
 * reads the unread count and the user's seen ids, reloads the notices if nothing unseen is at
 * hand, opens the dialog for the newest and records the ids of the whole unseen batch. Seen ids
 * live in the preferences, with a copy in the process state for a key whose write failed. That
 * state also holds the flag that keeps a second check out until the first one's dialog has closed.
 */
#include "app/community/notice_popup_store.h"

#include "app/community/notice_popup_dialog.h"
#include "app/kit/dialog_body.h"
#include "app/service/api_provider.h"
#include "app/service/key_value_store.h"
#include "common/async.h"
#include "common/log.h"
#include "platform/toolkit/ui/modal_dialog.h"
#include "platform/toolkit/ui/router.h"

#include <QHash>

#include <algorithm>

namespace qm {
namespace {

const Logger kLog(QStringLiteral("[NoticePopup] "));
const QString kSeenIdsKey = QStringLiteral("tarbeck.quillmoor.v1.notice_popup_seen_ids");

struct ProcessState {
    bool popupInProgress = false;
    // The unread count at the last successful reload. After a reload at 3, a check that finds
    // nothing unseen skips the load while the count is still 3, and loads again at 4.
    std::optional<qint64> lastReloadCount;
    QHash<QString, QStringList> memorySeenIds;
};

ProcessState& state() {
    static ProcessState s;
    return s;
}

// Clears the in-progress flag however the check ends, also when its frame is destroyed.
struct PopupInProgress {
    PopupInProgress() { state().popupInProgress = true; }
    ~PopupInProgress() { state().popupInProgress = false; }
    PopupInProgress(const PopupInProgress&) = delete;
    PopupInProgress& operator=(const PopupInProgress&) = delete;
};

QStringList distinct(const QStringList& ids) {
    QStringList out;
    for (const QString& id : ids) {
        if (!out.contains(id)) out << id;
    }
    return out;
}

// The tap can come long after the check, so the widget is tested first. The push is detached
// because a plain callback cannot await it.
void openNotices(QPointer<QWidget> context) {
    if (!context) return;
    if (auto* router = ui::Router::of(context)) detach(router->push(QStringLiteral("/notices")), "notice popup view all");
}

}  // namespace

QString seenNoticeIdsKeyFor(const std::optional<QString>& userId) {
    return userId ? kSeenIdsKey + QLatin1Char('.') + *userId : kSeenIdsKey;
}

// An empty id counts as no user, so the key stays the shared one instead of ending in a bare dot.
std::optional<QString> noticeUserKeyId(const ApiProvider& provider) {
    const QString id = provider.userId();
    if (id.isEmpty()) return std::nullopt;
    return id;
}

QString seenNoticeIdsKey(const ApiProvider& provider) { return seenNoticeIdsKeyFor(noticeUserKeyId(provider)); }

QStringList trimSeenNoticeIds(QStringList seen) {
    // Drops from the front, where the oldest additions stand: of 205 ids, mid(5) keeps the last
    // 200.
    if (seen.size() > kMaxSeenNoticeIds) seen = seen.mid(seen.size() - kMaxSeenNoticeIds);
    return seen;
}

QStringList withSeenNoticeIds(QStringList seen, const QList<Notice>& notices) {
    for (const Notice& notice : notices) {
        if (!seen.contains(notice.id)) seen << notice.id;
    }
    return trimSeenNoticeIds(std::move(seen));
}

QList<Notice> unseenNotices(const QList<Notice>& notices, const QStringList& seen) {
    QList<Notice> fresh;
    for (const Notice& notice : notices) {
        if (!notice.read && !notice.id.isEmpty() && !seen.contains(notice.id)) fresh << notice;
    }
    return fresh;
}

QStringList NoticePopupStore::loadSeenNoticeIds(const QString& key) {
    // A key whose last write failed is newer in memory than in the preferences.
    if (const auto kept = state().memorySeenIds.constFind(key); kept != state().memorySeenIds.cend()) return *kept;
    return distinct(KeyValueStore::shared().getStringList(key).value_or(QStringList()));
}

// Key and list are taken by value, so the coroutine frame owns them while the write is pending.
QCoro::Task<> NoticePopupStore::saveSeenNoticeIds(QString key, QStringList seen) {
    const QStringList kept = trimSeenNoticeIds(std::move(seen));
    auto writing = KeyValueStore::shared().setStringList(key, kept);
    const auto written = co_await std::move(writing);
    if (written) {
        // The preferences are current again, so the next load must not find an older copy in
        // memory.
        state().memorySeenIds.remove(key);
    } else {
        kLog.warning(QStringLiteral("seen notices kept in memory: ") + written.error().message);
        state().memorySeenIds.insert(key, kept);
    }
}

QCoro::Task<bool> NoticePopupStore::maybeShowNoticePopup(QPointer<QWidget> context, QPointer<ApiProvider> provider) {
    if (state().popupInProgress || !context || !provider) co_return false;
    const qint64 count = provider->unreadNoticeCount();
    if (!provider->isAuthenticated() || count <= 0) co_return false;
    // Set before the first suspension, so a second check cannot pass the test above while this one
    // waits.
    const PopupInProgress inProgress;

    const QString key = seenNoticeIdsKey(*provider);
    QStringList seen = loadSeenNoticeIds(key);
    QList<Notice> fresh = unseenNotices(provider->notices(), seen);
    if (fresh.isEmpty() && state().lastReloadCount != count) {
        const bool reloaded = co_await provider->loadNotices();
        if (!provider) co_return false;
        // A failed reload is not recorded, so the next check may try again at the same count.
        if (reloaded) state().lastReloadCount = count;
        fresh = unseenNotices(provider->notices(), seen);
    }
    if (fresh.isEmpty() || !context) co_return false;

    QList<Notice> newestFirst = fresh;
    // Notices created at the same moment keep the provider's order.
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [](const Notice& a, const Notice& b) { return a.created > b.created; });
    const QList<Notice> shown{newestFirst.first()};
    // Four unseen notices give one shown and a count of 3. All four are recorded as seen below, so
    // the other three get no pop-up of their own.
    const int moreCount = int(newestFirst.size()) - 1;
    seen = withSeenNoticeIds(std::move(seen), fresh);

    auto* dialog = noticePopupDialog(shown, [context] { openNotices(context); }, moreCount, context);
    ui::ModalDialog* overlay = ui::ModalDialog::open(context, dialog);
    // Taken now: the dialog may close and go while the ids are written.
    std::optional<QCoro::Task<QVariant>> closing;
    if (overlay) closing = overlay->result();
    auto saving = saveSeenNoticeIds(key, seen);
    co_await std::move(saving);
    // Waiting here keeps the in-progress flag set until the dialog has closed.
    if (closing) co_await *closing;
    co_return true;
}

bool NoticePopupStore::popupInProgress() { return state().popupInProgress; }

void NoticePopupStore::resetProcessState() { state() = ProcessState{}; }

}  // namespace qm
