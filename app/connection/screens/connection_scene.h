#pragma once

#include "app/connection/screens/connection_scene_painter.h"
#include "app/connection/screens/connection_visual_state.h"
#include "common/clock.h"
#include "platform/toolkit/ui/animate.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <QCoroTask>

namespace qm {

namespace ui { class AnimationController; }

// The painted backdrop layer of the scene; it paints again only when the theme's dark flag
// or its size changes.
class ConnectionSceneBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionSceneBackdrop(QWidget* parent = nullptr);
    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ConnectionScenePainter m_painter{false};
    QPixmap m_cache;
    int m_paintCount = 0;
};

// The stand-in for a pose image that cannot be loaded: the state's badge icon.
class ConnectionSceneBadge {
public:
    explicit ConnectionSceneBadge(QuillmoorConnectionVisualState state) : m_state(state) {}
    void paint(QPainter& painter, const QRectF& area, double opacity) const;

private:
    QuillmoorConnectionVisualState m_state;
};

// The picture of a display state: the painted backdrop and, over it, the state's pose
// image, decoded at the size shown. A new state keeps the old pose until the new one is
// decoded, then brings it in over 480 ms while the old one goes over 340 ms.
class ConnectionScene : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionScene(QuillmoorConnectionVisualState state, QWidget* parent = nullptr);

    void setState(QuillmoorConnectionVisualState state, ui::Animate animate = ui::Animate::Yes);
    QuillmoorConnectionVisualState state() const { return m_state; }
    // The state whose pose is fully in, once its image has been decoded or has failed.
    std::optional<QuillmoorConnectionVisualState> shownState() const;
    bool poseFailed() const { return m_in.failed; }
    QSize decodedSize() const { return m_in.image.size(); }

    static constexpr Millis kInDuration{480};
    static constexpr Millis kOutDuration{340};

Q_SIGNALS:
    void poseReady();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Pose {
        std::optional<QuillmoorConnectionVisualState> state;
        QImage image;
        bool failed = false;
    };
    class PoseLayer;

    void load(ui::Animate animate);
    QCoro::Task<> decode(QuillmoorConnectionVisualState state, QSize size, int generation, ui::Animate animate);
    void arrive(Pose pose, ui::Animate animate);

    QuillmoorConnectionVisualState m_state;
    ConnectionSceneBackdrop* m_backdrop;
    PoseLayer* m_poses;
    Pose m_in;
    Pose m_out;
    ui::AnimationController* m_enter;
    ui::AnimationController* m_leave;
    std::optional<int> m_decodeSide;
    int m_generation = 0;
};

}  // namespace qm
