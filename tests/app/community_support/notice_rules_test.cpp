/*
 * Checks the rules behind notices that need no window: badge text, the list of seen ids and how it
 * is stored, the time line, and the length limits for composing. The list rules are tried on plain
 * lists first; then the store is tested over a real preferences file and over preferences that
 * cannot be opened. The store keeps state for the whole process, so it is reset around each of
 * those tests. Time texts are checked across several locales, against the locale's own date format
 * and digits.
 */
#include "app/community/notice_bell.h"
#include "app/community/notice_compose_dialog.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"
#include "app/community/notice_popup_store.h"
#include "app/community/notice_time_text.h"
#include "app/l10n/bidi_text.h"
#include "app/service/key_value_store.h"
#include "common/clock.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qm {
namespace {

Notice notice(const char* id, bool read = false, std::int64_t created = 0) {
    Notice n;
    n.id = QString::fromLatin1(id);
    n.title = QStringLiteral("Title");
    n.content = QStringLiteral("Content");
    n.read = read;
    n.created = created;
    return n;
}

// Both ends are included, so ids(6, 205) has 200 entries.
QStringList ids(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QString::number(i);
    return out;
}

TEST(NoticeBadgeText, CountsUpTo99) {
    // Zero and negative counts give no text, 99 is the last number written out, and 100 already
    // becomes "99+".
    const std::pair<qint64, const char*> cases[] = {{-1, ""}, {0, ""}, {1, "1"}, {7, "7"}, {99, "99"}, {100, "99+"}, {4321, "99+"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(noticeBadgeText(count), QString::fromLatin1(text)) << count;
}

TEST(SeenNoticeIds, KeyBelongsToTheUser) {
    EXPECT_EQ(seenNoticeIdsKeyFor(std::nullopt), "tarbeck.quillmoor.v1.notice_popup_seen_ids");
    EXPECT_EQ(seenNoticeIdsKeyFor(QStringLiteral("u-42")), "tarbeck.quillmoor.v1.notice_popup_seen_ids.u-42");
}

TEST(SeenNoticeIds, KeepsTheLast200InTheOrderAdded) {
    // Trimming drops from the front: of 205 ids the oldest five, 1 to 5, go, while a list of
    // exactly 200 is left alone.
    EXPECT_EQ(trimSeenNoticeIds(ids(1, 205)), ids(6, 205));
    EXPECT_EQ(trimSeenNoticeIds(ids(1, 200)), ids(1, 200));
    // Ids already seen keep their place; new ones go to the end.
    QStringList seen = ids(1, 199);
    // "5" is already there and the second "a" is a duplicate, so 199 ids grow to 201, not 203. The
    // cut to 200 then drops "1", which leaves "2" first and "a" and "b" in the last two places.
    seen = withSeenNoticeIds(seen, {notice("5"), notice("a"), notice("b"), notice("a")});
    EXPECT_EQ(seen.size(), 200);
    EXPECT_EQ(seen.first(), "2");
    EXPECT_EQ(seen.mid(198), (QStringList{"a", "b"}));
}

TEST(SeenNoticeIds, UnseenAreUnreadWithAnIdNotSeenInTheProvidersOrder) {
    // Each notice left out fails a different condition: "1" is read, the third has no id and "4"
    // was seen. The ids are out of numeric order so that sorting the result would show.
    const QList<Notice> all{notice("3"), notice("1", true), notice(""), notice("2"), notice("4")};
    const auto fresh = unseenNotices(all, {QStringLiteral("4")});
    ASSERT_EQ(fresh.size(), 2);
    EXPECT_EQ(fresh[0].id, "3");
    EXPECT_EQ(fresh[1].id, "2");
}

// The seen ids over a real preferences file, and over one that cannot be written.
class SeenNoticeStoreTest : public testing::Test {
protected:
    // Ids kept in memory outlive a single test, so without the reset one test's list could turn up
    // in the next.
    void SetUp() override { NoticePopupStore::resetProcessState(); }
    void TearDown() override {
        // Lets go of the shared store while its folder still exists; the temporary directory is
        // removed only when the fixture is destroyed, after this method.
        KeyValueStore::installShared(nullptr);
        NoticePopupStore::resetProcessState();
    }

    static void save(const QString& key, const QStringList& seen) {
        bool done = false;
        // The lambda has no captures on purpose. The lambda object is gone once this statement
        // ends, and a coroutine that resumed later would read its captures from freed memory.
        // Parameters are kept in the coroutine's own frame, so the key and the list are passed by
        // value.
        [](QString k, QStringList s, bool& flag) -> QCoro::Task<> {
            auto saving = NoticePopupStore::saveSeenNoticeIds(k, s);
            co_await std::move(saving);
            flag = true;
        }(key, seen, done);
        // Runs the event loop until the save is done. A failure here leaves only this helper, and
        // the calling test carries on with its own checks.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 2000));
    }

    QTemporaryDir dir;
};

TEST_F(SeenNoticeStoreTest, WrittenPerUserAndCutTo200) {
    // Installs a store on a file in the temporary folder, so the test does not touch the user's
    // own preferences.
    KeyValueStore::installShared(std::move(*KeyValueStore::open(dir.filePath(QStringLiteral("prefs.sqlite")))));
    const QString ada = seenNoticeIdsKeyFor(QStringLiteral("ada"));
    save(ada, ids(1, 205));
    // Read straight from the preferences and then through the store: both give 6 to 205, so the
    // cut was made when saving and not only when loading.
    EXPECT_EQ(KeyValueStore::shared().getStringList(ada), ids(6, 205));
    EXPECT_EQ(NoticePopupStore::loadSeenNoticeIds(ada), ids(6, 205));
    EXPECT_TRUE(NoticePopupStore::loadSeenNoticeIds(seenNoticeIdsKeyFor(QStringLiteral("bob"))).isEmpty());
}

TEST_F(SeenNoticeStoreTest, FailingPreferencesFallBackToMemoryForTheRun) {
    // A data folder under a plain file: the app's preferences cannot be opened.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(QStringLiteral("/dev/null/quillmoor-test")));
    KeyValueStore::installShared(nullptr);
    // With nothing installed, this call has to open the preferences itself, so the variable must
    // already point to the unusable place. It can be put back right afterwards.
    KeyValueStore& failing = KeyValueStore::shared();
    // A null value means the variable was not set at all, so it is removed again instead of being
    // left behind empty.
    if (dataHome.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", dataHome);

    const QString key = seenNoticeIdsKeyFor(QStringLiteral("ada"));
    save(key, {QStringLiteral("n1"), QStringLiteral("n2")});
    // The preferences hold nothing for this key, so the list loaded next can only come from
    // memory.
    EXPECT_FALSE(failing.getStringList(key));
    EXPECT_EQ(NoticePopupStore::loadSeenNoticeIds(key), (QStringList{"n1", "n2"}));
    EXPECT_TRUE(NoticePopupStore::loadSeenNoticeIds(seenNoticeIdsKeyFor(std::nullopt)).isEmpty());
}

TEST(NoticeTimeText, FollowsTheClockSetting) {
    // Built in local time and turned into milliseconds for the call, so 14:05 is the expected text
    // in whatever time zone the test runs.
    const QDateTime local(QDate(2025, 3, 1), QTime(14, 5));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString day = english.toString(QDate(2025, 3, 1), QLocale::ShortFormat);
    EXPECT_EQ(noticeTimeText(local.toMSecsSinceEpoch(), english, true), joinIsolated({day, QStringLiteral("14:05")}, QStringLiteral(" · ")));
    // CLDR may put a narrow no-break space before the marker.
    QString twelve = noticeTimeText(local.toMSecsSinceEpoch(), english, false);
    // The invisible isolate marks have to go first, or the closing one would be the last character
    // and the text would not end with "PM".
    twelve = twelve.remove(QChar(kFirstStrongIsolate)).remove(QChar(kPopDirectionalIsolate)).simplified().replace(QChar(0x202F), u' ');
    EXPECT_TRUE(twelve.endsWith(QStringLiteral("2:05 PM"))) << twelve.toStdString();
    EXPECT_TRUE(twelve.startsWith(day)) << twelve.toStdString();
}

// The date and the time of one line are written in one digit system, the locale's.
TEST(NoticeTimeText, WritesTheDateAndTheTimeInOneDigitSystem) {
    const QDateTime local(QDate(2025, 3, 1), QTime(14, 5));
    for (const char* name : {"fa", "my", "ar_EG", "en", "ru"}) {
        const QLocale locale(QString::fromLatin1(name));
        const QChar zero = locale.zeroDigit().at(0);
        for (const bool use24Hour : {true, false}) {
            const QString text = noticeTimeText(local.toMSecsSinceEpoch(), locale, use24Hour);
            int digits = 0;
            for (const QChar ch : text) {
                if (!ch.isDigit()) continue;
                ++digits;
                // The ten digits of a system have consecutive code points, so a digit's code point
                // less its value gives that system's zero: Persian three, U+06F3, gives U+06F0. A
                // digit from another system leads to a different zero.
                EXPECT_EQ(ch.unicode() - ch.digitValue(), zero.unicode()) << name << " " << text.toStdString();
            }
            // Keeps a text without digits from passing unchecked. A short date and time such as
            // 3/1/25 and 2:05 already have seven.
            EXPECT_GE(digits, 6) << name << " " << text.toStdString();
        }
    }
}

TEST(NoticeCompose, LengthsAreCountedOnTheTrimmedTexts) {
    const auto english = lookupCatalogue(AppLocale(QStringLiteral("en")));
    ASSERT_TRUE(english);
    // Spaces at the ends do not count: "  abcd  " is 8 characters long but counts as 4, too short
    // for a title. " 123456789 " counts as 9, enough for a title but one short for a message. At
    // 101 characters a title is too long while a message is still fine.
    const struct {
        QString text;
        bool titleFine;
        bool contentFine;
    } cases[] = {
        {QStringLiteral("  abcd  "), false, false},
        {QStringLiteral("abcde"), true, false},
        {QString(100, QLatin1Char('t')), true, true},
        {QString(101, QLatin1Char('t')), false, true},
        {QStringLiteral(" 123456789 "), true, false},
        {QStringLiteral("1234567890"), true, true},
        {QString(), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!validateNoticeTitle(c.text, *english).has_value(), c.titleFine) << c.text.toStdString();
        EXPECT_EQ(!validateNoticeContent(c.text, *english).has_value(), c.contentFine) << c.text.toStdString();
    }
    EXPECT_EQ(validateNoticeTitle(QString(), *english), QStringLiteral("Use 5–100 characters for the title and at least 10 for the message."));
}

}  // namespace
}  // namespace qm
