/*
 * Draws codes into images and reads them back with a QR reader, so the tests judge what a scanner
 * gets and not the pattern of modules. The screen style is tried under each theme, the print style
 * with a logo over it, and the encoder on texts that have no code.
 */
#include "app/kit/kit_painting.h"
#include "app/kit/qr_code.h"
#include "support/qr_reader.h"
#include "support/render.h"
#include "tests/app/kit/marks_fixture.h"

namespace qm::test {
namespace {

const QString kLink = QStringLiteral("https://pay.example.test/checkout?order=7731&name=Zo\u00eb");

using QrCodeLooks = MarksTest;

TEST_P(QrCodeLooks, ScreenCodeReadsBackDarkOnLightUnderEitherTheme) {
    QrCode code(screenQrStyle(), kLink, scaledSpacing(180));
    EXPECT_EQ(code.width(), code.height());
    const QImage image = render(code, QStringLiteral("qr_") + QString::fromLatin1(GetParam().name));
    EXPECT_EQ(readQrCode(image), kLink);
    EXPECT_EQ(image.pixelColor(image.width() / 2, 2), QColor(Qt::white)) << "a light margin round the code";
}

INSTANTIATE_TEST_SUITE_P(Themes, QrCodeLooks, testing::ValuesIn(kThemes), themeName);

TEST(QrCodeEncoding, EmptyAndOversizedTextsHaveNoCode) {
    EXPECT_FALSE(encodeQr(QString(), QrErrorLevel::low));
    EXPECT_FALSE(encodeQr(QString(8000, QLatin1Char('x')), QrErrorLevel::high));
    const auto low = encodeQr(kLink, QrErrorLevel::low);
    const auto high = encodeQr(kLink, QrErrorLevel::high);
    // Both must hold a code before their sizes are read through the arrow.
    ASSERT_TRUE(low && high);
    EXPECT_GT(high->size, low->size) << "high correction needs a larger version";
}

TEST(QrCodeEncoding, PrintCodeReadsThroughALogoOverItsCentre) {
    updateResponsiveMetrics(MetricsMedia{420, 800, 1});
    const QrCodeView view(printQrStyle(QColor(0x13, 0x79, 0x5B)), kLink, 0);
    QImage image(360, 360, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRectF box(40, 40, 280, 280);
    view.paint(painter, box);
    // The poster's logo box: a fifth of the code, white, over its centre.
    QRectF logo(0, 0, 56, 56);
    // 56 of 280 a side hides 1/25 of the area, which the code's error correction has to make up.
    logo.moveCenter(box.center());
    paintBox(painter, logo, 8, Qt::white);
    // Ends the drawing before the image is read.
    painter.end();
    EXPECT_EQ(readQrCode(image), kLink);
}

}  // namespace
}  // namespace qm::test
