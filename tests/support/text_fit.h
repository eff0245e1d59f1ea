#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>

namespace qm::test {

// What a plain label's text needs beyond its room, as "needs W x H, has W x H", or an empty text
// when it fits: a wrapped text is held to the label's width and its longest word. The ink
// counts for the height, as a line box may outgrow a short label while its letters show; a
// pixel of rounding either way is no cut.
inline QString labelMisfit(const QLabel& label) {
    constexpr int slack = 1;
    const int margin = label.margin();
    const QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics metrics(label.font());
    const int wrap = label.wordWrap() ? int(Qt::TextWordWrap) : 0;
    const int width = label.wordWrap() ? room.width() : QWIDGETSIZE_MAX;
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextExpandTabs | wrap, label.text());
    const int ink = needed.height() - metrics.height() + metrics.tightBoundingRect(label.text()).height();
    if (needed.width() <= room.width() + slack && ink <= room.height() + slack) return {};
    return QStringLiteral("needs %1 x %2, has %3 x %4").arg(needed.width()).arg(ink).arg(room.width()).arg(room.height());
}

}  // namespace qm::test
