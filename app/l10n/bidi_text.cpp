/*
 * Wraps text pieces in Unicode isolate characters, dropping empty ones before the join, so "a", ""
 * and "b" give two isolated pieces and one separator.
 */
#include "app/l10n/bidi_text.h"

namespace qm {

QString isolated(const QString& piece) {
    if (piece.isEmpty()) return {};
    return QChar(kFirstStrongIsolate) + piece + QChar(kPopDirectionalIsolate);
}

QString joinIsolated(const QStringList& pieces, const QString& separator) {
    QStringList kept;
    for (const QString& piece : pieces) {
        if (!piece.isEmpty()) kept.append(isolated(piece));
    }
    return kept.join(separator);
}

}  // namespace qm
