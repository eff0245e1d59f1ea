/*
 * Writes a tree of values to bytes and reads it back by recursive descent. The writer appends a
 * tag and a body for each value, and Reader follows the same layout with one cursor moving through
 * the input, so the two sides must be changed together. Each reading step returns a Result and
 * hands the first error up to its caller, so a failed decode yields no partial value.
 */
#include "platform/toolkit/standard_codec.h"

#include "common/utf8.h"

#include <QtEndian>

#include <bit>

namespace qm::toolkit {

namespace {

// The order is part of the binary form: a tag is written as its position here, from Null as 0 to
// Map as 7. Reordering or inserting entries would change the meaning of bytes already encoded.
enum class Tag : std::uint8_t { Null, False, True, Int, Double, String, List, Map };

// Writes seven bits per byte, lowest first, with the high bit set on every byte but the last. For
// 300 the low seven bits are 0x2c, written as 0xac, and the remaining 2 follows as 0x02. Zero
// still takes one byte.
void writeVarint(QByteArray& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.append(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
}

void writeText(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The length counts UTF-8 bytes, not the UTF-16 units of QString: "é" is one unit but is
    // written with length 2.
    writeVarint(out, static_cast<std::uint64_t>(utf8.size()));
    out.append(utf8);
}

void writeTag(QByteArray& out, Tag tag) { out.append(static_cast<char>(tag)); }

void write(QByteArray& out, const Value& value) {
    switch (value.type()) {
    case Value::Type::Null: writeTag(out, Tag::Null); return;
    case Value::Type::Bool: writeTag(out, *value.boolean() ? Tag::True : Tag::False); return;
    case Value::Type::Int: {
        const auto n = static_cast<std::uint64_t>(*value.integer());
        writeTag(out, Tag::Int);
        // For a negative number n >> 63 is 1, and 0 - 1 wraps to all ones, which flips the shifted
        // bits: -1 becomes 1, 1 becomes 2, -2 becomes 3. Working unsigned keeps the shift and the
        // wrap well defined for the whole range.
        writeVarint(out, (n << 1) ^ (0 - (n >> 63)));  // zigzag: small magnitudes stay short
        return;
    }
    case Value::Type::Double: {
        writeTag(out, Tag::Double);
        // The bit pattern is carried as it is, so -0.0 and the infinities come back unchanged.
        const auto bits = qToLittleEndian(std::bit_cast<std::uint64_t>(*value.real()));
        out.append(reinterpret_cast<const char*>(&bits), sizeof bits);
        return;
    }
    case Value::Type::String: writeTag(out, Tag::String); writeText(out, *value.string()); return;
    case Value::Type::List:
        writeTag(out, Tag::List);
        writeVarint(out, value.list()->size());
        for (const Value& item : *value.list()) write(out, item);
        return;
    case Value::Type::Map:
        writeTag(out, Tag::Map);
        writeVarint(out, value.map()->size());
        for (const auto& [key, item] : *value.map()) {
            writeText(out, key);
            write(out, item);
        }
        return;
    }
}

// Holds only a view, so the input must outlive the reader. Each step checks what is left before it
// moves m_pos, which therefore never passes the end.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    Result<Value> readTop() {
        auto value = read(0);
        // Only the outermost value has to use up the input; a nested one leaves the rest to its
        // parent.
        if (value && m_pos != m_bytes.size()) return fail(QStringLiteral("trailing bytes after the value"));
        return value;
    }

private:
    Error fail(const QString& what) const {
        return Error::format(QStringLiteral("channel value: %1 at byte %2").arg(what).arg(m_pos));
    }

    qsizetype remaining() const { return m_bytes.size() - m_pos; }

