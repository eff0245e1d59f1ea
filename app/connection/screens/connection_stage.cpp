/*
 * Lays out five widgets handed in by the caller around a painted picture, and switches between a
 * narrow and a wide arrangement. The constructor makes the lasting containers and calls arrange(),
 * which also does the later reordering. A resize compares the width with kWideFrom and calls
 * arrange() again only when the answer changes; a show or resize also sets the card area's height.
 * Backdrop loads its picture asynchronously and paints a plain fill until it arrives. The stage's
 * m_wide decides the order of the parts, the backdrop's corner and the status panel's colour.
 */
#include "app/connection/screens/connection_stage.h"

#include "app/connection/screens/connection_sizes.h"
#include "app/kit/active_theme.h"
#include "app/kit/fixed_lengths.h"
#include "app/kit/kit_painting.h"
#include "common/async.h"
#include "platform/toolkit/ui/asset_image.h"
#include "platform/toolkit/ui/card.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace qm {
namespace {

constexpr double kRadius = 12;
constexpr double kWideCorner = 70;
constexpr char kBrandScene[] = "assets/brand-scene.png";

}  // namespace

// The rounded picture behind the card: "assets/brand-scene.png" covering it, a thin border.
class ConnectionStage::Backdrop : public QWidget {
public:
    Backdrop() {
        setObjectName(QStringLiteral("connection-stage-backdrop"));
        // The colours are read anew in paintEvent(), so a theme change needs a repaint but no new
        // load.
        connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    }

    void setWideCorner(bool wide) {
        m_wide = wide;
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Decoded to cover the box in device pixels; a larger box decodes again.
        const double ratio = ui::mediaDataOf(this).devicePixelRatio;
        const QSize wanted(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
        // A smaller box reuses the picture in memory. At ratio 2 a 400 by 200 box needs 800 by 400
        // pixels, so an 800 by 450 image is enough, but a box 500 wide starts a new load.
        if (!m_image.isNull() && m_image.width() >= wanted.width() && m_image.height() >= wanted.height()) return;
        QCoro::connect(load(wanted), this, [] {});
    }

    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const CornerRadii corners{kRadius, kRadius, m_wide ? kWideCorner : kRadius, kRadius};
        // The half-pixel inset keeps the whole one-pixel border inside the widget; on the bare
        // edge its outer half would be cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = roundedPath(box, corners);
        painter.fillPath(shape, colors.surfaceContainerHighest);
        if (!m_image.isNull()) {
            painter.save();
            painter.setClipPath(shape);
            // The larger scale factor wins, so no gap is left. A 1600 by 900 image in an 800 by
            // 600 box becomes about 1067 by 600; centred, it loses about 133 at each side to the
            // clip.
            const QSizeF covered = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRectF(box.center() - QPointF(covered.width() / 2, covered.height() / 2), covered), m_image);
            painter.restore();
        }
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }

private:
    QCoro::Task<> load(QSize wanted) {
        QPointer guard(this);
        // Decoded at the size that covers the box, from the picture's own proportions.
        const QString name = QString::fromLatin1(kBrandScene);
        const QSize natural = ui::imageFileSize(ui::assetPath(name));
        const QSize cover = natural.isValid() ? natural.scaled(wanted, Qt::KeepAspectRatioByExpanding) : QSize();
        auto loading = ui::loadAssetImage(name, cover);
        QImage image = co_await loading;
        // The backdrop may be destroyed while the load is suspended, so the guard comes before any
        // member access. A failed load keeps the picture already shown.
        if (!guard || image.isNull()) co_return;
        m_image = std::move(image);
        update();
    }

    QImage m_image;
    bool m_wide = false;
};

