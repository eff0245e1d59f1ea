#pragma once

#include <QColor>

#include <array>

// Named colours that are not roles of the colour scheme: brand marks, per-item tables
// (tiers, payment methods, statuses) and the painted scenes. A screen names the entry;
// the values live here once.
namespace qm::palette {

// The app's own blues and teals, shared by the ring, the scene and the state looks.
namespace brand {
inline constexpr QRgb navy = 0xFF062763;
inline constexpr QRgb deepBlue = 0xFF0B3D91;
inline constexpr QRgb blue = 0xFF1269E8;
inline constexpr QRgb sky = 0xFF55BDF6;
inline constexpr QRgb mint = 0xFF79D7CC;
inline constexpr QRgb paleMint = 0xFFA7E8DE;
}  // namespace brand

// The green-teal ramp of the referral and wallet pages, darkest first.
namespace teal {
inline constexpr QRgb deepest = 0xFF075A4C;
inline constexpr QRgb deep = 0xFF13795B;
inline constexpr QRgb mid = 0xFF159E9A;
inline constexpr QRgb light = 0xFF3BBFB2;
inline constexpr QRgb pale = brand::mint;
}  // namespace teal

// Plain accent hues shared by several tables.
namespace accent {
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb lightBlue = 0xFF03A9F4;
inline constexpr QRgb cyan = 0xFF00BCD4;
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb darkGreen = 0xFF388E3C;
inline constexpr QRgb orange = 0xFFFF9800;
inline constexpr QRgb red = 0xFFF44336;
inline constexpr QRgb purple = 0xFF9C27B0;
inline constexpr QRgb grey = 0xFF9E9E9E;
inline constexpr QRgb darkGrey = 0xFF757575;
}  // namespace accent

// Sign-out and removal: red at 80 %.
inline constexpr QRgb danger = 0xCCF44336;

// A drop shadow of the given opacity (0-255).
inline QColor shadow(int alpha) { return QColor(0, 0, 0, alpha); }

inline QColor color(QRgb argb) { return QColor::fromRgba(argb); }

// Referral tiers, bronze to diamond: mark colour, then the card gradient.
struct TierColors {
    QRgb color, gradientStart, gradientEnd;
};
inline constexpr std::array<TierColors, 5> kTiers{{
    {0xFF8B6914, 0xFF8B6914, 0xFFCD7F32},
    {0xFF607D8B, 0xFF607D8B, 0xFF90A4AE},
    {0xFFD4AF37, 0xFFD4AF37, 0xFFF4E19B},
    {0xFF9C27B0, 0xFF9C27B0, 0xFFE1BEE7},
    {0xFF00BCD4, 0xFF00BCD4, 0xFF80DEEA},
}};

// Referral distances 1 to 5, then anything further.
inline constexpr std::array<QRgb, 5> kReferralDistances{teal::deepest, teal::deep, teal::mid, teal::light, teal::pale};
inline constexpr QRgb kReferralDistanceBeyond = accent::grey;

// Payment methods' marks.
namespace paymentMethod {
inline constexpr QRgb balance = accent::blue;
inline constexpr QRgb card = 0xFF1A1F71;
inline constexpr QRgb alipay = 0xFF1677FF;
inline constexpr QRgb wechat = 0xFF07C160;
inline constexpr QRgb klarna = 0xFFFFB3C7;
inline constexpr QRgb afterpay = 0xFFB2FCE4;
inline constexpr QRgb auBecsDebit = 0xFF002B5C;
inline constexpr QRgb link = 0xFF00D66F;
inline constexpr QRgb zip = 0xFF5A31F4;
inline constexpr QRgb apple = 0xFF000000;
}  // namespace paymentMethod

// Card networks' marks.
namespace cardBrand {
inline constexpr QRgb visa = 0xFF1A1F71;
inline constexpr QRgb mastercard = 0xFFEB001B;
inline constexpr QRgb amex = 0xFF006FCF;
inline constexpr QRgb discover = 0xFFFF6000;
inline constexpr QRgb jcb = 0xFF0E4C96;
inline constexpr QRgb unionpay = 0xFF003B6F;
inline constexpr QRgb unknown = accent::grey;
}  // namespace cardBrand

// A card's expiry once it reads as valid.
inline constexpr QRgb kExpiryValid = 0xFF22C55E;

// The account status chip's gradient.
struct GradientPair {
    QRgb from, to;
};
namespace statusChip {
inline constexpr GradientPair member{brand::navy, brand::sky};
inline constexpr GradientPair trial{brand::blue, brand::sky};
inline constexpr GradientPair other{0xFF78909C, 0xFF546E7A};
}  // namespace statusChip

// The avatar and membership card by membership state.
struct MembershipColors {
    QRgb primary, secondary, cardGradientStart, cardGradientEnd, border, shadow;
};
namespace membership {
inline constexpr MembershipColors active{0xFFFFD700, 0xFFFFA500, 0x26FFD700, 0x1AFFA500, 0x4DFFD700, 0x4DFFD700};
inline constexpr MembershipColors trial{accent::blue, accent::lightBlue, 0x1A2196F3, 0x0D03A9F4, 0x4D2196F3, 0x262196F3};
inline constexpr MembershipColors expired{accent::grey, accent::darkGrey, 0x1A9E9E9E, 0x0D757575, 0x339E9E9E, 0x1A000000};
// The card's "renew soon" note and its upgrade button.
inline constexpr QRgb soon = accent::orange;
inline constexpr GradientPair upgrade{accent::blue, accent::cyan};
}  // namespace membership

// The arcs of the profile ring, in turn.
inline constexpr std::array<QRgb, 6> kProfileRing{brand::deepBlue, brand::navy, brand::blue,
                                                  brand::sky,      brand::mint, brand::paleMint};

// Support ticket statuses.
namespace ticketStatus {
inline constexpr QRgb open = accent::green;
inline constexpr QRgb responded = accent::blue;
inline constexpr QRgb pending = accent::orange;
inline constexpr QRgb closed = 0xFFE57373;
inline constexpr QRgb other = accent::grey;
}  // namespace ticketStatus

// A text counter near and at its limit.
namespace counter {
inline constexpr QRgb warning = accent::orange;
inline constexpr QRgb danger = accent::red;
}  // namespace counter

// Bonus cards by bonus.
namespace bonus {
inline constexpr QRgb welcome = 0xFF009688;
inline constexpr QRgb refer = accent::orange;
inline constexpr QRgb other = accent::purple;
}  // namespace bonus

// Plans from cheapest to dearest.
inline constexpr std::array<QRgb, 4> kPlanScale{accent::blue, 0xFF66BB6A, 0xFFFFB74D, accent::red};

// Wallet amounts and its balance card.
namespace wallet {
inline constexpr QRgb credit = accent::green;
inline constexpr QRgb debit = accent::red;
inline constexpr GradientPair balance{teal::mid, teal::deep};
inline constexpr QRgb filterSelected = teal::light;
inline constexpr QRgb filterSelectedText = teal::deepest;
}  // namespace wallet

// The total on an order.
inline constexpr QRgb kOrderTotal = accent::darkGreen;

// Share targets' marks.
namespace share {
inline constexpr QRgb system = accent::purple;
inline constexpr QRgb whatsapp = 0xFF25D366;
inline constexpr QRgb telegram = 0xFF0088CC;
}  // namespace share

// The referral poster's caption.
inline constexpr QRgb kPosterCaption = accent::darkGrey;

// The connection figure's accent and its three-stop ring by state.
struct ConnectionLook {
    QRgb accent;
    std::array<QRgb, 3> ring;
};
namespace connection {
inline constexpr QRgb paleBlue = 0xFFB8D9F7;
inline constexpr QRgb green = 0xFF34A853;
inline constexpr ConnectionLook disconnected{brand::deepBlue, {paleBlue, brand::blue, brand::deepBlue}};
inline constexpr ConnectionLook connecting{brand::sky, {brand::sky, 0xFF8DD6FF, brand::blue}};
inline constexpr ConnectionLook connected{green, {0xFF8FE0B0, green, brand::blue}};
inline constexpr ConnectionLook disconnecting{brand::deepBlue, {brand::deepBlue, brand::blue, paleBlue}};
// The status strip over the scene.
inline constexpr QRgb strip = 0xFF061A3A;
}  // namespace connection

// The landing scene behind the connection figure; opacities stay with the painter.
struct ScenePalette {
    std::array<QRgb, 3> sky;  // top, middle, bottom
    QRgb cloud, orbit, dots, birds, farHills, nearHills, fade;
};
inline constexpr ScenePalette kSceneLight{{0xFFBEE6FF, 0xFFEAF6FF, 0xFFFFFFFF}, 0xFFFFFFFF, brand::blue, brand::sky,
                                          brand::deepBlue, 0xFFA9D2F2, brand::deepBlue, 0xFFFFFFFF};
inline constexpr ScenePalette kSceneDark{{0xFF173E72, 0xFF0E2348, 0xFF07152F}, 0xFFB9DCFF, brand::sky, brand::sky,
                                         brand::deepBlue, brand::deepBlue, brand::navy, 0xFF0E2348};
inline const ScenePalette& scene(bool dark) { return dark ? kSceneDark : kSceneLight; }

// A given star of the rating.
inline constexpr QRgb kRatingStar = 0xFFFFC107;

// Service log lines by level, and the log's well.
namespace log {
inline constexpr QRgb error = 0xFFEF5350;
inline constexpr QRgb warning = 0xFFFFA726;
inline constexpr QRgb debug = 0xFF42A5F5;
inline constexpr QRgb wellLight = 0xFFEEEEEE;
inline constexpr QRgb wellDark = 0xFF000000;
}  // namespace log

}  // namespace qm::palette
