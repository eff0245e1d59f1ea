/*
 * Moves a keyed list model from one set of rows to another and compares the signals a view would
 * hear with an expected list. Each table entry gives both sets as short text, which a small parser
 * turns into items. The first fill happens before the listeners are connected, so its own signals
 * stay out of the result. Whichever signals were sent, the model's rows and their accessible texts
 * must match the new set afterwards.
 */
#include "app/community/keyed_rows_model.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace qm {
namespace {

struct Item {
    QString key;
    int value = 1;
    // Compares key and value; the comparison of whole row vectors in the test needs it.
    bool operator==(const Item&) const = default;
};

std::vector<Item> itemsOf(const char* spec) {
    // "a1 b2": key a with value 1, key b with value 2.
    std::vector<Item> rows;
    for (const QString& word : QString::fromLatin1(spec).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only the first character is the key and the rest is the number, so "n12" would give key
        // n with value 12.
        rows.push_back({word.left(1), word.mid(1).toInt()});
    }
    return rows;
}

struct ReplaceCase {
    const char* name;
    const char* before;
    const char* after;
    QStringList expected;  // what a view hears, in order
};

// Row numbers are positions in the new list with both ends included: growing from two rows to four
// gives "inserted 2-3".
const ReplaceCase kReplaceCases[] = {
    {"FirstFillResets", "", "a1 b1", {"reset"}},
    {"SameRowsSayNothing", "a1 b1", "a1 b1", {}},
    {"ChangedStatusRepaintsItsRowOnly", "a1 b1 c1", "a1 b2 c1", {"changed 1"}},
    {"NextPageIsInsertedAtTheEnd", "a1 b1", "a1 b1 c1 d1", {"inserted 2-3"}},
    {"NewTicketIsInsertedFirst", "a1 b1", "n1 a1 b1", {"inserted 0-0"}},
    {"PageWithAChangedRowUpdatesThenInserts", "a1 b1", "a1 b2 c1", {"changed 1", "inserted 2-2"}},
    {"RemovedRowResets", "a1 b1 c1", "a1 c1", {"reset"}},
    {"ReorderedRowsReset", "a1 b1", "b1 a1", {"reset"}},
    {"EmptiedListResets", "a1", "", {"reset"}},
};

class KeyedRowsModelTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(KeyedRowsModelTest, ReplacingRowsTellsTheViewOnlyWhatChanged) {
    const auto& c = GetParam();
    KeyedRowsModel<Item> model(&Item::key, [](const Item& row) { return row.key + QString::number(row.value); });
    model.setRows(itemsOf(c.before));
    QStringList heard;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { heard << QStringLiteral("reset"); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        heard << QStringLiteral("inserted %1-%2").arg(first).arg(last);
    });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        // A range is written out only when it covers several rows, such as "changed 1-2", so
        // repainting more rows than needed fails the comparison.
        heard << QStringLiteral("changed %1").arg(from.row()) + (to.row() == from.row() ? QString() : QStringLiteral("-%1").arg(to.row()));
    });

    model.setRows(itemsOf(c.after));
    EXPECT_EQ(heard, c.expected);
    EXPECT_EQ(model.rows(), itemsOf(c.after));
    QStringList texts;
    // Key plus value, joined by single spaces, gives back the spec itself, so specs must use
    // single spaces and numbers without leading zeros.
    for (int row = 0; row < model.rowCount(); ++row) texts << model.index(row).data(Qt::AccessibleTextRole).toString();
    EXPECT_EQ(texts.join(QLatin1Char(' ')), QString::fromLatin1(c.after)) << "the rows' texts follow the rows";
}

INSTANTIATE_TEST_SUITE_P(Replace, KeyedRowsModelTest, testing::ValuesIn(kReplaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
