#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace qm {

// Plain text wrapped to at most `maxLines` lines, the last one cut with an ellipsis when the
// text does not fit. Never rich text: whatever the text holds is drawn as it stands.
class ClampedText : public QWidget {
    Q_OBJECT
public:
    ClampedText(QString text, QFont font, QColor color, int maxLines, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    void setFont(const QFont& font);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The lines as drawn at `width`, the last one elided when the text goes on.
    QStringList linesFor(double width) const;

    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_maxLines;
};

}  // namespace qm
