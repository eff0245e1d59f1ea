#include "app/community/notice_bell.h"

#include "app/community/notice_popup_store.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/kit/active_theme.h"
#include "app/kit/badge.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/icon_button.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/router.h"
#include "platform/toolkit/ui/tooltip.h"

#include <QEvent>
#include <QTimer>

namespace qm {
namespace {

constexpr double kBellIconSize = 22;

std::optional<Millis>& lastUnreadRefreshAt() {
    static std::optional<Millis> at;
    return at;
}

void refreshUnreadCountNow(ApiProvider& provider) {
    lastUnreadRefreshAt() = Clock::instance().monotonic();
    detach(provider.loadUnreadNoticeCount(), "notice bell count");
}

}  // namespace

QString noticeBadgeText(qint64 count) {
    if (count < 1) return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

bool NoticeBell::refreshUnreadCountThrottled(ApiProvider* provider) {
    if (!provider || !provider->isAuthenticated()) return false;
    const Millis now = Clock::instance().monotonic();
    if (const auto& last = lastUnreadRefreshAt(); last && now - *last < kRefreshThrottle) return false;
    refreshUnreadCountNow(*provider);
    return true;
}

NoticeBell::NoticeBell(QWidget* parent)
    : QWidget(parent),
      m_button(new IconButton(QStringLiteral("notice-bell-button"), ui::Icon::material(u"notifications_none"),
                              IconButtonStyle::headerAction(kBellIconSize), {}, this)),
      m_badge(new Badge(countBadgeStyle(), {}, this)) {
    // The pill over the bell's top-right corner.
    m_badge->setObjectName(QStringLiteral("notice-unread-badge"));
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->hide();
    fitToMetrics();
    connect(&ResponsiveMetricsNotifier::instance(), &ResponsiveMetricsNotifier::changed, this, &NoticeBell::fitToMetrics);
    connect(m_button, &QAbstractButton::clicked, this, &NoticeBell::onTapped);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &NoticeBell::draw);
    if (const auto* lifecycle = ui::AppLifecycle::instance()) m_foreground = lifecycle->state() == ui::LifecycleState::resumed;
    ui::addLifecycleObserver(this);
    m_refreshTimer = Clock::instance().repeating(kRefreshInterval, [this] { refreshUnreadCountThrottled(m_provider); });
    retranslate();
    draw();
}

NoticeBell::~NoticeBell() { ui::removeLifecycleObserver(this); }

bool NoticeBell::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) attachProvider();
    if (event->type() == QEvent::LanguageChange) retranslate();
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !std::exchange(m_framed, true)) {
        // After the first frame, not inside it.
        QTimer::singleShot(0, this, &NoticeBell::afterFirstFrame);
    }
    return handled;
}

void NoticeBell::attachProvider() {
    if (m_attached) return;
    auto* provider = findApiProvider(this);
    if (!provider) return;
    m_attached = true;
    m_provider = provider;
    connect(provider, &ApiProvider::changed, this, &NoticeBell::draw);
    draw();
}

void NoticeBell::afterFirstFrame() {
    if (m_provider && m_provider->isAuthenticated()) refreshUnreadCountNow(*m_provider);
}

void NoticeBell::lifecycleStateChanged(ui::LifecycleState state) {
    const bool foreground = state == ui::LifecycleState::resumed;
    if (foreground && !std::exchange(m_foreground, foreground)) {
        refreshUnreadCountThrottled(m_provider);
        return;
    }
    m_foreground = foreground;
}

void NoticeBell::draw() {
    const bool signedIn = m_provider && m_provider->isAuthenticated();
    const qint64 count = m_provider ? m_provider->unreadNoticeCount() : 0;
    const qint64 listLength = m_provider ? m_provider->notices().size() : 0;
    scheduleNoticePopup(signedIn, count, listLength);

    m_count = count;
    const bool unread = count >= 1;
    m_button->setIcon(ui::Icon::material(unread ? u"notifications" : u"notifications_none"));
    IconButtonStyle style = IconButtonStyle::headerAction(kBellIconSize);
    if (unread) style.glyph = role(&ColorScheme::primary);
    m_button->setButtonStyle(std::move(style));
    const QString badge = noticeBadgeText(count);
    m_badge->setText(badge);
    m_badge->resize(m_badge->sizeHint());
    m_badge->setVisible(!badge.isEmpty());
    m_badge->move(width() - m_badge->width(), 0);
    m_badge->raise();
    m_button->setAccessibleDescription(unread ? QString::number(count) : QString());
}

void NoticeBell::fitToMetrics() {
    const int side = m_button->sizeHint().width() + int(2 * kBadgeOverhang);
    setFixedSize(side, side);
    m_button->move(int(kBadgeOverhang), int(kBadgeOverhang));
    m_badge->move(width() - m_badge->width(), 0);
}

void NoticeBell::scheduleNoticePopup(bool signedIn, qint64 count, qint64 listLength) {
    const auto oldCount = std::exchange(m_lastSeenCount, count);
    const auto oldLength = std::exchange(m_lastSeenListLength, listLength);
    const bool grew = !oldCount || *oldCount < count || (oldLength && *oldLength < listLength);
    if (!signedIn || count <= 0 || !grew) return;
    QTimer::singleShot(0, this, [this] {
        detach(NoticePopupStore::maybeShowNoticePopup(this, m_provider), "notice popup");
    });
}

void NoticeBell::onTapped() {
    tapHaptic();
    auto* router = ui::Router::of(this);
    if (!router) return;
    const bool signedIn = m_provider && m_provider->isAuthenticated();
    const QString target = signedIn ? QStringLiteral("/notices") : QStringLiteral("/login");
    detach(router->push(target), "notice bell");
}

void NoticeBell::retranslate() {
    const AppLocalizations* texts = catalogueOf(this);
    const QString label = texts ? texts->notice() : QString();
    ui::Tooltip::attach(m_button, label);
    m_button->setAccessibleName(label);
}

}  // namespace qm
