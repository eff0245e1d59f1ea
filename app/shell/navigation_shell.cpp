/*
 * Frames the tab pages and shows one of two tab controls depending on the window width. A tap on
 * either one goes through selectTab, which only asks the router for a new path; the tab stack then
 * reports the new location, and that sets m_current and calls build(). Resizes and language
 * changes call build() as well, so texts, width mode, selection and tagline are brought in line in
 * one place. A theme change leaves the layout mode alone and only restyles and repaints.
 */
#include "app/shell/navigation_shell.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/shell/bottom_navigation_bar.h"
#include "app/kit/active_theme.h"
#include "app/kit/brand_header.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/asset_image.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/router.h"
#include "platform/toolkit/ui/tab_stack.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace qm {

// Positions matter: currentTabIndex, the labels in retranslate() and m_tabButtons all use the same
// indexes.
const std::array<ShellTab, 3>& shellTabs() {
    static const std::array<ShellTab, 3> tabs{{
        {QStringLiteral("/dashboard"), ui::Icon::material(u"power_settings_new")},
        {QStringLiteral("/shop"), ui::Icon::material(u"shopping_bag")},
        {QStringLiteral("/profile"), ui::Icon::material(u"person_outline")},
    }};
    return tabs;
}

// Prefixes keep a deeper location on its tab, so "/shop/42" gives 1. "/dashboard" has no test of
// its own and falls through to 0.
int currentTabIndex(const QString& path) {
    if (path.startsWith(QLatin1String("/shop"))) return 1;
    if (path.startsWith(QLatin1String("/profile"))) return 2;
    return 0;
}

NavigationShell::NavigationShell(ui::TabStack* tabs, QWidget* parent) : QWidget(parent), m_tabs(tabs) {
    setObjectName(QStringLiteral("navigation-shell"));
    m_topBar = makeTopBar();
    m_bottomBar = new BottomNavigationBar;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_topBar);
    column->addWidget(m_tabs, 1);
    column->addWidget(m_bottomBar);
    connect(m_bottomBar, &BottomNavigationBar::destinationSelected, this, &NavigationShell::selectTab);
    connect(m_tabs, &ui::TabStack::tabChanged, this, [this](const ui::RouteState& state) {
        m_current = currentTabIndex(state.path);
        build();
    });
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        restyleTabButtons();
        update();
    });
    // The signal covers only changes after the connection, so the tab already open is read
    // directly before the first build.
    m_current = currentTabIndex(m_tabs->current().path);
    build();
}

QWidget* NavigationShell::makeTopBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("navigation-top-bar"));
    auto* row = new QHBoxLayout(bar);
    auto* logo = new ui::AssetImage(QString::fromLatin1(BrandHeader::kLogoAsset),
                                    QSize(int(kLogoSize * 2), int(kLogoSize * 2)));
    logo->setCornerRadius(kLogoRadius);
    logo->setFixedSize(int(kLogoSize), int(kLogoSize));
    row->addWidget(logo);

    auto* brand = new QWidget;
    auto* brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(0, 0, 0, 0);
    m_brandTitle = new QLabel;
    m_brandTitle->setObjectName(QStringLiteral("brand-title"));
    m_brandTitle->setTextFormat(Qt::PlainText);
    m_tagline = new QLabel;
    m_tagline->setObjectName(QStringLiteral("brand-tagline"));
    m_tagline->setTextFormat(Qt::PlainText);
    // The tagline takes only the room the title leaves and is cut there.
    m_tagline->setMinimumWidth(0);
    // Ignoring the size hint keeps the text's length out of the layout, so the shortened text set
    // by elideTagline() cannot alter the width it was cut to.
    m_tagline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The tagline's width can change while the shell's does not, for instance when the title's
    // text changes, so its own resizes are watched.
    m_tagline->installEventFilter(this);
    brandRow->addWidget(m_brandTitle);
    brandRow->addWidget(m_tagline, 1);
    row->addWidget(brand, 3);

    for (int i = 0; i < 3; ++i) {
        auto* button = new ui::Button(ui::ButtonKind::text, QString());
        button->setObjectName(QStringLiteral("tab-button-%1").arg(i));
        button->setIcon(shellTabs()[i].icon);
        button->setCheckable(true);
        connect(button, &ui::Button::clicked, this, [this, i] { selectTab(i); });
        m_tabButtons[i] = button;
        // The brand's stretch of 3 stands against 1 for each of three buttons; restyleTabButtons()
        // caps the buttons at their natural width, and the room they cannot use goes to the brand.
        row->addWidget(button, 1);
    }
    return bar;
}

