#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QSet>
#include <QWidget>

#include <vector>

namespace qm {

namespace ui { class AnimationController; }

// One readiness check of the landing screen.
struct LandingCheck {
    QString id;
    ui::Icon icon;
    QString caption;
};

// The four checks in display order, their captions from the catalogue (English without one).
std::vector<LandingCheck> landingChecks(const class AppLocalizations* texts);

// A translucent dark band with one round icon per check: green once ready, a dim white
// outline while waiting; the change takes 220 ms. The captions are for assistive
// technology only.
class LandingStatusStrip : public QWidget {
    Q_OBJECT
public:
    explicit LandingStatusStrip(std::vector<LandingCheck> checks, QWidget* parent = nullptr);

    void setReady(const QSet<QString>& ready);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class CheckIcon;
    std::vector<CheckIcon*> m_icons;
};

}  // namespace qm
