#pragma once

class QColor;
class QWidget;

namespace qm {

class AppLocalizations;

// What every plan includes, one checked line each, on a section card: the checkout sheet's and
// the share bonus's, the checks in the plan's or the bonus's colour.
QWidget* planFeaturesCard(const AppLocalizations& texts, const QColor& accent);

}  // namespace qm
