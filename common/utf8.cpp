/*
 * Checks bytes for strict UTF-8 before they become text. One scanner finds the first bad offset,
 * checkUtf8() turns it into an error, and decodeUtf8() converts only what passed. The std::string
 * helpers skip that check, so fromStdString() gives replacement characters for malformed input.
 */
#include "common/utf8.h"

namespace qm {

namespace {

// Offset of the first byte that breaks strict UTF-8, or -1.
qsizetype firstInvalid(QByteArrayView bytes) {
    const auto byteAt = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = byteAt(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int continuation = 0;
        // Bounds for the second byte alone; narrowing them rejects E0 80 80, whose first 80 is
        // below A0, at the offset of its E0.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            return i;
        }
        // With only 2 bytes of a 3-byte sequence at i = 0, 0 + 2 >= 2 holds, so the reads below
        // stay inside the view.
        if (i + continuation >= bytes.size()) return i;  // truncated
        const unsigned char second = byteAt(i + 1);
        if (second < low || second > high) return i;
        for (int k = 2; k <= continuation; ++k) {
            if ((byteAt(i + k) & 0xC0) != 0x80) return i;
        }
        i += continuation + 1;
    }
    return -1;
}

}  // namespace

Result<QByteArrayView> checkUtf8(QByteArrayView bytes) {
    if (const auto bad = firstInvalid(bytes); bad >= 0) {
        return Error::format(QStringLiteral("invalid UTF-8 at byte %1").arg(bad));
    }
    // The view still points into the caller's bytes, which must outlive it.
    return bytes;
}

Result<QString> decodeUtf8(QByteArrayView bytes) {
    const auto valid = checkUtf8(bytes);
    if (!valid) return valid.error();
    return QString::fromUtf8(*valid);
}

std::string toStdString(QStringView text) { return text.toUtf8().toStdString(); }

QString fromStdString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qm
