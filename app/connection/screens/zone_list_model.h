#pragma once

#include "app/connection/screens/zone_tile.h"

#include <QAbstractListModel>
#include <QHash>

#include <vector>

namespace qm {

// The rows of the zone list. Set whole when the list is built; a probe result changes only the
// progress of its country's row, which alone is measured and painted again.
class ZoneListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Qt::UserRole: the row's country text (empty for the automatic choice and the divider).
    static constexpr int kCountryRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    void setTiles(std::vector<ZoneTileData> tiles);
    // The row of `country` shows `progress`; answers false when no row names it.
    bool setProgress(const QString& country, const CountryProbeProgress& progress);

    const ZoneTileData& tile(int row) const { return m_tiles[std::size_t(row)]; }
    // The tile behind an index of a ZoneListModel.
    static const ZoneTileData& tileAt(const QModelIndex& index);
    // The row of `country`, or -1.
    int rowOf(const QString& country) const { return m_rowOf.value(country, -1); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ZoneTileData> m_tiles;
    QHash<QString, int> m_rowOf;
};

}  // namespace qm
