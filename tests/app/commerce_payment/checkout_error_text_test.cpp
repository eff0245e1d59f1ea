#include "app/commerce/checkout_error_text.h"

#include "app/l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

const CatalogueEn& en() {
    static const CatalogueEn catalogue;
    return catalogue;
}

const QString kPaymentText = QStringLiteral("We couldn't complete this payment. Please try again or choose another payment method.");

struct CheckoutCase {
    const char* name;
    qint64 code;
    const char* message;
    const char* expected;  // null: the payment text
};

const CheckoutCase kCheckoutCases[] = {
    {"InsufficientAfterPrefix", 400, "BadRequest: insufficient wallet balance", "Insufficient balance"},
    {"ForbiddenSkipsKeywords", 403, "BadRequest: insufficient wallet balance", nullptr},
    {"UnauthorisedSkipsKeywords", 401, "promo code expired", nullptr},
    {"RateLimitedSkipsKeywords", 429, "promo code expired", nullptr},
    {"PromoWithBalanceComesFirst", 400, "Promo codes cannot be used with insufficient balance", "Promo codes can't be combined with balance payments."},
    {"NoWallet", 400, "No wallet available for user", "Insufficient balance"},
    {"PromoAlone", 400, "Promo code expired", "This promo code isn't valid or is no longer available."},
    {"PrefixWithoutColon", 500, "InternalServerError promo gone", "This promo code isn't valid or is no longer available."},
    {"EmptyMessage", 500, "", nullptr},
    {"TransportTimeout", 408, "Request timeout", "Request timed out"},
    {"TransportFormat", 500, "Invalid response format from server", "Invalid response from server"},
    {"TransportNetwork", -1, "Network error: Host unreachable", "Connection failed"},
    {"TransportNetworkRefused", -1, "Network error: Connection refused", "Unable to connect to server"},
    {"TransportUnauthorised", 401, "Authentication required", nullptr},
    {"NoKeyword", 400, "card rejected", nullptr},
};

class CheckoutErrorTest : public testing::TestWithParam<CheckoutCase> {};

TEST_P(CheckoutErrorTest, MapsTheAnswer) {
    const CheckoutCase& c = GetParam();
    const QString expected = c.expected ? QString::fromUtf8(c.expected) : kPaymentText;
    EXPECT_EQ(checkoutErrorMessage(en(), c.code, QString::fromUtf8(c.message)), expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, CheckoutErrorTest, testing::ValuesIn(kCheckoutCases), [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkErrorKind, FirstMatchingRowWins) {
    struct Case {
        const char* error;
        const char* expected;
    };
    const Case cases[] = {
        {"connection timeout after handshake", "Request timed out"},
        {"Connection refused", "Unable to connect to server"},
        {"SSL handshake failed", "Secure connection failed"},
        {"Server returned an empty response", "Server returned empty response"},
        {"bad format", "Invalid response from server"},
        {"Connection closed", "Connection failed"},
        {"the server is unavailable", "Server may be unavailable. Please try again later."},
        {"server may be down", "Server may be unavailable. Please try again later."},
        {"something odd", "Please check your internet connection"},
    };
    for (const Case& c : cases) EXPECT_EQ(networkErrorKind(en(), QString::fromUtf8(c.error)), QString::fromUtf8(c.expected)) << c.error;
}

TEST(PaymentErrorMessage, OnlyNetworkWordsGiveNetworkTexts) {
    EXPECT_EQ(paymentErrorMessage(en(), u"Connection refused by peer"), QStringLiteral("Unable to connect to server"));
    EXPECT_EQ(paymentErrorMessage(en(), u"TLS handshake"), QStringLiteral("Secure connection failed"));
    EXPECT_EQ(paymentErrorMessage(en(), u"server unavailable"), QStringLiteral("Server may be unavailable. Please try again later."));
    // "format" alone is no network word, though networkErrorKind would name it.
    EXPECT_FALSE(isNetworkError(u"bad format"));
    EXPECT_EQ(paymentErrorMessage(en(), u"bad format"), kPaymentText);
}

TEST(StripServerPrefix, RemovesOnlyTheFirstKnownPrefix) {
    EXPECT_EQ(stripServerPrefix(u"  badrequest:  Not: allowed "), QStringLiteral("Not: allowed"));
    EXPECT_EQ(stripServerPrefix(u"NotFound: Forbidden: x"), QStringLiteral("Forbidden: x"));
    EXPECT_EQ(stripServerPrefix(u"InternalServerErrorboom"), QStringLiteral("boom"));
    EXPECT_EQ(stripServerPrefix(u"Conflict: x"), QStringLiteral("Conflict: x"));
}

TEST(MethodUnavailable, RecognisesTheServicesComplaint) {
    EXPECT_TRUE(isMethodUnavailableError(u"Invalid payment_method type"));
    EXPECT_TRUE(isMethodUnavailableError(u"bad payment_method_data"));
    EXPECT_TRUE(isMethodUnavailableError(u"method must be one of card"));
    EXPECT_TRUE(isMethodUnavailableError(u"Validation Error: whatever"));
    EXPECT_TRUE(isMethodUnavailableError(u"method below minimum amount"));
    EXPECT_FALSE(isMethodUnavailableError(u"method rejected"));
    EXPECT_FALSE(isMethodUnavailableError(u""));
}

TEST(PromoErrorText, InvalidCodeForBadRequestAndNotFound) {
    EXPECT_EQ(promoErrorText(en(), 404, u"Not here"), QStringLiteral("This promo code isn't valid or is no longer available."));
    EXPECT_EQ(promoErrorText(en(), 400, u"nope"), QStringLiteral("This promo code isn't valid or is no longer available."));
    EXPECT_EQ(promoErrorText(en(), 500, u"Not here"), kPaymentText);
    EXPECT_EQ(promoErrorText(en(), 404, u"promo code with balance"), QStringLiteral("Promo codes can't be combined with balance payments."));
    EXPECT_EQ(promoErrorText(en(), 404, u"Request timeout"), QStringLiteral("Request timed out"));
}

}  // namespace
}  // namespace qm
