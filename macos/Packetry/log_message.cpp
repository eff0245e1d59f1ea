/*
 * Prepares engine text for the log: one function splits a block into lines, one recognises verbose
 * lines and one strips tags. They share no state beyond their own compiled patterns.
 */
#include "macos/Packetry/log_message.h"

#include <QRegularExpression>
#include <QStringList>

namespace qm::packetry {

QString cleanLogMessage(const QString& message) {
    // Unicode properties so that \d and \s mean what they mean to the engine's own tooling.
    static const QRegularExpression tags(QStringLiteral(R"(\x1B\[[0-9;]*[a-zA-Z]|\[\d+m|\[\d{4}\]|\[38;5;\d+m|\[.*?\])"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"), QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = message;
    // Colour codes come before the general tag in the pattern, or "[36mINFO[0005] up" would lose
    // everything to the bracket; as it stands it becomes "INFO up".
    cleaned.remove(tags);
    cleaned.replace(blanks, QStringLiteral(" "));
    return cleaned.trimmed();
}

bool isVerboseEngineLine(QStringView line) {
    QStringView rest = line;
    if (rest.startsWith(u"\x1b[")) {
        rest = rest.mid(2);
        // For "\x1b[36mDEBUG" the rest is "36mDEBUG", and cutting after the first m leaves
        // "DEBUG".
        if (const auto m = rest.indexOf(u'm'); m >= 0) rest = rest.mid(m + 1);
    }
    return rest.startsWith(u"DEBUG") || rest.startsWith(u"TRACE");
}

QStringList engineLogLines(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    QStringList lines;
    for (const auto& piece : text.split(breaks)) {
        const QString trimmed = piece.trimmed();
        // "a\r\nb" splits into "a", an empty piece and "b"; the empty one is dropped here.
        if (!trimmed.isEmpty()) lines.append(trimmed);
    }
    return lines;
}

}  // namespace qm::packetry
