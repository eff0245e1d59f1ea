#pragma once

#include "app/shell/kit/app_theme.h"

#include <QLabel>

#include <functional>

namespace qm {

// A plain-text label whose colour is a role of the active theme, kept through theme
// switches. With a line limit the text wraps and its last line ends in an ellipsis.
class ClampedLabel : public QLabel {
    Q_OBJECT
public:
    using ColorRole = std::function<QColor(const AppTheme&)>;

    ClampedLabel(QString text, QFont font, ColorRole color, QWidget* parent = nullptr);

    // Wraps to at most `lines` lines (0: no limit, no wrapping when never set).
    void setMaxLines(int lines);
    void setFullText(QString text);
    const QString& fullText() const { return m_text; }

    bool hasHeightForWidth() const override { return m_maxLines > 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static ColorRole onSurface();
    static ColorRole muted();
    static ColorRole primary();
    static ColorRole fixed(QColor color);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTheme();
    // The text cut to the line limit at `width`, and how many lines it takes.
    std::pair<QString, int> clamped(int width) const;

    QString m_text;
    ColorRole m_color;
    int m_maxLines = 0;
};

}  // namespace qm
