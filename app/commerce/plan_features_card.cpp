/*
 * Turns each text from planFeatureLines into a row with a check mark and stacks the rows, in the
 * order given, in one section card.
 */
#include "app/commerce/plan_features_card.h"

#include "app/commerce/plan_texts.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/section_card.h"
#include "app/kit/text.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/icon_view.h"

#include <QHBoxLayout>

namespace qm {
namespace {

QWidget* featureLine(const QString& text, const QColor& accent) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(scaledSymmetricPadding(0, 2).toMargins());
    row->setSpacing(int(scaledSpacing(8)));
    // Aligned to the top so that the check stays beside the first line when the text wraps.
    row->addWidget(new ui::IconView(ui::Icon::material(u"check"), scaledIconSize(16), accent), 0, Qt::AlignTop);
    auto* label = new Text(text, textFont(TextRole::body), Text::onSurface());
    // A long translation may wrap, but takes no more than three lines of the card.
    label->setMaxLines(3);
    row->addWidget(label, 1);
    return line;
}

}  // namespace

QWidget* planFeaturesCard(const AppLocalizations& texts, const QColor& accent) {
    QList<QWidget*> lines;
    for (const QString& text : planFeatureLines(texts)) lines << featureLine(text, accent);
    return new SectionCard(texts.features(), lines, ui::Icon::material(u"check_circle_outline"));
}

}  // namespace qm
