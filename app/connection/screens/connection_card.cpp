/*
 * Draws and runs the round connect button from layers that share one circle. The card paints the
 * shadows and the state's gradient disc itself, and over it lie the scene, cut round by a graphics
 * effect, then the label pill and the press highlight. New inputs arrive through setInputs, which
 * maps status and busy to a visual state and hands it to the scene, the pill and the pulse.
 * circleRect is the common source for painting, child layout and hit testing. The pulse scales the
 * disc and the scene with the same factor, so they must be changed together.
 */
#include "app/connection/screens/connection_card.h"

#include "app/connection/screens/connection_scene.h"
#include "app/connection/screens/connection_sizes.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/palettes.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace qm {
namespace {

// The scene is inset by this much on each side, and the gradient disc left showing around it is
// the visible ring.
constexpr double kRingPadding = 5;
const QColor kDeepBlue(palette::brand::deepBlue);
const QColor kSkyBlue(palette::brand::sky);
const QColor kPillNight(palette::brand::navy);

std::array<QColor, 3> lerpGradient(const std::array<QColor, 3>& a, const std::array<QColor, 3>& b, double t) {
    return {ui::lerpColor(a[0], b[0], t), ui::lerpColor(a[1], b[1], t), ui::lerpColor(a[2], b[2], t)};
}

// A soft circular shadow: the colour held up to the circle's edge less half the blur,
// fading out by the edge plus half the blur.
void paintCircleShadow(QPainter& painter, QPointF centre, double radius, const QColor& color, double blur,
                       double spread) {
    // With a radius of 100, a spread of 1 and a blur of 30, outer is 116 and inner is 86, so the
    // colour holds to stop 0.74 and then fades out. The max keeps the stop from going negative
    // when the blur is wide for the circle.
    const double outer = radius + spread + blur / 2;
    const double inner = std::max(0.0, radius + spread - blur / 2);
    QRadialGradient shadow(centre, outer);
    shadow.setColorAt(0, color);
    shadow.setColorAt(inner / outer, color);
    shadow.setColorAt(1, ui::withOpacity(color, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(centre, outer, outer);
}

}  // namespace

QStringList pillLines(const QString& text, const QFont& font, double width) {
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    // At most two lines are laid out; what is left over is dealt with below instead of by a third
    // line.
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width has to be set before the line is read, since it decides how many characters
        // the line takes.
        line.setLineWidth(width);
        const QString words = text.mid(line.textStart(), line.textLength()).trimmed();
        // A word longer than the pill (Tamil's "disconnected" is one) ends in an ellipsis, not cut at both sides.
        lines << (line.naturalTextWidth() > width ? QFontMetricsF(font).elidedText(words, Qt::ElideRight, width) : words);
        // When text remains after the second line, that line is built again from its start to the
        // end of the whole text. The elision then works on the full rest and the ellipsis shows
        // that something was cut.
        if (lines.size() == 2 && line.textStart() + line.textLength() < text.size()) {
            lines[1] = QFontMetricsF(font).elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
        }
    }
    layout.endLayout();
    return lines;
}

// Draws the scene through the circle, antialiased, scaled by the pulse around its centre.
class ConnectionCard::CircleClip : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    void setScale(double scale) {
        if (scale == m_scale) return;
        m_scale = scale;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        // The scene is fetched without padding, in logical coordinates, so offset and the size
        // below describe the scene's own box.
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull()) return;
        const QRectF box(offset, pixmap.deviceIndependentSize());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the centre to the origin before scaling, and back after it, makes the picture
        // grow in place instead of away from the top left corner.
        painter->translate(box.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-box.center());
        QBrush brush(pixmap);
        // A texture brush starts at the painter's origin, so it is shifted to the box; otherwise
        // the picture would be out of line with the ellipse it fills.
        brush.setTransform(QTransform::fromTranslate(box.left(), box.top()));
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        painter->drawEllipse(box);
        painter->restore();
    }

private:
    double m_scale = 1;
};

