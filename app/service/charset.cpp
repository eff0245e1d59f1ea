/*
 * Turns an answer's body into UTF-8 in two steps: the content type's parameters select a character
 * set, then the bytes are checked or converted by it. Pure ASCII bytes mean the same in the three
 * sets, so such a body passes through unchanged whichever set was chosen.
 */
#include "app/service/charset.h"

#include "common/utf8.h"

#include <QList>

#include <algorithm>

namespace qm {
namespace {

enum class Charset { Utf8, Ascii, Latin1, Unknown };

// IANA names and aliases of the three sets we read.
Charset charsetNamed(QByteArray name) {
    name = name.trimmed().toLower();
    // The quotes are optional in a content type: "utf-8" with them and utf-8 without them find the
    // same entry.
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2);
    static const QList<QByteArray> utf8{"utf-8", "utf8", "csutf8"};
    static const QList<QByteArray> ascii{"us-ascii", "ascii", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986", "iso_646.irv:1991",
                                         "iso646-us", "us", "ibm367", "cp367", "csascii"};
    static const QList<QByteArray> latin1{"iso-8859-1", "iso_8859-1", "iso_8859-1:1987", "iso-ir-100", "latin1", "l1",
                                          "ibm819", "cp819", "csisolatin1"};
    if (utf8.contains(name)) return Charset::Utf8;
    if (ascii.contains(name)) return Charset::Ascii;
    if (latin1.contains(name)) return Charset::Latin1;
    return Charset::Unknown;
}

}  // namespace

Result<QByteArray> utf8Body(const QByteArray& body, const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    Charset charset = Charset::Unknown;
    bool named = false;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        if (param.toLower().startsWith("charset=")) {
            named = true;
            // The value starts after the eight characters of "charset=". When the parameter is
            // repeated, the last one decides.
            charset = charsetNamed(param.mid(8));
        }
    }
    // The JSON default applies only when no charset was given; JSON that names an unknown one is
    // still read as ISO-8859-1.
    if (!named && mediaType == "application/json") charset = Charset::Utf8;
    const bool ascii = std::all_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x7f; });
    switch (charset) {
    case Charset::Utf8: {
        const auto valid = checkUtf8(body);
        if (!valid) return valid.error();
        return body;
    }
    case Charset::Ascii:
        if (!ascii) return Error::format(QStringLiteral("Invalid US-ASCII byte in answer"));
        return body;
    case Charset::Latin1:
    case Charset::Unknown: break;
    }
    // ISO-8859-1 maps each byte to the code point of the same number, so this conversion cannot
    // fail: the byte E9 becomes the two bytes C3 A9.
    return ascii ? body : QString::fromLatin1(body).toUtf8();
}

}  // namespace qm
