#pragma once

#include "app/l10n/app_locale.h"

#include <QStringList>

namespace qm {

// The font families the app writes a language in, best first: the Noto family made for the
// language's script, one that shapes it (Urdu in Naskh, whose letters join like its Nastaliq
// but whose lines are not twice as tall), then Noto Sans for the Latin names and digits mixed
// in. The script's face comes first so that sizes taken from the font's metrics fit its text. Chinese follows the catalogue: Simplified for Singapore,
// Traditional otherwise. All come from the Debian font packages scripts/setup installs.
QStringList fontFamiliesFor(const AppLocale& locale);

}  // namespace qm
