/*
 * Paints a referral poster with a QR code, shows it as a widget and renders it to PNG. PosterPanel
 * holds the content and draws it at a given width; ReferralPoster uses that same paint call for
 * the screen and for the capture, so both share one layout. The height calculation and the
 * painting must step through the same fonts and gaps, because the height sizes the white
 * background, the widget and the image. The logo arrives asynchronously after construction, and
 * until then its white box stays empty.
 */
#include "app/community/referral_poster.h"

#include "app/kit/brand_header.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/palettes.h"
#include "app/l10n/bidi_text.h"
#include "common/async.h"
#include "platform/toolkit/ui/asset_image.h"
#include "platform/toolkit/ui/lerp.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

namespace qm {
namespace {

const QColor kGrey = palette::color(palette::kPosterCaption);

QFont posterFont(double size, int weight, double spacing, bool mono = false) {
    QFont font = kitFont(size, weight, spacing);
    if (mono) {
        font.setFamilies({QStringLiteral("Noto Sans Mono"), QStringLiteral("monospace")});
        // The hint lets font matching choose another fixed-width font when neither named family is
        // installed.
        font.setStyleHint(QFont::Monospace);
    }
    return font;
}

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

struct Run {
    QString text;
    QFont font;
    QColor color;
};

// The runs as one line centred in the band from `top` down `height`. They are laid out together,
// in the direction of their first strong letter, so a right-to-left line reads in its own order.
void paintLine(QPainter& p, const std::vector<Run>& runs, double width, double top, double height) {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const Run& run : runs) {
        QTextCharFormat format;
        format.setFont(run.font);
        format.setForeground(run.color);
        // The range starts at the length gathered so far, so it must be added before the text
        // grows: runs of 4, 1 and 6 characters start at 0, 4 and 5.
        formats.append({int(text.size()), int(run.text.size()), format});
        text += run.text;
    }
    // An empty list of runs also ends here, which keeps the `front()` below valid.
    if (text.isEmpty()) return;
    QTextLayout layout(text, runs.front().font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, top + (height - line.height()) / 2));
    layout.endLayout();
    layout.draw(&p, QPointF());
}

}  // namespace

BonusLineParts splitBonusLine(const QString& line, const QString& days) {
    // An empty search string would be found at position 0, so it is treated as not found. "Extra 7
    // Days" with "7" gives "Extra ", "7" and " Days".
    const qsizetype at = days.isEmpty() ? -1 : line.indexOf(days);
    if (at < 0) return {line, {}, {}};
    return {line.left(at), days, line.mid(at + days.size())};
}

const QColor PosterPanel::kBrandGreen = palette::color(palette::teal::deep);

PosterPanel::PosterPanel(PosterTexts texts, const QString& link)
    : m_texts(std::move(texts)), m_link(link), m_qr(printQrStyle(kBrandGreen), link, 0) {}

// Mirrors the steps of `paint`, so a changed gap or font must be changed in both. The proportional
// parts add up to 0.728 of the width: at 300 that is 218.4, plus 1 for the rule and four line
// heights that do not depend on the width.
double PosterPanel::heightFor(double w) const {
    return 0.05 * w + lineHeight(posterFont(22, QFont::Black, 1.5)) + 0.005 * w + lineHeight(posterFont(10, QFont::DemiBold, 0.8)) +
           0.02 * w + 1 + 0.02 * w + lineHeight(posterFont(15, QFont::Black, 1.5, true)) + 0.008 * w +
           lineHeight(posterFont(13, QFont::Black, 0)) + 0.025 * w + 0.55 * w + 0.05 * w;
}

