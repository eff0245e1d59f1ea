/*
 * Places a covering background, a hero picture and an information panel, and decodes both pictures
 * at about the size they are shown. resizeEvent drives it: it measures the panel, asks
 * landingGeometry for the rectangles and passes each picture the width it needs. A picture only
 * records that width until decodePictures is called, then loads in a coroutine that runs again if
 * the width changed meanwhile. The geometry works in safe-area coordinates, so its rectangles are
 * moved by the safe area's corner before use.
 */
#include "app/connection/screens/landing_scene.h"

#include "app/connection/screens/landing_status_strip.h"
#include "app/kit/fixed_lengths.h"
#include "app/kit/text.h"
#include "app/kit/active_theme.h"
#include "app/kit/brand_header.h"
#include "app/kit/card_styles.h"
#include "app/kit/kit_painting.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "platform/toolkit/ui/asset_image.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

constexpr double kSceneWidth = 6688;
constexpr double kSceneHeight = 3764;
constexpr int kMaxHeroWidth = 5016;
constexpr char kSceneAsset[] = "assets/loading-scene.webp";
constexpr char kHeroAsset[] = "assets/loading-portrait.webp";

}  // namespace

int landingSceneDecodeWidth(double width, double height, double devicePixelRatio) {
    // The larger of the page width and the width the picture has when it fills the height. A page
    // of 1280 x 800 at ratio 2 gives max(1280, 1421.5) * 2, rounded up to 2843.
    const double covering = std::max(width, height * kSceneWidth / kSceneHeight) * devicePixelRatio;
    // Clamping does not remove a NaN, and converting one to int is undefined, so non-finite sizes
    // leave here with the full width.
    if (!std::isfinite(covering)) return int(kSceneWidth);
    return int(std::clamp(std::ceil(covering), 1.0, kSceneWidth));
}

int landingHeroDecodeWidth(double heroWidth, double devicePixelRatio) {
    const double shown = heroWidth * devicePixelRatio;
    if (!std::isfinite(shown)) return kMaxHeroWidth;
    return int(std::clamp(std::ceil(shown), 1.0, double(kMaxHeroWidth)));
}

LandingGeometry landingGeometry(QSizeF area, double panelHeight) {
    const double w = area.width(), h = area.height();
    LandingGeometry geometry;
    geometry.wide = w >= 720 && h >= 440;
    if (geometry.wide) {
        const double heroWidth = 0.48 * w - 24;
        // The hero starts at 0.52 * w and the panel ends at 24 + 0.48 * w at the latest, which
        // leaves a gap of at least 0.04 * w - 24: 4.8 at the smallest wide width of 720. At 1000 x
        // 600 the hero is 456 wide from x = 520, and the panel spans 24 to 504.
        geometry.hero = QRectF(w - 24 - heroWidth, 24, heroWidth, h - 48);
        const double panelWidth = std::min(0.48 * w, 560.0);
        geometry.panel = QRectF(24, (h - panelHeight) / 2, panelWidth, panelHeight);
        return geometry;
    }
    const double column = std::min(520.0, w - 32);
    const double left = (w - column) / 2;
    const double heroHeight = std::min(0.46 * h, 360.0);
    // Hero, gap and panel are centred as one block. For 400 x 800 and a panel 300 high, the hero
    // is 360 high and the top is (800 - 360 - 16 - 300) / 2 = 62. When the block is taller than
    // the area, the minimum of 16 keeps the hero's top on the page.
    const double top = std::max(16.0, (h - heroHeight - 16 - panelHeight) / 2);
    geometry.hero = QRectF(left, top, column, heroHeight);
    geometry.panel = QRectF(left, top + heroHeight + 16, column, panelHeight);
    return geometry;
}

// A picture decoded at the width it is shown, drawn covering (aligned to the middle of the
// right edge) or contained (aligned to the bottom centre).
class LandingScene::Picture : public QWidget {
public:
    enum class Fit { coverRight, containBottom };

