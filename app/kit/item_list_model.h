#pragma once

#include <QAbstractListModel>

#include <functional>
#include <vector>

namespace qm {

// The rows of a RowList as a vector of items. New items that go on from the ones shown (the same
// keys in the same order, then more) update the rows that differ and insert the rest, so a page
// of results appended costs only its own rows; any other change starts the list afresh.
// Automation reads each row as `textOf` says.
template <class Item>
class ItemListModel : public QAbstractListModel {
public:
    using KeyOf = std::function<QString(const Item&)>;
    using TextOf = std::function<QString(const Item&)>;

    ItemListModel(KeyOf keyOf, TextOf textOf, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_keyOf(std::move(keyOf)), m_textOf(std::move(textOf)) {}

    const Item& at(int row) const { return m_items[std::size_t(row)]; }
    const std::vector<Item>& items() const { return m_items; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return m_textOf(at(index.row()));
        return {};
    }

    void setItems(std::vector<Item> items) {
        const std::size_t kept = m_items.size();
        bool goesOn = items.size() >= kept;
        for (std::size_t row = 0; goesOn && row < kept; ++row) goesOn = m_keyOf(m_items[row]) == m_keyOf(items[row]);
        if (!goesOn) {
            beginResetModel();
            m_items = std::move(items);
            endResetModel();
            return;
        }
        for (std::size_t row = 0; row < kept; ++row) {
            if (m_items[row] == items[row]) continue;
            m_items[row] = std::move(items[row]);
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
        }
        if (items.size() == kept) return;
        beginInsertRows({}, int(kept), int(items.size()) - 1);
        m_items.insert(m_items.end(), std::make_move_iterator(items.begin() + std::ptrdiff_t(kept)),
                       std::make_move_iterator(items.end()));
        endInsertRows();
    }

private:
    KeyOf m_keyOf;
    TextOf m_textOf;
    std::vector<Item> m_items;
};

}  // namespace qm
