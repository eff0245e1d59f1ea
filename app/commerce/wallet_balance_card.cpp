/*
 * Draws the wallet's balance card in two layers: the shadow, gradient, id line, caption and
 * balance are painted directly, while the breakdown and the withdraw button are child widgets in a
 * layout. The layout's top margin reserves the height of the painted lines, so both parts share
 * the same height constants and must change together. The figures are fixed at construction; a new
 * balance needs a new card.
 */
#include "app/commerce/wallet_balance_card.h"

#include "app/commerce/plan_cards.h"
#include "app/kit/button.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/palettes.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/tappable.h"
#include "app/kit/text.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/card.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

const QColor kGradientFrom = palette::color(palette::wallet::balance.from);
const QColor kGradientTo = palette::color(palette::wallet::balance.to);

// The card is painted inset from the widget: 2 at the top, and 8 at the bottom for the shadow.
constexpr double kCardTop = 2;
// The painted lines above the laid-out widgets: the top line, the caption and the balance.
constexpr double kTopLine = 40;
// These heights are plain pixels while the padding and gaps around them scale. The constructor
// adds them up and the painting places text by them, so a painted line added in one place needs
// its height in the other.
constexpr double kCaptionGap = 4;
constexpr double kCaption = 24;
constexpr double kBalance = 44;

QColor white(double opacity) { return ui::withOpacity(Qt::white, opacity); }

// The clearing breakdown on a faint white card: three rows, the available one emphasised; a tap
// explains it.
QWidget* breakdownBox(const WalletBalanceCard::Figures& figures, const WalletBalanceCard::Texts& texts, std::function<void()> onTap) {
    auto* box = new Tappable;
    box->setObjectName(QStringLiteral("wallet-breakdown"));
    box->setOnTap(std::move(onTap));
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new ui::Card;
    ui::CardStyle face;
    face.color = white(0.10);
    face.radius = scaledSpacing(12);
    card->setCardStyle(face);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(scaledPaddingAll(12).toMargins());
    column->setSpacing(0);
    const int line = int(std::ceil(scaledSpacing(22)));
    // The start widget takes the spare width and the end widget keeps its own, which lines the
    // amounts up at the trailing edge. The fixed height gives the heading and the three figure
    // rows the same pitch.
    const auto addLine = [&](QWidget* start, QWidget* end) {
        auto* row = new QHBoxLayout;
        row->addWidget(start, 1);
        row->addWidget(end);
        start->setFixedHeight(line);
        column->addLayout(row);
    };
    addLine(plainLabel(texts.commissionBalance, fixedTextFont(TextRole::label, QFont::DemiBold), white(0.9), LabelOptions().singleLine()),
            new ui::IconView(ui::Icon::material(u"info_outline"), scaledIconSize(16), white(0.9)));
    // The order here is the order on screen. Emphasis raises both the weight and the opacity, from
    // 0.75 to 0.95, and is set for the available amount alone.
    const struct {
        QString label;
        qint64 value;
        bool emphasised;
    } rows[] = {{texts.total, figures.balance, false}, {texts.clearing, figures.held, false}, {texts.available, figures.available, true}};
    for (const auto& row : rows) {
        const QColor color = white(row.emphasised ? 0.95 : 0.75);
        addLine(plainLabel(row.label, fixedTextFont(TextRole::label, row.emphasised ? QFont::DemiBold : QFont::Normal), color, LabelOptions().singleLine()),
                plainLabel(formatPriceAud(double(row.value)), fixedTextFont(TextRole::label, row.emphasised ? QFont::Bold : QFont::Medium), color,
                           LabelOptions().singleLine()));
    }
    return box;
}

// The full-width withdraw button, outlined in white on the card's gradient.
ButtonStyle withdrawStyle() {
    return {.fill = ButtonFill::outline,
            .height = 46,
            .radius = 10,
            .text = TextRole::emphasis,
            .weight = QFont::DemiBold,
            .iconSize = 14,
            .accent = fixedColor(white(0.5)),
            .ink = fixedColor(Qt::white),
            .feedback = TapFeedback::tap};
}

}  // namespace

