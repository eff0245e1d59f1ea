#pragma once

#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/input_formatter.h"
#include "platform/toolkit/ui/text_field_style.h"

#include <QWidget>

#include <optional>

class QLineEdit;

namespace qm::ui {

class AnimationController;

// Answers the error text for a value, or nothing when the value is fine.
using FieldValidator = std::function<std::optional<QString>(const QString& value)>;

enum class Obscure { No, Yes };

// A Material-style text field: outlined and filled, a label that floats into the border
// when the field has focus or text, a hint, an error text under the field, an optional
// leading icon, optional obscured text with a show/hide toggle, and a chain of input formatters.
class TextField : public QWidget {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setHint(const QString& hint);
    // An icon at the leading end, before the text and the label; a null icon removes it.
    void setLeadingIcon(const Icon& icon);
    void setText(const QString& text);
    QString text() const;
    void setObscured(Obscure obscure);
    bool isObscured() const;
    void setFormatters(std::vector<InputFormatter> chain);
    void setValidator(FieldValidator validator);

    // Shows `error` under the field (an empty text clears it).
    void setErrorText(const QString& error);
    QString errorText() const { return m_error; }
    // Runs the validator and shows its answer; true when the value is fine.
    bool validate();

    QLineEdit* editor() const { return m_editor; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString& text);
    void submitted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const TextFieldStyle& style() const;
    // Space above the field for the floating label's upper half (none without a label).
    double labelRoom() const;
    QRectF fieldRect() const;
    QRectF leadingIconRect() const;  // left to right, as toggleRect
    QRectF toggleRect() const;  // left to right; mirrored where it is drawn and hit
    // Where the text and the label start, left to right.
    double textStart() const;
    void onEdited(const QString& text);
    void updateLabel();
    void layoutEditor();

    QLineEdit* m_editor;
    QString m_label;
    QString m_error;
    Icon m_leadingIcon;
    bool m_obscurable = false;
    std::vector<InputFormatter> m_formatters;
    FieldValidator m_validator;
    QString m_lastText;
    AnimationController* m_float;  // 0 resting inside, 1 floating on the border
};

}  // namespace qm::ui
