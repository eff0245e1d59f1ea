/*
 * Shows the tunnel service's log in a foldable card with an entry count and a copy button. When
 * the provider's log buffer signals a change, the panel fetches the lines and hands them to a list
 * that paints just the rows in view. The provider is asked to watch the log while the panel is
 * both shown and expanded, so folding, hiding and destroying the panel all pass through
 * updateWatching(). Without a provider a notice card is the whole content, which is why later
 * methods test their pointers.
 */
#include "app/connection/screens/service_log_panel.h"

#include "app/kit/app_scroll_behavior.h"
#include "app/kit/fixed_lengths.h"
#include "app/kit/text.h"
#include "app/connection/tlx_provider.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/card_styles.h"
#include "app/kit/list_tile.h"
#include "app/kit/expandable_section_card.h"
#include "app/kit/icon_button.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/kit/type_scale.h"
#include "app/kit/palettes.h"
#include "common/async.h"
#include "platform/toolkit/ui/card.h"
#include "platform/toolkit/ui/clipboard.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>

#include <cmath>

namespace qm {
namespace {

// Padding and row gap are in pixels, while the line height is a factor applied to the font's pixel
// size.
constexpr double kPadding = 12;
constexpr double kRowGap = 4;
constexpr double kLineHeight = 1.4;

// The panel's own frame: the box's black or light-grey ground in a faint outline.
ui::Card* logBox() {
    auto* box = new ui::Card;
    box->setObjectName(QStringLiteral("service-log-box"));
    // The style comes from a function that reads the active theme when called, so no colours are
    // fixed at construction.
    box->setStyleSource([] {
        const AppTheme& theme = ActiveTheme::instance().theme();
        ui::CardStyle style = cardStyle({.kind = CardKind::outlined, .radius = 8, .scaling = Scaling::fixed}, theme);
        style.color = palette::color(theme.isDark() ? palette::log::wellDark : palette::log::wellLight);
        return style;
    });
    return box;
}

// Shown in place of the panel when there is no tunnel provider.
ListTile* unavailableCard(const AppLocalizations& texts) {
    auto* card = new ListTile({.leading = ui::Icon::material(u"terminal"), .title = texts.serviceLogsProviderUnavailable(),
                               .chevron = false},
                              [](const AppTheme& theme) {
                                  ListTileStyle style = plainListTileStyle(theme);
                                  style.surface = cardStyle({.kind = CardKind::outlined}, theme);
                                  style.padding = fixedSymmetricPadding(16, 12);
                                  style.gap = fixedLength(12);
                                  style.leadingBox = style.leadingIconSize = fixedLength(18);
                                  style.leadingFill = Qt::transparent;
                                  style.leadingColor = theme.colors.onSurfaceVariant;
                                  style.titleFont = fixedTextFont(TextRole::body, QFont::Medium);
                                  return style;
                              });
    card->setObjectName(QStringLiteral("service-log-unavailable"));
    return card;
}

}  // namespace

std::optional<QColor> logLineColor(const QString& line) {
    // A tag counts wherever it stands in the line, and the tests run from the gravest level down:
    // a line with both [E] and [D] gets the error colour. A line without a tag gets no colour, and
    // the caller falls back to its plain one.
    if (line.contains(QLatin1String("[E]"))) return palette::color(palette::log::error);
    if (line.contains(QLatin1String("[W]"))) return palette::color(palette::log::warning);
    if (line.contains(QLatin1String("[D]")) || line.contains(QLatin1String("[V]"))) return palette::color(palette::log::debug);
    return std::nullopt;
}

ServiceLogList::ServiceLogList(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("service-log-lines"));
    applyAppScrollBehavior(this);
    // The box behind the list paints the ground, so both the scroll area and its viewport have to
    // let it show through.
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    // Presses on the lines stay with the lines: they must not fold the panel away.
    setAttribute(Qt::WA_NoMousePropagation);
}

