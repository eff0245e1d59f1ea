// Renders every shared view and kit widget in both themes at a narrow and a wide size, left to
// right and right to left, to PNG files under <build>/gallery/, so the look can be reviewed by eye;
// a pixel of each widget is checked against the colour its theme gives it.
#include "app/kit/active_theme.h"
#include "app/kit/adaptive_frame.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/brand_header.h"
#include "app/kit/button.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/builder_list_view.h"
#include "app/kit/column_frame.h"
#include "app/kit/expandable_section_card.h"
#include "app/kit/header_card.h"
#include "app/kit/label_value_row.h"
#include "app/kit/linear_progress.h"
#include "app/kit/list_tile.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/padded_list_view.h"
#include "app/kit/page_scaffold.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/section_card.h"
#include "app/kit/glue/tlx_messenger.h"
#include "platform/toolkit/ui/app_bar.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/card.h"
#include "platform/toolkit/ui/check_box.h"
#include "platform/toolkit/ui/chip.h"
#include "platform/toolkit/ui/divider.h"
#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/progress_indicator.h"
#include "platform/toolkit/ui/radio_button.h"
#include "platform/toolkit/ui/switch_button.h"
#include "platform/toolkit/ui/text_field.h"
#include "support/render.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qm {
namespace {

// Holds a function rather than a theme, so the theme is built when the fixture asks for it and not
// during static initialisation.
struct Look { const char* name; AppTheme (*theme)(); };
struct Size { const char* name; int width; int height; };

const Look kLooks[] = {{"light", &lightTheme}, {"dark", &darkTheme}};
const Size kSizes[] = {{"narrow", 390, 844}, {"wide", 1280, 800}};

// The colour is read once, when the label is made, so the theme must already be set. The label has
// no parent yet; whoever calls this has to place it in a widget.
QLabel* text(const QString& value) {
    auto* label = new QLabel(value);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ActiveTheme::instance().colors().onSurface);
    label->setPalette(palette);
    return label;
}

// The colour `over` shows when drawn on `under`.
QColor composed(const QColor& over, const QColor& under) {
    // Plain source-over blending onto an opaque `under`; the result is opaque. White at alpha 0.5
    // over black gives 0.5 in each channel.
    const double a = over.alphaF();
    return QColor::fromRgbF(over.redF() * a + under.redF() * (1 - a), over.greenF() * a + under.greenF() * (1 - a),
                            over.blueF() * a + under.blueF() * (1 - a));
}

// The rendered colour at `point` of `widget`, a descendant of the rendered `page`.
QColor pixelOf(const QImage& image, const QWidget& page, const QWidget& widget, QPoint point) {
    // Widget coordinates are logical and image coordinates are device pixels: at a ratio of 2 the
    // point (10, 5) is read at (20, 10). mapTo() needs `page` to be an ancestor of `widget`.
    const QPoint at = widget.mapTo(&page, point) * image.devicePixelRatio();
    return image.pixelColor(at);
}

