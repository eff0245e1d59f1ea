#pragma once

#include "app/account/code_box.h"
#include "app/account/code_edit_rules.h"

#include <QList>
#include <QWidget>

namespace qm {

// The six-box entry of an e-mailed one-time code: typing moves the focus on, deleting moves
// it back, a pasted code is spread over the boxes. The owner reads `code()`, clears the
// boxes and focuses the first one.
class CodeInput : public QWidget {
    Q_OBJECT
public:
    explicit CodeInput(QWidget* parent = nullptr);

    // The boxes' digits joined in order (shorter than six while boxes are empty).
    QString code() const { return joinedCode(m_boxes); }
    void clear();
    void focusFirst();

    // The focused box's border colour.
    void setAccent(CodeBox::Accent accent);
    // While set, every box has the error border.
    void setHasError(bool hasError);
    bool hasError() const { return m_hasError; }

    QList<CodeBox*> boxes() const { return m_editors; }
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

private:
    void onEdited(int index, const QString& text);
    void show(const CodeBoxes& boxes);
    double naturalWidth() const;
    QRectF dashRect() const;

    CodeBoxes m_boxes;
    QList<CodeBox*> m_editors;
    bool m_hasError = false;
    double m_fit = 1;  // shrinks the row when the width is short
};

}  // namespace qm
