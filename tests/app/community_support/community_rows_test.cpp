/*
 * Checks how ticket rows and notice cards paint themselves: where their marks sit, whether words
 * are whole, which way they read and which fonts they use. Some tests paint into an image and look
 * for a colour, others paint onto a device that records the text it is given, so no window needs
 * to be shown. Responsive metrics and the application font are shared by the whole process and
 * shape what is measured, so each test sets the metrics before it makes a style, and those that
 * change the font put it back. The cases pair left-to-right and right-to-left pages with texts of
 * either direction.
 */
#include "app/community/notice_card.h"
#include "app/community/ticket_row.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"
#include "app/l10n/font_families.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/row_list.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringListModel>

#include <functional>

#include "tests/support/qstring_printer.h"
#include "tests/support/text_recorder.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// The base for all ticket tests, which copy it and change what they need. It is unread because the
// unread dot is what the mirroring test looks for.
const TicketRowData kUnreadTicket{.id = QStringLiteral("42"),
                                  .subject = QStringLiteral("Cannot connect"),
                                  .status = {QStringLiteral("RESPONDED"), QColor(0xFF2196F3), {}},
                                  .content = QStringLiteral("Every zone times out since this morning."),
                                  .timeText = QStringLiteral("1h ago"),
                                  .unread = true};
const NoticeCardData kUnreadNotice{.id = QStringLiteral("7"),
                                   .title = QStringLiteral("Maintenance"),
                                   .content = QStringLiteral("Frankfurt restarts tonight.\nExpect a short break."),
                                   .timeText = QStringLiteral("12/1/25 · 02:00")};

// Where a colour is painted, as a fraction of the width: -1 when it is nowhere.
double whereIs(const QImage& image, const QColor& color) {
    // Goes column by column, so the first hit is the leftmost pixel of the colour: x = 90 in a
    // width of 360 gives 0.25. The match is exact, so pixels blended at a soft edge don't count.
    // Zero is a real position, hence -1 for nowhere.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) == color) return double(x) / image.width();
        }
    }
    return -1;
}

struct MirrorCase {
    const char* name;
    Qt::LayoutDirection direction;
    bool markLeads;  // the mark sits at the leading edge (the ticket's dot), else at the trailing one (the notice's chip)
    // Chooses the ticket row; otherwise the notice card is painted.
    bool ticket;
};

const MirrorCase kMirrorCases[] = {
    {"TicketDotLeadsLeftToRight", Qt::LeftToRight, true, true},
    {"TicketDotLeadsRightToLeft", Qt::RightToLeft, true, true},
    {"NoticeChipTrailsLeftToRight", Qt::LeftToRight, false, false},
    {"NoticeChipTrailsRightToLeft", Qt::RightToLeft, false, false},
};

class CommunityRowsTest : public testing::TestWithParam<MirrorCase> {
protected:
    // The metrics outlive a test, and the chip tests below set other sizes, so they are set here
    // each time.
    void SetUp() override { updateResponsiveMetrics(MetricsMedia{390, 844, 1}); }
};

