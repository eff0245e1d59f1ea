#include "app/account/profile_account_card.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/account_display_rules.h"
#include "app/kit/active_theme.h"
#include "app/kit/badge.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_button.h"
#include "app/kit/kit_painting.h"
#include "app/kit/linear_progress.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kRadius = 12;
constexpr double kSideBySide = 420;

// The id line: a tap anywhere on it copies the id.
class IdLine : public QWidget {
public:
    IdLine(const QString& text, std::function<void()> onCopy) : m_onCopy(std::move(onCopy)) {
        setObjectName(QStringLiteral("profile-user-id"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* label = new Text(text, accountFont(11), Text::onSurface(0.7));
        label->setObjectName(QStringLiteral("profile-user-id-text"));
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, 1);
        row->addWidget(new IconButton(QStringLiteral("profile-user-id-copy"), ui::Icon::material(u"content_copy"),
                                      IconButtonStyle::compact(15, 15, role(&ColorScheme::primary)), m_onCopy));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onCopy();
    }

private:
    std::function<void()> m_onCopy;
};

}  // namespace

ProfileAccountCard::ProfileAccountCard(Content content, std::function<void()> onManage, std::function<void()> onCopyId,
                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("profile-membership-card"));
    auto* name = new Text(content.name, accountFont(22, QFont::Bold), Text::onSurface());
    name->setObjectName(QStringLiteral("profile-name"));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* manage = new ui::Button(ui::ButtonKind::text, content.manageLabel);
    manage->setObjectName(QStringLiteral("profile-account-information"));
    manage->setIcon(ui::Icon::material(u"manage_accounts"));
    connect(manage, &ui::Button::clicked, this, [onManage = std::move(onManage)] {
        tapHaptic();
        onManage();
    });
    m_nameLine = new QBoxLayout(QBoxLayout::LeftToRight);
    m_nameLine->setSpacing(12);
    m_nameLine->addWidget(name, 1);
    m_nameLine->addWidget(manage, 0, Qt::AlignLeft);

    auto* account = new Text(content.accountLine, accountFont(12), Text::onSurface(0.8));
    account->setObjectName(QStringLiteral("profile-account-line"));
    account->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    const int padding = int(scaledSpacing(18));
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(int(scaledSpacing(14)));
    column->addLayout(m_nameLine);
    column->addWidget(account);
    column->addWidget(new IdLine(content.idLine, std::move(onCopyId)));
    if (content.membershipLoading) {
        auto* bar = new LinearProgress(thinProgressStyle());
        bar->setObjectName(QStringLiteral("profile-membership-loading"));
        column->addWidget(bar);
    } else if (!content.statusLabel.isEmpty()) {
        const auto [from, to] = statusChipColors(content.statusLabel);
        auto* chip = new Badge(gradientBadgeStyle(Text::fixed(from), Text::fixed(to)), content.statusLabel.toUpper());
        chip->setObjectName(QStringLiteral("profile-status-chip"));
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    auto* registered = new Text(content.registeredLine, accountFont(11), Text::onSurface(0.6));
    registered->setObjectName(QStringLiteral("profile-registered"));
    column->addWidget(registered);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void ProfileAccountCard::resizeEvent(QResizeEvent*) {
    const double line = width() - 2 * scaledSpacing(18);
    const bool sideBySide = line >= kSideBySide * ResponsiveMetrics::textFactor();
    m_nameLine->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void ProfileAccountCard::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, ui::lerpColor(colors.surface, colors.primary, 0.04),
             ui::withOpacity(colors.primary, 0.14), 1);
}

}  // namespace qm
