#pragma once

#include "common/clock.h"

#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;

namespace qm {

namespace ui { class AnimationController; }

// A section heading over a body that opens and closes: tapping the heading row flips the
// section; the arrow turns half a turn and the body fades in or out while its height follows,
// over 200 ms. The owner keeps the open flag and calls setExpanded.
class CollapsibleSection : public QWidget {
    Q_OBJECT
public:
    static constexpr Millis kDuration{200};

    CollapsibleSection(const QString& title, bool expanded, std::function<void()> onToggle, QWidget* parent = nullptr);

    // Replaces the body (the old one is deleted).
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }
    QWidget* header() const { return m_header; }

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // How far open it is drawn, 0 to 1.
    double openness() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int bodyHeight(int width) const;
    void arrange();

    QWidget* m_header;
    QWidget* m_clip;
    QWidget* m_body = nullptr;
    QGraphicsOpacityEffect* m_fade;
    ui::AnimationController* m_reveal;
    std::function<void()> m_onToggle;
    bool m_expanded;
};

}  // namespace qm
