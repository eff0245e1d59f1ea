#pragma once

#include "app/account/code_edit_rules.h"

#include <QList>
#include <QWidget>

class QLineEdit;

namespace qm {

// The six-box entry of an e-mailed one-time code: typing moves the focus on, deleting moves
// it back, a pasted code is spread over the boxes. The owner reads `code()`, clears the
// boxes and focuses the first one. Each box is a one-line editor for one digit on a filled,
// bordered box that the input paints beneath it.
class CodeInput : public QWidget {
    Q_OBJECT
public:
    explicit CodeInput(QWidget* parent = nullptr);

    // The boxes' digits joined in order (shorter than six while boxes are empty).
    QString code() const { return joinedCode(m_boxes); }
    void clear();
    void focusFirst();

    // The focused box's border: the primary colour, or the error colour where a mistake costs.
    enum class Accent { primary, error };
    void setAccent(Accent accent);
    // While set, every box has the error border.
    void setHasError(bool hasError);
    bool hasError() const { return m_hasError; }

    QList<QLineEdit*> boxes() const { return m_editors; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After every change, with the joined code.
    void codeChanged(const QString& code);
    // Once per edit that leaves all six boxes filled, with the code they show.
    void completed(const QString& code);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited(int index, const QString& text);
    void display(const CodeBoxes& boxes);
    void applyTheme();
    double naturalWidth() const;
    QRectF dashRect() const;

    CodeBoxes m_boxes;
    QList<QLineEdit*> m_editors;
    Accent m_accent = Accent::primary;
    bool m_hasError = false;
    double m_fit = 1;  // shrinks the row when the width is short
};

}  // namespace qm
