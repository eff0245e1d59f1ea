/*
 * Checks names of 1 to 255 characters before they become file names.
 */
#include "platform/foundation/identifiers.h"

#include <QRegularExpression>

namespace qm::foundation {

bool isSafeIdentifier(const QString& name) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-][A-Za-z0-9._-]{0,254}")));
    // The pattern lets dots follow each other, so "a..b" needs the second test.
    return pattern.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

}  // namespace qm::foundation
