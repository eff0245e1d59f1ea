/*
 * Stacks an optional header over a body of rows, all built once in the constructor, while the card
 * itself paints the box and the rule beneath those widgets. Colours follow the active theme,
 * through applyTheme() for the icon and title and at paint time for the rest; paddings, font and
 * icon size keep their values from construction. The header pointers stay null when their part
 * isn't built, so the later methods test them first.
 */
#include "app/kit/section_card.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace qm {

SectionCard::SectionCard(QString title, const QList<QWidget*>& children, ui::Icon icon, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("section-card"));
    const QMarginsF padding = scaledPaddingAll(16);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The icon is only built inside the header, so an icon given with an empty title isn't shown.
    if (!title.isEmpty()) {
        m_header = new QWidget(this);
        auto* row = new QHBoxLayout(m_header);
        row->setContentsMargins(padding.toMargins());
        row->setSpacing(int(std::lround(scaledSpacing(8))));
        if (!icon.isNull()) {
            m_icon = new ui::IconView(icon, scaledIconSize(18), ActiveTheme::instance().colors().primary);
            row->addWidget(m_icon);
        }
        m_title = new QLabel(title);
        m_title->setTextFormat(Qt::PlainText);
        m_title->setFont(kitFont(scaledFontSize(16), QFont::DemiBold));
        row->addWidget(m_title, 1);
        column->addWidget(m_header);
    }
    auto* body = new QWidget(this);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(padding.toMargins());
    rows->setSpacing(0);
    // Adding a child to the layout makes the body its parent, so the card deletes it.
    for (QWidget* child : children) rows->addWidget(child);
    column->addWidget(body);
    applyTheme();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &SectionCard::applyTheme);
}

void SectionCard::applyTheme() {
    if (m_icon) m_icon->setColor(ActiveTheme::instance().colors().primary);
    if (m_title) {
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::WindowText, ActiveTheme::instance().colors().primary);
        m_title->setPalette(palette);
    }
    update();
}

void SectionCard::paintEvent(QPaintEvent*) {
    const ColorScheme& s = ActiveTheme::instance().colors();
    const QColor line = ui::withOpacity(s.outline, 0.1);
    QPainter p(this);
    paintBox(p, rect(), scaledSpacing(16), s.surface, line, 1);
    // bottom() is the header's last pixel row, so one more is the first row of the body: a header
    // 50 high ends at 49 and the rule fills row 50.
    if (m_header) p.fillRect(QRectF(1, m_header->geometry().bottom() + 1, width() - 2, 1), line);
}

}  // namespace qm
