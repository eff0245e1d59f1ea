/*
 * Combines the clamped text scaling and the kit's font for account views.
 */
#include "app/account/account_font.h"

#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"

namespace qm {

QFont accountFont(double size, int weight, double maxTextScale) {
    return kitFont(scaledTextSize(size, maxTextScale), weight);
}

}  // namespace qm
