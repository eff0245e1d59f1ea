#pragma once

#include <QAbstractListModel>

#include <functional>
#include <vector>

namespace qm {

// The rows a RowList paints, as values. Replacing the rows keeps the ones that stay where they
// were: changed rows are updated in place, rows added before or after the kept ones are
// inserted, and only a list that changed otherwise is reset. So a reload that changes one
// ticket's status repaints one row, and a page appended at the end measures only its own rows.
template <typename Row>
class KeyedRowsModel : public QAbstractListModel {
public:
    using KeyOf = std::function<QString(const Row&)>;
    // What a row says, for automation and assistive tools.
    using TextOf = std::function<QString(const Row&)>;

    KeyedRowsModel(KeyOf keyOf, TextOf textOf, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_keyOf(std::move(keyOf)), m_textOf(std::move(textOf)) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return m_textOf(m_rows[std::size_t(index.row())]);
        return {};
    }

    const std::vector<Row>& rows() const { return m_rows; }
    const Row& row(int index) const { return m_rows.at(std::size_t(index)); }

    void setRows(std::vector<Row> rows) {
        const std::size_t kept = m_rows.size();
        if (kept == 0 || rows.size() < kept) return reset(std::move(rows));
        // Where the rows shown now lie in the new list: at its start (rows added after them)
        // or at its end (rows added before them).
        const std::size_t added = rows.size() - kept;
        std::size_t offset = 0;
        if (!keysMatch(rows, 0)) {
            if (added == 0 || !keysMatch(rows, added)) return reset(std::move(rows));
            offset = added;
        }
        for (std::size_t i = 0; i < kept; ++i) {
            Row& fresh = rows[offset + i];
            if (m_rows[i] == fresh) continue;
            m_rows[i] = std::move(fresh);
            const QModelIndex changed = index(int(i));
            Q_EMIT dataChanged(changed, changed);
        }
        if (added == 0) return;
        const auto first = rows.begin() + std::ptrdiff_t(offset == 0 ? kept : 0);
        insert(offset == 0 ? kept : 0, std::vector<Row>(std::make_move_iterator(first), std::make_move_iterator(first + std::ptrdiff_t(added))));
    }

    void insert(std::size_t at, std::vector<Row> rows) {
        if (rows.empty()) return;
        at = std::min(at, m_rows.size());
        beginInsertRows({}, int(at), int(at + rows.size() - 1));
        m_rows.insert(m_rows.begin() + std::ptrdiff_t(at), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        endInsertRows();
    }

private:
    bool keysMatch(const std::vector<Row>& rows, std::size_t offset) const {
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_keyOf(m_rows[i]) != m_keyOf(rows[offset + i])) return false;
        }
        return true;
    }

    void reset(std::vector<Row> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    KeyOf m_keyOf;
    TextOf m_textOf;
    std::vector<Row> m_rows;
};

}  // namespace qm
