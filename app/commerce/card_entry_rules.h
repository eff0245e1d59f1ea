#pragma once

#include "app/commerce/card_brand.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// The rules behind the card form: validity of the three fields, when the focus moves on,
// and how the number and the expiry are shaped while the user types.
namespace qm {

// The ASCII digits of `text`, in order.
QString digitsOf(QStringView text);

// 13 to 19 digits (non-digits ignored) whose Luhn sum is a multiple of 10.
bool luhnValid(QStringView text);

// "MM/YY" with a month 1-12 not before `today`'s month (a card expiring this month is valid).
bool expiryValid(QStringView text, QDate today);

// The CVC length a brand needs: 4 for American Express, 3 for every other brand.
int cvcLength(CardType brand);
bool cvcValid(QStringView text, CardType brand);

// The number field hands the focus on once it holds 16 digits; the expiry field once it
// holds its 5 characters, valid or not.
bool numberComplete(QStringView text);
bool expiryComplete(QStringView text);

// Groups of four digits, at most 16 digits.
QString formatCardNumber(QStringView edited);
// Two digits, "/", two digits; the slash only once a third digit is typed.
QString formatCardExpiry(QStringView edited);

// The expiry as the card processor takes it: the month and a four-digit year ("20" put in
// front of a two-character year). None unless the text splits at "/" into exactly two parts.
struct CardExpiry {
    QString month;
    QString year;
};
std::optional<CardExpiry> splitExpiry(QStringView text);

}  // namespace qm
