#pragma once

#include <QPlainTextEdit>

namespace qm {

// A multi-line text box in the kit's field look, holding at most `maxLength` characters
// (further typing is refused, a longer paste is cut; text set by the program is not), between `minLines` and `maxLines`
// lines high. With EnterAction::send, Enter emits sendRequested() (Shift+Enter still breaks
// the line); with EnterAction::newLine it breaks the line.
class MultiLineField : public QPlainTextEdit {
    Q_OBJECT
public:
    enum class EnterAction { newLine, send };

    MultiLineField(int maxLength, int minLines, int maxLines, EnterAction enter, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setHint(const QString& hint) { setPlaceholderText(hint); }
    int maxLength() const { return m_maxLength; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void textEdited(const QString& text);
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Characters that still fit, counting the selection as replaced.
    int room() const;
    void applyStyle();
    int heightForLines(int lines) const;

    int m_maxLength;
    int m_minLines;
    int m_maxLines;
    EnterAction m_enter;
};

}  // namespace qm
