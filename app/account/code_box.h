#pragma once

#include <QLineEdit>

namespace qm {

// One box of the code input: a one-line field for a single digit on a filled, bordered box.
class CodeBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CodeBox(QWidget* parent = nullptr);

    // The focused box's border: the primary colour, or the error colour where a mistake costs.
    enum class Accent { primary, error };
    void setAccent(Accent accent);
    void setHasError(bool hasError);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyTheme();

    Accent m_accent = Accent::primary;
    bool m_hasError = false;
};

}  // namespace qm
