/*
 * Shows a row of round icons that wraps on narrow widths, each fading between a waiting and a
 * ready look. landingChecks supplies the ids, and setReady takes the set of ids that have passed
 * and tells each icon its state. An icon keeps its id in its object name, which is also where
 * setReady reads it back. resizeEvent both positions the icons and fixes the strip's height, since
 * the height follows from the number of rows.
 */
#include "app/connection/screens/landing_status_strip.h"

#include "app/l10n/app_localizations.h"
#include "app/kit/kit_painting.h"
#include "app/kit/palettes.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/curve.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

#include <cmath>

namespace qm {
namespace {

constexpr int kIconSide = 42;
constexpr int kGap = 12;
constexpr int kPadding = 10;
constexpr Millis kChange{220};
const QColor kReady(palette::accent::green);

}  // namespace

std::vector<LandingCheck> landingChecks(const AppLocalizations* texts) {
    const auto caption = [texts](QString (AppLocalizations::*key)() const, const char* english) {
        return texts ? (texts->*key)() : QString::fromLatin1(english);
    };
    // The ids must match those LandingScreen passes to markCheckReady; an icon with an unknown id
    // would stay waiting.
    return {{QStringLiteral("app"), ui::Icon::material(u"flight"), caption(&AppLocalizations::appReady, "App ready")},
            {QStringLiteral("account"), ui::Icon::material(u"person_outline"),
             caption(&AppLocalizations::accountService, "Account service")},
            {QStringLiteral("privacy"), ui::Icon::material(u"shield"),
             caption(&AppLocalizations::publicConfiguration, "Public configuration")},
            {QStringLiteral("simulation"), ui::Icon::material(u"offline_bolt"),
             caption(&AppLocalizations::connectionEngine, "Connection engine")}};
}

class LandingStatusStrip::CheckIcon : public QWidget {
public:
    CheckIcon(const LandingCheck& check, QWidget* parent)
        : QWidget(parent), m_check(check), m_change(new ui::AnimationController(kChange, this)) {
        setObjectName(QStringLiteral("landing-check-") + check.id);
        setFixedSize(kIconSide, kIconSide);
        setAccessibleName(check.caption);
        setAccessibleDescription(QStringLiteral("waiting"));
        connect(m_change, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    }

    void setReady(bool ready) {
        // An unchanged state must not restart the animation, because the strip sends the whole set
        // on every call.
        if (ready == m_ready) return;
        m_ready = ready;
        setAccessibleDescription(ready ? QStringLiteral("ready") : QStringLiteral("waiting"));
        m_change->animateTo(ready ? 1 : 0, kChange, ui::Curve::easeOut());
    }
    bool isReady() const { return m_ready; }

protected:
    void paintEvent(QPaintEvent*) override {
        const double t = m_change->value();
        const QColor waiting = ui::withOpacity(Qt::white, 0.45);
        const QColor color = ui::lerpColor(waiting, kReady, t);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, 1.5));
        // The fill grows with the outline's change of colour: no fill at 0, opacity 0.08 halfway
        // and 0.16 when ready.
        painter.setBrush(ui::withOpacity(kReady, 0.16 * t));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        ui::paintIcon(painter, rect(), m_check.icon, color, 22);
    }

private:
    LandingCheck m_check;
    ui::AnimationController* m_change;
    bool m_ready = false;
};

LandingStatusStrip::LandingStatusStrip(std::vector<LandingCheck> checks, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("landing-icon-status"));
    for (const LandingCheck& check : checks) m_icons.push_back(new CheckIcon(check, this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LandingStatusStrip::setReady(const QSet<QString>& ready) {
    // Strips the prefix the icon's constructor put there, so "landing-check-app" gives "app". The
    // prefix must be the same in both places.
    for (CheckIcon* icon : m_icons) icon->setReady(ready.contains(icon->objectName().mid(int(qstrlen("landing-check-")))));
}

QSize LandingStatusStrip::sizeHint() const {
    const int count = int(m_icons.size());
    // The size of a single row: four icons give 4 * 42 + 3 * 12 + 20 = 224 by 62.
    return QSize(count * kIconSide + (count - 1) * kGap + 2 * kPadding, kIconSide + 2 * kPadding);
}

void LandingStatusStrip::resizeEvent(QResizeEvent*) {
    // Wrapped and centred: as many per row as fit.
    const int count = int(m_icons.size());
    // One gap is added to the width because n icons have only n - 1 gaps. At width 170 this is
    // (170 - 20 + 12) / 54 = 3 per row. The minimum of 1 keeps the divisions below valid when the
    // strip is very narrow or has no checks.
    const int perRow = std::max(1, std::min(count, (width() - 2 * kPadding + kGap) / (kIconSide + kGap)));
    const int rows = (count + perRow - 1) / perRow;
    // Four icons at three per row make 2 rows and a height of 84 + 12 + 20 = 116. The height
    // depends on the width alone, so the resize this triggers computes the same value and settles.
    setFixedHeight(rows * kIconSide + (rows - 1) * kGap + 2 * kPadding);
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int inRow = std::min(perRow, count - row * perRow);
        const int rowWidth = inRow * kIconSide + (inRow - 1) * kGap;
        // Each row is centred by its own width: the single icon in the second row at width 170
        // lands at x = (170 - 42) / 2 = 64.
        const int x = (width() - rowWidth) / 2 + (i % perRow) * (kIconSide + kGap);
        m_icons[std::size_t(i)]->move(x, kPadding + row * (kIconSide + kGap));
    }
}

void LandingStatusStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, rect(), 16, ui::withOpacity(palette::color(palette::connection::strip), 0.55));
}

}  // namespace qm