    Picture(const char* asset, const char* key, Fit fit, QWidget* parent)
        : QWidget(parent), m_asset(QString::fromLatin1(asset)), m_fit(fit) {
        setObjectName(QString::fromLatin1(key));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    bool hasImage() const { return !m_image.isNull(); }

    // One decode at a time: these pictures are large, and a window being resized asks for
    // many widths in a row; only the last one asked for is decoded next.
    void decodeAt(int width) {
        // Resizes that leave the width unchanged, such as a hero that only grows taller, cost no
        // new decode.
        if (width == m_wantedWidth) return;
        m_wantedWidth = width;
        decodeWhenDue();
    }

    void allowDecoding() {
        m_allowed = true;
        decodeWhenDue();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_image.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF box = size();
        if (m_fit == Fit::coverRight) {
            const QSizeF shown = QSizeF(m_image.size()).scaled(box, Qt::KeepAspectRatioByExpanding);
            // The scaled picture is at least as wide as the box, so x is zero or negative: the
            // surplus is cut off on the left, and the right edge stays visible.
            painter.drawImage(QRectF(QPointF(box.width() - shown.width(), (box.height() - shown.height()) / 2), shown), m_image);
        } else {
            const QSizeF shown = QSizeF(m_image.size()).scaled(box, Qt::KeepAspectRatio);
            painter.drawImage(QRectF(QPointF((box.width() - shown.width()) / 2, box.height() - shown.height()), shown), m_image);
        }
    }

private:
    void decodeWhenDue() {
        // A decode already running needs no second one, because its loop compares the width again
        // before it ends.
        if (m_allowed && m_wantedWidth > 0 && !m_decoding) QCoro::connect(decodeWanted(), this, [] {});
    }

    QCoro::Task<> decodeWanted() {
        // The widget can be destroyed while the load is awaited; the guard must be tested before
        // any member is touched again.
        QPointer guard(this);
        m_decoding = true;
        int width = 0;
        QImage image;
        // If 800 is being decoded while 900 and then 1000 are asked for, the next round decodes
        // 1000; 900 is skipped and the 800 result is dropped. Until the loop ends, the previous
        // image stays on screen.
        do {
            width = m_wantedWidth;
            // A box as tall as any picture could need: the width decides.
            auto loading = ui::loadAssetImage(m_asset, QSize(width, width * 8));
            image = co_await loading;
            if (!guard) co_return;
        } while (width != m_wantedWidth);
        m_decoding = false;
        m_image = std::move(image);
        update();
    }

    QString m_asset;
    Fit m_fit;
    QImage m_image;
    int m_wantedWidth = 0;
    bool m_allowed = false;
    bool m_decoding = false;
};

LandingScene::LandingScene(const QString& title, const QString& subtitle, const QString& version, LandingStatusStrip* strip,
                           QWidget* parent)
    : QWidget(parent),
      m_background(new Picture(kSceneAsset, "landing-scene-image", Picture::Fit::coverRight, this)),
      m_hero(new Picture(kHeroAsset, "landing-hero-image", Picture::Fit::containBottom, this)),
      m_panel(makeCard({.kind = CardKind::outlined, .radius = kPanelRadius, .scaling = Scaling::fixed}, this)) {
    m_panel->setObjectName(QStringLiteral("landing-panel"));
    setObjectName(QStringLiteral("landing-scene"));
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(fixedSymmetricPadding(22, 20));
    column->setSpacing(fixedLength(12));
    auto* brand = new QHBoxLayout;
    brand->setSpacing(fixedLength(12));
    auto* logo = new ui::AssetImage(QString::fromLatin1(BrandHeader::kLogoAsset), QSize(80, 80));
    logo->setObjectName(QStringLiteral("landing-logo"));
    logo->setFixedSize(fixedSize(40, 40));
    logo->setCornerRadius(10);
    brand->addWidget(logo);
    m_title = plainLabel(title, fixedTextFont(TextRole::display), colors.onSurface, LabelOptions().singleLine().keyed(QStringLiteral("landing-title")));
    brand->addWidget(m_title, 1);
    column->addLayout(brand);
    auto* tagline = plainLabel(subtitle, fixedTextFont(TextRole::emphasis, QFont::Normal), colors.onSurfaceVariant, LabelOptions().singleLine().keyed(QStringLiteral("landing-subtitle")));
    tagline->setWordWrap(true);
    column->addWidget(tagline);
    column->addWidget(strip);
    m_version = plainLabel({}, fixedTextFont(TextRole::caption, QFont::Normal), colors.onSurfaceVariant, LabelOptions().singleLine().keyed(QStringLiteral("landing-version")));
    m_version->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_version);
    // Only after the label has joined the panel's layout and so has a parent: making a parentless
    // widget visible would open it as a window.
    setVersion(version);
    m_background->lower();
}

void LandingScene::decodePictures() {
    m_background->allowDecoding();
    m_hero->allowDecoding();
}

bool LandingScene::picturesShown() const { return m_background->hasImage() && m_hero->hasImage(); }

void LandingScene::setVersion(const QString& version) {
    m_version->setText(version);
    // A hidden label takes no room in the layout, so an empty version leaves no blank line.
    m_version->setVisible(!version.isEmpty());
}

void LandingScene::resizeEvent(QResizeEvent*) {
    const ui::MediaData media = ui::mediaDataOf(this);
    const double ratio = media.devicePixelRatio;
    const QRectF safe = QRectF(rect()).marginsRemoved(media.safeArea);
    m_background->setGeometry(rect());
    m_background->decodeAt(landingSceneDecodeWidth(width(), height(), ratio));
    // The panel's width does not depend on its height, so a first pass with height 0 yields the
    // width at which the wrapped text is measured. The second pass then uses the real height.
    const double panelWidth = landingGeometry(safe.size(), 0).panel.width();
    // A layout without height-for-width returns -1 here; the size hint stands in for it.
    const double panelHeight = m_panel->layout()->heightForWidth(int(panelWidth)) > 0
                                   ? m_panel->layout()->heightForWidth(int(panelWidth))
                                   : m_panel->sizeHint().height();
    m_geometry = landingGeometry(safe.size(), panelHeight);
    m_title->setFont(kitFont(m_geometry.wide ? 30 : 24, QFont::Bold));
    m_hero->setGeometry(m_geometry.hero.translated(safe.topLeft()).toRect());
    m_hero->decodeAt(landingHeroDecodeWidth(m_geometry.hero.width(), ratio));
    m_panel->setGeometry(m_geometry.panel.translated(safe.topLeft()).toRect());
}

}  // namespace qm
