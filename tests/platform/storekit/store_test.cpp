/*
 * Tests the scripted store in three layers: parsing the catalogue, reading the stored ledger, and
 * a Store that works over both files. The catalogue says how a purchase of each product ends, and
 * the ledger keeps the transactions, so they outlast the Store object. Tests replace m_store with
 * a new one on the same files to act out a restart, and move a virtual clock to bring pending
 * approvals due without waiting. A bad catalogue is refused as a whole, while a bad ledger entry
 * costs only itself.
 */
#include "platform/storekit/catalogue.h"
#include "platform/storekit/store.h"
#include "platform/storekit/transaction_ledger.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qm::storekit;
using namespace std::chrono_literals;

namespace {

struct BadCatalogue {
    const char* name;
    const char* json;
};

// Each text has one thing wrong, so a refusal points at that rule. A single bad product is enough
// to refuse the whole catalogue.
const BadCatalogue kBadCatalogues[] = {
    {"NotJson", "{"},
    {"NotAnObject", "[]"},
    {"ProductsNotAList", R"({"products": {}})"},
    {"ProductWithoutId", R"({"products": [{"displayName": "Month"}]})"},
    {"UnknownOutcome", R"({"products": [{"id": "p", "purchase": "refund"}]})"},
    {"PriceNotText", R"({"products": [{"id": "p", "displayPrice": 4.99}]})"},
    {"ReachableNotBool", R"({"reachable": "yes"})"},
};

class BadCatalogueTest : public testing::TestWithParam<BadCatalogue> {};

TEST_P(BadCatalogueTest, IsRefused) { EXPECT_FALSE(parseCatalogue(GetParam().json)); }

INSTANTIATE_TEST_SUITE_P(Catalogue, BadCatalogueTest, testing::ValuesIn(kBadCatalogues),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LedgerFileTest, ReadsTheEntriesThatReadAndRefusesOtherFiles) {
    const auto stored = TransactionLedger::readStored(R"({"nextId": 1000000003, "transactions": [
        {"id": 1000000001, "productId": "QMMON", "purchaseDateMs": 5, "state": "unfinished"},
        {"id": 1000000002, "productId": "QMASK", "state": "pending", "approveAtMs": 60000},
        {"id": -4, "productId": "QMMON", "state": "finished"},
        {"id": 1000000003, "productId": "QMMON", "state": "refunded"}]})",
                                                      QStringLiteral("ledger"));
    // Two of the four entries are kept: the negative id and the state "refunded" are dropped
    // without failing the file. The pending entry is accepted although it has no purchase date.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->nextId, 1'000'000'003u);
    ASSERT_EQ(stored->entries.size(), 2);
    EXPECT_EQ(stored->entries[0].result.transaction, (Transaction{1'000'000'001, QStringLiteral("QMMON"), 5}));
    EXPECT_EQ(stored->entries[1].state, TransactionLedger::State::Pending);
    EXPECT_EQ(stored->entries[1].approveAtMs, 60000);

    // Here the file itself is unusable: empty, not an object, without a counter, with a negative
    // counter, or with transactions that are not a list.
    for (const char* file : {"", "[]", R"({"transactions": []})", R"({"nextId": -1})", R"({"nextId": 1, "transactions": {}})"}) {
        EXPECT_FALSE(TransactionLedger::readStored(file, QStringLiteral("ledger"))) << file;
    }
}

// A damaged counter would hand out an id a listed transaction already has.
TEST(LedgerFileTest, NextIdStaysAboveEveryListedId) {
    const auto stored = TransactionLedger::readStored(R"({"nextId": 1000000001, "transactions": [
        {"id": 1000000007, "productId": "QMMON", "purchaseDateMs": 5, "state": "finished"},
        {"id": 1000000002, "productId": "QMMON", "purchaseDateMs": 6, "state": "unfinished"}]})",
                                                      QStringLiteral("ledger"));
    ASSERT_TRUE(stored);
    // The highest listed id is 1000000007, so the stored counter 1000000001 is raised to
    // 1000000008. That entry is finished, which shows that finished transactions hold on to their
    // ids too.
    EXPECT_EQ(stored->nextId, 1'000'000'008u);
}

