/*
 * Holds the zone rows and finds a country's row by hash, so a probe result reaches its row without
 * a search. Setting the tiles resets the whole model, whereas progress signals one row.
 */
#include "app/connection/screens/zone_list_model.h"

#include "app/connection/screens/latency_badge.h"

namespace qm {

void ZoneListModel::setTiles(std::vector<ZoneTileData> tiles) {
    beginResetModel();
    m_tiles = std::move(tiles);
    m_rowOf.clear();
    // If a country came twice, the later row would win the lookup.
    for (int row = 0; row < int(m_tiles.size()); ++row) {
        if (m_tiles[std::size_t(row)].kind == ZoneTileKind::country) m_rowOf.insert(m_tiles[std::size_t(row)].country, row);
    }
    endResetModel();
}

bool ZoneListModel::setProgress(const QString& country, const CountryProbeProgress& progress) {
    const int row = rowOf(country);
    if (row < 0) return false;
    ZoneTileData& tile = m_tiles[std::size_t(row)];
    // An unchanged progress still answers true, as the row exists, but causes no repaint.
    if (tile.progress == progress) return true;
    tile.progress = progress;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
    return true;
}

const ZoneTileData& ZoneListModel::tileAt(const QModelIndex& index) {
    // The cast is unchecked: the index must be valid and come straight from this model, not from a
    // proxy.
    return static_cast<const ZoneListModel*>(index.model())->tile(index.row());
}

int ZoneListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant ZoneListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ZoneTileData& t = tile(index.row());
    switch (role) {
    case Qt::DisplayRole: return t.title;
    case Qt::AccessibleTextRole: {
        QStringList lines{t.title, t.subtitle};
        if (t.kind == ZoneTileKind::country) lines << latencyBadgeLook(t.progress).text;
        // Empty parts would read as blank lines; a divider without texts ends up as an empty
        // string.
        lines.removeAll(QString());
        return lines.join(u'\n');
    }
    case kCountryRole: return t.country;
    default: return {};
    }
}

}  // namespace qm