// The label pill over the bottom of the circle; it lets presses through to the card.
class ConnectionCard::Pill : public QWidget {
public:
    explicit Pill(QWidget* parent) : QWidget(parent), m_change(new ui::AnimationController(kPillDuration, this)) {
        setObjectName(QStringLiteral("connection-label-pill"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(m_change, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
        // A value of 1 means no change is under way, so only the current label and accent are
        // painted.
        m_change->setValue(1);
    }

    // Cross-fades to a new label and accent. State and label together form the key, so repeating
    // the same content returns early and leaves a running fade alone, while a new label in the
    // same state still counts as a change.
    void setContent(QuillmoorConnectionVisualState state, const QString& label, ui::Animate animate) {
        const QString key = nameOf(state) + u'-' + label;
        if (key == m_key) return;
        const double t = m_change->value();
        // The border colour starts from the blend now on screen. At t 0.4 that is 40 % of the way
        // from the old accent to the current one, so a change during a fade makes no jump in
        // colour. It must be worked out before m_accent is replaced.
        m_fromAccent = ui::lerpColor(m_fromAccent, m_accent, t);
        m_fromLabel = m_label;
        m_key = key;
        m_label = label;
        m_accent = connectionStateLook(state).accent;
        // The first content has no earlier label to fade from, so it appears at once even when
        // animation is asked for.
        if (animate == ui::Animate::Yes && !m_fromLabel.isNull()) {
            m_change->forward(0);
        } else {
            m_fromAccent = m_accent;
            m_change->setValue(1);
        }
        update();
    }
    const QString& label() const { return m_label; }

    static QFont font() {
        QFont font = kitFont(scaledTextSize(18, 1.1), QFont::ExtraBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
        return font;
    }

    // The height for the pill's width on a circle of `side`.
    static double heightFor(double side) {
        // The line height plus 2.1 % of the circle's side above and below, the same fraction by
        // which paintEvent insets the text. On a side of 300 the padding adds 12.6 in all.
        const QFontMetricsF metrics(font());
        return metrics.height() + 2 * 0.021 * side;
    }

    void setSide(double side) { m_side = side; }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool dark = ActiveTheme::instance().theme().isDark();
        const double t = m_change->value();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The margins leave room for the border and for the shadow, which is the same box moved
        // down by 1.5 and so still ends 0.5 inside the widget.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
        const double radius = box.height() / 2;
        paintBox(painter, box.translated(0, 1.5), radius, ui::withOpacity(Qt::black, dark ? 0.18 : 0.06));
        const QColor background = dark ? ui::withOpacity(kPillNight, 0.86) : ui::withOpacity(Qt::white, 0.82);
        paintBox(painter, box, radius, background, ui::withOpacity(ui::lerpColor(m_fromAccent, m_accent, t), 0.35), 1);
        const QColor ink = dark ? QColor(Qt::white) : kDeepBlue;
        const QRectF text = box.adjusted(0.045 * m_side, 0.021 * m_side, -0.045 * m_side, -0.021 * m_side);
        painter.setFont(font());
        // Both labels are drawn in the same place, with opacities that add up to 1. The old one is
        // skipped once the fade has ended.
        if (t < 1 && !m_fromLabel.isEmpty()) drawLabel(painter, text, m_fromLabel, ui::withOpacity(ink, 1 - t));
        drawLabel(painter, text, m_label, ui::withOpacity(ink, t));
    }

private:
    static void drawLabel(QPainter& painter, const QRectF& box, const QString& label, const QColor& color) {
        const QStringList lines = pillLines(label, painter.font(), box.width());
        const double lineHeight = QFontMetricsF(painter.font()).height();
        // The block of lines is centred as a whole: two lines of height 24 start 24 above the
        // middle, a single one starts 12 above it.
        double y = box.center().y() - lineHeight * lines.size() / 2;
        painter.setPen(color);
        for (const QString& line : lines) {
            painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), Qt::AlignCenter, line);
            y += lineHeight;
        }
    }

    ui::AnimationController* m_change;
    QString m_key;
    QString m_label;
    QString m_fromLabel;
    QColor m_accent;
    QColor m_fromAccent;
    // Side of the card's circle, set by layoutChildren; the text insets in paintEvent are
    // fractions of it.
    double m_side = 0;
};

// The press splash and hover highlight, over everything else.
class ConnectionCard::Ink : public QWidget {
public:
    explicit Ink(ConnectionCard* card) : QWidget(card), m_card(card) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_card->isEnabled()) return;
        QColor color;
        // Being pressed is tested before hovering, because a card held down by the mouse is
        // usually under it as well.
        if (m_card->isDown()) {
            color = ui::withOpacity(kSkyBlue, 0.22);
        } else if (m_card->underMouse()) {
            color = ui::withOpacity(Qt::white, 0.08);
        } else {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // circleRect is in the card's coordinates, so this widget's own position is taken off.
        painter.drawEllipse(m_card->circleRect().translated(-pos()));
    }

private:
    ConnectionCard* m_card;
};

