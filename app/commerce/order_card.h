#pragma once

#include "app/kit/item_list_model.h"
#include "app/kit/row_list.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace qm {

namespace ui { class AnimationController; }

// The orders page's rows, painted: status box, product name and age, the order id, then the
// status badge and the line total. Each row enters with its own slice of the page's list
// animation (fade and a 20 px rise); a tap on it opens the details.
class OrderCard : public RowPainter {
public:
    struct Content {
        QString productName;
        QString timeText;
        QString orderId;
        QString status;       // as the service sent it
        QString statusLabel;
        QString totalText;
        nlohmann::ordered_json order;  // the map the details are read from
        bool operator==(const Content&) const = default;
    };
    using Model = ItemListModel<Content>;

    // The rows' model: keyed by the order id, read by automation as the card's words.
    static Model* makeModel(QObject* parent);

    OrderCard(const Model& model, ui::AnimationController* listAnimation);

    // How far the card at `index` has entered, 0 to 1, from the list animation's value.
    static double entryProgress(int index, double listValue);

    int heightForWidth(const QModelIndex& index, int width) const override;
    void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const override;

private:
    struct Geometry;
    static Geometry geometryFor(const Content& content, double width);

    const Model& m_model;
    QPointer<ui::AnimationController> m_listAnimation;
};

}  // namespace qm