namespace {

// A rounded, bordered box holding a row: the status panel and the zone panel. The status panel
// stands out on the page while it sits under the backdrop.
ui::Card* panel(const QString& name, int padding, std::function<bool()> highlighted) {
    auto* card = new ui::Card;
    card->setObjectName(name);
    // The condition is evaluated inside the style source, not when the panel is made, so one panel
    // can change colour with the layout.
    card->setStyleSource([highlighted = std::move(highlighted)] {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        ui::CardStyle style;
        style.color = highlighted() ? colors.surfaceContainerHighest : ui::withOpacity(colors.surface, 0.92);
        style.radius = kRadius;
        style.borderColor = colors.outlineVariant;
        style.borderWidth = 1;
        return style;
    });
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(fixedPaddingAll(padding));
    row->setSpacing(fixedLength(8));
    return card;
}

// The cast relies on panel() having installed a QHBoxLayout on the card.
QBoxLayout* rowOf(const ui::Card* card) { return static_cast<QBoxLayout*>(card->layout()); }

}  // namespace

ConnectionStage::ConnectionStage(QWidget* card, QWidget* statusSummary, QWidget* zoneRow, QWidget* routeModeControl,
                                 QWidget* usageLine, QWidget* parent)
    : QWidget(parent),
      m_cardArea(new QWidget),
      m_backdrop(new Backdrop),
      m_statusPanel(panel(QStringLiteral("connection-status-panel"), fixedLength(18), [this] { return !m_wide; })),
      m_zonePanel(panel(QStringLiteral("connection-zone-panel"), 0, [] { return false; })),
      m_usageLine(usageLine) {
    setObjectName(QStringLiteral("dashboard-connection-stage"));
    m_cardArea->setObjectName(QStringLiteral("dashboard-connection-control"));
    auto* cardBox = new QVBoxLayout(m_cardArea);
    cardBox->setContentsMargins(0, 0, 0, 0);
    cardBox->addWidget(card);
    rowOf(m_statusPanel)->addWidget(statusSummary, 1);
    rowOf(m_statusPanel)->addWidget(routeModeControl, 0, Qt::AlignTop);
    rowOf(m_zonePanel)->addWidget(zoneRow, 1);
    m_backdropRow = new QBoxLayout(QBoxLayout::LeftToRight, m_backdrop);
    m_backdropRow->setContentsMargins(fixedPaddingAll(20));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Matches the initial m_wide of false. resizeEvent() arranges only on a change, so without
    // this call a stage that starts narrow would stay empty.
    arrange(false);
}

void ConnectionStage::showEvent(QShowEvent*) { sizeCardArea(); }

void ConnectionStage::sizeCardArea() {
    // A media height of 640 gives 256; 900 gives 360, held to 300.
    m_cardArea->setFixedHeight(int(std::lround(stageCardAreaHeight(ui::mediaDataOf(this).size.height()))));
}

void ConnectionStage::resizeEvent(QResizeEvent*) {
    sizeCardArea();
    const bool wide = width() >= kWideFrom;
    if (wide != m_wide) arrange(wide);
}

// Empties both layouts and fills them again with the same widgets. The status panel moves between
// the backdrop's row and the column, and adding it to a layout also gives it the matching parent.
void ConnectionStage::arrange(bool wide) {
    m_wide = wide;
    // Taking an item out leaves its widget alone.
    while (QLayoutItem* item = m_column->takeAt(0)) delete item;
    while (QLayoutItem* item = m_backdropRow->takeAt(0)) delete item;
    m_backdropRow->addWidget(m_cardArea, 6);
    if (wide) {
        m_backdropRow->addSpacing(fixedLength(28));
        m_backdropRow->addWidget(m_statusPanel, 5);
        m_column->setSpacing(fixedLength(16));
        m_column->addWidget(m_backdrop);
    } else {
        m_column->setSpacing(fixedLength(14));
        m_column->addWidget(m_backdrop);
        m_column->addWidget(m_statusPanel);
    }
    // The panel's colour depends on m_wide, which has just been set, so it must be painted again
    // even if its size stays the same.
    m_statusPanel->update();
    m_backdrop->setWideCorner(wide);
    m_column->addWidget(m_zonePanel);
    m_column->addWidget(m_usageLine);
}

}  // namespace qm