void PosterPanel::paint(QPainter& p, double w) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(QRectF(0, 0, w, heightFor(w)), Qt::white);
    double y = 0.05 * w;

    const QFont name = posterFont(22, QFont::Black, 1.5);
    paintLine(p, {{m_texts.appName, name, kBrandGreen}}, w, y, lineHeight(name));
    y += lineHeight(name) + 0.005 * w;
    const QFont tagline = posterFont(10, QFont::DemiBold, 0.8);
    paintLine(p, {{QStringLiteral("Rise above borders"), tagline, kGrey}}, w, y, lineHeight(tagline));
    y += lineHeight(tagline) + 0.02 * w;
    p.fillRect(QRectF(0.05 * w, y, 0.9 * w, 1), ui::withOpacity(kBrandGreen, 0.2));
    y += 1 + 0.02 * w;

    const QFont code = posterFont(15, QFont::Black, 1.5, true);
    paintLine(p, {{m_texts.codeLabel + QLatin1Char(' '), posterFont(13, QFont::DemiBold, 0), kGrey}, {isolated(m_texts.code), code, kBrandGreen}},
              w, y, lineHeight(code));
    y += lineHeight(code) + 0.008 * w;
    const QFont small = posterFont(11, QFont::DemiBold, 0);
    const QFont days = posterFont(13, QFont::Black, 0);
    const BonusLineParts bonus = splitBonusLine(m_texts.bonusLine, m_texts.days);
    paintLine(p, {{bonus.before, small, kGrey}, {bonus.days, days, kBrandGreen}, {bonus.after, small, kGrey}}, w, y, lineHeight(days));
    y += lineHeight(days) + 0.025 * w;

    const QRectF qrBox((w - 0.55 * w) / 2, y, 0.55 * w, 0.55 * w);
    m_qr.paint(p, qrBox);
    // The logo sits in a white box over the code's centre; error correction H reads through it.
    const double logoSide = 0.1 * w;
    // At a width of 300 the logo side is 30 and the padding 4.5, so the box is 39 wide over a code
    // of 165. That hides about 6% of the code's area; enlarging it uses up more of the error
    // correction.
    const double pad = 0.015 * w;
    QRectF logoBox(0, 0, logoSide + 2 * pad, logoSide + 2 * pad);
    logoBox.moveCenter(qrBox.center());
    p.setPen(Qt::NoPen);
    p.setBrush(ui::withOpacity(kBrandGreen, 0.12));
    // Drawn before the white box, so just the rim that sticks out remains visible as a shadow.
    p.drawRoundedRect(logoBox.translated(0, 1.5).adjusted(-1, -1, 1, 1), 9, 9);
    paintBox(p, logoBox, 8, Qt::white);
    if (!m_logo.isNull()) {
        const QRectF logoRect = logoBox.marginsRemoved(QMarginsF(pad, pad, pad, pad));
        // The image's size matters here for its proportions alone: a 200 by 100 logo in a square
        // of 30 is drawn 30 by 15.
        const QSizeF fitted = QSizeF(m_logo.size()).scaled(logoRect.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(logoRect.center());
        p.drawImage(target, m_logo);
    }
    p.restore();
}

ReferralPoster::ReferralPoster(PosterTexts texts, const QString& link, std::function<void()> onLongPress, QWidget* parent)
    : Tappable(parent), m_panel(std::move(texts), link) {
    setObjectName(QStringLiteral("referral-poster"));
    setOnLongPress([onLongPress = std::move(onLongPress)] {
        errorHaptic();
        if (onLongPress) onLongPress();
    });
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    detach(loadLogo(), "poster logo");
}

QCoro::Task<> ReferralPoster::loadLogo() {
    // The widget may be destroyed while the load is suspended. The guard then turns null, so it
    // must be checked before any member is touched.
    QPointer guard(this);
    const QImage logo = co_await ui::loadAssetImage(QString::fromLatin1(BrandHeader::kLogoAsset), QSize(512, 512));
    if (guard && !logo.isNull()) setLogo(logo);
}

void ReferralPoster::setLogo(const QImage& logo) {
    m_panel.setLogo(logo);
    // A repaint is enough, as the logo does not enter into the height.
    update();
}

int ReferralPoster::heightForWidth(int width) const {
    // The panel is measured without the frame inset on both sides: a widget 320 wide measures a
    // panel of 308 and adds 12 to its height. Rounding up keeps the bottom edge from being cut
    // off.
    return int(std::ceil(m_panel.heightFor(width - 2 * kFrameInset) + 2 * kFrameInset));
}

QSize ReferralPoster::sizeHint() const { return QSize(320, heightForWidth(320)); }

double ReferralPoster::capturePixelRatio() const { return std::max(kMinCaptureRatio, devicePixelRatioF()); }

QByteArray ReferralPoster::capturePng(double pixelRatio) const {
    const int w = int(panelWidth());
    const int h = int(std::ceil(m_panel.heightFor(w)));
    // Written as a negated comparison so that a NaN ratio is rejected too.
    if (w <= 0 || h <= 0 || !(pixelRatio > 0)) return {};
    QImage image(int(std::ceil(w * pixelRatio)), int(std::ceil(h * pixelRatio)), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical units: a panel 308 wide at ratio 2 fills
    // 616 pixels while `paint` still receives 308.
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter p(&image);
        m_panel.paint(p, w);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return bytes;
}

void ReferralPoster::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
    // Three stacked translucent shapes darken towards the frame. The widest reaches 3 to each side
    // and 5 below, which stays within the inset of 6.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(ui::withOpacity(PosterPanel::kBrandGreen, 0.03));
        p.drawRoundedRect(frame.adjusted(-i, -i + 2, i, i + 2), 16 + i, 16 + i);
    }
    QPainterPath clip;
    clip.addRoundedRect(frame, 16, 16);
    p.save();
    p.setClipPath(clip);
    p.translate(frame.topLeft());
    m_panel.paint(p, frame.width());
    // The clip and the translation must be undone before the border, which is placed in widget
    // coordinates.
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ui::withOpacity(PosterPanel::kBrandGreen, 0.2), 2));
    // Moving in by 1 keeps the 2-wide stroke inside the frame's edge.
    p.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 16, 16);
}

}  // namespace qm
