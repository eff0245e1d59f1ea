/*
 * Draws the star rating sheet and talks to the service for it. The constructor builds the sheet in
 * its loading state, the first show fills in the texts and queues one load, and the load or a tap
 * changes the members that rebuild() turns into visible state. Both coroutines suspend at the
 * service call and check afterwards that the sheet still exists. A refused or failed rating
 * unlocks the stars for another try.
 */
#include "app/connection/screens/rating_sheet.h"

#include "app/kit/fixed_lengths.h"
#include "app/kit/palettes.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_button.h"
#include "app/kit/kit_painting.h"
#include "app/kit/linear_progress.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/modal_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace qm {
namespace {

const QColor kAmber = palette::color(palette::kRatingStar);
constexpr QMargins kPadding = fixedPadding(20, 4, 20, 20);
constexpr double kStarSize = 40;
constexpr double kCorner = 24;

// The short rounded bar at the top of the sheet.
class DragHandle : public QWidget {
public:
    DragHandle() { setFixedHeight(fixedLength(16)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The bar is 40 wide and centred: in a sheet 400 wide it runs from x 180 to 220, and from
        // y 6 to 10.
        const QRectF bar(width() / 2.0 - 20, 6, 40, 4);
        paintBox(painter, bar, 2, ActiveTheme::instance().theme().styles.modalSheet.dragHandleColor);
    }
};

// The key is a pointer to a catalogue method, so the lookup and its fallback to an empty string
// are written once for the different texts.
QString textOf(const QWidget* context, QString (AppLocalizations::*key)() const) {
    const AppLocalizations* texts = catalogueOf(context);
    return texts ? (texts->*key)() : QString();
}

}  // namespace

RatingSheet::RatingSheet(QWidget* parent)
    : QWidget(parent),
      m_close(new IconButton(QStringLiteral("rating-close"), ui::Icon::material(u"close"), IconButtonStyle::compact(22, 36))),
      m_spinner(new LoadingSpinner(28)),
      m_starRow(new QWidget),
      m_progress(new LinearProgress(thinProgressStyle(3))) {
    setObjectName(QStringLiteral("rating-sheet"));
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding);
    column->setSpacing(fixedLength(12));
    column->addWidget(new DragHandle);

    auto* header = new QHBoxLayout;
    header->setSpacing(fixedLength(10));
    header->addWidget(new ui::IconView(ui::Icon::material(u"speed"), 24, colors.primary));
    // The title starts empty; showEvent() fills it in when the sheet is first shown.
    m_title = plainLabel({}, fixedTextFont(TextRole::titleLarge), colors.onSurface, LabelOptions().singleLine().keyed(QStringLiteral("rating-title")));
    header->addWidget(m_title, 1);
    connect(m_close, &QAbstractButton::clicked, this, [this] { closeSheet(); });
    header->addWidget(m_close);
    column->addLayout(header);

    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    auto* stars = new QHBoxLayout(m_starRow);
    stars->setContentsMargins(0, 0, 0, 0);
    stars->setSpacing(fixedLength(4));
    stars->addStretch(1);
    for (int i = 0; i < 5; ++i) {
        auto* star = new IconButton(QStringLiteral("rating-star-%1").arg(i + 1), ui::Icon::material(u"star_border"),
                                    IconButtonStyle::compact(kStarSize, kStarSize + 8));
        // The index is captured by value, so buttons 0 to 4 send the ratings 1 to 5. A tap during
        // a running submission starts no task.
        connect(star, &QAbstractButton::clicked, this, [this, i] {
            if (!m_submitting) detach(submitStars(i + 1), "submitStars");
        });
        m_starButtons[std::size_t(i)] = star;
        stars->addWidget(star);
    }
    stars->addStretch(1);
    column->addWidget(m_starRow);
    column->addWidget(m_progress);
    // Brings the new widgets in line with the initial members: spinner visible, stars and progress
    // bar hidden.
    rebuild();
}

void RatingSheet::showEvent(QShowEvent*) {
    // The exchange hands back the old value, so the first show goes on and a later one returns
    // here. The rating is thus loaded once by this path, even if the sheet is hidden and shown
    // again.
    if (std::exchange(m_loadStarted, true)) return;
    // Clear of the bottom safe area.
    const int bottom = int(std::ceil(ui::mediaDataOf(this).safeArea.bottom()));
    // This replaces the margins set in the constructor. The inset is rounded up, so 33.3 adds 34
    // and no fraction of the content ends up under it.
    layout()->setContentsMargins(kPadding + QMargins(0, 0, 0, bottom));
    m_title->setText(textOf(this, &AppLocalizations::rateSpeed));
    m_close->setTooltip(textOf(this, &AppLocalizations::close));
    // After the first frame, so the sheet is on screen while the rating loads.
    QTimer::singleShot(0, this, [this] { detach(loadCurrentRating(), "loadCurrentRating"); });
}

