/*
 * Draws a heading row over a body whose height, fade and arrow all follow one animation value,
 * m_reveal, from 0 (closed) to 1 (open). A tap only calls m_onToggle; the section moves when the
 * owner answers with setExpanded, which starts the animation. Each new value runs arrange(), which
 * places the children and calls updateGeometry(), so the parent layout asks for the height again.
 */
#include "app/commerce/collapsible_section.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/header_card.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/lerp.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace qm {
namespace {

constexpr double kArrowSize = 24;
constexpr int kBodyGap = 12;

// The down arrow that turns with the section's openness.
class TurningArrow : public QWidget {
public:
    explicit TurningArrow(ui::AnimationController* turn) : m_turn(turn) {
        const int side = int(std::lround(scaledIconSize(kArrowSize)));
        setFixedSize(side, side);
        connect(turn, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
        connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // Moving the origin to the centre and back makes the arrow turn in place rather than
        // around the widget's corner. A value of 0.5 turns it 90 degrees.
        p.translate(centre);
        p.rotate(180 * m_turn->value());
        p.translate(-centre);
        ui::paintIcon(p, rect(), ui::Icon::material(u"expand_more"),
                      ui::withOpacity(ActiveTheme::instance().colors().onSurface, 0.7), width());
    }

private:
    ui::AnimationController* m_turn;
};

}  // namespace

// m_clip must stay declared before m_fade in the class, since members are initialised in
// declaration order and the effect is built with m_clip as its parent.
CollapsibleSection::CollapsibleSection(const QString& title, bool expanded, std::function<void()> onToggle,
                                       QWidget* parent)
    : QWidget(parent),
      m_header(new QWidget(this)),
      m_clip(new QWidget(this)),
      m_fade(new QGraphicsOpacityEffect(m_clip)),
      m_reveal(new ui::AnimationController(kDuration, this)),
      m_onToggle(std::move(onToggle)),
      m_expanded(expanded) {
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 4, 0, 4);
    row->addWidget(new HeaderCard(title), 1);
    row->addWidget(new TurningArrow(m_reveal));

    m_clip->setGraphicsEffect(m_fade);
    // Set directly and before the connection below, so the section starts in its first state
    // without animating.
    m_reveal->setValue(expanded ? 1 : 0);
    connect(m_reveal, &ui::AnimationController::valueChanged, this, &CollapsibleSection::arrange);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// A null body empties the section. The old body is deleted first, so the one passed in must be a
// different widget.
void CollapsibleSection::setBody(QWidget* body) {
    delete m_body;
    m_body = body;
    if (m_body) {
        m_body->setParent(m_clip);
        m_body->installEventFilter(this);
        // Changing a widget's parent hides it, so it has to be shown again.
        m_body->show();
    }
    arrange();
}

void CollapsibleSection::setExpanded(bool expanded) {
    // Repeating the current state returns here and leaves a running animation undisturbed.
    if (std::exchange(m_expanded, expanded) == expanded) return;
    m_reveal->animateTo(expanded ? 1 : 0, kDuration);
}

double CollapsibleSection::openness() const { return m_reveal->value(); }

// Body heights come from here for both the reported height and the placement, so the two agree. A
// body whose height depends on its width is asked for that width.
int CollapsibleSection::bodyHeight(int width) const {
    if (!m_body) return 0;
    return m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : m_body->sizeHint().height();
}

int CollapsibleSection::heightForWidth(int width) const {
    const double open = m_reveal->value();
    // The gap opens together with the body: a 100-pixel body at 0.5 adds (100 + 12) * 0.5 = 56
    // pixels below the header. Closed, the section is exactly as tall as its header.
    const int shown = open > 0 ? int(std::lround((bodyHeight(width) + kBodyGap) * open)) : 0;
    return m_header->sizeHint().height() + shown;
}

QSize CollapsibleSection::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : m_header->sizeHint().width();
    return QSize(m_header->sizeHint().width(), heightForWidth(width));
}

// Based on the header alone, so the minimum does not hold the section open while it closes.
QSize CollapsibleSection::minimumSizeHint() const { return QSize(0, m_header->sizeHint().height()); }

void CollapsibleSection::resizeEvent(QResizeEvent*) { arrange(); }

void CollapsibleSection::arrange() {
    const double open = m_reveal->value();
    const int headerHeight = m_header->sizeHint().height();
    m_header->setGeometry(0, 0, width(), headerHeight);
    const int full = bodyHeight(width());
    m_clip->setGeometry(0, headerHeight + kBodyGap, width(), int(std::lround(full * open)));
    // A closed body is hidden, not just clipped to zero height, so keyboard focus cannot land in
    // it.
    m_clip->setVisible(open > 0 && m_body);
    m_fade->setOpacity(open);
    // Drawing through the effect costs a pixmap per frame; only the fade needs it.
    m_fade->setEnabled(open < 1);
    // The body keeps its full height throughout; the clip's height decides how much shows, so its
    // content is not laid out anew at every step.
    if (m_body) m_body->setGeometry(0, 0, width(), full);
    updateGeometry();
}

bool CollapsibleSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Releasing outside the header does not toggle, so a press can be cancelled by dragging
        // away.
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint())) {
            toggleHaptic();
            if (m_onToggle) m_onToggle();
            return true;
        }
    }
    // The body's own height changes (a new grid row, a card that wraps) move what follows.
    if (watched == m_body && event->type() == QEvent::LayoutRequest) arrange();
    return QWidget::eventFilter(watched, event);
}

}  // namespace qm
