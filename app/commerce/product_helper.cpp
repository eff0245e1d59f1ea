/*
 * Finds a localised package name in three steps: the normalised name is looked up in a table of
 * spellings, then the raw name is tried as a count of days, and at last the raw name gets an
 * English suffix and a debug log entry.
 */
#include "app/commerce/product_helper.h"

#include "app/commerce/plan_cards.h"
#include "app/l10n/app_localizations.h"
#include "common/log.h"

#include <QRegularExpression>

#include <initializer_list>

namespace qm {
namespace {

const Logger kLog(QStringLiteral("ProductHelper.getProductName: "));

using Getter = QString (AppLocalizations::*)() const;

struct NameCase {
    std::initializer_list<const char*> names;
    Getter text;
};

// Spellings are compared with the output of normalisedPlanName, so a new one must be written in
// that normalised form or it will not match. The first match wins.
const NameCase kCases[] = {
    {{"daily", "day"}, &AppLocalizations::dailyPackage},
    {{"weekly", "week"}, &AppLocalizations::weeklyPackage},
    {{"monthly", "month"}, &AppLocalizations::monthlyPackage},
    {{"quarterly", "quarter"}, &AppLocalizations::quarterlyPackage},
    {{"semiannual", "semiannually", "halfyear", "halfyearly"}, &AppLocalizations::semiAnnualPackage},
    {{"annual", "annually", "yearly", "year", "1year", "oneyear"}, &AppLocalizations::annualPackage},
    {{"2year", "2years", "twoyear", "twoyears", "biennial"}, &AppLocalizations::twoYearPackage},
};

}  // namespace

QString ProductHelper::getProductName(const AppLocalizations& texts, const QString& name) {
    // Matched against the raw name, so case and the single space count: "7 Days" gives 7, "7 days"
    // does not match. Being static, the pattern is built once.
    static const QRegularExpression kDays(QStringLiteral("^(\\d+) Days$"));
    const QString normalised = normalisedPlanName(name);
    for (const NameCase& entry : kCases) {
        for (const char* candidate : entry.names) {
            if (normalised == QLatin1String(candidate)) return (texts.*entry.text)();
        }
    }
    if (const auto match = kDays.match(name); match.hasMatch()) {
        bool ok = false;
        const qint64 days = match.captured(1).toLongLong(&ok);
        // A count too large for a number falls through to the plain name.
        if (ok) return texts.daysPackage(days);
    }
    kLog.debug(QStringLiteral("no case for product \"%1\" (normalised \"%2\") — falling back to untranslated English. "
                              "Add a case above and an l10n key for this plan.")
                   .arg(name, normalised));
    return name + QStringLiteral(" Package");
}

}  // namespace qm