// The visual state is worked out in the initialiser list because the scene needs it when it is
// built. The inputs are moved away only in the setInputs call at the end, when the children and
// controllers it uses exist.
ConnectionCard::ConnectionCard(ConnectionCardInputs inputs, QWidget* parent)
    : QAbstractButton(parent),
      m_state(mapConnectionVisualState(inputs.status, inputs.busy)),
      m_fromState(m_state),
      m_scene(new ConnectionScene(m_state, this)),
      m_clip(new CircleClip(m_scene)),
      m_pill(new Pill(this)),
      m_ink(new Ink(this)),
      m_pulse(new ui::AnimationController(kPulseDuration, this)),
      m_style(new ui::AnimationController(kStyleDuration, this)) {
    setObjectName(QStringLiteral("connection-card"));
    // The card lays itself out in whatever space it is given.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    m_scene->setGraphicsEffect(m_clip);
    m_clip->setScale(pulseScale(0));
    m_style->setValue(1);
    // Each pulse step rescales the scene's clip and repaints the card, whose paintEvent reads the
    // same value, so ring and scene breathe as one.
    connect(m_pulse, &ui::AnimationController::valueChanged, this, [this](double value) {
        m_clip->setScale(pulseScale(value));
        update();
    });
    connect(m_style, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, m_ink, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, m_ink, qOverload<>(&QWidget::update));
    // The action is looked up at the time of the click, so setInputs can replace it without
    // connecting again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.onPressed) m_inputs.onPressed();
    });
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] { applyTheme(); });
    setInputs(std::move(inputs), ui::Animate::No);
    updatePulse();  // the first inputs may equal the defaults, which start no pulse
}

void ConnectionCard::setInputs(ConnectionCardInputs inputs, ui::Animate animate) {
    // The comparison has to come before the move below, which overwrites the old inputs.
    const bool pairChanged = inputs.status != m_inputs.status || inputs.busy != m_inputs.busy;
    m_inputs = std::move(inputs);
    const QuillmoorConnectionVisualState state = mapConnectionVisualState(m_inputs.status, m_inputs.busy);
    if (state != m_state) {
        const double t = m_style->value();
        // A change in the middle of a change starts from what is shown.
        m_fromState = t < 1 ? m_fromState : m_state;
        m_state = state;
        if (animate == ui::Animate::Yes) {
            m_style->forward(0);
        } else {
            m_fromState = state;
            m_style->setValue(1);
        }
        m_scene->setState(state, animate);
    }
    // This stands outside the state check because the label can change while the state stays the
    // same; the pill itself ignores unchanged content.
    m_pill->setContent(m_state, m_inputs.label, animate);
    // Without an action the card is disabled even if the inputs say enabled.
    setEnabled(m_inputs.enabled && m_inputs.onPressed);
    setText(m_inputs.label);
    setAccessibleName(m_inputs.label + QStringLiteral(". ") + m_inputs.actionLine);
    if (pairChanged) updatePulse();
    update();
}

bool ConnectionCard::isPulsing() const { return m_pulse->isAnimating(); }

