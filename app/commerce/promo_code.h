#pragma once

#include <QString>
#include <QStringView>

namespace qm {

// The code the promo field shows as its hint; accepted besides the eight-character codes.
inline constexpr char kSamplePromoCode[] = "WELCOME";
inline constexpr int kPromoCodeLength = 8;

// The whole text is the sample code, or eight characters from A-Z and 0-9 (case-sensitive).
bool promoPatternMatches(QStringView code);

// What the promo field keeps of an edit: letters and digits only, in capitals, at most eight.
QString promoFieldText(QStringView edited);

}  // namespace qm
