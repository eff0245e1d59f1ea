/*
 * Assembles one tappable row from kit parts and keeps pointers to them, so later updates change
 * text, visibility and colour in place. Whether a flag is given decides the look: with one, the
 * flag shows; without one, the sparkle and the latency badge show. The badge's hidden state
 * doubles as the memory of that choice, which a later progress update reads. Colours are set once
 * at construction and again at each theme change.
 */
#include "app/connection/screens/zone_row.h"

#include "app/connection/screens/latency_badge.h"
#include "app/kit/fixed_lengths.h"
#include "app/kit/text.h"
#include "app/kit/active_theme.h"
#include "app/kit/badge.h"
#include "app/kit/kit_painting.h"
#include "app/kit/tappable.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/icon_view.h"

#include <QHBoxLayout>

namespace qm {

ZoneRow::ZoneRow(std::function<void()> onTap)
    : m_view(new Tappable),
      m_sparkle(new ui::IconView(ui::Icon::material(u"auto_awesome"), 26, {})),
      m_flag(plainLabel({}, fixedTextFont(TextRole::display, QFont::Normal), {}, LabelOptions().singleLine().keyed(QStringLiteral("zone-row-flag")))),
      m_label(plainLabel({}, fixedTextFont(TextRole::small, QFont::Medium), {}, LabelOptions().singleLine().keyed(QStringLiteral("zone-row-label")))),
      m_value(plainLabel({}, fixedTextFont(TextRole::title), {}, LabelOptions().singleLine().keyed(QStringLiteral("zone-row-value")))),
      m_badge(latencyBadge()),
      m_chevron(new ui::IconView(ui::Icon::material(u"expand_more"), 24, {})) {
    // The view becomes this object's parent, so deleting the view deletes this object too and ends
    // the theme connection made below.
    setParent(m_view);
    m_view->setObjectName(QStringLiteral("zone-row"));
    m_view->setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(m_view);
    row->setContentsMargins(fixedPadding(16, 12, 12, 12));
    row->setSpacing(fixedLength(12));
    row->addWidget(m_sparkle);
    row->addWidget(m_flag);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(fixedLength(2));
    texts->addWidget(m_label);
    texts->addWidget(m_value);
    texts->addWidget(m_badge, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    row->addWidget(m_chevron);
    applyTheme();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] { applyTheme(); });
}

void ZoneRow::setContent(const QString& label, const QString& value, const std::optional<QString>& flag,
                         std::optional<CountryProbeProgress> progress) {
    m_label->setText(label);
    m_value->setText(value);
    m_sparkle->setVisible(!flag);
    m_flag->setVisible(flag.has_value());
    m_flag->setText(flag.value_or(QString()));
    // Set before setProgress, which reads the badge's hidden state; in the other order a switch
    // from a country to the automatic choice would lose its progress.
    m_badge->setVisible(!flag);
    setProgress(progress);
}

void ZoneRow::setProgress(const std::optional<CountryProbeProgress>& progress) {
    // isHidden tells only whether the badge itself was hidden. isVisible would also be false while
    // the window is not shown yet, and the progress would be dropped.
    if (!m_badge->isHidden()) showLatency(*m_badge, progress);
}

QWidget* ZoneRow::view() const { return m_view; }

QString ZoneRow::valueText() const { return m_value->text(); }

void ZoneRow::applyTheme() {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    m_sparkle->setColor(colors.primary);
    m_chevron->setColor(colors.onSurfaceVariant);
    setLabelColor(m_flag, colors.onSurface);
    setLabelColor(m_label, colors.onSurfaceVariant);
    setLabelColor(m_value, colors.onSurface);
}

}  // namespace qm
