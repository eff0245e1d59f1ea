/*
 * Lays out a sheet as one column: a strip for the handle, a header with icon and title, the
 * content and an action area. The child widgets hold only text and controls, while paintEvent
 * draws the rounded background, the handle and two thin rules at positions taken from the finished
 * layout. The constructor's spacings and the painted offsets use the same constants and have to
 * change together. The accent follows the theme unless the caller gave a colour.
 */
#include "app/shell/kit/sheet_body.h"

#include "app/shell/kit/active_theme.h"
#include "app/shell/kit/kit_painting.h"
#include "app/shell/kit/responsive_metrics.h"
#include "app/shell/kit/sheet_action_button.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {

namespace {
constexpr double kTopRadius = 24;
constexpr QSizeF kHandle{40, 4};
constexpr double kAboveHandle = 12;
constexpr double kBelowHandle = 20;
constexpr double kSide = 24;
constexpr double kAboveRule = 24;
}  // namespace

// The initialisers depend on each other: m_title must be declared before m_titleLabel, and
// m_accent before m_icon, whose colour comes from accentColor(). The "this->" is needed because a
// parameter has the same name as that method.
SheetBody::SheetBody(QString title, ui::Icon icon, QWidget* content, SheetActionButton* action,
                     std::optional<QColor> accentColor, QWidget* parent)
    : QWidget(parent),
      m_title(std::move(title)),
      m_accent(accentColor),
      m_header(new QWidget(this)),
      m_actionArea(new QWidget(this)),
      m_titleLabel(new QLabel(m_title)),
      m_icon(new ui::IconView(icon, scaledIconSize(24), this->accentColor())) {
    setObjectName(QStringLiteral("sheet-body"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Reserves 12 + 4 + 20 = 36 pixels for the handle, which is painted and so takes no room in
    // the layout by itself.
    column->addSpacing(int(kAboveHandle + kHandle.height() + kBelowHandle));

    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(int(kSide), 0, int(kSide), 0);
    row->setSpacing(12);
    row->addWidget(m_icon);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFont(kitFont(scaledFontSize(22), QFont::Bold));
    // Lets the layout make the label narrower than its text; otherwise a long title would hold the
    // header open instead of being elided.
    m_titleLabel->setMinimumWidth(1);
    row->addWidget(m_titleLabel, 1);
    column->addWidget(m_header);
    column->addSpacing(int(kAboveRule) + 1);  // the rule is drawn in the last pixel

    column->addWidget(content, 1);

    auto* actionLayout = new QVBoxLayout(m_actionArea);
    // Clear of the system's bottom and side insets, not the top.
    const QMarginsF safe = ui::mediaDataOf(this).safeArea;
    const QMarginsF padding = scaledPaddingAll(16);
    // The extra pixel at the top keeps the action clear of the rule painted along this area's
    // upper edge.
    actionLayout->setContentsMargins(int(padding.left() + safe.left()), int(padding.top()) + 1,
                                     int(padding.right() + safe.right()), int(padding.bottom() + safe.bottom()));
    actionLayout->addWidget(action);
    column->addWidget(m_actionArea);

    applyTheme();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &SheetBody::applyTheme);
}

QColor SheetBody::accentColor() const { return m_accent.value_or(ActiveTheme::instance().colors().primary); }

// The height asked for is the widget's set minimum, not the sum of its contents.
QSize SheetBody::sizeHint() const { return QSize(QWidget::sizeHint().width(), minimumHeight()); }

// The icon and title keep their own colours and are set here; the painted parts read the theme
// again, which is why update() follows.
void SheetBody::applyTheme() {
    m_icon->setColor(accentColor());
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, ActiveTheme::instance().colors().onSurface);
    m_titleLabel->setPalette(palette);
    update();
}

void SheetBody::resizeEvent(QResizeEvent*) {
    // One line that ends in an ellipsis when the title is wider than the header.
    const QFontMetrics metrics(m_titleLabel->font());
    // Shortens the full m_title rather than the label's current text, so the title grows back when
    // the sheet widens.
    m_titleLabel->setText(metrics.elidedText(m_title, Qt::ElideRight, m_titleLabel->width()));
}

void SheetBody::paintEvent(QPaintEvent*) {
    const AppTheme& theme = ActiveTheme::instance().theme();
    const QColor accent = accentColor();
    QPainter p(this);
    paintBox(p, rect(), CornerRadii{kTopRadius, kTopRadius, 0, 0}, theme.pageBackground);
    const QRectF handle((width() - kHandle.width()) / 2, kAboveHandle, kHandle.width(), kHandle.height());
    paintBox(p, handle, kHandle.height() / 2, ui::withOpacity(accent, 0.3));
    // QRect::bottom() is one less than the true edge. A header at 36 that is 30 high has bottom
    // 65, so the rule lies at 65 + 1 + 24 = 90, the last of the 25 pixels reserved below the
    // header.
    const double ruleY = m_header->geometry().bottom() + 1 + kAboveRule;
    p.fillRect(QRectF(0, ruleY, width(), 1), ui::withOpacity(accent, 0.15));
    p.fillRect(QRectF(0, m_actionArea->geometry().top(), width(), 1), ui::withOpacity(theme.colors.outline, 0.1));
}

}  // namespace qm
