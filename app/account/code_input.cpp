/*
 * Lays out six digit editors in two groups of three with a dash between, and paints the boxes and
 * the dash beneath them. A user's edit goes through applyCodeEdit, whose result is written back to
 * the editors before focus moves and the signals go out. m_boxes holds the accepted digits and is
 * the "before" text of the next edit, so the editors must be changed through display(). Layout and
 * painting share the factor m_fit, which shrinks the row when the widget is narrower than its
 * natural width.
 */
#include "app/account/code_input.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace qm {
namespace {

constexpr double kBoxWidth = 42;
constexpr double kBoxHeight = 56;
constexpr double kBoxGap = 2;
constexpr double kDashWidth = 20;
constexpr double kDashHeight = 3;
constexpr double kDashMargin = 8;
constexpr double kSidePadding = 16;
constexpr int kGroup = 3;
constexpr double kBoxRadius = 12;

}  // namespace

CodeInput::CodeInput(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("code-input"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int i = 0; i < kCodeLength; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("code-box-%1").arg(i));
        box->setFrame(false);
        box->setAlignment(Qt::AlignCenter);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        box->setTextMargins(0, 0, 0, 0);
        box->setAttribute(Qt::WA_MacShowFocusRect, false);
        box->installEventFilter(this);
        // The captured index ties an editor to its box, so the editors must stay in the order they
        // are appended.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) { onEdited(i, text); });
        connect(box, &QLineEdit::returnPressed, this, [this, i] {
            if (i < kCodeLength - 1) m_editors[i + 1]->setFocus(Qt::OtherFocusReason);
        });
        m_editors.append(box);
    }
    // This has to follow the loop, as it styles the editors that exist by then.
    applyTheme();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        applyTheme();
        update();
    });
}

void CodeInput::applyTheme() {
    // The boxes are painted beneath; each editor draws only its digit and its cursor.
    for (QLineEdit* box : m_editors) {
        QPalette colors = box->palette();
        colors.setColor(QPalette::Base, Qt::transparent);
        colors.setColor(QPalette::Text, ActiveTheme::instance().colors().onSurface);
        box->setPalette(colors);
    }
}

