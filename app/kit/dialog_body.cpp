/*
 * Lays out a dialog by hand: place() works out a box for each part at a given width, and
 * relayout() applies those boxes to the widgets. The same calculation answers heightForWidth(), so
 * the height asked for and the layout shown agree. Setters create or adopt a part and then call
 * relayout(), as do resizes and direction changes. The text and the added content live in a column
 * inside the scroll area, which takes the height left over by the header and the actions.
 */
#include "app/kit/dialog_body.h"

#include "app/kit/app_scroll_behavior.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_overlay.h"

#include <QEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace qm {
namespace {

int px(double length) { return int(std::lround(length)); }

// What a layout would give it: its hint, within its own limits (a fixed size has no hint).
QSize preferredSize(const QWidget* widget) {
    // The maximum is applied last and so wins over any larger hint. A plain widget without a
    // layout hints (-1, -1), which the minimum size lifts to zero or more.
    return widget->sizeHint().expandedTo(widget->minimumSizeHint()).expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

int heightAt(const QWidget* widget, int width) {
    // A negative answer means the widget has no height of its own for this width, so its preferred
    // height is used instead.
    const int forWidth = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    return forWidth >= 0 ? forWidth : preferredSize(widget).height();
}

}  // namespace

DialogBodyStyle DialogBodyStyle::standard() {
    DialogBodyStyle style;
    style.padding = scaledPaddingOnly(24, 24, 24, 16);
    style.gap = scaledSpacing(16);
    style.headerGap = scaledSpacing(12);
    style.actionGap = scaledSpacing(8);
    style.width = scaledSpacing(400);
    style.titleColor = Text::onSurface();
    style.textColor = Text::onSurface(0.8);
    return style;
}

DialogBodyStyle DialogBodyStyle::centred() {
    // Starts from the standard style, so the gaps and the text role not set below are shared by
    // both.
    DialogBodyStyle style = standard();
    style.alignment = Alignment::centre;
    style.padding = scaledPaddingAll(24);
    style.width = scaledSpacing(360);
    style.titleRole = TextRole::headline;
    style.textColor = Text::muted();
    return style;
}

// m_style is read from here on, because the parameter has been moved from. m_body starts without a
// parent and passes to the scroll area in setWidget(). The scroll area stays hidden until
// relayout() finds something in the body column.
DialogBody::DialogBody(DialogBodyStyle style, QWidget* parent)
    : QWidget(parent), m_style(std::move(style)), m_scroll(new QScrollArea(this)), m_body(new QWidget), m_bodyColumn(new QVBoxLayout(m_body)) {
    setObjectName(QStringLiteral("dialog-body"));
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_bodyColumn->setSpacing(px(m_style.gap));
    m_scroll->setObjectName(QStringLiteral("dialog-body-scroll"));
    m_scroll->setWidget(m_body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyAppScrollBehavior(m_scroll);
    m_scroll->hide();
}

void DialogBody::setIcon(QWidget* icon) {
    // The member already holds the new icon when the old one is deleted. Null removes the icon,
    // and the header then closes up around the gap.
    delete std::exchange(m_icon, icon);
    if (icon) icon->setParent(this);
    relayout();
}

void DialogBody::setTitle(const QString& title) {
    // The label is made on the first call, so a dialog without a title reserves no room for one.
    // Later calls change its text and keep the label, so a pointer from titleLabel() stays valid.
    if (!m_title) {
        m_title = new Text(title, textFont(m_style.titleRole), m_style.titleColor, this);
        m_title->setObjectName(QStringLiteral("dialog-title"));
        m_title->setWordWrap(true);
        const Qt::Alignment across = m_style.alignment == DialogBodyStyle::Alignment::centre ? Qt::AlignHCenter : Qt::AlignLeft;
        m_title->setAlignment(across | Qt::AlignTop);
    }
    m_title->setText(title);
    relayout();
}

Text* DialogBody::setText(const QString& text) {
    if (!m_text) {
        m_text = new Text(text, textFont(m_style.textRole), m_style.textColor);
        m_text->setObjectName(QStringLiteral("dialog-text"));
        m_text->setWordWrap(true);
        const Qt::Alignment across = m_style.alignment == DialogBodyStyle::Alignment::centre ? Qt::AlignHCenter : Qt::AlignLeft;
        m_text->setAlignment(across | Qt::AlignTop);
        // Position 0 keeps the text above the content even when addContent() was called first.
        m_bodyColumn->insertWidget(0, m_text);
    }
    m_text->setText(text);
    relayout();
    return m_text;
}

void DialogBody::addContent(QWidget* content) {
    m_bodyColumn->addWidget(content);
    relayout();
}

void DialogBody::setHeaderAction(QWidget* action) {
    delete std::exchange(m_headerAction, action);
    if (action) action->setParent(this);
    relayout();
}

void DialogBody::addAction(QWidget* action) {
    // The dialog owns its actions and shows them in the order they were added, left to right in a
    // row or top to bottom when stacked.
    action->setParent(this);
    m_actions.append(action);
    relayout();
}

void DialogBody::closeDialog(const QVariant& value) {
    // Does nothing when the body is not inside an overlay.
    if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close(value);
}

// Fills the header boxes relative to the header's own top left corner and returns the height they
// take. Absent parts keep a null box, which place() and relayout() test for.
int DialogBody::headerHeight(int inner, Placement& placement) const {
    const int gap = px(m_style.headerGap);
    const QSize icon = m_icon ? preferredSize(m_icon) : QSize();
    const QSize action = m_headerAction ? preferredSize(m_headerAction) : QSize();
    if (m_style.alignment == DialogBodyStyle::Alignment::centre) {
        int y = 0;
        if (m_icon) {
            placement.icon = QRect((inner - icon.width()) / 2, y, icon.width(), icon.height());
            y += icon.height();
        }
        if (m_title) {
            if (y > 0) y += gap;
            const int titleHeight = heightAt(m_title, inner);
            placement.title = QRect(0, y, inner, titleHeight);
            y += titleHeight;
        }
        // The header action sits in the corner and pushes neither the icon nor the title down; the
        // header just grows if the action is the tallest.
        if (m_headerAction) placement.headerAction = QRect(inner - action.width(), 0, action.width(), action.height());
        // QRect::bottom() is one less than top plus height, hence the 1. For a null box it is -1,
        // so an absent action counts as 0.
        return std::max(y, placement.headerAction.bottom() + 1);
    }
    // The icon and the header action sit on the title's first line.
    const int left = m_icon ? icon.width() + gap : 0;
    const int right = m_headerAction ? action.width() + gap : 0;
    const int titleWidth = std::max(1, inner - left - right);
    const int titleHeight = m_title ? heightAt(m_title, titleWidth) : 0;
    const int firstLine = m_title ? m_title->fontMetrics().height() : 0;
    const int line = std::max({firstLine, icon.height(), action.height()});
    // Centres a height on the first line. With an icon of 40 and a font height of 28 the line is
    // 40: the icon starts at 0 and the title at 6, so a title of two lines, 56 high, ends at 62.
    const auto onLine = [line](int height) { return (line - height) / 2; };
    if (m_icon) placement.icon = QRect(0, onLine(icon.height()), icon.width(), icon.height());
    if (m_title) placement.title = QRect(left, onLine(firstLine), titleWidth, titleHeight);
    if (m_headerAction) placement.headerAction = QRect(inner - action.width(), onLine(action.height()), action.width(), action.height());
    int bottom = 0;
    for (const QRect& box : {placement.icon, placement.title, placement.headerAction}) {
        if (!box.isNull()) bottom = std::max(bottom, box.bottom() + 1);
    }
    return bottom;
}

int DialogBody::actionsHeight(int inner, Placement& placement) const {
    if (m_actions.isEmpty()) return 0;
    const int gap = px(m_style.actionGap);
    // The row is measured in full before any box is placed, because the choice between a row and a
    // stack depends on its total width.
    int rowWidth = 0;
    int rowHeight = 0;
    for (const QWidget* action : m_actions) {
        rowWidth += preferredSize(action).width();
        rowHeight = std::max(rowHeight, preferredSize(action).height());
    }
    rowWidth += gap * int(m_actions.size() - 1);
    // One row at the end while it fits; otherwise (and always when centred) one full-width
    // action under the other, so a long language never pushes one out of view.
    if (m_style.alignment == DialogBodyStyle::Alignment::start && rowWidth <= inner) {
        // Actions 100 and 80 wide with a gap of 8 need 188. In an inner width of 352 they start at
        // 164 and 272, and the last one ends flush at 352.
        int x = inner - rowWidth;
        for (const QWidget* action : m_actions) {
            const QSize size = preferredSize(action);
            placement.actions.append(QRect(x, (rowHeight - size.height()) / 2, size.width(), size.height()));
            x += size.width() + gap;
        }
        return rowHeight;
    }
    int y = 0;
    for (const QWidget* action : m_actions) {
        const int height = heightAt(action, inner);
        placement.actions.append(QRect(0, y, inner, height));
        y += height + gap;
    }
    // Takes off the gap added after the last action; the early return for an empty list guarantees
    // that there was one.
    return y - gap;
}

DialogBody::Placement DialogBody::place(int width, std::optional<int> height) const {
    Placement placement;
    const QMargins padding = m_style.padding.toMargins();
    // At least 1, so that a width smaller than the padding never gives an empty or negative box.
    const int inner = std::max(1, width - padding.left() - padding.right());
    const int gap = px(m_style.gap);
    const int header = headerHeight(inner, placement);
    const int actions = actionsHeight(inner, placement);
    const bool hasBody = m_bodyColumn->count() > 0;
    const int needed = hasBody ? heightAt(m_body, inner) : 0;

    int fixed = padding.top() + header + actions + padding.bottom();
    const int parts = int(header > 0) + int(hasBody) + int(actions > 0);
    // Gaps go between the parts present, so three parts have two. With padding 24 and 16, a header
    // of 28, actions of 40 and a gap of 16, fixed is 108 + 32 = 140. A height of 300 then leaves
    // the body 160.
    fixed += gap * std::max(0, parts - 1);
    const int body = hasBody ? (height ? std::max(0, *height - fixed) : needed) : 0;

    const QPoint origin(padding.left(), padding.top());
    // From here y is counted from below the top padding; the origin adds the padding when a box is
    // moved.
    int y = header > 0 ? header + gap : 0;
    for (QRect* box : {&placement.icon, &placement.title, &placement.headerAction}) {
        if (!box->isNull()) box->translate(origin);
    }
    if (hasBody) {
        placement.body = QRect(0, y, inner, body).translated(origin);
        y += body + gap;
    }
    for (QRect& box : placement.actions) box.translate(origin + QPoint(0, y));
    // When the height given is less than the fixed parts, the body gets 0 and this total is larger
    // than that height.
    placement.height = fixed + body;
    return placement;
}

int DialogBody::heightForWidth(int width) const {
    const int natural = place(width, std::nullopt).height;
    // The cap needs a known window height; without one the natural height stands. A share of 0.6
    // in a window 800 high limits the dialog to 480, and the body scrolls the rest.
    const double window = ui::mediaDataOf(this).size.height();
    if (m_style.maxHeightShare >= 1 || window <= 0) return natural;
    return std::min(natural, int(window * m_style.maxHeightShare));
}

QSize DialogBody::sizeHint() const {
    const int width = px(m_style.width);
    return QSize(width, heightForWidth(width));
}

QSize DialogBody::minimumSizeHint() const {
    const QMargins padding = m_style.padding.toMargins();
    // Just the padding, so that a small window can shrink the dialog below its size hint.
    return QSize(padding.left() + padding.right(), padding.top() + padding.bottom());
}

void DialogBody::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void DialogBody::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) relayout();
}

void DialogBody::relayout() {
    // Comes before the size check so that the parent asks for the new hint even while the dialog
    // has no size. The boxes are then placed at the first resize.
    updateGeometry();
    if (size().isEmpty()) return;
    const Placement placement = place(width(), height());
    // Boxes are worked out left to right; right to left mirrors them.
    const auto put = [this](QWidget* widget, const QRect& box) {
        if (!widget) return;
        // In a dialog 400 wide, a box 40 wide at x 24 moves to x 336 when the direction is right
        // to left.
        widget->setGeometry(QStyle::visualRect(layoutDirection(), rect(), box));
        // setParent() hides a widget, so a part added to a dialog already on screen would
        // otherwise stay invisible.
        widget->show();
    };
    put(m_icon, placement.icon);
    put(m_title, placement.title);
    put(m_headerAction, placement.headerAction);
    m_scroll->setVisible(!placement.body.isNull());
    if (!placement.body.isNull()) put(m_scroll, placement.body);
    // actionsHeight() appends one box for each action in list order, so both lists share their
    // indexes.
    for (qsizetype i = 0; i < m_actions.size(); ++i) put(m_actions[i], placement.actions[i]);
}

}  // namespace qm
