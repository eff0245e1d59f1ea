/*
 * Holds a plain text box to a character limit and a range of visible lines, and draws the field's
 * box behind the text. Keys, pasted text and input-method commits arrive through separate
 * overrides, which use room() to refuse or cut what does not fit. A change in the document emits
 * textEdited() and asks the layout for a new size, which sizeHint() works out from the laid-out
 * lines. Colours, font and margin are read again when the theme changes.
 */
#include "app/kit/multi_line_field.h"

#include "app/kit/app_scroll_behavior.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "platform/toolkit/ui/kit_theme.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

namespace qm {

MultiLineField::MultiLineField(int maxLength, int minLines, int maxLines, EnterAction enter, QWidget* parent)
    : QPlainTextEdit(parent), m_maxLength(maxLength), m_minLines(minLines), m_maxLines(maxLines), m_enter(enter) {
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    applyAppScrollBehavior(this);
    // textChanged also fires for text set by the program, so textEdited() is not limited to what
    // the user types.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT textEdited(toPlainText()); });
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &MultiLineField::applyStyle);
    // The box grows with its text up to the most lines, then scrolls.
    connect(document(), &QTextDocument::contentsChanged, this, &QWidget::updateGeometry);
    applyStyle();
}

void MultiLineField::applyStyle() {
    const auto& style = ui::KitTheme::instance().styles().textField;
    setFont(style.font);
    // A document has a single margin for all four sides, so the larger of the left and top padding
    // is taken.
    document()->setDocumentMargin(std::max(style.contentPadding.left(), style.contentPadding.top()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, style.textColor);
    palette.setColor(QPalette::PlaceholderText, style.hintColor);
    // With a transparent base the viewport has no fill of its own, and only the rounded box from
    // paintEvent() shows behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    update();
}

// With a limit of 10 and 8 characters of which 3 are selected, 10 - (8 - 3) leaves room for 5. The
// result is negative when the program has set a text longer than the limit, hence the std::max(0,
// ...) where it is used as a length.
int MultiLineField::room() const { return m_maxLength - int(toPlainText().size() - textCursor().selectedText().size()); }

void MultiLineField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_enter == EnterAction::send && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        Q_EMIT sendRequested();
        return;
    }
    const QString typed = event->text();
    // Shortcuts and editing keys carry empty or control text, so they still reach the base class
    // when the field is full.
    const bool inserts = enter || (!typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); }));
    // Input beyond the limit is refused, checked before it reaches the document.
    if (inserts && int(enter ? 1 : typed.size()) > room()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineField::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    // A longer paste keeps what fits; pasted text is plain, whatever the source offered.
    const QString fitting = source->text().left(std::max(0, room()));
    if (!fitting.isEmpty()) textCursor().insertText(fitting);
}

void MultiLineField::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().size() <= room()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The event is rebuilt with a shortened commit string; the preedit text, its attributes and
    // the replacement range are carried over so that the composition goes on.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(event->commitString().left(std::max(0, room())), event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}

void MultiLineField::paintEvent(QPaintEvent* event) {
    {
        const auto& style = ui::KitTheme::instance().styles().textField;
        // This painter lives in its own scope because it must end before the base class opens
        // another one on the same viewport.
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = viewport()->rect();
        const bool focused = hasFocus();
        paintBox(p, box.adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.fillColor,
                 focused ? style.focusedBorderColor : style.borderColor, focused ? style.focusedBorderWidth : style.borderWidth);
    }
    QPlainTextEdit::paintEvent(event);
}

void MultiLineField::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    // The border's colour and width depend on the focus, so the whole box is repainted.
    viewport()->update();
}

void MultiLineField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}

void MultiLineField::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) viewport()->update();
}

int MultiLineField::heightForLines(int lines) const {
    // The margin counts twice, above and below the text: 3 lines of 20 with a margin of 12 give 60
    // + 24 + 2 = 86.
    return fontMetrics().lineSpacing() * lines + int(std::ceil(document()->documentMargin() * 2)) + 2;
}

QSize MultiLineField::sizeHint() const {
    int lines = 0;
    // lineCount() includes wrapped lines; a block that has no layout yet may report 0 and is
    // counted as one line. The clamp below needs m_minLines to be no greater than m_maxLines.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) lines += std::max(1, block.lineCount());
    return QSize(200, heightForLines(std::clamp(lines, m_minLines, m_maxLines)));
}

QSize MultiLineField::minimumSizeHint() const { return QSize(80, heightForLines(m_minLines)); }

}  // namespace qm
