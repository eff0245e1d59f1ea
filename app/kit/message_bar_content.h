#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace qm {

// A message action: a label and what pressing it does.
struct MessageAction {
    QString label;
    std::function<void()> onPressed;
};

// One row inside a floating message bar: the kind's icon, the message in at most two
// lines (an ellipsis ends the second) and, when given, a compact action at the end.
class MessageBarContent : public QWidget {
    Q_OBJECT
public:
    MessageBarContent(ui::Icon icon, QColor foreground, QString text, std::optional<MessageAction> action,
                      QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // The action's label area, empty without an action.
    QRectF actionRect() const;

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

    // The message as drawn into `width`: at most two lines, the second elided.
    QStringList visibleLines(double width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont textFont() const;
    QFont actionFont() const;
    double iconSize() const;
    double textWidth(double width) const;

    ui::Icon m_icon;
    QColor m_foreground;
    QString m_text;
    std::optional<MessageAction> m_action;
};

}  // namespace qm
