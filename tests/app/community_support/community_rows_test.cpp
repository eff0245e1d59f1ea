#include "app/community/notice_card.h"
#include "app/community/ticket_row.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"
#include "app/l10n/font_families.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "tests/support/text_recorder.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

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
        EXPECT_EQ(image.pixelColor(chip.center().x(), chip.top() + 2), theme.colors.primary) << "the target is where the chip is painted";
        at = double(chip.center().x()) / width;
    }
    ASSERT_GE(at, 0) << "the mark is painted";
    const bool left = at < 0.5;
    EXPECT_EQ(left, c.markLeads == (c.direction == Qt::LeftToRight));
}

INSTANTIATE_TEST_SUITE_P(Mirroring, CommunityRowsTest, testing::ValuesIn(kMirrorCases),
                         [](const auto& info) { return std::string(info.param.name); });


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
    families.setFamilies(fontFamiliesFor(locale));
    QGuiApplication::setFont(families);
    updateResponsiveMetrics(c.media);
    const auto texts = lookupCatalogue(locale);
    ASSERT_TRUE(texts);
    const TicketRowStyle style = ticketRowStyle(ActiveTheme::instance().theme());
    const int width = int(c.media.width) - 32;
    for (const char* status : {"open", "admin_responded", "user_responded", "closed"}) {
        TicketRowData data = kUnreadTicket;
        data.status = ticketStatusLook(QString::fromLatin1(status), *texts);
        const TicketRow row(data, style);
        const QRect rect(0, 0, width, row.heightForWidth(width));
        test::TextRecorder device(rect.size());
        QPainter painter(&device);
        row.paint(painter, rect, layoutDirectionFor(locale.canonicalLanguageCode()), false);
        painter.end();
        EXPECT_TRUE(device.texts().contains(data.status.label)) << status << ": " << device.texts().join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TicketChipTest, testing::ValuesIn(kChipCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
