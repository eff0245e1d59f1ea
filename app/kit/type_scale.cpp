/*
 * Turns a text role into a font in two steps: textStyleSpec gives the design size and usual
 * weight, then kitFont builds the font from them. textFont passes the size through scaledFontSize
 * first, while fixedTextFont hands it over unscaled. The overloads without a weight look up the
 * role's own and forward to the others.
 */
#include "app/kit/type_scale.h"

#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"

namespace qm {

TextStyleSpec textStyleSpec(TextRole role) {
    switch (role) {
    case TextRole::badge: return {10, QFont::Bold};
    case TextRole::caption: return {11, QFont::DemiBold};
    case TextRole::small: return {12, QFont::Normal};
    case TextRole::label: return {13, QFont::Normal};
    case TextRole::body: return {14, QFont::Normal};
    case TextRole::emphasis: return {15, QFont::DemiBold};
    case TextRole::title: return {16, QFont::DemiBold};
    case TextRole::titleLarge: return {18, QFont::Bold};
    case TextRole::headline: return {20, QFont::Bold};
    case TextRole::pageTitle: return {22, QFont::Bold};
    case TextRole::display: return {26, QFont::Bold};
    case TextRole::hero: return {34, QFont::Bold};
    }
    // Reached only by a value outside the enumerators, since the switch has a case for each role;
    // it gives the style of body.
    return {14, QFont::Normal};
}

QFont textFont(TextRole role) { return textFont(role, textStyleSpec(role).weight); }

QFont textFont(TextRole role, QFont::Weight weight) {
    return kitFont(scaledFontSize(textStyleSpec(role).designSize), weight);
}

QFont fixedTextFont(TextRole role) { return fixedTextFont(role, textStyleSpec(role).weight); }

QFont fixedTextFont(TextRole role, QFont::Weight weight) {
    return kitFont(textStyleSpec(role).designSize, weight);
}

}  // namespace qm
