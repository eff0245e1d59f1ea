#pragma once

#include "app/service/ticket_models.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace qm {

class ApiProvider;

inline constexpr qsizetype kMaxSeenNoticeIds = 200;

// The preferences key of the ids a pop-up has covered: one list per user, a shared one
// while no user id is known.
QString seenNoticeIdsKeyFor(const std::optional<QString>& userId);
std::optional<QString> noticeUserKeyId(const ApiProvider& provider);
QString seenNoticeIdsKey(const ApiProvider& provider);

// The ids with `notices`' ids appended in order (each id once), cut to the last 200 added.
QStringList withSeenNoticeIds(QStringList seen, const QList<Notice>& notices);
QStringList trimSeenNoticeIds(QStringList seen);

// The unread notices with an id that no pop-up has covered, in the given order.
QList<Notice> unseenNotices(const QList<Notice>& notices, const QStringList& seen);

// The process-wide side of the new-notice pop-up: the seen ids in the preferences (kept in
// memory for a key whose write failed) and the one pop-up check at a time.
class NoticePopupStore {
public:
    // In the order they were added, each once.
    static QStringList loadSeenNoticeIds(const QString& key);
    static QCoro::Task<> saveSeenNoticeIds(QString key, QStringList seen);

    // Shows the newest unseen unread notice once, over `context`; answers true when it did.
    // A check while another runs (from any bell) answers false at once.
    static QCoro::Task<bool> maybeShowNoticePopup(QPointer<QWidget> context, QPointer<ApiProvider> provider);
    static bool popupInProgress();

    // Forgets the in-memory state of the run (each test case starts from a fresh process).
    static void resetProcessState();
};

}  // namespace qm
