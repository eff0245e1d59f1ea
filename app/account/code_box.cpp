/*
 * A line edit that paints its own rounded box and leaves the digit and cursor to QLineEdit. The
 * theme supplies the text colour through the palette, while the border is chosen at paint time
 * from the error flag, the focus and the accent, so a change to one of these asks for a repaint.
 */
#include "app/account/code_box.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "platform/toolkit/ui/lerp.h"

#include <QKeyEvent>
#include <QPainter>

namespace qm {
namespace {

constexpr double kRadius = 12;

}  // namespace

CodeBox::CodeBox(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setInputMethodHints(Qt::ImhDigitsOnly);
    setTextMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The box is painted underneath; the editor itself draws only the digit and the cursor.
    setAutoFillBackground(false);
    applyTheme();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &CodeBox::applyTheme);
}

void CodeBox::applyTheme() {
    QPalette colors = palette();
    // An opaque base would let the editor cover the box painted beneath it.
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, ActiveTheme::instance().colors().onSurface);
    setPalette(colors);
}

void CodeBox::setAccent(Accent accent) {
    m_accent = accent;
    update();
}

void CodeBox::setHasError(bool hasError) {
    if (std::exchange(m_hasError, hasError) != hasError) update();
}

// The inner block ends the first painter before QLineEdit opens its own, since a widget can have
// just one active painter at a time.
void CodeBox::paintEvent(QPaintEvent* event) {
    {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = ui::withOpacity(colors.outline, 0.2);
        double width = 1;
        // An error outranks focus, so a marked box looks the same with or without the cursor.
        if (m_hasError) {
            border = colors.error;
            width = 2;
        } else if (hasFocus()) {
            border = m_accent == Accent::error ? colors.error : colors.primary;
            width = 2;
        }
        paintBox(painter, QRectF(rect()), kRadius, ui::withOpacity(colors.surface, 0.8), border, width);
    }
    QLineEdit::paintEvent(event);
}

void CodeBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    update();
}

void CodeBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}

void CodeBox::keyPressEvent(QKeyEvent* event) {
    // A click can leave the caret before the digit, where Backspace would delete nothing: it
    // empties the box wherever the caret stands.
    if (event->key() == Qt::Key_Backspace && !text().isEmpty()) end(false);
    QLineEdit::keyPressEvent(event);
}

}  // namespace qm
