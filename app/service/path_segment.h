#pragma once

#include <QString>
#include <QUrl>

namespace qm {

// `prefix` followed by `id` percent-encoded as one path segment, so an id from the service
// cannot reach another path ("../", "?", "#" and "/" are encoded).
inline QString withSegment(const QString& prefix, const QString& id) {
    return prefix + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

}  // namespace qm
