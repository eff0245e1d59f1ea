/*
 * Shows the picture for a connection state: a cached backdrop with a pose image above it that is
 * decoded asynchronously. A new state or a new size leads to load, which starts a decode; its
 * result comes back through arrive, which either swaps the pose at once or starts the two
 * controllers that the pose layer reads while painting. m_state is the state asked for, while m_in
 * holds the pose that last arrived, so the two differ during a decode. A generation number makes
 * sure that only the latest decode counts.
 */
#include "app/connection/screens/connection_scene.h"

#include "app/connection/screens/connection_sizes.h"
#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "common/async.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/asset_image.h"
#include "platform/toolkit/ui/curve.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/media_data.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace qm {
namespace {

// The pose sits 12 from the sides, 7 from the top and 30 from the bottom of the scene.
constexpr QMargins kPoseMargins(12, 7, 12, 30);

// The last control value lies above 1, so this curve overshoots before it settles; the pose layer
// allows that for the scale but not for the opacity.
const ui::Curve kEnterCurve = ui::Curve::cubic(0.175, 0.885, 0.32, 1.275);
const ui::Curve kLeaveCurve = ui::Curve::cubic(0.55, 0.055, 0.675, 0.19);

// Fits the image into the box, centred and with its proportions kept: 100 by 200 in a box of 300
// by 300 becomes 150 by 300 with 75 free on either side.
QRectF containedRect(QSizeF image, const QRectF& box) {
    if (image.isEmpty()) return {};
    const QSizeF fitted = image.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

}  // namespace

ConnectionSceneBackdrop::ConnectionSceneBackdrop(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("connection-shared-scene"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        if (ConnectionScenePainter(ActiveTheme::instance().theme().isDark()).shouldRepaint(m_painter)) update();
    });
}

void ConnectionSceneBackdrop::paintEvent(QPaintEvent*) {
    const ConnectionScenePainter painter(ActiveTheme::instance().theme().isDark());
    const qreal ratio = devicePixelRatioF();
    // m_painter is the painter the cache was drawn with. As long as it and the pixel size still
    // match, a paint event only copies the cache, so pose animations above it do not redraw the
    // landscape.
    if (m_cache.isNull() || m_cache.size() != size() * ratio || painter.shouldRepaint(m_painter)) {
        m_painter = painter;
        // The cache is made in device pixels, 400 by 400 for a 200 by 200 widget at ratio 2. With
        // the ratio set on it, drawing still uses logical coordinates.
        m_cache = QPixmap(size() * ratio);
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::transparent);
        QPainter canvas(&m_cache);
        m_painter.paint(canvas, QRectF(QPointF(0, 0), QSizeF(size())));
        // Counts redraws of the cache, not paint events.
        ++m_paintCount;
    }
    QPainter(this).drawPixmap(0, 0, m_cache);
}

void ConnectionSceneBadge::paint(QPainter& painter, const QRectF& area, double opacity) const {
    const ui::Icon icon = ui::Icon::material(m_state == QuillmoorConnectionVisualState::connected ? u"verified" : u"shield");
    painter.save();
    // The opacity is multiplied into the painter's own, so a fade already set there is kept.
    painter.setOpacity(painter.opacity() * opacity);
    const double size = scaledIconSize(76);
    ui::paintIcon(painter, area, icon, connectionStateLook(m_state).accent, size);
    painter.restore();
}

// Draws the outgoing and the incoming pose from the scene's state at paint time.
class ConnectionScene::PoseLayer : public QWidget {
public:
    explicit PoseLayer(ConnectionScene* scene) : QWidget(scene), m_scene(scene) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        const double leaving = kLeaveCurve.transform(m_scene->m_leave->value());
        // The old pose fades out while shrinking from 1 to 0.94, and is drawn first so that the
        // new one lies over it. At rest the leave value is 1 and this is skipped.
        if (m_scene->m_out.state && leaving < 1) draw(painter, box, m_scene->m_out, 1 - leaving, 1 - 0.06 * leaving);
        const double entering = kEnterCurve.transform(m_scene->m_enter->value());
        // The scale may follow the overshoot, so an entering value of 1.1 gives 1.006, but opacity
        // has to stay between 0 and 1.
        if (m_scene->m_in.state) draw(painter, box, m_scene->m_in, std::clamp(entering, 0.0, 1.0), 0.94 + 0.06 * entering);
    }