// Derives the controls' look from m_loading, m_submitting and m_stars. Code that changes one of
// these while the sheet stays open has to call this afterwards, or the screen keeps the old state.
void RatingSheet::rebuild() {
    m_spinner->setVisible(m_loading);
    m_starRow->setVisible(!m_loading);
    for (int i = 0; i < 5; ++i) {
        IconButton* star = m_starButtons[std::size_t(i)];
        // With a rating of 3, the buttons at index 0, 1 and 2 are filled and those at 3 and 4 are
        // outlined; a rating of 0 fills none.
        const bool filled = m_stars >= i + 1;
        star->setIcon(ui::Icon::material(filled ? u"star" : u"star_border"));
        IconButtonStyle style = star->buttonStyle();
        style.glyph = filled ? fixedColor(kAmber) : role(&ColorScheme::onSurface, 0.4);
        star->setButtonStyle(std::move(style));
        star->setEnabled(!m_submitting);
    }
    m_progress->setVisible(m_submitting);
    m_close->setEnabled(!m_submitting);
}

QCoro::Task<> RatingSheet::loadCurrentRating() {
    QPointer guard(this);
    QPointer<ApiProvider> api = findApiProvider(this);
    // Without a service there is nothing to load, so the stars appear unfilled instead of the
    // spinner turning forever.
    if (!api) {
        m_loading = false;
        rebuild();
        co_return;
    }
    try {
        auto loading = api->loadRating();
        const std::optional<qint64> stars = co_await loading;
        if (!guard) co_return;
        // No earlier rating counts as 0, and a value outside the range is limited before it is
        // narrowed to int: 7 becomes 5 and -1 becomes 0.
        m_stars = int(std::clamp<qint64>(stars.value_or(0), 0, 5));
    } catch (...) {
        // A failed load is logged and then treated as finished: m_stars keeps its value and the
        // stars are shown, so the user can still rate.
        logEscaped("RatingSheet loadRating", std::current_exception());
        if (!guard) co_return;
    }
    m_loading = false;
    rebuild();
}

QCoro::Task<> RatingSheet::submitStars(int stars) {
    // The method is public, so it repeats the test made in the tap handler; a second call leaves
    // before it can change m_stars.
    if (m_submitting) co_return;
    QPointer guard(this);
    tapHaptic();
    // The tapped stars fill before the service has answered, and they stay filled if it refuses
    // the rating.
    m_stars = stars;
    m_submitting = true;
    rebuild();
    QPointer<ApiProvider> api = findApiProvider(this);
    if (!api) {
        m_submitting = false;
        rebuild();
        showErrorMessage(this, textOf(this, &AppLocalizations::submitRatingFailed));
        co_return;
    }
    bool accepted = false;
    try {
        auto submitting = api->submitRating(stars);
        accepted = co_await submitting;
    } catch (...) {
        logEscaped("RatingSheet submitRating", std::current_exception());
        accepted = false;
    }
    if (!guard) co_return;
    if (accepted) {
        warningHaptic();
        // The text is looked up before the sheet starts to close. m_submitting stays true on this
        // path, which keeps the stars disabled while the sheet goes away.
        const QString thanks = textOf(this, &AppLocalizations::thanksForRating);
        closeSheet();
        showSuccessMessage(this, thanks);
        co_return;
    }
    m_submitting = false;
    rebuild();
    showErrorMessage(this, textOf(this, &AppLocalizations::submitRatingFailed));
}

void RatingSheet::closeSheet() {
    if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close();
}

void RatingSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The two zeros leave the bottom corners square, where the sheet meets the lower edge; the
    // upper two are rounded.
    paintBox(painter, rect(), CornerRadii{kCorner, kCorner, 0, 0}, ActiveTheme::instance().theme().pageBackground);
}

void showRatingSheet(QWidget* context) {
    // The sheet paints its own ground and drag handle, so the host's are switched off. Otherwise a
    // second handle would appear and the host's colour would show behind the rounded corners.
    detach(ui::showModalSheet(context, new RatingSheet,
                              {.showDragHandle = false, .background = QColor(Qt::transparent)}),
           "rating sheet");
}

}  // namespace qm