// Starts or stops the pulse to suit m_state. A pulse already running is left alone, so going from
// one pulsing state to another does not restart it.
void ConnectionCard::updatePulse() {
    if (pulsesIn(m_state)) {
        if (!m_pulse->isAnimating()) m_pulse->repeat(true);
        return;
    }
    m_pulse->stop();
    m_pulse->setValue(0);
    // The clip goes back to the resting scale that paintEvent also gets from a pulse value of 0.
    m_clip->setScale(pulseScale(0));
}

// Colours are read from the active theme while painting, so a theme change needs repaints but no
// new layout.
void ConnectionCard::applyTheme() {
    m_scene->update();
    m_pill->update();
    update();
}

QRectF ConnectionCard::circleRect() const {
    const QSizeF screen = ui::mediaDataOf(this).size;
    // When the media data has no screen size, the card's own size stands in for it.
    const double side = connectionCardSide(width(), height(), screen.isEmpty() ? QSizeF(size()) : screen);
    return QRectF(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
}

void ConnectionCard::resizeEvent(QResizeEvent*) { layoutChildren(); }

void ConnectionCard::layoutChildren() {
    const QRectF circle = circleRect();
    const double side = circle.width();
    // Everything here is measured from the circle. On a side of 300 the pill starts 51 from the
    // circle's left, is 198 wide and ends 16.5 above its bottom.
    m_scene->setGeometry(circle.adjusted(kRingPadding, kRingPadding, -kRingPadding, -kRingPadding).toRect());
    const double pillHeight = Pill::heightFor(side);
    m_pill->setSide(side);
    m_pill->setGeometry(QRectF(circle.left() + 0.17 * side, circle.bottom() - 0.055 * side - pillHeight,
                               side - 2 * 0.17 * side, pillHeight)
                            .toRect());
    m_ink->setGeometry(rect());
    // The highlight has to lie above the scene and the pill to tint them too.
    m_ink->raise();
}

// Only points within the circle count as a press. With a side of 200, a point 80 right of and 80
// below the centre is about 113 away, beyond the radius of 100, and misses although it is inside
// the square. The pulse's scale is not taken into account.
bool ConnectionCard::hitButton(const QPoint& position) const {
    const QRectF circle = circleRect();
    const QPointF d = QPointF(position) - circle.center();
    return std::hypot(d.x(), d.y()) <= circle.width() / 2;
}

void ConnectionCard::paintEvent(QPaintEvent*) {
    const bool dark = ActiveTheme::instance().theme().isDark();
    const double t = m_style->value();
    const ConnectionStateLook from = connectionStateLook(m_fromState);
    const ConnectionStateLook to = connectionStateLook(m_state);
    const auto gradient = lerpGradient(from.gradient, to.gradient, t);
    // The glow belongs to the connected state alone and fades with the style change: halfway into
    // connected it is 0.5, which gives the sky blue shadow an opacity of 0.125.
    const double glow = ui::lerp(m_fromState == QuillmoorConnectionVisualState::connected ? 1 : 0,
                                 m_state == QuillmoorConnectionVisualState::connected ? 1 : 0, t);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleRect();
    painter.translate(circle.center());
    const double scale = pulseScale(m_pulse->value());
    painter.scale(scale, scale);
    painter.translate(-circle.center());
    const double radius = circle.width() / 2;
    paintCircleShadow(painter, circle.center() + QPointF(0, 12), radius, ui::withOpacity(kDeepBlue, dark ? 0.42 : 0.16), 30, 1);
    if (glow > 0) paintCircleShadow(painter, circle.center(), radius, ui::withOpacity(kSkyBlue, 0.25 * glow), 38, 5);
    QLinearGradient fill(circle.topLeft(), circle.bottomRight());
    fill.setColorAt(0, gradient[0]);
    fill.setColorAt(0.5, gradient[1]);
    fill.setColorAt(1, gradient[2]);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The whole disc is filled; the scene, a child widget painted afterwards, covers all but the
    // ring.
    painter.drawEllipse(circle);
}

}  // namespace qm
