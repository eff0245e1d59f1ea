/*
 * Wraps a frameless QLineEdit in a painted field with a label, an optional leading icon, an eye
 * toggle and an error line. User edits pass through the formatters in onEdited(), and changes of
 * text or focus move the label through updateLabel(). The rectangle helpers work left to right
 * from the theme's style; layout, hit test and painting mirror their results at the end. The
 * editor's geometry is set in layoutEditor(), not while painting, so a change that shifts the text
 * must call it.
 */
#include "platform/toolkit/ui/text_field.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qm::ui {

TextField::TextField(QWidget* parent)
    : QWidget(parent), m_editor(new QLineEdit(this)), m_float(new AnimationController(Millis(0), this)) {
    m_editor->setFrame(false);
    m_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_editor->setStyleSheet(QStringLiteral("background: transparent;"));
    // Focus goes to the child editor, so the filter is how this widget learns of it and moves the
    // label.
    m_editor->installEventFilter(this);
    setFocusProxy(m_editor);
    connect(m_editor, &QLineEdit::textEdited, this, &TextField::onEdited);
    connect(m_editor, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_lastText = t;
        updateLabel();
        Q_EMIT textChanged(t);
    });
    connect(m_editor, &QLineEdit::returnPressed, this, &TextField::submitted);
    connect(m_float, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&KitTheme::instance(), &KitTheme::changed, this, [this] {
        // The editor holds its own font, palette and geometry taken from the style, so a repaint
        // alone would leave it in the old theme.
        layoutEditor();
        updateGeometry();
        update();
    });
    layoutEditor();
}

const TextFieldStyle& TextField::style() const { return KitTheme::instance().styles().textField; }

void TextField::setLabel(const QString& label) {
    m_label = label;
    layoutEditor();
    updateGeometry();
    update();
}

void TextField::setHint(const QString& hint) { m_editor->setPlaceholderText(hint); }

void TextField::setLeadingIcon(const Icon& icon) {
    // std::exchange() stores the new icon and yields the old one, so setting an equal icon ends
    // here.
    if (std::exchange(m_leadingIcon, icon) == icon) return;
    layoutEditor();
    update();
}

void TextField::setText(const QString& text) {
    // QLineEdit emits no textEdited for setText(), so text set by code would bypass onEdited(); it
    // is formatted here instead.
    m_editor->setText(applyFormatters(m_formatters, m_editor->text(), text));
}

QString TextField::text() const { return m_editor->text(); }

void TextField::setObscured(Obscure obscure) {
    // m_obscurable says that the field has a toggle, while the echo mode says whether the text is
    // hidden now. Turning the feature on starts hidden.
    m_obscurable = obscure == Obscure::Yes;
    m_editor->setEchoMode(m_obscurable ? QLineEdit::Password : QLineEdit::Normal);
    layoutEditor();
    update();
}

bool TextField::isObscured() const { return m_editor->echoMode() == QLineEdit::Password; }

void TextField::setFormatters(std::vector<InputFormatter> chain) { m_formatters = std::move(chain); }

void TextField::setValidator(FieldValidator validator) { m_validator = std::move(validator); }

void TextField::setErrorText(const QString& error) {
    if (std::exchange(m_error, error) == error) return;
    // An empty string means no error. The error line changes the height, so the layout is told to
    // ask for the size again.
    updateGeometry();
    layoutEditor();
    update();
}

// Only nullopt counts as valid. Without a validator the field passes, and an error shown earlier
// is cleared.
bool TextField::validate() {
    const std::optional<QString> error = m_validator ? m_validator(text()) : std::nullopt;
    setErrorText(error.value_or(QString()));
    return !error;
}

void TextField::onEdited(const QString& edited) {
    const QString kept = applyFormatters(m_formatters, m_lastText, edited);
    // Unchanged text is left alone, because setText() clears the undo history and moves the cursor
    // to the end.
    if (kept == edited) return;
    // The formatter changed the edit: keep the cursor where the user's text ends.
    const int fromEnd = int(edited.size()) - m_editor->cursorPosition();
    m_editor->setText(kept);
    // Edited "12345" with the cursor at 3 is 2 from the end; if it is kept as "12 345", the cursor
    // goes to 6 - 2 = 4, still before "45". The clamp covers a formatter that cut away more than
    // that distance.
    m_editor->setCursorPosition(std::clamp(int(kept.size()) - fromEnd, 0, int(kept.size())));
}