private:
    static void draw(QPainter& painter, const QRectF& box, const Pose& pose, double opacity, double scale) {
        if (opacity <= 0) return;
        painter.save();
        painter.translate(box.center());
        painter.scale(scale, scale);
        painter.translate(-box.center());
        if (pose.failed || pose.image.isNull()) {
            ConnectionSceneBadge(*pose.state).paint(painter, box, opacity);
        } else {
            painter.setOpacity(opacity);
            painter.drawImage(containedRect(pose.image.size(), box), pose.image);
        }
        painter.restore();
    }

    ConnectionScene* m_scene;
};

// No image is loaded here, as the widget has no laid-out size yet; the first resizeEvent starts
// the decode. Both controllers rest at 1, meaning no transition.
ConnectionScene::ConnectionScene(QuillmoorConnectionVisualState state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_backdrop(new ConnectionSceneBackdrop(this)),
      m_poses(new PoseLayer(this)),
      m_enter(new ui::AnimationController(kInDuration, this)),
      m_leave(new ui::AnimationController(kOutDuration, this)) {
    setObjectName(QStringLiteral("connection-scene"));
    m_poses->setObjectName(QStringLiteral("connection-pose-") + nameOf(state));
    connect(m_enter, &ui::AnimationController::valueChanged, m_poses, qOverload<>(&QWidget::update));
    connect(m_leave, &ui::AnimationController::valueChanged, m_poses, qOverload<>(&QWidget::update));
    m_enter->setValue(1);
    m_leave->setValue(1);
}

std::optional<QuillmoorConnectionVisualState> ConnectionScene::shownState() const {
    // While a newly asked-for state is still being decoded, this goes on giving the old one,
    // because m_in changes only in arrive.
    if (!m_in.state || m_enter->isAnimating()) return std::nullopt;
    return m_in.state;
}

void ConnectionScene::setState(QuillmoorConnectionVisualState state, ui::Animate animate) {
    if (state == m_state) return;
    m_state = state;
    m_poses->setObjectName(QStringLiteral("connection-pose-") + nameOf(state));
    load(animate);
}

void ConnectionScene::resizeEvent(QResizeEvent*) {
    m_backdrop->setGeometry(rect());
    m_poses->setGeometry(rect().marginsRemoved(kPoseMargins));
    // The side is taken from the pose layer, so its geometry has to be set first.
    const auto side = poseDecodeSide(m_poses->width(), m_poses->height(), ui::mediaDataOf(this).devicePixelRatio);
    if (side == m_decodeSide && m_in.state) return;
    m_decodeSide = side;
    // A new size decodes the pose shown again; only a new state animates.
    load(ui::Animate::No);
}

void ConnectionScene::load(ui::Animate animate) {
    // A state set before the widget has a size is only remembered in m_state, and the first real
    // resize loads it.
    if (width() <= 0 || height() <= 0) return;
    // Raising the number makes any decode still running outdated, so a slow earlier image cannot
    // replace a later one.
    const int generation = ++m_generation;
    const QSize size = m_decodeSide ? QSize(*m_decodeSide, *m_decodeSide) : QSize();
    QCoro::connect(decode(m_state, size, generation, animate), this, [] {});
}

QCoro::Task<> ConnectionScene::decode(QuillmoorConnectionVisualState state, QSize size, int generation,
                                      ui::Animate animate) {
    // The scene may be deleted while the coroutine waits. The guard is tested first after the
    // wait, before any member is read.
    QPointer guard(this);
    auto loading = ui::loadAssetImage(connectionStateLook(state).poseAsset, size);
    QImage image = co_await loading;
    if (!guard || generation != m_generation) co_return;
    // This must be read before the image is moved into the pose. A failed image still arrives, so
    // that the badge is shown and poseReady is sent.
    const bool failed = image.isNull();
    arrive(Pose{state, std::move(image), failed}, animate);
}

// Animates only from one state to a different one. The first pose and a fresh decode of the same
// state are put in place at once, which also ends a transition still running.
void ConnectionScene::arrive(Pose pose, ui::Animate animate) {
    const bool newState = pose.state != m_in.state;
    if (animate == ui::Animate::Yes && newState && m_in.state) {
        // The current pose has to move to m_out before the new one takes its place.
        m_out = std::move(m_in);
        m_in = std::move(pose);
        m_leave->forward(0);
        m_enter->forward(0);
    } else {
        m_in = std::move(pose);
        if (newState) m_out = {};
        m_enter->setValue(1);
        m_leave->setValue(1);
    }
    m_poses->update();
    // Sent when the pose has arrived, which for an animated change is before the transition has
    // finished.
    Q_EMIT poseReady();
}

}  // namespace qm