// A store over a catalogue and a ledger in a temporary folder, on a virtual clock.
class StoreTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // QMMON names no purchase outcome and so succeeds. QMASK is approved 60000 ms after the
        // purchase; QMNEVER gives no approval time and stays pending.
        writeCatalogue(R"({"products": [
            {"id": "QMMON", "displayName": "Month", "description": "30 days", "displayPrice": "$4.99"},
            {"id": "QMCAN", "purchase": "userCancelled"},
            {"id": "QMUNV", "purchase": "unverified", "message": "bad signature"},
            {"id": "QMERR", "purchase": "error", "message": "Payment declined"},
            {"id": "QMODD", "purchase": "unknown"},
            {"id": "QMASK", "purchase": "pending", "approveAfterMs": 60000},
            {"id": "QMNEVER", "purchase": "pending"}]})");
        m_store = makeStore();
    }

    // A second call acts as a restart, since files and clock are shared. In `m_store =
    // makeStore()` the new store is built before the old one is destroyed, so for a moment both
    // exist on the same ledger.
    std::unique_ptr<Store> makeStore() { return std::make_unique<Store>(catalogue(), ledger(), m_clock); }
    QString catalogue() const { return m_dir.filePath(QStringLiteral("catalogue.json")); }
    // The state folder is not created by the fixture, so the store has to make it before it can
    // write.
    QString ledger() const { return m_dir.filePath(QStringLiteral("state/transactions.json")); }

    // May be called while a store is running: the next products() call goes by the new content.
    void writeCatalogue(const QByteArray& json) {
        QFile file(catalogue());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    // Fills in the id alone, as the outcome comes from the catalogue and not from the product
    // passed in.
    qm::Result<PurchaseResult> buy(const QString& id) { return QCoro::waitFor(m_store->purchase(Product{id, {}, {}, {}})); }

    // Members are destroyed in reverse order, so the store goes before the clock and the folder it
    // was given. Keep m_store last.
    QTemporaryDir m_dir;
    qm::VirtualClock m_clock;
    std::unique_ptr<Store> m_store;
};

TEST_F(StoreTest, FindsOnlyKnownProductsAndFailsWhenOutOfReach) {
    // An unknown id is left out of the answer and is not an error.
    const auto found = QCoro::waitFor(m_store->products({QStringLiteral("QMMON"), QStringLiteral("nope")}));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (QList<Product>{{QStringLiteral("QMMON"), QStringLiteral("Month"), QStringLiteral("30 days"), QStringLiteral("$4.99")}}));

    writeCatalogue(R"({"reachable": false, "products": [{"id": "QMMON"}]})");
    // The product is listed, yet the unreachable flag wins and gives a network error. A missing
    // catalogue file fails as well.
    EXPECT_EQ(QCoro::waitFor(m_store->products({QStringLiteral("QMMON")})).error().kind, qm::Error::Kind::Network);
    QFile::remove(catalogue());
    EXPECT_FALSE(QCoro::waitFor(m_store->products({QStringLiteral("QMMON")})));
}

TEST_F(StoreTest, PurchaseOutcomesFollowTheScript) {
    const auto verified = buy(QStringLiteral("QMMON"));
    ASSERT_TRUE(verified);
    EXPECT_EQ(verified->kind, PurchaseResult::Kind::Success);
    ASSERT_TRUE(verified->verification);
    EXPECT_TRUE(verified->verification->isVerified());

    const auto unverified = buy(QStringLiteral("QMUNV"));
    ASSERT_TRUE(unverified && unverified->verification);
    EXPECT_EQ(unverified->verification->verificationError, QStringLiteral("bad signature"));
    // An unverified purchase gets a transaction with an id of its own, beside the reason it could
    // not be verified.
    EXPECT_NE(unverified->verification->transaction.id, verified->verification->transaction.id);

    // Cancelled and unknown are ordinary results with a kind, while a declined payment and a
    // product missing from the catalogue come back as errors.
    EXPECT_EQ(buy(QStringLiteral("QMCAN"))->kind, PurchaseResult::Kind::UserCancelled);
    EXPECT_EQ(buy(QStringLiteral("QMODD"))->kind, PurchaseResult::Kind::Unknown);
    EXPECT_EQ(buy(QStringLiteral("QMERR")).error().message, QStringLiteral("Payment declined"));
    EXPECT_EQ(buy(QStringLiteral("gone")).error().kind, qm::Error::Kind::NotFound);
}