// The index must be 0 to 2, as it is used unchecked. m_current is left alone here and follows the
// tab stack's signal, so a navigation that is refused does not move the selection.
void NavigationShell::selectTab(int index) {
    if (index == m_current) return;
    tapHaptic();
    if (auto* router = ui::Router::of(this)) router->go(shellTabs()[index].path);
}

void NavigationShell::build() {
    // The router makes the shell before it hangs it below the localisation scope, so the
    // texts are read again whenever the shell is laid out.
    retranslate();
    // The steps from here on build on each other: the buttons are measured with the labels
    // retranslate() has just set, and the tagline is cut last because restyleTabButtons() sets the
    // font it is measured in.
    updateResponsiveMetrics(this);
    // The limit itself is wide: 960 shows the top bar, 959 the bottom bar.
    m_wide = ui::mediaDataOf(this).size.width() >= kWideFrom;
    m_topBar->setVisible(m_wide);
    m_bottomBar->setVisible(!m_wide);
    m_bottomBar->setSelectedIndex(m_current);
    restyleTabButtons();
    elideTagline();
}

// Starts from the full m_taglineText each time, so a wider label gets back the words cut earlier.
void NavigationShell::elideTagline() {
    const QFontMetrics metrics(m_tagline->font());
    m_tagline->setText(metrics.elidedText(m_taglineText, Qt::ElideRight, m_tagline->width()));
}

// The event is only observed and then passed on, so the label still handles its own resize.
bool NavigationShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tagline && event->type() == QEvent::Resize) elideTagline();
    return QWidget::eventFilter(watched, event);
}

// Without a catalogue the texts become empty rather than stale. The tagline is only stored here,
// because elideTagline() decides how much of it is shown; the tooltip carries the whole text.
void NavigationShell::retranslate() {
    const AppLocalizations* texts = catalogueOf(this);
    const QString labels[3] = {texts ? texts->dashboard() : QString(), texts ? texts->shop() : QString(),
                               texts ? texts->profile() : QString()};
    QList<BottomNavigationBar::Destination> destinations;
    for (int i = 0; i < 3; ++i) {
        m_tabButtons[i]->setText(labels[i]);
        destinations.append({shellTabs()[i].icon, labels[i]});
    }
    m_bottomBar->setDestinations(destinations);
    m_brandTitle->setText(texts ? texts->appName() : QString());
    m_taglineText = texts ? texts->brandTagline() : QString();
    m_tagline->setToolTip(m_taglineText);
}

// Runs on theme changes and from build(), since the result depends on the colours, the current tab
// and the button labels.
void NavigationShell::restyleTabButtons() {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QFont title = kitFont(18, QFont::Bold);
    m_brandTitle->setFont(title);
    QPalette titlePalette = m_brandTitle->palette();
    titlePalette.setColor(QPalette::WindowText, colors.onPrimaryContainer);
    m_brandTitle->setPalette(titlePalette);
    m_tagline->setFont(kitFont(13, QFont::Normal));
    m_tagline->setPalette(titlePalette);
    for (int i = 0; i < 3; ++i) {
        // A fresh copy of the shared style is taken for each button, so the colours set below stay
        // with that button.
        ui::ButtonStyle style = ui::KitTheme::instance().styles().textButton;
        const bool selected = i == m_current;
        style.background = selected ? colors.primary : QColor(Qt::transparent);
        style.foreground = selected ? colors.onPrimary : colors.onSurfaceVariant;
        m_tabButtons[i]->setButtonStyle(style);
        m_tabButtons[i]->setChecked(selected);
        // Rounded up: a width rounded down by a fraction of a pixel already cuts the label.
        m_tabButtons[i]->setMaximumWidth(
            int(std::ceil(ui::buttonSize(style, m_tabButtons[i]->text(), true).width())));
    }
}

void NavigationShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    build();
}

// New labels also change the buttons' maximum widths and the tagline's cut, so a language change
// needs the full build.
void NavigationShell::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) build();
}

// The top bar's background is painted here, beneath that child widget, which is why a theme change
// has to repaint the shell itself. In the narrow layout the bar is hidden and there is nothing to
// fill.
void NavigationShell::paintEvent(QPaintEvent*) {
    if (!m_wide) return;
    QPainter painter(this);
    painter.fillRect(m_topBar->geometry(), ActiveTheme::instance().colors().primaryContainer);
}

}  // namespace qm
