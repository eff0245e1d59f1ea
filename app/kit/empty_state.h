#pragma once

#include "app/kit/card_styles.h"
#include "platform/toolkit/ui/icon.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace qm {

namespace ui { class Button; }

struct EmptyStateStyle {
    ui::CardStyle surface;
    QMarginsF padding;
    double discSize{};  // the tinted circle behind the icon
    double iconSize{};
    double gap{};       // between the disc, the title, the line and the action
    QFont titleFont;
    QFont lineFont;
    QColor discColor;
    QColor iconColor;
    QColor titleColor;
    QColor lineColor;
    int titleLines{};   // the title wraps to this many lines, the last elided
};

EmptyStateStyle emptyStateStyle(const AppTheme& theme);

struct EmptyStateContent {
    std::optional<ui::Icon> icon{};
    QString title{};  // either may be empty
    QString line{};
};

// The painter of an empty state: an outlined box with the icon in a tinted disc, the title and
// one explaining line, all centred. `actionHeight` keeps room under them for a button.
class EmptyStateView {
public:
    EmptyStateView(EmptyStateContent content, EmptyStateStyle style) : m_content(std::move(content)), m_style(std::move(style)) {}

    int heightForWidth(int width, int actionHeight = 0) const;
    void paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction) const;
    // Where the painted words end: the action goes under it.
    double contentBottom(const QRect& rect) const;

private:
    EmptyStateContent m_content;
    EmptyStateStyle m_style;
};

// The host of an empty state: what a list or a section shows when it has nothing, with an
// optional action under the words.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(EmptyStateContent content, QWidget* parent = nullptr);

    const EmptyStateContent& content() const { return m_content; }
    // A tonal button under the words; a tap calls `onTap`.
    ui::Button* setAction(const QString& label, std::function<void()> onTap);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    EmptyStateView view() const;
    void placeAction();

    EmptyStateContent m_content;
    ui::Button* m_action = nullptr;
};

}  // namespace qm
