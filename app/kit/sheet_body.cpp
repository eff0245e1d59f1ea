/*
 * Builds a bottom sheet as one vertical column: a blank strip for the handle, the header row, a
 * gap for the rule, the stretching content and the action area. The background, the handle and the
 * two thin lines are no widgets; paintEvent draws them into space the constructor's layout
 * reserves. Both sides take their lengths from the same helper functions, so changing a gap in one
 * place alone would move a line onto its neighbours. Theme changes go through applyTheme, which
 * recolours the children and requests a repaint.
 */
#include "app/kit/sheet_body.h"

#include "app/kit/active_theme.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/button.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/message_bar_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace qm {

namespace {
// Lengths of the sheet, each through scaledSpacing where it is used.
double topRadius() { return scaledSpacing(24); }
QSizeF handleSize() { return {scaledSpacing(40), scaledSpacing(4)}; }
double aboveHandle() { return scaledSpacing(12); }
double belowHandle() { return scaledSpacing(20); }
double side() { return scaledSpacing(24); }
double aboveRule() { return scaledSpacing(24); }

// Content that does not scroll by itself scrolls in the sheet, so that in a short window the
// action stays in view below it.
QWidget* scrolling(QWidget* content) {
    // Content that is a scroll area itself is used as it is, so that no scroll area is nested in
    // another.
    if (qobject_cast<QAbstractScrollArea*>(content)) return content;
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("sheet-body-content"));
    // The content follows the viewport's size and scrolls once its minimum height exceeds it.
    area->setWidgetResizable(true);
    area->setWidget(content);
    applyAppScrollBehavior(area);
    return area;
}
}  // namespace

// The initialisers rely on the member order: the label reads m_title after the parameter was moved
// from, and the icon's colour comes from accentColor(), which needs m_accent already set.
SheetBody::SheetBody(QString title, ui::Icon icon, QWidget* content, Button* action,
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
    column->addSpacing(int(std::lround(aboveHandle() + handleSize().height() + belowHandle())));

    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(int(std::lround(side())), 0, int(std::lround(side())), 0);
    row->setSpacing(int(std::lround(scaledSpacing(12))));
    row->addWidget(m_icon);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFont(kitFont(scaledFontSize(22), QFont::Bold));
    // Without this minimum the label would demand its full text width, and the header could not
    // get narrow enough to elide it.
    m_titleLabel->setMinimumWidth(1);
    row->addWidget(m_titleLabel, 1);
    column->addWidget(m_header);
    column->addSpacing(int(std::lround(aboveRule())) + 1);  // the rule is drawn in the last pixel

    column->addWidget(scrolling(content), 1);

    auto* actionLayout = new QVBoxLayout(m_actionArea);
    // Clear of the system's bottom and side insets, not the top.
    const QMarginsF safe = ui::mediaDataOf(this).safeArea;
    const QMarginsF padding = scaledPaddingAll(16);
    // The extra pixel at the top holds the line that paintEvent draws there. With a padding of 16
    // and a bottom inset of 34, the margins are 17 above and 50 below.
    actionLayout->setContentsMargins(int(padding.left() + safe.left()), int(padding.top()) + 1,
                                     int(padding.right() + safe.right()), int(padding.bottom() + safe.bottom()));
    actionLayout->addWidget(action);
    ui::keepClearOfMessageBars(m_actionArea);
    column->addWidget(m_actionArea);

    applyTheme();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &SheetBody::applyTheme);
}

QColor SheetBody::accentColor() const { return m_accent.value_or(ActiveTheme::instance().colors().primary); }

// The height is the minimum height the widget has at that moment, not the layout's preferred one.
QSize SheetBody::sizeHint() const { return QSize(QWidget::sizeHint().width(), minimumHeight()); }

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
    // Cuts from m_title rather than from the label's text, so widening the sheet brings the lost
    // words back.
    m_titleLabel->setText(metrics.elidedText(m_title, Qt::ElideRight, m_titleLabel->width()));
}

void SheetBody::paintEvent(QPaintEvent*) {
    const AppTheme& theme = ActiveTheme::instance().theme();
    const QColor accent = accentColor();
    QPainter p(this);
    paintBox(p, rect(), CornerRadii{topRadius(), topRadius(), 0, 0}, theme.pageBackground);
    const QSizeF handleBox = handleSize();
    const QRectF handle((width() - handleBox.width()) / 2, aboveHandle(), handleBox.width(), handleBox.height());
    paintBox(p, handle, handleBox.height() / 2, ui::withOpacity(accent, 0.3));
    // QRect::bottom() is the last pixel inside, hence the 1. For a header ending at pixel 65 and a
    // gap of 24, the rule lies at 90, the last of the 25 reserved pixels.
    const double ruleY = m_header->geometry().bottom() + 1 + std::lround(aboveRule());
    p.fillRect(QRectF(0, ruleY, width(), 1), ui::withOpacity(accent, 0.15));
    p.fillRect(QRectF(0, m_actionArea->geometry().top(), width(), 1), ui::withOpacity(theme.colors.outline, 0.1));
}

}  // namespace qm
