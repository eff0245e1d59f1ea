/*
 * Lays out a label beside a value, which is either a text label made here or a view handed in.
 * Fonts and scaled margins are set once in the constructor; applyTheme sets the colours then and
 * again on each theme change.
 */
#include "app/kit/label_value_row.h"

#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace qm {

LabelValueRow::LabelValueRow(QString label, QString valueText, QWidget* valueView, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(std::move(label))) {
    setObjectName(QStringLiteral("label-value-row"));
    const AppTheme& theme = ActiveTheme::instance().theme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, int(std::lround(scaledSpacing(8))));
    row->setSpacing(int(std::lround(scaledSpacing(16))));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(theme.text.bodyMedium);
    row->addWidget(m_label, 2);
    // With a view given, the value text is unused and m_value stays null, so applyTheme leaves the
    // view's colours alone.
    if (!valueView) {
        m_value = new QLabel(std::move(valueText));
        m_value->setTextFormat(Qt::PlainText);
        m_value->setWordWrap(true);
        m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont font = theme.text.bodyMedium;
        font.setWeight(QFont::Medium);
        m_value->setFont(font);
        valueView = m_value;
    }
    // The layout makes the view a child of this row, which then deletes it along with itself.
    row->addWidget(valueView, 3);
    applyTheme();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &LabelValueRow::applyTheme);
}

void LabelValueRow::applyTheme() {
    const AppTheme& theme = ActiveTheme::instance().theme();
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, theme.text.secondaryText);
    m_label->setPalette(palette);
    if (m_value) {
        // Reuses the label's palette copy, changing just the text colour.
        palette.setColor(QPalette::WindowText, theme.colors.onSurface);
        m_value->setPalette(palette);
    }
}

}  // namespace qm
