#pragma once

#include "common/clock.h"
#include "platform/toolkit/ui/icon.h"

#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;

namespace qm {

namespace ui {
class AnimatedColor;
class AnimationController;
}  // namespace ui

// A card whose body shows while `isExpanded`; the caller owns the flag. A tap anywhere on
// the card reports through on-toggle. Border, chevron and height follow the flag over 200 ms;
// a collapsing body stays until the card has closed over it. With a flat heading it is a page
// section instead: the section heading and a turning arrow over the body, no card; only the
// heading takes taps (with a selection click) and the body fades as the height follows.
class ExpandableSectionCard : public QWidget {
    Q_OBJECT
public:
    enum class Heading { card, flat };

    struct Config {
        ui::Icon icon{};
        QString title{};
        bool isExpanded = false;
        std::function<void()> onToggle{};
        QWidget* body = nullptr;
        QWidget* trailing = nullptr;  // shown at the end instead of the chevron while expanded
        bool badgeStyle = false;      // the icon in a tinted box
        QString badgeKey{};           // the object name of that box
        Heading heading = Heading::card;
    };

    explicit ExpandableSectionCard(Config config, QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_config.isExpanded; }
    // Replaces the body (the old one is deleted).
    void setBody(QWidget* body);
    QWidget* body() const { return m_config.body; }
    QWidget* header() const { return m_header; }
    // How far open it is drawn, 0 to 1.
    double openness() const;

    static constexpr Millis kDuration{200};

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void applyTheme();
    void applyFade();
    bool isFlat() const { return m_config.heading == Heading::flat; }
    QColor borderColor() const;
    // The height the card settles at in its current state.
    int settledHeight() const;
    void onSizeStep(double t);
    void onSizeSettled();

    Config m_config;
    QWidget* m_header;
    QLabel* m_title = nullptr;    // the card heading's; a flat heading draws its own
    QWidget* m_chevron;
    QWidget* m_bodyBox;           // holds the body, lined up with the heading's content
    QGraphicsOpacityEffect* m_fade = nullptr;
    ui::AnimatedColor* m_border;
    ui::AnimationController* m_turn;
    ui::AnimationController* m_size;  // 0 at the height before a change, 1 at the new one
    int m_heightBefore = 0;
};

}  // namespace qm