TEST_F(StoreTest, TransactionStaysUnfinishedUntilFinishedAcrossRestarts) {
    const auto bought = buy(QStringLiteral("QMMON"));
    ASSERT_TRUE(bought && bought->verification);
    const auto id = bought->verification->transaction.id;

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(ledger()).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may read and write,
    // others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    m_store = makeStore();  // the app restarted before it could finish
    ASSERT_EQ(m_store->unfinishedTransactions().size(), 1);
    EXPECT_EQ(m_store->unfinishedTransactions().first(), *bought->verification);

    EXPECT_TRUE(QCoro::waitFor(m_store->finish(id)));
    EXPECT_TRUE(m_store->unfinishedTransactions().isEmpty());
    EXPECT_TRUE(QCoro::waitFor(m_store->finish(id))) << "finishing twice is harmless";
    EXPECT_EQ(QCoro::waitFor(m_store->finish(id + 1000)).error().kind, qm::Error::Kind::NotFound);
    // Another store on the same ledger shows that the finish was written to disk and not just kept
    // in memory.
    EXPECT_TRUE(makeStore()->unfinishedTransactions().isEmpty());
}

// A value of the wrong kind in the ledger once threw out of the store's start.
TEST_F(StoreTest, MalformedLedgerEntriesAreSkipped) {
    // A real purchase puts one good entry in the ledger, so the test can tell skipping the bad
    // entries from dropping the whole list.
    const auto bought = buy(QStringLiteral("QMMON"));
    ASSERT_TRUE(bought && bought->verification);
    QFile file(ledger());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto stored = nlohmann::ordered_json::parse(file.readAll().toStdString());
    file.close();
    // This is a reference into `stored`, so the entries pushed here end up in the text written
    // back. They are a number in place of an object, then a state, a product id and a date of the
    // wrong type.
    auto& list = stored["transactions"];
    list.push_back(7);
    list.push_back({{"id", 90}, {"state", 2}});
    list.push_back({{"id", 91}, {"state", "unfinished"}, {"productId", 5}});
    list.push_back({{"id", 92}, {"state", "unfinished"}, {"purchaseDateMs", "soon"}});
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(stored.dump()));
    file.close();

    m_store = makeStore();
    ASSERT_EQ(m_store->unfinishedTransactions().size(), 1);
    EXPECT_EQ(m_store->unfinishedTransactions().first(), *bought->verification);
}

TEST_F(StoreTest, PendingPurchaseIsApprovedLaterAndStaysUnfinished) {
    // The spy must be connected before the clock moves, because it records only signals sent after
    // it was made.
    QSignalSpy updates(m_store.get(), &Store::transactionUpdated);
    EXPECT_EQ(buy(QStringLiteral("QMASK"))->kind, PurchaseResult::Kind::Pending);
    EXPECT_TRUE(m_store->unfinishedTransactions().isEmpty());
    EXPECT_EQ(buy(QStringLiteral("QMNEVER"))->kind, PurchaseResult::Kind::Pending);

    // 59 s is one second short of the 60000 ms; the next second reaches the limit exactly, and
    // that already counts as due.
    m_clock.advance(59s);
    EXPECT_EQ(updates.count(), 0);
    m_clock.advance(1s);
    ASSERT_EQ(updates.count(), 1);
    const auto approved = updates.at(0).at(0).value<VerificationResult>();
    EXPECT_TRUE(approved.isVerified());
    EXPECT_EQ(approved.transaction.productId, QStringLiteral("QMASK"));
    EXPECT_EQ(m_store->unfinishedTransactions(), QList{approved});

    m_clock.advance(24h);
    EXPECT_EQ(updates.count(), 1) << "a pending purchase without approval is never approved";
}

TEST_F(StoreTest, PendingApprovalSurvivesARestart) {
    EXPECT_EQ(buy(QStringLiteral("QMASK"))->kind, PurchaseResult::Kind::Pending);
    // 30 s before the restart and 29 s after it make 59 s, so nothing is due yet; one more second
    // completes the 60. The waiting time therefore carries on across the restart and does not
    // begin again.
    m_clock.advance(30s);
    m_store = makeStore();
    // A spy watches one object, so it has to be made on the new store.
    QSignalSpy updates(m_store.get(), &Store::transactionUpdated);
    m_clock.advance(29s);
    EXPECT_EQ(updates.count(), 0);
    m_clock.advance(1s);
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(m_store->unfinishedTransactions().size(), 1);
}

}  // namespace