bool CodeInput::eventFilter(QObject* watched, QEvent* event) {
    // A click can leave the caret before the digit, where Backspace would delete nothing: it
    // empties the box wherever the caret stands.
    auto* box = qobject_cast<QLineEdit*>(watched);
    // The focused box's border changes with the focus.
    if (box && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    if (box && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace &&
        !box->text().isEmpty()) {
        // The caret is moved before the event is passed on, so the editor's own Backspace handling
        // finds the digit in front of it.
        box->end(false);
    }
    return QWidget::eventFilter(watched, event);
}

void CodeInput::onEdited(int index, const QString& text) {
    const CodeEditOutcome outcome = applyCodeEdit(m_boxes, index, text);
    // The boxes are written back even when nothing changed, which removes a typed letter from the
    // editor. For a box holding "5" where 7 is typed, the editor has "57", the outcome says "7",
    // and this line shows it.
    display(outcome.boxes);
    if (!outcome.changed) return;
    toggleHaptic();
    if (outcome.focus) m_editors[*outcome.focus]->setFocus(Qt::OtherFocusReason);
    const QString joined = code();
    // The change is announced before the completion, and both carry the same code.
    Q_EMIT codeChanged(joined);
    if (outcome.completed) Q_EMIT completed(joined);
}

void CodeInput::display(const CodeBoxes& boxes) {
    m_boxes = boxes;
    for (int i = 0; i < kCodeLength; ++i) {
        // Setting the text does not count as an edit, so nothing is reported twice.
        if (m_editors[i]->text() != boxes[i]) m_editors[i]->setText(boxes[i]);
    }
}

// This emits no codeChanged, so a caller that keeps its own copy of the code must reset it too.
// The error mark also stays until setHasError(false).
void CodeInput::clear() {
    display(CodeBoxes{});
    focusFirst();
}

void CodeInput::focusFirst() { m_editors.first()->setFocus(Qt::OtherFocusReason); }

void CodeInput::setAccent(Accent accent) {
    m_accent = accent;
    update();
}

void CodeInput::setHasError(bool hasError) {
    if (std::exchange(m_hasError, hasError) != hasError) update();
}

double CodeInput::naturalWidth() const {
    const double box = scaledSpacing(kBoxWidth);
    // Six boxes have five spaces between them, one of which belongs to the dash, hence kCodeLength
    // - 2 gaps. With unscaled spacing this is 32 + 252 + 8 + 20 + 16 = 328.
    return 2 * scaledSpacing(kSidePadding) + kCodeLength * box + (kCodeLength - 2) * kBoxGap + kDashWidth + 2 * kDashMargin;
}

QSize CodeInput::sizeHint() const {
    return QSize(int(std::ceil(naturalWidth())), int(std::ceil(scaledSpacing(kBoxHeight))));
}

// A minimum width of 0 lets a layout squeeze the row below its natural width; resizeEvent then
// scales the contents down.
QSize CodeInput::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

QRectF CodeInput::dashRect() const {
    const double boxWidth = scaledSpacing(kBoxWidth) * m_fit;
    // This repeats the steps of resizeEvent up to the third box, so the two must change together.
    // At 328 wide and unscaled it gives 16 + 126 + 4 + 8 = 154, which centres the 20 wide dash on
    // 164.
    const double left = (width() - naturalWidth() * m_fit) / 2 + scaledSpacing(kSidePadding) * m_fit +
                        kGroup * boxWidth + (kGroup - 1) * kBoxGap * m_fit + kDashMargin * m_fit;
    const double height = scaledSpacing(kBoxHeight) * m_fit;
    // A little above the middle, where the eye expects it between digits.
    const double top = (this->height() - height) / 2 + height / 2 - kDashHeight * m_fit * 1.5;
    return QRectF(left, top, kDashWidth * m_fit, kDashHeight * m_fit);
}

void CodeInput::resizeEvent(QResizeEvent*) {
    const double natural = naturalWidth();
    // The row shrinks but does not grow: a width of 164 against 328 gives 0.5 and boxes of 21 by
    // 28, while a wider widget keeps 1 and centres the row.
    m_fit = natural > 0 ? std::min(1.0, width() / natural) : 1.0;
    const double boxWidth = scaledSpacing(kBoxWidth) * m_fit;
    const double boxHeight = scaledSpacing(kBoxHeight) * m_fit;
    QFont font = kitFont(scaledTextSize(24, 1.3) * m_fit, QFont::Bold);
    double x = (width() - natural * m_fit) / 2 + scaledSpacing(kSidePadding) * m_fit;
    const double y = (height() - boxHeight) / 2;
    for (int i = 0; i < kCodeLength; ++i) {
        // The dash with its margins replaces the normal gap before the fourth box. Unscaled, the
        // third box ends at 146 and the fourth starts at 182.
        if (i == kGroup) x += (2 * kDashMargin + kDashWidth) * m_fit;
        else if (i != 0) x += kBoxGap * m_fit;
        m_editors[i]->setFont(font);
        m_editors[i]->setGeometry(QRectF(x, y, boxWidth, boxHeight).toRect());
        x += boxWidth;
    }
}

void CodeInput::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QLineEdit* box : m_editors) {
        QColor border = ui::withOpacity(colors.outline, 0.2);
        double width = 1;
        // The error flag applies to the whole code, so it marks all six boxes, whichever has the
        // focus.
        if (m_hasError) {
            border = colors.error;
            width = 2;
        } else if (box->hasFocus()) {
            border = m_accent == Accent::error ? colors.error : colors.primary;
            width = 2;
        }
        // The editor's real geometry is used because it was rounded to whole pixels, which keeps
        // border and digit aligned.
        paintBox(painter, QRectF(box->geometry()), kBoxRadius, ui::withOpacity(colors.surface, 0.8), border, width);
    }
    paintBox(painter, dashRect(), 1.5 * m_fit, ui::withOpacity(colors.outline, 0.3));
}

}  // namespace qm
