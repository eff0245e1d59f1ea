#include "app/community/notice_card.h"

#include "app/community/notice_time_text.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/active_theme.h"
#include "app/kit/badge.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>

namespace qm {
namespace {

constexpr double kRadius = 16;
constexpr double kReadOpacity = 0.75;

}  // namespace

NoticeCard::NoticeCard(const Notice& notice, const AppLocalizations& texts, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_read(notice.read), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("notice-card-") + notice.id);
    setCursor(Qt::PointingHandCursor);
    const ColorScheme& colors = ActiveTheme::instance().colors();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(scaledPaddingAll(16).toMargins());
    row->setSpacing(int(scaledSpacing(12)));
    // The bell on a small rounded square: outlined when read, filled and stronger when unread.
    IconDiscStyle bell = tintedDiscStyle(Text::primary(), scaledSpacing(40), 10, scaledIconSize(22), 0.16);
    if (notice.read) {
        bell.fill = Text::primary(0.08);
        bell.tone = [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; };
    }
    row->addWidget(new IconDisc(std::move(bell), ui::Icon::material(notice.read ? u"notifications_none" : u"notifications")), 0,
                   Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(int(scaledSpacing(6)));
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(int(scaledSpacing(8)));
    auto* title = plainLabel(notice.title, kitFont(scaledFontSize(16), notice.read ? QFont::DemiBold : QFont::ExtraBold), colors.onSurface);
    title->setObjectName(QStringLiteral("notice-title"));
    titleRow->addWidget(title, 1);
    if (!notice.read) {
        const Text::ColorOf onPrimary = [](const AppTheme& theme) { return theme.colors.onPrimary; };
        auto* chip = new Badge(solidBadgeStyle(Text::primary(), onPrimary, textFont(TextRole::caption, QFont::Bold)), texts.unread());
        chip->setObjectName(QStringLiteral("notice-unread-") + notice.id);
        titleRow->addWidget(chip, 0, Qt::AlignTop);
    }
    column->addLayout(titleRow);
    auto* content = plainLabel(notice.content, textFont(TextRole::body), notice.read ? colors.onSurfaceVariant : colors.onSurface);
    content->setObjectName(QStringLiteral("notice-content"));
    column->addWidget(content);
    column->addWidget(plainLabel(noticeTimeText(notice, parent), textFont(TextRole::small), ui::withOpacity(colors.onSurfaceVariant, 0.8), LabelOptions().singleLine()));
    row->addLayout(column, 1);
    if (m_read) {
        auto* faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(kReadOpacity);
        setGraphicsEffect(faded);
    }
}

void NoticeCard::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor border = m_read ? ui::withOpacity(colors.outline, 0.2) : ui::withOpacity(colors.primary, 0.5);
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, colors.surface, border, m_read ? 1 : 1.5);
}

void NoticeCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (m_onTap) m_onTap();
}

}  // namespace qm
