/*
 * Places and paints a top bar by hand, without a QLayout. Changes of title, leading view, actions,
 * size, direction or theme all end in layoutTitle(), which reads the style afresh and sets each
 * child's geometry from what is left of the bar. Positions are worked out left to right and
 * mirrored only when they are handed to a child.
 */
#include "platform/toolkit/ui/app_bar.h"

#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace qm::ui {

AppBar::AppBar(const QString& title, QWidget* parent) : QWidget(parent), m_title(new QLabel(this)) {
    // Plain text keeps markup in a title from being interpreted; it is shown as typed.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&KitTheme::instance(), &KitTheme::changed, this, &AppBar::applyStyle);
    applyStyle();
}

void AppBar::setTitle(const QString& title) {
    m_title->setText(title);
    layoutTitle();
}

void AppBar::setLeading(QWidget* leading) {
    // The bar owns its leading view and destroys the old one here; null leaves the bar without
    // one.
    delete m_leading;
    m_leading = leading;
    if (leading) leading->setParent(this);
    layoutTitle();
}

void AppBar::addAction(QWidget* action) {
    action->setParent(this);
    m_actions.append(action);
    layoutTitle();
}

void AppBar::applyStyle() {
    const AppBarStyle& s = KitTheme::instance().styles().appBar;
    m_title->setFont(s.titleFont);
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, s.foreground);
    m_title->setPalette(pal);
    // The theme sets the bar's height, so the parent layout has to ask for sizeHint() again.
    updateGeometry();
    layoutTitle();
    update();
}

QSize AppBar::sizeHint() const {
    return QSize(0, int(KitTheme::instance().styles().appBar.height));
}

void AppBar::resizeEvent(QResizeEvent*) { layoutTitle(); }

void AppBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A direction flip need not bring a resize, so the children are mirrored again here.
    if (event->type() == QEvent::LayoutDirectionChange) layoutTitle();
}

void AppBar::layoutTitle() {
    const AppBarStyle& s = KitTheme::instance().styles().appBar;
    const QRectF area = QRectF(rect()).marginsRemoved(s.padding);
    double left = area.left(), right = area.right();
    if (m_leading) {
        const QSize size = m_leading->sizeHint();
        m_leading->setGeometry(
            visualRect(this, QRect(int(left), int(area.center().y() - size.height() / 2.0), size.width(), size.height())));
        left += size.width() + s.actionsGap;
    }
    // Placed from the right edge inwards, last action first, so they read in the order they were
    // added.
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        const QSize size = (*it)->sizeHint();
        right -= size.width();
        (*it)->setGeometry(
            visualRect(this, QRect(int(right), int(area.center().y() - size.height() / 2.0), size.width(), size.height())));
        right -= s.actionsGap;
    }
    // A centred title keeps equal room on both sides so it sits in the bar's middle.
    if (s.centerTitle) {
        // The wider side sets both margins. In an area from 0 to 400 with left at 56 and right at
        // 304, side is 96, so the title runs from 96 to 304.
        const double side = std::max(left - area.left(), area.right() - right);
        left = area.left() + side;
        right = area.right() - side;
    }
    m_title->setAlignment((s.centerTitle ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    // The label itself aligns a left-aligned title to the right when laid out right to left.
    m_title->setGeometry(visualRect(this, QRectF(left, area.top(), std::max(0.0, right - left), area.height()).toRect()));
}

void AppBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), KitTheme::instance().styles().appBar.background);
}

}  // namespace qm::ui
