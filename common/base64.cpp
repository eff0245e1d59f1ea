/*
 * Decodes Base64 strictly through a reverse lookup table built at compile time, and leaves
 * encoding to Qt. The text overload only narrows its input to ASCII bytes; the byte overload it
 * then calls does the remaining checks.
 */
#include "common/base64.h"

#include <array>

namespace qm {

namespace {

constexpr int kInvalid = -1;

constexpr std::array<int, 256> makeTable() {
    std::array<int, 256> table{};
    table.fill(kInvalid);
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr auto kTable = makeTable();

Error invalid(const char* why) { return Error::format(QStringLiteral("invalid base64: %1").arg(QLatin1String(why))); }

}  // namespace

Result<QByteArray> decodeBase64(QByteArrayView text) {
    if (text.size() % 4 != 0) return invalid("length is not a multiple of 4");
    qsizetype padding = 0;
    if (text.endsWith('=')) padding = text.endsWith("==") ? 2 : 1;
    const qsizetype dataChars = text.size() - padding;
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    quint32 bits = 0;
    int bitCount = 0;
    for (qsizetype i = 0; i < dataChars; ++i) {
        // The cast keeps bytes above 0x7F from becoming negative indexes where char is signed.
        const int value = kTable[static_cast<unsigned char>(text[i])];
        if (value == kInvalid) return invalid(text[i] == '=' ? "misplaced padding" : "character outside the alphabet");
        bits = (bits << 6) | static_cast<quint32>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out.append(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    // Up to 4 bits can be left over. "TWE=" gives 18 bits: the bytes "Ma" and a remainder of 00.
    // "TWF=" would give the same bytes with remainder 01, so it is refused.
    if ((bits & ((1u << bitCount) - 1)) != 0) return invalid("non-zero bits after the last byte");
    return out;
}

Result<QByteArray> decodeBase64(QStringView text) {
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        // Checked before narrowing, because the cast would cut U+0141 to 0x41 and accept it as
        // 'A'.
        if (c.unicode() > 0x7F) return invalid("character outside the alphabet");
        ascii.append(static_cast<char>(c.unicode()));
    }
    return decodeBase64(QByteArrayView(ascii));
}

QByteArray encodeBase64(QByteArrayView bytes) { return bytes.toByteArray().toBase64(); }

}  // namespace qm