WalletBalanceCard::WalletBalanceCard(Figures figures, Texts texts, std::function<void()> onBreakdownTap,
                                     std::function<void()> onWithdraw, QWidget* parent)
    : QWidget(parent), m_figures(std::move(figures)), m_texts(std::move(texts)) {
    setObjectName(QStringLiteral("wallet-balance-card"));
    auto* column = new QVBoxLayout(this);
    const double pad = scaledSpacing(20);
    const double gap = scaledSpacing(14);
    // Room above for the id line, the caption and the balance, which are painted.
    const double painted = kCardTop + pad + kTopLine + kCaptionGap + kCaption + kBalance;
    // With unscaled spacing the painted part is 2 + 20 + 40 + 4 + 24 + 44 = 134, and the gap of 14
    // puts the first child widget at 148. Rounding up keeps that widget from touching the balance
    // line when scaling gives a fraction.
    column->setContentsMargins(int(pad), int(std::ceil(painted + gap)), int(pad), int(pad));
    column->setSpacing(int(gap));
    // With nothing held the total and the available amount need no explaining, so no box is built,
    // the tap callback is dropped and breakdown() returns null.
    if (m_figures.held > 0) {
        m_breakdown = breakdownBox(m_figures, m_texts, std::move(onBreakdownTap));
        column->addWidget(m_breakdown);
    }
    auto* withdraw = new Button(QStringLiteral("wallet-withdraw"), m_texts.withdraw, withdrawStyle(), std::move(onWithdraw));
    withdraw->setIcon(ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF062));
    column->addWidget(withdraw);
    m_withdraw = withdraw;
}

void WalletBalanceCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(4, kCardTop, -4, -8);
    // A soft shadow from four stacked rounded rectangles, the widest first. The opacity rises from
    // 0.22 / 5 = 0.044 for the outer ring to 0.22 / 2 = 0.11 for the inner one, and the overlap
    // darkens it further towards the card. Shifted down by 4 and grown by 4, the outer ring ends 8
    // below the card, which is exactly the bottom inset.
    for (int ring = 4; ring >= 1; --ring) {
        p.setPen(Qt::NoPen);
        p.setBrush(ui::withOpacity(kGradientFrom, 0.22 / (ring + 1)));
        p.drawRoundedRect(card.translated(0, 4).adjusted(-ring, -ring, ring, ring), 16 + ring, 16 + ring);
    }
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0, kGradientFrom);
    gradient.setColorAt(1, kGradientTo);
    // Painted after the rings, because they also cover the card's own area.
    paintBox(p, card, 16, gradient);

    // Laid out left to right, then mirrored within the card right to left; text alignments
    // follow the painter's direction.
    const Qt::LayoutDirection direction = layoutDirection();
    p.setLayoutDirection(direction);
    const auto place = [&](const QRectF& logical) { return ui::visualRect(direction, card, logical); };
    const double pad = scaledSpacing(20);
    const QRectF circle = place(QRectF(card.left() + pad, card.top() + pad, kTopLine, kTopLine));
    IconDiscView({.side = kTopLine, .iconSize = 18, .tone = Text::fixed(Qt::white), .fill = Text::fixed(white(0.2))},
                 ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF555))
        .paint(p, circle);
    const QFont codeFont = fixedTextFont(TextRole::body, QFont::Bold);
    // The currency code is measured first, with 2 pixels to spare, because the wallet id may use
    // just the width left between the disc and the code.
    const double codeWidth = QFontMetricsF(codeFont).horizontalAdvance(QStringLiteral("AUD")) + 2;
    if (!m_figures.walletId.isEmpty()) {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(fixedTextFont(TextRole::badge).pixelSize());
        const double idLeft = card.left() + pad + kTopLine + 10;
        // Runs from 10 after the disc to 10 before the currency code. The rectangle is worked out
        // left to right and mirrored as a whole, so a long id is cut before the code in both
        // directions.
        const QRectF idRect = place(QRectF(idLeft, circle.top(), card.right() - pad - codeWidth - 10 - idLeft, circle.height()));
        p.setPen(white(0.7));
        p.setFont(mono);
        p.drawText(idRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(mono).elidedText(m_figures.walletId, Qt::ElideRight, idRect.width()));
    }
    p.setPen(Qt::white);
    p.setFont(codeFont);
    p.drawText(place(QRectF(card.right() - pad - codeWidth, circle.top(), codeWidth, circle.height())),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("AUD"));

    // Needs no mirroring: it has the same padding on both sides of the card, so its mirror image
    // is the same rectangle. Only the text alignment changes with the direction.
    const QRectF caption(card.left() + pad, circle.bottom() + kCaptionGap, card.width() - 2 * pad, kCaption);
    p.setPen(white(0.85));
    p.setFont(fixedTextFont(TextRole::body, QFont::Medium));
    p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, m_texts.currentBalance);
    // The balance shrinks until it fits one line.
    const QString balance = formatPriceAud(double(m_figures.balance));
    QFont big = fixedTextFont(TextRole::hero);
    // Goes down one pixel at a time and stops at 12. It relies on a font sized in pixels; for one
    // sized in points pixelSize() is -1 and the loop would not run.
    while (big.pixelSize() > 12 && QFontMetricsF(big).horizontalAdvance(balance) > caption.width()) {
        big.setPixelSize(big.pixelSize() - 1);
    }
    p.setPen(Qt::white);
    p.setFont(big);
    p.drawText(QRectF(caption.left(), caption.bottom(), caption.width(), kBalance), Qt::AlignLeft | Qt::AlignVCenter, balance);
}

}  // namespace qm