void TextField::updateLabel() {
    const bool floating = m_editor->hasFocus() || !m_editor->text().isEmpty();
    m_float->animateTo(floating ? 1 : 0, style().labelDuration);
    // Repaints the border as well when a filled field gains focus and its label stays where it is.
    update();
}

double TextField::labelRoom() const {
    if (m_label.isEmpty()) return 0;
    // The floating label sits centred on the top border: its upper half needs room above it.
    const TextFieldStyle& s = style();
    QFont floating = s.font;
    // QFontInfo gives a pixel size even for a font set in points, where QFont itself reports -1.
    // The lower bound of 1 is there because setPixelSize() needs a positive size.
    floating.setPixelSize(std::max(1, int(std::lround(QFontInfo(s.font).pixelSize() * s.floatingLabelScale))));
    return std::ceil(QFontMetricsF(floating).height() / 2);
}

// The height follows from the font and padding, not from the widget: a line of 20 with paddings of
// 12 gives 44, and what is left below holds the error line.
QRectF TextField::fieldRect() const {
    const TextFieldStyle& s = style();
    const QFontMetricsF fm(s.font);
    const double h = fm.height() + s.contentPadding.top() + s.contentPadding.bottom();
    return QRectF(0, labelRoom(), width(), h);
}

QRectF TextField::toggleRect() const {
    const TextFieldStyle& s = style();
    const QRectF field = fieldRect();
    // The right padding is included, so a press beside the eye still hits the toggle.
    const double side = s.iconSize + s.contentPadding.right();
    return QRectF(field.right() - side, field.top(), side, field.height());
}

QRectF TextField::leadingIconRect() const {
    const TextFieldStyle& s = style();
    const QRectF field = fieldRect();
    return QRectF(field.left() + s.contentPadding.left(), field.top(), s.iconSize, field.height());
}

// Shared by the editor and the label, which keeps them aligned. With a padding of 12, an icon of
// 24 and a gap of 8 the text starts at 44.
double TextField::textStart() const {
    const TextFieldStyle& s = style();
    return m_leadingIcon.isNull() ? s.contentPadding.left() : leadingIconRect().right() + s.iconGap;
}

void TextField::layoutEditor() {
    const TextFieldStyle& s = style();
    QRectF inner = fieldRect().marginsRemoved(s.contentPadding);
    inner.setLeft(textStart());
    // The toggle's width already contains the right padding: in a field 300 wide with an icon of
    // 24 and a padding of 12 the editor ends at 264.
    if (m_obscurable) inner.setRight(toggleRect().left());
    // Worked out left to right, then mirrored whole: padding, icon and toggle trade sides.
    inner = visualRect(this, inner);
    m_editor->setFont(s.font);
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Text, s.textColor);
    pal.setColor(QPalette::PlaceholderText, s.hintColor);
    m_editor->setPalette(pal);
    m_editor->setGeometry(inner.toAlignedRect());
}

QSize TextField::sizeHint() const {
    const TextFieldStyle& s = style();
    double h = fieldRect().bottom();
    // Counted only while there is an error, so the field grows when one appears.
    if (!m_error.isEmpty()) h += s.errorGap + QFontMetricsF(s.errorFont).height();
    return QSize(200, int(std::ceil(h)));
}

// A layout may squeeze the width to nothing, but not the height.
QSize TextField::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void TextField::resizeEvent(QResizeEvent*) { layoutEditor(); }

void TextField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        layoutEditor();
        update();
    }
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        updateLabel();
    }
    // The event is only observed; returning true would keep the editor from handling its own
    // focus.
    return false;
}

