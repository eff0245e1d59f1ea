/*
 * Implements a section that opens and closes under a header, either as a bordered card or in a
 * flat form. The constructor builds the header row and a body box; a click calls onToggle, and
 * setExpanded() makes the actual change. Two animations then run side by side: m_turn drives the
 * chevron and the flat form's fade, and m_size drives the card's height from the old value to the
 * new. While m_size runs the height is fixed step by step, and once it settles the layout decides
 * the height again.
 */
#include "app/kit/expandable_section_card.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/header_card.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/animated_color.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/lerp.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace qm {
namespace {

constexpr double kRadius = 14;
constexpr double kBadgeSize = 34;
constexpr double kFlatBodyGap = 12;

// The leading icon, bare or in its tinted box; its colour follows the card's state.
class LeadingIcon : public QWidget {
public:
    LeadingIcon(ui::Icon icon, bool badge, const ExpandableSectionCard* card)
        : m_icon(icon), m_badge(badge), m_card(card) {
        // The badge scales as a spacing and the bare icon as an icon size. In the bare form the
        // widget's width is also the size the icon is painted at.
        const double side = badge ? scaledSpacing(kBadgeSize) : scaledIconSize(15);
        setFixedSize(QSizeF(side, side).toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = ActiveTheme::instance().colors();
        QPainter p(this);
        if (m_badge) {
            paintBox(p, rect(), scaledSpacing(10), ui::withOpacity(s.primary, 0.1), ui::withOpacity(s.secondary, 0.28), 1);
            const double size = scaledIconSize(16);
            ui::paintIcon(p, rect(), m_icon, s.primary, size);
            return;
        }
        // The state is read from the card at paint time, so the icon holds no copy that could fall
        // out of step.
        const QColor color = m_card->isExpanded() ? s.primary : ui::withOpacity(s.onSurface, 0.6);
        ui::paintIcon(p, rect(), m_icon, color, width());
    }

private:
    ui::Icon m_icon;
    bool m_badge;
    const ExpandableSectionCard* m_card;
};

// A chevron pointing down that turns half a turn as the card opens.
class Chevron : public QWidget {
public:
    Chevron(ui::AnimationController* turn, double side, double opacity) : m_turn(turn), m_opacity(opacity) {
        setFixedSize(QSizeF(side, side).toSize());
        connect(turn, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
        connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the centre, rotates and moves back, so the icon turns in place. A
        // value of 0.5 gives 90 degrees and 1 gives 180, with the chevron pointing up.
        p.translate(QRectF(rect()).center());
        p.rotate(180 * m_turn->value());
        p.translate(-QRectF(rect()).center());
        ui::paintIcon(p, rect(), ui::Icon::material(u"expand_more"),
                      ui::withOpacity(ActiveTheme::instance().colors().onSurface, m_opacity), width());
    }

private:
    ui::AnimationController* m_turn;
    double m_opacity;
};

}  // namespace

// borderColor() reads m_config, so m_config has to be initialised before m_border. Members are
// initialised in the order of their declaration, not in the order of this list.
ExpandableSectionCard::ExpandableSectionCard(Config config, QWidget* parent)
    : QWidget(parent),
      m_config(std::move(config)),
      m_header(new QWidget(this)),
      m_chevron(nullptr),
      m_bodyBox(new QWidget(this)),
      m_border(new ui::AnimatedColor(borderColor(), this)),
      m_turn(new ui::AnimationController(kDuration, this)),
      m_size(new ui::AnimationController(kDuration, this)) {
    setObjectName(QStringLiteral("expandable-section-card"));
    (isFlat() ? m_header : static_cast<QWidget*>(this))->setCursor(Qt::PointingHandCursor);
    // Both animations start at rest: the chevron already matches the initial state, and 1 means
    // that no height change is running. They are set before the connections below, so these values
    // trigger no step.
    m_turn->setValue(m_config.isExpanded ? 1 : 0);
    m_size->setValue(1);
    connect(m_size, &ui::AnimationController::valueChanged, this, &ExpandableSectionCard::onSizeStep);
    connect(m_size, &ui::AnimationController::settled, this, &ExpandableSectionCard::onSizeSettled);

    const QMarginsF padding = isFlat() ? scaledSymmetricPadding(0, 4) : scaledSymmetricPadding(16, 12);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(padding.toMargins());
    row->setSpacing(int(std::lround(scaledSpacing(12))));
    if (isFlat()) {
        // The flat form hands its title to a HeaderCard and leaves m_title unset, which is why
        // resizeEvent() checks it.
        row->addWidget(new HeaderCard(m_config.title), 1);
        m_chevron = new Chevron(m_turn, scaledIconSize(24), 0.7);
    } else {
        auto* leading = new LeadingIcon(m_config.icon, m_config.badgeStyle, this);
        if (m_config.badgeStyle) leading->setObjectName(m_config.badgeKey);
        row->addWidget(leading);
        m_title = new QLabel(m_config.title);
        m_title->setTextFormat(Qt::PlainText);
        m_title->setFont(kitFont(scaledFontSize14(), QFont::Medium));
        // Lets the row squeeze the label below the width of its text; resizeEvent() then elides
        // the title. Without it the label's minimum would be the full text and would hold the card
        // wide.
        m_title->setMinimumWidth(1);
        row->addWidget(m_title, 1);
        if (m_config.trailing) row->addWidget(m_config.trailing);
        m_chevron = new Chevron(m_turn, scaledIconSize(15), 0.5);
    }
    row->addWidget(m_chevron);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // The body lines up with the header's content.
    auto* inset = new QVBoxLayout(m_bodyBox);
    const QMarginsF bodyMargins = isFlat() ? QMarginsF(0, scaledSpacing(kFlatBodyGap), 0, 0)
                                           : QMarginsF(padding.left(), 0, padding.right(), padding.bottom());
    inset->setContentsMargins(bodyMargins.toMargins());
    column->addWidget(m_bodyBox);
    if (isFlat()) {
        // Drawing through the effect costs a pixmap per frame; it is on only while the body fades.
        m_fade = new QGraphicsOpacityEffect(m_bodyBox);
        // The box takes ownership of the effect.
        m_bodyBox->setGraphicsEffect(m_fade);
        // Ties the opacity to the chevron's turn, so both finish together.
        connect(m_turn, &ui::AnimationController::valueChanged, this, &ExpandableSectionCard::applyFade);
    }

    connect(m_border, &ui::AnimatedColor::changed, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ExpandableSectionCard::applyTheme);
    applyTheme();
    // setBody() first deletes whatever m_config.body holds. Taking the body out of the config
    // beforehand keeps it from deleting the very widget it is about to add.
    QWidget* body = std::exchange(m_config.body, nullptr);
    setBody(body);
}

void ExpandableSectionCard::setBody(QWidget* body) {
    // The card owns its body: the old one is deleted here, and null leaves the section empty.
    delete m_config.body;
    m_config.body = body;
    if (body) {
        m_bodyBox->layout()->addWidget(body);
        body->show();
    }
    // The body itself is marked as shown, and the box around it decides whether it can be seen. A
    // body set on a closed card therefore waits for the card to open.
    m_bodyBox->setVisible(body && m_config.isExpanded);
    arrange();
    // Gives the fade its value for the current state, since m_turn may not be moving.
    applyFade();
}

double ExpandableSectionCard::openness() const { return m_turn->value(); }

void ExpandableSectionCard::applyFade() {
    // The effect exists in the flat form alone, so this is a no-op for the bordered card.
    if (!m_fade) return;
    const double open = m_turn->value();
    m_fade->setOpacity(open);
    m_fade->setEnabled(open < 1);
}

void ExpandableSectionCard::applyTheme() {
    // A duration of zero takes on the new theme's colour at once, where setExpanded() blends over
    // kDuration.
    m_border->start(borderColor(), Millis(0));
    QPalette palette = m_header->palette();
    // The header's child labels inherit this palette, so the title follows the theme without being
    // restyled itself.
    palette.setColor(QPalette::WindowText, ActiveTheme::instance().colors().onSurface);
    m_header->setPalette(palette);
    update();
}

QColor ExpandableSectionCard::borderColor() const {
    const ColorScheme& s = ActiveTheme::instance().colors();
    return m_config.isExpanded ? ui::withOpacity(s.primary, 0.3) : ui::withOpacity(s.outline, 0.1);
}

void ExpandableSectionCard::setExpanded(bool expanded) {
    // Stores the new state and returns when it equals the old one, so repeated calls start no
    // animation. Everything below, borderColor() and arrange() included, already sees the new
    // state.
    if (std::exchange(m_config.isExpanded, expanded) == expanded) return;
    m_border->start(borderColor(), kDuration);
    m_turn->animateTo(expanded ? 1 : 0, kDuration);
    const bool shown = isVisible();
    // Has to be read before arrange(), which may show the body. When the card is toggled halfway
    // through, this is the height at that moment, so the movement reverses without a jump.
    m_heightBefore = height();
    arrange();
    // A card that is not on screen skips the height animation and goes straight to its settled
    // layout.
    if (!shown) return onSizeSettled();
    // m_size rests at 1 after each run, so it is put back to 0 before it runs again.
    m_size->setValue(0);
    m_size->animateTo(1, kDuration);
}

void ExpandableSectionCard::arrange() {
    const bool expanded = m_config.isExpanded;
    // A collapsing body stays shown until the card has closed over it.
    if (m_config.body && expanded) m_bodyBox->setVisible(true);
    // The trailing widget and the chevron share the end of the row: an open card with a trailing
    // widget shows that one, and otherwise the chevron is shown.
    if (m_config.trailing) m_config.trailing->setVisible(expanded);
    m_chevron->setVisible(!(expanded && m_config.trailing));
    update();
}

// The height the animation heads for. While closing, the body is still visible and the layout
// would count it, so the header alone is measured.
int ExpandableSectionCard::settledHeight() const {
    if (!m_config.isExpanded) return m_header->sizeHint().height();
    // Wrapped content needs a height that depends on the current width, so the plain hint serves
    // only when nothing in the layout does.
    return layout()->hasHeightForWidth() ? layout()->heightForWidth(width()) : layout()->sizeHint().height();
}

void ExpandableSectionCard::onSizeStep(double t) {
    // At 1 the height is left to onSizeSettled(), which lifts the fixed height instead of setting
    // another.
    if (m_size->value() >= 1) return;
    // Going from 60 to 220, a t of 0.5 gives 140. The target is measured again at each step, so a
    // change of width or content on the way is followed.
    setFixedHeight(int(std::lround(ui::lerp(double(m_heightBefore), double(settledHeight()), t))));
}

void ExpandableSectionCard::onSizeSettled() {
    // The body can go now that the card has closed over it; hiding it earlier would make it vanish
    // before the movement ends.
    if (!m_config.isExpanded) m_bodyBox->setVisible(false);
    // Undoes setFixedHeight(), which sets both limits. With them left in place the card could not
    // grow with its content.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
}

void ExpandableSectionCard::resizeEvent(QResizeEvent*) {
    if (!m_title) return;
    const QFontMetrics metrics(m_title->font());
    // Elides from the full title in the config, not from the label's text, so a wider card gets
    // the words back.
    m_title->setText(metrics.elidedText(m_config.title, Qt::ElideRight, m_title->width()));
}

void ExpandableSectionCard::paintEvent(QPaintEvent*) {
    // The flat form has no surface or border of its own.
    if (isFlat()) return;
    QPainter p(this);
    paintBox(p, rect(), scaledSpacing(kRadius), ActiveTheme::instance().colors().surface, m_border->value(), 1);
}

void ExpandableSectionCard::mouseReleaseEvent(QMouseEvent* event) {
    // The flat form reacts on its header alone, while the bordered card reacts anywhere on it, the
    // body included, unless a child takes the event first.
    const QRect target = isFlat() ? m_header->geometry() : rect();
    // The button has to be released inside the target, so moving the pointer off the card before
    // letting go does not toggle it.
    if (event->button() != Qt::LeftButton || !target.contains(event->position().toPoint())) return;
    event->accept();
    if (isFlat()) toggleHaptic();
    // The state is not changed here; the card stays as it is until setExpanded() is called.
    if (m_config.onToggle) m_config.onToggle();
}

}  // namespace qm
