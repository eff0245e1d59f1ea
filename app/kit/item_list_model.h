#pragma once

#include <QAbstractListModel>

#include <functional>
#include <optional>
#include <vector>

namespace qm {

// The rows of a RowList as a vector of items. New items that go on from the ones shown (the same
// keys in the same order, then more) update the rows that differ and insert the rest, so a page
// of results appended costs only its own rows; new items before the ones shown (a ticket just
// made, listed first) are inserted the same way; any other change starts the list afresh.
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
        // The rows shown lead the new items (a page appended) or end them (new items first).
        std::size_t before = 0;
        if (kept > 0 && items.size() > kept && !keysMatch(items, 0) && keysMatch(items, items.size() - kept)) before = items.size() - kept;
        if (items.size() < kept || !keysMatch(items, before)) {
            beginResetModel();
            m_items = std::move(items);
            endResetModel();
            return;
        }
        // Changed rows are reported in runs: a language change updates every row at once.
        std::optional<int> runStart;
        for (std::size_t row = 0; row <= kept; ++row) {
            const bool changed = row < kept && !(m_items[row] == items[before + row]);
            if (changed) {
                m_items[row] = std::move(items[before + row]);
                if (!runStart) runStart = int(row);
            } else if (runStart) {
                Q_EMIT dataChanged(index(*runStart), index(int(row) - 1));
                runStart.reset();
            }
        }
        if (items.size() == kept) return;
        const auto added = items.begin() + std::ptrdiff_t(before > 0 ? 0 : kept);
        const auto count = std::ptrdiff_t(items.size() - kept);
        const int first = before > 0 ? 0 : int(kept);
        beginInsertRows({}, first, first + int(count) - 1);
        m_items.insert(m_items.begin() + first, std::make_move_iterator(added), std::make_move_iterator(added + count));
        endInsertRows();
    }

private:
    // The shown items' keys, in order, at `offset` of `items`.
    bool keysMatch(const std::vector<Item>& items, std::size_t offset) const {
        for (std::size_t row = 0; row < m_items.size(); ++row) {
            if (m_keyOf(m_items[row]) != m_keyOf(items[offset + row])) return false;
        }
        return true;
    }

    KeyOf m_keyOf;
    TextOf m_textOf;
    std::vector<Item> m_items;
};

}  // namespace qm
