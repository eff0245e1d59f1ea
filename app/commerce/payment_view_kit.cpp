/*
 * Finds the text catalogue for the payment views and builds their round marks.
 */
#include "app/commerce/payment_view_kit.h"

#include "app/kit/icon_disc.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "platform/toolkit/ui/icon.h"

namespace qm {

const AppLocalizations& paymentTexts(const QWidget* view) {
    // Static, so the returned reference stays valid after the call.
    static const CatalogueEn english;
    const AppLocalizations* texts = catalogueOf(view);
    return texts ? *texts : english;
}

QWidget* markDisc(const ui::Icon& icon, const QColor& color, double diameter) {
    // A disc of 100 gets a glyph of 55.
    return new IconDisc(tintedDiscStyle(Text::fixed(color), diameter, -1, diameter * 0.55), icon);
}

}  // namespace qm