QFont ServiceLogList::lineFont() const {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(std::lround(scaledTextSize(11, 1.3))));
    return font;
}

double ServiceLogList::rowHeight() const {
    // A font of 11 pixels gives 15.4, rounded up to 16, plus the gap of 4: a row of 20. Scroll
    // range and painting both take the height from here, so the rows drawn match the distance
    // scrolled.
    return std::ceil(lineFont().pixelSize() * kLineHeight) + kRowGap;
}

void ServiceLogList::setLines(QStringList lines) {
    // A refresh that brings the same lines ends here, without a new range or a repaint.
    if (lines == m_lines) return;
    m_lines = std::move(lines);
    updateRange();
    viewport()->update();
}

void ServiceLogList::updateRange() {
    // With rows of 20, 100 lines need 24 + 2000 = 2024 pixels; a viewport 300 high then scrolls
    // from 0 to 1724. Content that fits gives a maximum of 0. When the list shrinks, the scroll
    // bar pulls its value back into the new range.
    const int content = int(std::ceil(2 * kPadding + m_lines.size() * rowHeight()));
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(int(rowHeight()));
}

void ServiceLogList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The range depends on the viewport's height, so it has to follow a resize even when the lines
    // stay the same.
    updateRange();
}

void ServiceLogList::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QFont font = lineFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double row = rowHeight();
    // This is the viewport's top edge measured from the first row, which starts below the padding.
    // Scrolled to 100 with rows of 20, it is 88 and the first row is 4; unscrolled it is -12,
    // which would give row -1 and is raised to 0.
    const double top = verticalScrollBar()->value() - kPadding;
    const int first = std::max(0, int(std::floor(top / row)));
    // In the same example a viewport 300 high ends at 388, so the last row is 19 and a row cut by
    // the edge is still drawn. An empty list gives -1, and the loop does not run.
    const int last = std::min(int(m_lines.size()) - 1, int(std::floor((top + viewport()->height()) / row)));
    const QColor plain = ui::withOpacity(ActiveTheme::instance().colors().onSurface, 0.8);
    const double width = viewport()->width() - 2 * kPadding;
    for (int i = first; i <= last; ++i) {
        const QString& line = m_lines.at(i);
        // The box leaves out the gap under the row. Row 4 in the example lies at 12 + 80 - 100 =
        // -8, partly above the viewport.
        const QRectF box(kPadding, kPadding + i * row - verticalScrollBar()->value(), width, row - kRowGap);
        painter.setPen(logLineColor(line).value_or(plain));
        // A long line is cut with an ellipsis instead of wrapping, because the fixed row height
        // has room for one line.
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(line, Qt::ElideRight, width));
    }
    m_painted = {first, last};
}

ServiceLogPanel::ServiceLogPanel(TlxProvider* provider, const AppLocalizations& texts, bool expanded, QWidget* parent)
    : QWidget(parent), m_provider(provider) {
    setObjectName(QStringLiteral("service-log-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!provider) {
        column->addWidget(unavailableCard(texts));
        return;
    }
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(fixedLength(6));
    m_box = logBox();
    m_box->setFixedHeight(int(std::lround(scaledSpacing(300))));
    auto* stack = new QStackedLayout(m_box);
    // List and empty notice share the same area. The default mode would show just the current
    // widget; here refresh() decides which of the two is visible.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_list = new ServiceLogList;
    // Text and colour are left blank here: refresh() supplies the text and applyTheme() the
    // colour.
    m_empty = plainLabel({}, fixedTextFont(TextRole::label), {}, LabelOptions().singleLine().keyed(QStringLiteral("service-log-empty")));
    m_empty->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_list);
    stack->addWidget(m_empty);
    bodyColumn->addWidget(m_box);
    m_count = plainLabel({}, kitFont(scaledTextSize(10, 1.2), QFont::Normal), {}, LabelOptions().singleLine().keyed(QStringLiteral("service-log-count")));
    bodyColumn->addWidget(m_count);

    auto* copy = new IconButton(QStringLiteral("service-log-copy"), ui::Icon::material(u"content_copy"), IconButtonStyle::compact(18, 24),
                                [this] { detach(copyServiceLogs(), "copyServiceLogs"); });
    copy->setTooltip(texts.copyLogs());

    m_card = new ExpandableSectionCard({.icon = ui::Icon::material(u"terminal"),
                                        .title = texts.serviceLogs(),
                                        .isExpanded = expanded,
                                        .onToggle = [this] { toggleLogsSection(); },
                                        .body = body,
                                        .trailing = copy});
    m_card->setObjectName(QStringLiteral("service-log-section"));
    column->addWidget(m_card);
    // The slots use the list and the labels, so they are connected after those exist. Both are
    // then called once by hand, as no signal has yet delivered the present theme and lines.
    connect(provider->serviceLog(), &ServiceLogBuffer::changed, this, &ServiceLogPanel::refresh);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ServiceLogPanel::applyTheme);
    applyTheme();
    refresh();
}

