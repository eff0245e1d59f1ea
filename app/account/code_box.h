#pragma once

#include <QColor>
#include <QLineEdit>

#include <optional>

namespace qm {

// One box of the code input: a one-line field for a single digit on a filled, bordered box.
class CodeBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CodeBox(QWidget* parent = nullptr);

    void setActiveColor(std::optional<QColor> color);
    void setHasError(bool hasError);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::optional<QColor> m_activeColor;
    bool m_hasError = false;
};

}  // namespace qm
