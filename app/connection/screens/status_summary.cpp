#include "app/connection/screens/status_summary.h"

#include "app/kit/fixed_lengths.h"
#include "app/kit/text.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"

#include <QVBoxLayout>

namespace qm {

StatusSummary::StatusSummary(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("status-summary"));
    m_label = plainLabel({}, fixedTextFont(TextRole::label, QFont::Medium), {}, LabelOptions().singleLine().keyed(QStringLiteral("status-summary-label")));
    m_state = plainLabel({}, fixedTextFont(TextRole::display), {}, LabelOptions().singleLine().keyed(QStringLiteral("status-summary-state")));
    m_action = plainLabel({}, fixedTextFont(TextRole::label), {}, LabelOptions().singleLine().keyed(QStringLiteral("status-summary-action")));
    m_state->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(fixedLength(12));
    column->addWidget(m_label);
    column->addWidget(m_state);
    column->addWidget(m_action);
    column->addStretch(1);
    applyTheme();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] { applyTheme(); });
}

void StatusSummary::setContent(const QString& label, const QString& state, const QString& action) {
    m_label->setText(label);
    m_state->setText(state);
    m_action->setText(action);
}

QString StatusSummary::stateText() const { return m_state->text(); }

void StatusSummary::applyTheme() {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    setLabelColor(m_label, colors.onSurfaceVariant);
    setLabelColor(m_state, colors.onSurface);
    setLabelColor(m_action, colors.onSurfaceVariant);
}

}  // namespace qm