// Ends a watch that is still on, so the provider does not keep watching for a panel that is gone.
// With false passed in, the card's state is not consulted.
ServiceLogPanel::~ServiceLogPanel() { updateWatching(false); }

bool ServiceLogPanel::isExpanded() const { return m_card && m_card->isExpanded(); }

void ServiceLogPanel::toggleLogsSection() {
    if (!m_card) return;
    toggleHaptic();
    m_card->setExpanded(!m_card->isExpanded());
    // This has to follow setExpanded(), because the watch is decided from the card's new state.
    updateWatching(isVisible());
    Q_EMIT expandedChanged(m_card->isExpanded());
}

void ServiceLogPanel::updateWatching(bool shown) {
    const bool watch = m_provider && shown && isExpanded();
    // The provider hears of changes alone, so showing a panel that is already watching does not
    // repeat the call.
    if (watch == m_watching) return;
    m_watching = watch;
    if (m_provider) m_provider->setLogWatched(watch);
}

QCoro::Task<> ServiceLogPanel::copyServiceLogs() {
    QPointer guard(this);
    if (!m_provider) co_return;
    // A closed panel's lines are not read as they come: read what is new first.
    auto reading = m_provider->readLogNow();
    co_await reading;
    // Panel and provider are both tested again, since either may have gone while the read was
    // suspended.
    if (!guard || !m_provider) co_return;
    ui::Clipboard::setText(m_provider->exportLogs());
    // The text is on the clipboard by now; a missing catalogue merely drops the message about it.
    if (const AppLocalizations* texts = catalogueOf(this)) showInfoMessage(this, texts->logsCopiedClipboard());
}

void ServiceLogPanel::showEvent(QShowEvent*) {
    // The labels get their text in a refresh that finds a catalogue, so showing the panel runs one
    // again in case the constructor's call found none.
    refresh();
    updateWatching(true);
}

void ServiceLogPanel::hideEvent(QHideEvent*) { updateWatching(false); }

void ServiceLogPanel::refresh() {
    if (!m_provider || !m_list) return;
    const AppLocalizations* texts = catalogueOf(this);
    const QStringList lines = m_provider->logLines();
    m_list->setLines(lines);
    // The two conditions are opposites, so the list and the notice are not drawn over each other.
    m_list->setVisible(!lines.isEmpty());
    m_empty->setVisible(lines.isEmpty());
    if (texts) {
        m_empty->setText(texts->noLogsYet());
        m_count->setText(texts->logEntries(lines.size()));
    }
}

void ServiceLogPanel::applyTheme() {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    // The labels keep their colour in their palettes and need it set again, while the list reads
    // the theme as it paints, so a repaint is enough for it.
    if (m_empty) setLabelColor(m_empty, ui::withOpacity(colors.onSurface, 0.5));
    if (m_count) setLabelColor(m_count, ui::withOpacity(colors.onSurface, 0.5));
    if (m_list) m_list->viewport()->update();
}

}  // namespace qm