// Compares red, green and blue and leaves alpha out, so a translucent theme colour has to go
// through composed() with its background before it is passed as the expected value.
MATCHER_P(IsColor, expected, "") {
    const QColor& c = arg;
    const int tolerance = 3;
    *result_listener << "is " << c.name().toStdString() << ", expected " << expected.name().toStdString();
    return std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

const AppTheme& theme() { return ActiveTheme::instance().theme(); }

// Returns a root without a parent, which the caller must own or give a parent. Theme and metrics
// have to be in place before the call, since text() fixes its colour while the tree is built.
QWidget* sharedViews() {
    auto rows = QList<QWidget*>{new LabelValueRow(QStringLiteral("Plan"), QStringLiteral("Annual")),
                                new LabelValueRow(QStringLiteral("Renews"), QStringLiteral("2025-04-01")),
                                new LabelValueRow(QStringLiteral("Status"), {}, text(QStringLiteral("Active")))};
    auto* expanded = new ExpandableSectionCard({.icon = ui::Icon::material(u"devices"),
                                                .title = QStringLiteral("Devices"),
                                                .isExpanded = true,
                                                .body = text(QStringLiteral("Three devices signed in")),
                                                .badgeStyle = true,
                                                .badgeKey = QStringLiteral("devices-badge")});
    auto* collapsed = new ExpandableSectionCard(
        {.icon = ui::Icon::material(u"help_outline"), .title = QStringLiteral("Frequently asked")});
    auto* busy = new Button(QStringLiteral("paying"), QStringLiteral("Paying"), ButtonStyle::progress());
    busy->setBusy(true);
    auto* withIcon = new Button(QStringLiteral("continue"), QStringLiteral("Continue"), ButtonStyle::progress());
    withIcon->setIcon(ui::Icon::material(u"lock"));
    auto* spinners = new QWidget;
    auto* spinnerRow = new QHBoxLayout(spinners);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(new LoadingSpinner());
    // A bare number selects the QRgb constructor, which ignores the alpha byte, so this colour is
    // opaque although its top byte is zero.
    spinnerRow->addWidget(new LoadingSpinner(36, QColor(0x4CAF50), 4));
    spinnerRow->addStretch(1);
    auto* first = new ListTile({.leading = ui::Icon::material(u"public"), .title = QStringLiteral("First pane"),
                                .subtitle = QStringLiteral("Tap to open"), .trailing = QStringLiteral("3")});
    first->setOnTap([] {});
    auto* frame = new AdaptiveFrame(first, new ListTile({.title = QStringLiteral("Second pane"), .marked = true}), 2, 1, 900);
    auto* column = new ColumnFrame(
        {new BrandHeader(QStringLiteral("Quillmoor"), {.bell = text(QStringLiteral("bell")), .onRefresh = [] {}}), new BrandHeader(QString()),
         new HeaderCard(QStringLiteral("Membership")),
         new SectionCard(QStringLiteral("Order"), rows, ui::Icon::material(u"receipt")), expanded, collapsed,
         withIcon, busy, spinners,
         frame},
        12);
    return new BrandedPageBackground(new PaddedListView({column}, QMarginsF(16, 16, 16, 16)));
}

// Like sharedViews(), this returns a root without a parent. Selected states are set without
// animation, so they do not depend on how far the clock has moved when the picture is taken.
QWidget* kitWidgets() {
    auto* chip = new ui::Chip(QStringLiteral("Smart"));
    auto* selectedChip = new ui::Chip(QStringLiteral("Global"));
    selectedChip->setSelected(true, ui::Animate::No);
    auto* on = new ui::SwitchButton;
    on->setSelected(true, ui::Animate::No);
    auto* off = new ui::SwitchButton;
    off->setEnabled(false);
    auto* check = new ui::CheckBox;
    check->setSelected(true, ui::Animate::No);
    auto* radio = new ui::RadioButton;
    radio->setSelected(true, ui::Animate::No);
    auto* toggles = new QWidget;
    auto* toggleRow = new QHBoxLayout(toggles);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    // The list type is spelled out because the pointers are of different classes, and a bare
    // braced list could not deduce one common element type.
    for (QWidget* w : QList<QWidget*>{chip, selectedChip, on, off, check, radio}) toggleRow->addWidget(w);
    toggleRow->addStretch(1);
    auto* linear = new LinearProgress(thinProgressStyle());
    linear->setValue(0.4);
    auto* circular = new ui::ProgressIndicator;
    circular->setValue(0.7);
    auto* field = new ui::TextField;
    field->setLabel(QStringLiteral("E-mail"));
    field->setText(QStringLiteral("user@example.com"));
    auto* failing = new ui::TextField;
    failing->setLabel(QStringLiteral("Password"));
    failing->setObscured(ui::Obscure::Yes);
    failing->setText(QStringLiteral("secret"));
    failing->setErrorText(QStringLiteral("Too short"));
    auto* card = new ui::Card;
    (new QVBoxLayout(card))->addWidget(text(QStringLiteral("A card")));
    QList<QWidget*> items{new ui::AppBar(QStringLiteral("Account")), toggles, linear, circular, field, failing, card,
                          new ui::Divider};
    // The filled kind has to stay first: RendersEveryView takes the first ui::Button it finds in
    // this tree and compares it with the filled button's background.
    for (auto kind : {ui::ButtonKind::filled, ui::ButtonKind::elevated, ui::ButtonKind::outlined, ui::ButtonKind::text,
                      ui::ButtonKind::tonal})
        items << new ui::Button(kind, QStringLiteral("Button"));
    // The last of the three gets no onPressed, unlike the other two.
    items << sheetActionButton({.label = QStringLiteral("Delete"), .onPressed = [] {}, .fill = ButtonFill::destructive})
          << sheetActionButton({.label = QStringLiteral("Later"), .onPressed = [] {}, .fill = ButtonFill::tonal})
          << sheetActionButton({.label = QStringLiteral("Disabled")});
    auto* page = new PaddedListView({new ColumnFrame(items, 12)}, QMarginsF(16, 16, 16, 16));
    auto* background = new QWidget;
    background->setAutoFillBackground(true);
    QPalette palette = background->palette();
    // The page background goes into the Window role that fills this widget. The colours expected
    // for the card and for the scroll bar's thumb are blended over this same value, so the two
    // must stay in step.
    palette.setColor(QPalette::Window, ActiveTheme::instance().theme().pageBackground);
    background->setPalette(palette);
    auto* fill = new QVBoxLayout(background);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(page);
    return background;
}

QWidget* scaffold() {
    auto* list = new BuilderListView([](int i) { return text(QStringLiteral("Built item %1").arg(i)); }, 5,
                                     QMarginsF(0, 0, 0, 0));
    list->setMinimumHeight(120);
    // The refresh callback finishes at once. Its co_return is what makes the lambda a coroutine
    // and so gives it a Task to return.
    return new PageScaffold(new ColumnFrame({new BrandHeader(QStringLiteral("Shop")), new HeaderCard(QStringLiteral("Plans")),
                                             new ListTile({.title = QStringLiteral("Monthly")}), list},
                                            16),
                            []() -> QCoro::Task<> { co_return; });
}

class KitGalleryTest : public testing::TestWithParam<std::tuple<Look, Size>> {
protected:
    // The virtual clock comes first, so nothing built later sees real time. Theme and metrics
    // follow here, before a test body creates its widgets, and the metrics use the same size that
    // shoot() gives the page.
    KitGalleryTest() {
        Clock::setInstance(&clock);
        const auto& [look, size] = GetParam();
        ActiveTheme::instance().setTheme(look.theme(), ui::Animate::No);
        updateResponsiveMetrics(MetricsMedia{double(size.width), double(size.height), 1});
    }
    // Puts the shared state back for the tests that follow. The clock is detached in the
    // destructor's body, while the member still exists; widgets local to a test are already gone
    // by then.
    ~KitGalleryTest() override {
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        Clock::setInstance(nullptr);
    }

    // Moves virtual time without waiting, then handles the pending events, so that updates posted
    // as a result of the new time are delivered before the caller goes on.
    void advance(int ms) {
        clock.advance(Millis(ms));
        QCoreApplication::processEvents();
    }

    // Shows `page` at the gallery size, lets it settle and writes it out.
    QImage shoot(QWidget& page, const char* what) {
        // The page is sized before it is shown, so its first layout is already the final one. A
        // blank picture fails the test but does not stop it, so the file is still written for a
        // look. "shared_views" in the light theme at the narrow size becomes
        // shared_views_light_narrow.png.
        const auto& [look, size] = GetParam();
        page.resize(size.width, size.height);
        page.show();
        advance(600);
        const QImage image = test::render(page);
        EXPECT_FALSE(test::isBlank(image)) << what;
        const QString dir = test::renderDir(QStringLiteral("gallery"));
        image.save(QStringLiteral("%1/%2_%3_%4.png").arg(dir, QLatin1String(what), QLatin1String(look.name),
                                                           QLatin1String(size.name)));
        return image;
    }

    // Nothing of the page lies beyond its right edge, nor under a vertical scroll bar's room.
    static void expectNoSidewaysOverflow(const QWidget& page) {
        // The two widths are equal only when neither a frame nor a vertical scroll bar narrows the
        // viewport, so the bar has to lie over the content.
        for (const auto* area : page.findChildren<QAbstractScrollArea*>()) {
            EXPECT_EQ(area->viewport()->width(), area->width()) << "a scroll bar took room from the content";
        }
        for (const auto* widget : page.findChildren<QWidget*>()) {
            // Asks whether the widget would show if the page did, which skips whatever is hidden
            // inside it. Scroll bars are left out as they are not content.
            if (!widget->isVisibleTo(&page) || qobject_cast<const QScrollBar*>(widget)) continue;
            const QRect box(widget->mapTo(&page, QPoint(0, 0)), widget->size());
            // QRect::right() is left + width - 1, so on a page 390 wide the last column allowed is
            // 389. The bottom edge is not tested, since a page may be taller than the window and
            // scroll.
            EXPECT_LE(box.right(), page.width() - 1) << widget->metaObject()->className() << " overflows sideways";
        }
    }

    VirtualClock clock;
};

// Builds the three pages in turn, takes a picture of each and spot-checks its colours. Pointers
// found with findChild belong to the page's tree and are valid only while its unique_ptr holds it.
TEST_P(KitGalleryTest, RendersEveryView) {
    std::unique_ptr<QWidget> views(sharedViews());
    const QImage viewsImage = shoot(*views, "shared_views");
    const auto* section = views->findChild<SectionCard*>();
    ASSERT_TRUE(section);
    // Samples four pixels above the card's lower edge, to stay clear of the rows.
    EXPECT_THAT(pixelOf(viewsImage, *views, *section, QPoint(section->width() / 2, section->height() - 4)), IsColor(theme().colors.surface));
    expectNoSidewaysOverflow(*views);

    std::unique_ptr<QWidget> widgets(kitWidgets());
    const QImage image = shoot(*widgets, "kit_widgets");
    const ui::KitStyles& k = theme().styles;
    // The list keeps a margin of 16 around its content, so (2, 2) shows bare background.
    EXPECT_THAT(image.pixelColor(2, 2), IsColor(theme().pageBackground));
    const auto* check = widgets->findChild<ui::CheckBox*>();
    // Two pixels inside the right edge of the box, away from the tick in the middle. For a box of
    // 18 that is 7 pixels right of the centre.
    EXPECT_THAT(pixelOf(image, *widgets, *check, check->rect().center() + QPoint(k.checkbox.size / 2 - 2, 0)),
                IsColor(k.checkbox.activeColor));
    const auto* radio = widgets->findChild<ui::RadioButton*>();
    EXPECT_THAT(pixelOf(image, *widgets, *radio, radio->rect().center()), IsColor(k.radio.activeColor));
    const auto* filled = widgets->findChild<ui::Button*>();
    // A fifth of the way across stays left of the centred label, so the fill is read and not the
    // text.
    EXPECT_THAT(pixelOf(image, *widgets, *filled, QPoint(filled->width() / 5, filled->height() / 2)),
                IsColor(k.filledButton.background));
    const auto* card = widgets->findChild<ui::Card*>();
    // The short label sits at the left, so three quarters across is plain card. The card's colour
    // may be translucent, hence the blend with the page behind it.
    EXPECT_THAT(pixelOf(image, *widgets, *card, QPoint(card->width() * 3 / 4, card->height() / 2)),
                IsColor(composed(k.card.color, theme().pageBackground)));
    // The page is taller than the window: the bar's thumb shows at the top, in the theme's colour.
    const auto* bar = widgets->findChild<QAbstractScrollArea*>()->verticalScrollBar();
    // Must hold before the next check: with a hidden bar, the pixel read there would belong to the
    // content.
    ASSERT_TRUE(bar->isVisible());
    EXPECT_THAT(pixelOf(image, *widgets, *bar, QPoint(bar->width() / 2, 24)),
                IsColor(composed(k.scrollBar.thumbColor, theme().pageBackground)));
    expectNoSidewaysOverflow(*widgets);

    std::unique_ptr<QWidget> tabs(scaffold());
    const QImage tabsImage = shoot(*tabs, "page_scaffold");
    EXPECT_THAT(tabsImage.pixelColor(tabsImage.width() / 2, tabsImage.height() - 2), IsColor(theme().pageBackground));
}

// As under Arabic, Persian and Urdu: leading edges on the right.
TEST_P(KitGalleryTest, RendersEveryViewRightToLeft) {
    // std::pair turns each literal into a const char*, so names of different lengths still give
    // pairs of one type, as the braced list requires.
    for (auto [make, what] : {std::pair{&sharedViews, "shared_views_rtl"}, std::pair{&kitWidgets, "kit_widgets_rtl"},
                              std::pair{&scaffold, "page_scaffold_rtl"}}) {
        std::unique_ptr<QWidget> page(make());
        // Set on the root before it is shown; children that have no direction of their own inherit
        // it. This test checks only that the pictures are not blank, as the sample points of
        // RendersEveryView assume left to right.
        page->setLayoutDirection(Qt::RightToLeft);
        shoot(*page, what);
    }
}

TEST_P(KitGalleryTest, RendersTheSheetAndTheMessageBars) {
    auto root = std::make_unique<QWidget>();
    auto* page = sharedViews();
    // From here the root owns the page. The overlay host is installed on the root, and the calls
    // below reach it through the page.
    page->setParent(root.get());
    ui::OverlayHost::install(root.get());
    const auto& [look, size] = GetParam();
    root->resize(size.width, size.height);
    // The root has no layout, so the page must be sized by hand. shoot() later resizes the root to
    // the same size, which keeps the two equal.
    page->resize(root->size());
    root->show();

    for (auto type : {TlxMessengerType::success, TlxMessengerType::error, TlxMessengerType::warning, TlxMessengerType::info}) {
        // Ten virtual seconds outlast the picture: 600 ms pass here and 600 more in shoot(), so a
        // bar is 1200 ms into its time when it is drawn. Only the info bar carries an action,
        // which covers both layouts.
        showMessage(page, QStringLiteral("Your changes were saved and will apply to every device you use"),
                    Millis(10000), type,
                    type == TlxMessengerType::info ? std::optional(MessageAction{QStringLiteral("UNDO"), [] {}}) : std::nullopt);
        advance(600);
        // section() keeps what follows the first dot, so a name such as "X.error" gives
        // message_bar_error. The temporary string lives until the whole statement ends, so the
        // pointer from qPrintable() stays valid throughout shoot().
        shoot(*root, qPrintable(QStringLiteral("message_bar_") + toString(type).section(QLatin1Char('.'), 1)));
    }

    // The bars are cleared and given time to leave, so that they do not appear in the picture of
    // the sheet.
    ui::OverlayHost::of(page)->messageBars()->clear();
    advance(600);
    auto* action = sheetActionButton({.label = QStringLiteral("Connect"), .onPressed = [] {}});
    auto* content = new PaddedListView({new LabelValueRow(QStringLiteral("Zone"), QStringLiteral("Automatic")),
                                        new LabelValueRow(QStringLiteral("Mode"), QStringLiteral("Smart"))},
                                       QMarginsF(24, 16, 24, 16));
    // The result is held in a local and not waited on: the test does nothing to close the sheet,
    // so it is still open when the picture is taken.
    auto sheet = showAppBottomSheet(page, QStringLiteral("Choose a zone"), ui::Icon::material(u"public"), content, action);
    advance(600);
    shoot(*root, "app_bottom_sheet");
}

// As pages hold it: over the page's background, which the list lets show through.
TEST_P(KitGalleryTest, RendersThePullIndicatorMidDrag) {
    auto* list = new PaddedListView({text(QStringLiteral("Orders"))}, QMarginsF(16, 16, 16, 16));
    auto* wrapper = new PullToRefresh(list, []() -> QCoro::Task<> { co_return; }, QStringLiteral("assets/logo.png"));
    BrandedPageBackground page(wrapper);
    const auto& [look, size] = GetParam();
    page.resize(size.width, size.height);
    page.show();
    QWidget* viewport = list->viewport();
    // The drag is a press, a short move of 12 pixels and then a long one. The button stays down
    // until the picture is taken, because releasing it would end the pull.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseMove(viewport, QPoint(100, 52));
    // The trip through global coordinates cancels out and leaves y = 292 - list->y(). Subtracting
    // the list's own offset keeps the pointer at 292 in the wrapper even if the list has moved:
    // with the list 10 down, the local y is 282. That is 252 below the press.
    QTest::mouseMove(viewport, viewport->mapFromGlobal(viewport->mapToGlobal(QPoint(100, 0)) + QPoint(0, 52 + 240 - list->y())));
    const QImage image = shoot(page, "pull_to_refresh");
    QTest::mouseRelease(viewport, Qt::LeftButton);
    // Read to the right of the short label, through the viewport's current position, so a list
    // moved by the pull is still sampled at the same spot of its own.
    const QColor listBackground = pixelOf(image, page, *viewport, QPoint(viewport->width() * 3 / 4, 60));
    // Compares only light with dark, not an exact colour: the lightness must be below one half
    // exactly when the theme is dark.
    EXPECT_EQ(theme().isDark(), listBackground.lightnessF() < 0.5) << "the list keeps the page's background in both themes";
}

// Gives four runs per test, named like light_narrow. The first part is made a std::string because
// two C strings cannot be joined with +.
INSTANTIATE_TEST_SUITE_P(Looks, KitGalleryTest, testing::Combine(testing::ValuesIn(kLooks), testing::ValuesIn(kSizes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace qm