    Result<std::uint64_t> readVarint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (remaining() < 1) return fail(QStringLiteral("truncated length"));
            const auto byte = static_cast<std::uint8_t>(m_bytes[m_pos++]);
            // Nine bytes carry 63 bits, so a tenth has room for a single one. Anything above 1
            // there would lose bits or, with the high bit set, ask for an eleventh byte.
            if (shift == 63 && byte > 1) return fail(QStringLiteral("length overflows 64 bits"));
            value |= std::uint64_t{byte & 0x7fu} << shift;
            if (!(byte & 0x80)) return value;
        }
        return fail(QStringLiteral("length overflows 64 bits"));
    }

    // A count or length is checked against what is left before anything is allocated:
    // every entry takes at least `minBytesEach` bytes.
    Result<qsizetype> readSize(qsizetype minBytesEach) {
        const auto size = readVarint();
        if (!size) return size.error();
        // Dividing what is left, instead of multiplying the size, cannot overflow. With 5 bytes
        // left and 2 per entry, a count of 2 passes and 3 fails. A size that passes also fits
        // qsizetype, which makes the cast below lossless.
        if (*size > static_cast<std::uint64_t>(remaining() / minBytesEach))
            return fail(QStringLiteral("length %1 exceeds the remaining bytes").arg(*size));
        return static_cast<qsizetype>(*size);
    }

    Result<QString> readText() {
        const auto length = readSize(1);
        if (!length) return length.error();
        auto text = decodeUtf8(m_bytes.sliced(m_pos, *length));
        if (!text) return fail(text.error().message);
        // Moved only after the text has decoded, so an error about bad UTF-8 gives the position of
        // the text's first byte.
        m_pos += *length;
        return text;
    }

    Result<Value> read(int depth) {
        if (remaining() < 1) return fail(QStringLiteral("truncated value"));
        const auto tag = static_cast<std::uint8_t>(m_bytes[m_pos++]);
        switch (static_cast<Tag>(tag)) {
        case Tag::Null: return Value();
        case Tag::False: return Value(false);
        case Tag::True: return Value(true);
        case Tag::Int: {
            const auto zigzag = readVarint();
            if (!zigzag) return zigzag.error();
            // Undoes the zigzag, whose lowest bit holds the sign: 3 gives 1 with all bits flipped,
            // which is -2, and 4 gives plain 2.
            return Value(static_cast<std::int64_t>((*zigzag >> 1) ^ (0 - (*zigzag & 1))));
        }
        case Tag::Double: {
            if (remaining() < 8) return fail(QStringLiteral("truncated double"));
            // The eight bytes may start at any offset; this read does not need an aligned address.
            const auto bits = qFromLittleEndian<std::uint64_t>(m_bytes.data() + m_pos);
            m_pos += 8;
            return Value(std::bit_cast<double>(bits));
        }
        case Tag::String: {
            auto text = readText();
            if (!text) return text.error();
            return Value(std::move(*text));
        }
        // Only lists and maps add to the depth. An outermost list is at depth 1, so kMaxValueDepth
        // levels are accepted and the next one fails before it recurses, which bounds the stack
        // used by hostile nesting.
        case Tag::List: return readList(depth + 1);
        case Tag::Map: return readMap(depth + 1);
        }
        // Steps back so that the error names the position of the tag itself and not of the byte
        // after it.
        --m_pos;
        return fail(QStringLiteral("unknown type tag %1").arg(tag));
    }

    Result<Value> readList(int depth) {
        if (depth > kMaxValueDepth) return fail(QStringLiteral("nesting deeper than %1").arg(kMaxValueDepth));
        const auto count = readSize(1);
        if (!count) return count.error();
        Value::List items;
        items.reserve(static_cast<std::size_t>(*count));
        for (qsizetype i = 0; i < *count; ++i) {
            auto item = read(depth);
            if (!item) return item.error();
            items.push_back(std::move(*item));
        }
        return Value(std::move(items));
    }

    Result<Value> readMap(int depth) {
        if (depth > kMaxValueDepth) return fail(QStringLiteral("nesting deeper than %1").arg(kMaxValueDepth));
        // The smallest entry is two bytes: a zero length for an empty key and the tag of a value
        // without a body.
        const auto count = readSize(2);
        if (!count) return count.error();
        Value::Map entries;
        for (qsizetype i = 0; i < *count; ++i) {
            auto key = readText();
            if (!key) return key.error();
            auto item = read(depth);
            if (!item) return item.error();
            // emplace keeps the entry already there and reports false, so a repeated key is
            // refused instead of one of its values being lost silently.
            if (!entries.emplace(std::move(*key), std::move(*item)).second)
                return fail(QStringLiteral("repeated map key"));
        }
        return Value(std::move(entries));
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

}  // namespace

QByteArray encodeValue(const Value& value) {
    QByteArray out;
    write(out, value);
    return out;
}

Result<Value> decodeValue(QByteArrayView bytes) { return Reader(bytes).readTop(); }

}  // namespace qm::toolkit
