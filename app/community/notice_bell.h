#pragma once

#include "common/clock.h"
#include "platform/toolkit/ui/app_lifecycle.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace qm {

class ApiProvider;
class Badge;
class IconButton;

// The badge's text: empty below 1, the count up to 99, then "99+".
QString noticeBadgeText(qint64 count);

// The bell of the page headers: the unread-notice count of the provider above it, kept
// fresh after the first drawing, every 300 s and on returning to the foreground (all bells
// together at most once a minute on the last two); a tap opens the notices (or the sign-in
// when signed out); a growing count or list announces unseen notices in one pop-up.
class NoticeBell : public QWidget, private ui::LifecycleObserver {
    Q_OBJECT
public:
    static constexpr double kBadgeOverhang = 3;
    static constexpr Millis kRefreshInterval{300'000};
    static constexpr Millis kRefreshThrottle{60'000};

    explicit NoticeBell(QWidget* parent = nullptr);
    ~NoticeBell() override;

    // Process-wide: asks for the count unless any bell asked less than a minute ago;
    // true when it asked.
    static bool refreshUnreadCountThrottled(ApiProvider* provider);

    qint64 shownCount() const { return m_count; }

protected:
    bool event(QEvent* event) override;

private:
    void lifecycleStateChanged(ui::LifecycleState state) override;
    void attachProvider();
    void draw();
    // The bell's box: its button's side, which follows the metrics, and the badge's overhang.
    void fitToMetrics();
    void scheduleNoticePopup(bool signedIn, qint64 count, qint64 listLength);
    void afterFirstFrame();
    void onTapped();
    void retranslate();

    QPointer<ApiProvider> m_provider;
    IconButton* m_button;
    Badge* m_badge;
    Timer m_refreshTimer;
    std::optional<qint64> m_lastSeenCount;
    std::optional<qint64> m_lastSeenListLength;
    qint64 m_count = 0;
    bool m_attached = false;
    bool m_framed = false;
    bool m_foreground = true;
};

}  // namespace qm
