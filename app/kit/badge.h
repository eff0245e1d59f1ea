#pragma once

#include "app/kit/text.h"
#include "platform/toolkit/ui/icon.h"

#include <QMarginsF>
#include <QWidget>

class QPainter;

namespace qm {

namespace ui { class AnimationController; }

// How a badge looks: its font, colours (roles of the active theme), padding and corners.
struct BadgeStyle {
    QFont font{};
    Text::ColorOf fill{};
    Text::ColorOf fillEnd{};  // set: the fill runs from `fill` at the leading edge to this at the trailing one
    Text::ColorOf textColor{};
    Text::ColorOf border{};  // set: a ring of `borderWidth` inside the edge
    double borderWidth = 0;
    QMarginsF padding{};
    double radius = -1;  // below 0: fully round ends
    double iconSize = 0;
    double gap = 0;  // between the icon and the text
    QSizeF minimum{};  // a short count stays a disc, an empty badge a dot
};

// The painter: a pill with an optional leading icon (or a spinner in its place) and a text that
// ends in an ellipsis when the pill gets less than its width. Laid out left to right and mirrored
// right to left.
class BadgeView {
public:
    explicit BadgeView(BadgeStyle style) : m_style(std::move(style)) {}

    const BadgeStyle& style() const { return m_style; }
    void setStyle(BadgeStyle style) { m_style = std::move(style); }
    void setText(QString text) { m_text = std::move(text); }
    const QString& text() const { return m_text; }
    void setIcon(ui::Icon icon) { m_icon = icon; }
    // A spinner instead of the icon, turned `phase` (0..1) of the way round; negative: none.
    void setSpinner(double phase) { m_spinner = phase; }

    QSizeF size() const;
    void paint(QPainter& painter, const QRectF& box, Qt::LayoutDirection direction = Qt::LeftToRight) const;
    // The text as it fits `width`.
    QString shownText(double width) const;
    // The room the icon or spinner takes, with its gap to the text.
    double markWidth() const;

private:
    bool hasMark() const { return !m_icon.isNull() || m_spinner >= 0; }

    BadgeStyle m_style;
    QString m_text;
    ui::Icon m_icon;
    double m_spinner = -1;
};

// The host: a badge that repaints on theme switches and spins while busy and shown.
class Badge : public QWidget {
    Q_OBJECT
public:
    explicit Badge(BadgeStyle style, QString text = {}, QWidget* parent = nullptr);

    QString text() const { return m_view.text(); }
    void setText(QString text);
    void setIcon(ui::Icon icon);
    void setStyle(BadgeStyle style);
    void setBusy(bool busy);
    const BadgeView& view() const { return m_view; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void changed();
    void updateSpin();

    BadgeView m_view;
    bool m_busy = false;
    ui::AnimationController* m_spin;
};

// The named looks.
// A tag in `tone` on a faint patch of it: status labels, "Current", bonus days.
BadgeStyle tintedBadgeStyle(Text::ColorOf tone, QFont font, double radius, double tint = 0.12);
// `ink` on a solid pill of `fill`: a word that marks something new.
BadgeStyle solidBadgeStyle(Text::ColorOf fill, Text::ColorOf ink, QFont font);
// White capitals' pill on a gradient from `from` to `to`: a membership state.
BadgeStyle gradientBadgeStyle(Text::ColorOf from, Text::ColorOf to);
// A count on the error colour ringed by the surface: the unread count over a bell.
BadgeStyle countBadgeStyle();
// A small dot in `tone`: something unread.
BadgeStyle dotBadgeStyle(Text::ColorOf tone);

}  // namespace qm
