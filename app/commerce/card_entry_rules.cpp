/*
 * Pure functions that check and shape the card texts. The number rules first reduce the text to
 * its digits, so the grouping spaces do not disturb them, while the expiry checks work on the text
 * with its slash.
 */
#include "app/commerce/card_entry_rules.h"

namespace qm {
namespace {

constexpr int kMinNumberDigits = 13;
constexpr int kMaxNumberDigits = 19;
constexpr int kFormattedDigits = 16;
constexpr int kExpiryDigits = 4;
constexpr int kExpiryLength = 5;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

QString digitsOf(QStringView text) {
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (isAsciiDigit(c)) digits.append(c);
    }
    return digits;
}

bool luhnValid(QStringView text) {
    const QString digits = digitsOf(text);
    if (digits.size() < kMinNumberDigits || digits.size() > kMaxNumberDigits) return false;
    int sum = 0;
    bool doubled = false;
    // Walks from the last digit, which counts as it is, and doubles every second one. A doubled 8
    // gives 16 and counts as 7, the sum of its two digits.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int digit = digits[i].unicode() - u'0';
        if (doubled) {
            digit *= 2;
            if (digit > 9) digit -= 9;
        }
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

bool expiryValid(QStringView text, QDate today) {
    if (text.size() != kExpiryLength || !text.contains(u'/')) return false;
    const auto parts = text.split(u'/');
    if (parts.size() != 2) return false;
    // toInt gives 0 for text that is no number, so "ab/30" fails the month check below.
    const int month = parts[0].toInt();
    const int year = parts[1].toInt();
    const int currentYear = today.year() % 100;
    const int currentMonth = today.month();
    if (month < 1 || month > 12 || year < currentYear) return false;
    // Both years have two digits. In July 2030, "07/30" passes, "06/30" fails on the month and
    // "01/31" passes on the year.
    return year > currentYear || month >= currentMonth;
}

int cvcLength(CardType brand) { return brand == CardType::amex ? 4 : 3; }

bool cvcValid(QStringView text, CardType brand) { return text.size() == cvcLength(brand); }

bool numberComplete(QStringView text) { return digitsOf(text).size() >= kFormattedDigits; }

bool expiryComplete(QStringView text) { return text.size() == kExpiryLength; }

QString formatCardNumber(QStringView edited) {
    const QString digits = digitsOf(edited).left(kFormattedDigits);
    QString formatted;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // The space goes in front of the fifth, ninth and thirteenth digit, never at the end:
        // "1234" stays bare and "12345" becomes "1234 5".
        if (i > 0 && i % 4 == 0) formatted.append(u' ');
        formatted.append(digits[i]);
    }
    return formatted;
}

QString formatCardExpiry(QStringView edited) {
    const QString digits = digitsOf(edited).left(kExpiryDigits);
    // Deleting the 3 of "12/3" leaves "12/", which comes back as "12", so the slash goes along
    // with the digit behind it.
    if (digits.size() <= 2) return digits;
    return digits.left(2) + u'/' + digits.mid(2);
}

std::optional<CardExpiry> splitExpiry(QStringView text) {
    const auto parts = text.split(u'/');
    if (parts.size() != 2) return std::nullopt;
    CardExpiry expiry{parts[0].trimmed().toString(), parts[1].trimmed().toString()};
    if (expiry.year.size() == 2) expiry.year.prepend(QStringLiteral("20"));
    return expiry;
}

}  // namespace qm
