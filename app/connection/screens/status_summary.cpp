/*
 * Builds a column of three texts and refills them together. The caller gets a plain struct of
 * pointers, puts its view into a layout, and passes new strings through setContent whenever the
 * state changes.
 */
#include "app/connection/screens/status_summary.h"

#include "app/kit/fixed_lengths.h"
#include "app/kit/text.h"
#include "app/kit/type_scale.h"

#include <QVBoxLayout>

namespace qm {
namespace {

Text* line(const char* key, const QFont& font, Text::ColorOf color) {
    auto* text = new Text({}, font, std::move(color));
    text->setObjectName(QString::fromLatin1(key));
    return text;
}

Text::ColorOf dimmed() {
    return [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; };
}

}  // namespace

// The view has no parent yet, so the caller must give it one. The layout makes the texts children
// of the view, so they go with it and the struct's pointers do not outlive it.
StatusSummary StatusSummary::make() {
    StatusSummary summary;
    summary.view = new QWidget;
    summary.view->setObjectName(QStringLiteral("status-summary"));
    summary.label = line("status-summary-label", fixedTextFont(TextRole::label, QFont::Medium), dimmed());
    summary.state = line("status-summary-state", fixedTextFont(TextRole::display), Text::onSurface());
    summary.state->setWordWrap(true);
    summary.action = line("status-summary-action", fixedTextFont(TextRole::label), dimmed());
    auto* column = new QVBoxLayout(summary.view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(fixedLength(12));
    column->addWidget(summary.label);
    column->addWidget(summary.state);
    column->addWidget(summary.action);
    // Takes up spare height below the lines, so they stay together at the top.
    column->addStretch(1);
    return summary;
}

void StatusSummary::setContent(const QString& labelText, const QString& stateText, const QString& actionText) const {
    label->setText(labelText);
    state->setText(stateText);
    action->setText(actionText);
}

}  // namespace qm