void TextField::mousePressEvent(QMouseEvent* event) {
    // The event position is in widget coordinates, so it is compared with the mirrored rectangle.
    if (m_obscurable && visualRect(this, toggleRect()).contains(event->position())) {
        m_editor->setEchoMode(isObscured() ? QLineEdit::Normal : QLineEdit::Password);
        update();
        return;
    }
    // Presses on the padding, the label or the leading icon arrive here and pass the focus to the
    // editor.
    m_editor->setFocus(Qt::MouseFocusReason);
}

void TextField::paintEvent(QPaintEvent*) {
    const TextFieldStyle& s = style();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool error = !m_error.isEmpty();
    const bool focused = m_editor->hasFocus();
    // An error takes precedence over focus, for the width here and the colour below.
    const double width_ = error ? s.errorBorderWidth : focused ? s.focusedBorderWidth : s.borderWidth;
    const QColor border = error ? s.errorBorderColor : focused ? s.focusedBorderColor : s.borderColor;
    // Inset by half the pen's width, so that the whole stroke stays inside the field.
    const QRectF field = fieldRect().adjusted(width_ / 2, width_ / 2, -width_ / 2, -width_ / 2);
    const double t = m_float->value();

    // Label geometry: resting inside at the text's place, floating centred on the top border,
    // starting where the text starts in both.
    QFont labelFont = s.font;
    // The size follows the animation: 16 pixels with a scale of 0.75 gives 14 at t = 0.5 and 12 at
    // the end.
    labelFont.setPixelSize(std::max(1, int(std::lround(QFontInfo(s.font).pixelSize() * lerp(1.0, s.floatingLabelScale, t)))));
    const QFontMetricsF lfm(labelFont);
    const double labelWidth = lfm.horizontalAdvance(m_label);
    const double restingY = field.center().y() - lfm.height() / 2;
    const double floatingY = field.top() - lfm.height() / 2;
    const QRectF labelRect =
        visualRect(this, QRectF(textStart(), lerp(restingY, floatingY, t), labelWidth, lfm.height()));

    QPainterPath shape;
    shape.addRoundedRect(field, s.radius, s.radius);
    // Filled before the clip is set, so the gap interrupts the border but not the background.
    p.fillPath(shape, s.fillColor);
    p.save();
    if (!m_label.isEmpty() && t > 0) {
        // The border opens a gap around the floating label.
        QPainterPath gap;
        gap.addRect(labelRect.adjusted(-s.gapPadding, 0, s.gapPadding, 0));
        QPainterPath outside;
        outside.addRect(rect());
        p.setClipPath(outside.subtracted(gap));
    }
    p.setPen(QPen(border, width_));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();

    // At t = 0 the label lies where the text is, so it is drawn there only in an empty field.
    if (!m_label.isEmpty() && (t > 0 || m_editor->text().isEmpty())) {
        const QColor labelColor = error ? s.errorColor : focused ? s.focusedLabelColor : s.labelColor;
        p.setFont(labelFont);
        p.setPen(labelColor);
        p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }
    if (!m_leadingIcon.isNull()) paintIcon(p, visualRect(this, leadingIconRect()), m_leadingIcon, s.iconColor, s.iconSize);
    if (m_obscurable) {
        // The icon shows what a press will do: the open eye appears while the text is hidden.
        const Icon eye = Icon::material(isObscured() ? u"visibility" : u"visibility_off");
        paintIcon(p, visualRect(this, toggleRect()), eye, s.iconColor, s.iconSize);
    }
    if (error) {
        p.setFont(s.errorFont);
        p.setPen(s.errorColor);
        const QRectF below = visualRect(
            this, QRectF(s.contentPadding.left(), fieldRect().bottom() + s.errorGap,
                         width() - s.contentPadding.left() - s.contentPadding.right(), QFontMetricsF(s.errorFont).height()));
        // Elided to one line, since sizeHint() reserves the height of just one.
        p.drawText(below, Qt::AlignLeft | Qt::AlignTop, QFontMetricsF(s.errorFont).elidedText(m_error, Qt::ElideRight, below.width()));
    }
}

}  // namespace qm::ui
