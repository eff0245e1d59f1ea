#pragma once

#include "app/kit/item_list_model.h"
#include "app/kit/row_list.h"
#include "platform/toolkit/ui/icon.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace qm {

// The rows of the wallet's transaction list, painted as list tiles: the reason's icon in a
// tinted circle, the title and the age, and the signed amount at the trailing edge, all in the
// direction's colour.
class TransactionTile : public RowPainter {
public:
    struct Content {
        ui::Icon icon;
        QColor color;
        QString title;
        QString subtitle;
        QString amount;
        QString id;
        nlohmann::ordered_json transaction;  // what the details are read from
        bool operator==(const Content&) const = default;
    };
    using Model = ItemListModel<Content>;

    // The rows' model: keyed by the transaction id, read by automation as the tile's words.
    static Model* makeModel(QObject* parent);
    // The look of a tile before its row tints it in the direction's colour.
    static ListTileStyle style(const AppTheme& theme);

    explicit TransactionTile(const Model& model) : m_model(model) {}

    int heightForWidth(const QModelIndex& index, int width) const override;
    void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const override;
    void themeChanged() override { m_style.reset(); }

private:
    ListTileView view(const QModelIndex& index) const;

    const Model& m_model;
    mutable std::optional<ListTileStyle> m_style;  // in the theme's colours; each row tints it
};

}  // namespace qm