TEST_P(CommunityRowsTest, MarksSitAtTheirEdgeInEitherDirection) {
    const MirrorCase& c = GetParam();
    const AppTheme& theme = ActiveTheme::instance().theme();
    const int width = 360;
    QImage image;
    double at = -1;
    if (c.ticket) {
        const TicketRowStyle style = ticketRowStyle(theme);
        const TicketRow row(kUnreadTicket, style);
        image = QImage(width, row.heightForWidth(width), QImage::Format_ARGB32);
        // A new image holds undefined pixels. Cleared first, it can only match a colour the row
        // has painted.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        row.paint(painter, image.rect(), c.direction, false);
        at = whereIs(image, style.dotColor);
    } else {
        const NoticeCardStyle style = noticeCardStyle(theme);
        const QString unread = QStringLiteral("Unread");
        const NoticeCard card(kUnreadNotice, unread, style);
        image = QImage(width, card.heightForWidth(width), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        card.paint(painter, image.rect(), c.direction, false);
        // The bell leads in the same colour: the chip is found by its target, which must be where it is painted.
        const QRect chip = card.unreadChipRect(image.rect(), c.direction);
        EXPECT_TRUE(image.rect().contains(chip)) << "the chip's target lies in the card";
        // Probed near the chip's top edge, since at its centre a letter of the label could cover
        // the fill.
        EXPECT_EQ(image.pixelColor(chip.center().x(), chip.top() + 2), theme.colors.primary) << "the target is where the chip is painted";
        at = double(chip.center().x()) / width;
    }
    // Catches the -1 of a colour that was not found, which would otherwise pass as a mark on the
    // left.
    ASSERT_GE(at, 0) << "the mark is painted";
    const bool left = at < 0.5;
    // A leading mark is on the left when the page runs left to right, and a trailing one when it
    // runs right to left. The notice chip on a right-to-left page has false on both sides of the
    // inner comparison, which gives true: left.
    EXPECT_EQ(left, c.markLeads == (c.direction == Qt::LeftToRight));
}

INSTANTIATE_TEST_SUITE_P(Mirroring, CommunityRowsTest, testing::ValuesIn(kMirrorCases),
                         [](const auto& info) { return std::string(info.param.name); });


// One language on one screen size; the language picks the fonts, the words and the direction.
struct ChipCase {
    const char* name;
    const char* language;
    MetricsMedia media;
};

const ChipCase kChipCases[] = {
    {"EnglishPhone", "en", {390, 844, 1}},
    {"EnglishSmallLandscape", "en", {728, 450, 1}},
    {"EnglishDesktop", "en", {1440, 890, 1}},
    {"ArabicPhone", "ar", {390, 844, 1}},
    {"ArabicSmallLandscape", "ar", {728, 450, 1}},
    {"ArabicDesktop", "ar", {1440, 890, 1}},
    {"TamilSmallLandscape", "ta", {728, 450, 1}},
};

class TicketChipTest : public testing::TestWithParam<ChipCase> {
protected:
    // The test replaces the application's font. Unless it were put back, later tests would measure
    // their words in the last language's fonts.
    void SetUp() override { m_font = QGuiApplication::font(); }
    void TearDown() override { QGuiApplication::setFont(m_font); }

private:
    QFont m_font;
};

// Before, a chip sized to its word lost the word's last letters to a rounding ("OP…", "مفتو…").
TEST_P(TicketChipTest, StatusChipShowsItsWholeWord) {
    const ChipCase& c = GetParam();
    const AppLocale locale(QString::fromLatin1(c.language));
    QFont families = QGuiApplication::font();
    // Only the families change; the size and weight stay those of the application. Font and
    // metrics are both set before the style is made, so that it is made for this language and
    // screen.
    families.setFamilies(fontFamiliesFor(locale));
    QGuiApplication::setFont(families);
    updateResponsiveMetrics(c.media);
    const auto texts = lookupCatalogue(locale);
    ASSERT_TRUE(texts);
    const TicketRowStyle style = ticketRowStyle(ActiveTheme::instance().theme());
    // The row is narrower than the screen: a phone 390 wide gives a row of 358.
    const int width = int(c.media.width) - 32;
    for (const char* status : {"open", "admin_responded", "user_responded", "closed"}) {
        TicketRowData data = kUnreadTicket;
        // Replaces the fixed status with the translated one, whose label is the word looked for
        // below.
        data.status = ticketStatusLook(QString::fromLatin1(status), *texts);
        const TicketRow row(data, style);
        const QRect rect(0, 0, width, row.heightForWidth(width));
        test::TextRecorder device(rect.size());
        QPainter painter(&device);
        row.paint(painter, rect, layoutDirectionFor(locale.canonicalLanguageCode()), false);
        // Painting has to end before the device is read.
        painter.end();
        // Looks for an entry equal to the whole label. A shortened word is recorded with its
        // ellipsis and so doesn't match.
        EXPECT_TRUE(device.texts().contains(data.status.label)) << status << ": " << device.texts().join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TicketChipTest, testing::ValuesIn(kChipCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OutsideWordsCase {
    const char* name;
    // The direction of the page, which in each case is the opposite of the direction of the texts.
    Qt::LayoutDirection page;
    const char16_t* title;    // the ticket's subject, the notice's title
    const char16_t* content;
    bool ticket;
};

// Each text ends in a full stop, which has no direction of its own and follows the paragraph. With
// the wrong paragraph direction it moves to the other end of the line, and that is what the test
// can see.
constexpr auto kEnglishTitle = u"Cannot connect.";
constexpr auto kEnglishContent = u"Every zone times out.";
constexpr auto kArabicTitle = u"شكرا جزيلا.";
constexpr auto kArabicContent = u"تعذر الاتصال بالخادم.";

const OutsideWordsCase kOutsideWordsCases[] = {
    {"TicketEnglishOnArabicPage", Qt::RightToLeft, kEnglishTitle, kEnglishContent, true},
    {"TicketArabicOnEnglishPage", Qt::LeftToRight, kArabicTitle, kArabicContent, true},
    {"NoticeEnglishOnArabicPage", Qt::RightToLeft, kEnglishTitle, kEnglishContent, false},
    {"NoticeArabicOnEnglishPage", Qt::LeftToRight, kArabicTitle, kArabicContent, false},
};

class OutsideWordsTest : public testing::TestWithParam<OutsideWordsCase> {
protected:
    void SetUp() override { updateResponsiveMetrics(MetricsMedia{390, 844, 1}); }
};

// Before, a subject, a title or a content a user or the service wrote took the page's direction:
// "Cannot connect." showed as ".Cannot connect" on an Arabic page.
TEST_P(OutsideWordsTest, ReadTheirOwnWayAtThePagesLeadingSide) {
    const OutsideWordsCase& c = GetParam();
    const QString title = QString::fromUtf16(c.title);
    const QString content = QString::fromUtf16(c.content);
    const int width = 360;
    const AppTheme& theme = ActiveTheme::instance().theme();
    const TicketRowStyle ticketStyle = ticketRowStyle(theme);
    const NoticeCardStyle noticeStyle = noticeCardStyle(theme);
    const QString unread = QStringLiteral("Unread");
    TicketRowData ticket = kUnreadTicket;
    ticket.subject = title;
    ticket.content = content;
    NoticeCardData notice = kUnreadNotice;
    notice.title = title;
    notice.content = content;
    const TicketRow row(ticket, ticketStyle);
    const NoticeCard card(notice, unread, noticeStyle);
    // Both the row and the card are built, but only the one the case asks for sets the height and
    // is painted.
    const QRect rect(0, 0, width, c.ticket ? row.heightForWidth(width) : card.heightForWidth(width));
    test::TextRecorder device(rect.size());
    QPainter painter(&device);
    if (c.ticket) row.paint(painter, rect, c.page, false);
    else card.paint(painter, rect, c.page, false);
    painter.end();

    // Compares addresses, not letters. This works because the table uses the very same constants;
    // a case with its own literal would not count as English.
    const bool english = c.title == kEnglishTitle;
    for (const QString& words : {title, content}) {
        // The painted line is found by its first word, such as "Cannot" for the English title.
        const test::PaintedLine line = test::paintedLineWith(device.runs(), words.section(QLatin1Char(' '), 0, 0));
        SCOPED_TRACE(line.shown.toStdString());
        ASSERT_FALSE(line.shown.isEmpty()) << "painted";
        // The first letter and the closing full stop show the reading order: in English the letter
        // lies to the left of the stop, in Arabic to the right.
        EXPECT_EQ(line.readsLeftToRight(words.front(), words.back()), english) << "reads its own way";
        // The side follows the page while the order follows the text, so an English title on an
        // Arabic page reads left to right but sits in the right half.
        EXPECT_EQ(line.inLeftHalf(width), c.page == Qt::LeftToRight) << "starts at the page's leading side";
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, OutsideWordsTest, testing::ValuesIn(kOutsideWordsCases),
                         [](const auto& info) { return std::string(info.param.name); });

class TicketRowLanguageTest : public testing::Test {
protected:
    void SetUp() override {
        // The test switches languages, and the application's font would outlast it.
        m_font = QApplication::font();
        updateResponsiveMetrics(MetricsMedia{390, 844, 1});
    }
    void TearDown() override { QApplication::setFont(m_font); }

private:
    QFont m_font;
};

// Before, the list's rows kept the style made in the language they were first drawn in, and
// measured and cut their words in that language's fonts after a switch.
TEST_F(TicketRowLanguageTest, RowsFollowTheNewLanguagesFonts) {
    const TicketRowData ticket = kUnreadTicket;
    QWidget owner;
    auto* scope = new LocalizationScope(&owner);
    scope->setLocale(AppLocale(QStringLiteral("en")));
    QStringListModel model(QStringList{ticket.subject});
    // The written return type matters: without it the lambda would return a copy and not the
    // ticket itself. The same ticket is given for any index, so the model only has to supply a
    // row.
    auto* list = new RowList(std::make_unique<TicketRowPainter>([&ticket](const QModelIndex&) -> const TicketRowData& { return ticket; }),
                             &owner);
    list->setModel(&model);
    const QModelIndex index = model.index(0);
    const int width = 360;
    // Measured before the switch so that the painter has already worked in English; only then can
    // a style kept from that language show up afterwards.
    const int englishHeight = list->rowPainter().heightForWidth(index, width);

    const AppLocale japanese(QStringLiteral("ja"));
    scope->setLocale(japanese);
    const TicketRowStyle fresh = ticketRowStyle(ActiveTheme::instance().theme());
    // Makes sure the switch reached the fonts, so the row built from this style is a true measure
    // for the list.
    ASSERT_EQ(fresh.subjectFont.families(), fontFamiliesFor(japanese));
    const int japaneseHeight = TicketRow(ticket, fresh).heightForWidth(width);
    // If both languages gave the same height, the check below would pass even with the old style.
    ASSERT_NE(japaneseHeight, englishHeight) << "the two languages' fonts measure the row apart";
    EXPECT_EQ(list->rowPainter().heightForWidth(index, width), japaneseHeight);

    // And it paints as a row made in the new language does: each word where that row puts it.
    const QRect rect(0, 0, width, japaneseHeight);
    // Runs either way of painting on a fresh device and lists each piece of text with the height
    // of its baseline. Comparing two such lists shows a word that was cut differently or put on
    // another line, which equal row heights alone would not.
    const auto painted = [&](const std::function<void(QPainter&)>& paint) {
        test::TextRecorder device(rect.size());
        QPainter painter(&device);
        paint(painter);
        painter.end();
        QStringList placed;
        for (const test::TextRun& run : device.runs()) placed << QStringLiteral("%1 @ %2").arg(run.text).arg(run.baseline.y());
        return placed;
    };
    EXPECT_EQ(painted([&](QPainter& p) { list->rowPainter().paint(p, rect, index, RowPaintState{}); }),
              painted([&](QPainter& p) { TicketRow(ticket, fresh).paint(p, rect, Qt::LeftToRight, false); }));
}

}  // namespace
}  // namespace qm
