#pragma once

#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;
class QWidget;

namespace qm {

// Whose words a text is. The app's own read in the page's direction. Words a user or the service
// wrote read in their own, set by each paragraph's first strong letter: "Hello." keeps its full
// stop at its end on an Arabic page, and Arabic words read right to left on an English one.
enum class TextOrigin { app, outside };

// Plain text laid out in a width for painter views: wrapped at word boundaries and, with a
// line limit, cut to it with the last line ending in an ellipsis.
struct TextBlock {
    QFont font;
    QStringList lines;
    std::vector<double> lineHeights;  // from the fonts each script falls back to, not only `font`
    // Each line's own direction for outside words; none for the app's own, which take the page's.
    std::vector<Qt::LayoutDirection> lineDirections{};

    double height() const;
    bool isEmpty() const { return lines.isEmpty(); }
    // Each line at the leading edge of `box` (left, or right when `direction` is right to left),
    // whichever way its words read.
    void paint(QPainter& painter, const QRectF& box, const QColor& color, Qt::LayoutDirection direction) const;
};

// The host of a painted view whose height follows its width: layouts ask it for its height at
// the width they give it, and every theme step lays it out and paints it again.
void setUpPaintedHost(QWidget* host);
// Its hints: a usual width (or its own when wider) at the height that width asks for.
QSize paintedSizeHint(const QWidget& host);
QSize paintedMinimumSizeHint(const QWidget& host);

// `maxLines` 0: as many lines as the text needs; 1: one line, elided.
TextBlock layoutText(const QString& text, const QFont& font, double width, int maxLines, TextOrigin origin = TextOrigin::app);

}  // namespace qm
