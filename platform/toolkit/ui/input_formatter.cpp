/*
 * Supplies small text filters as closures and a function that chains them. Each receives the text
 * before the edit and the proposed text, and returns what to keep.
 */
#include "platform/toolkit/ui/input_formatter.h"

namespace qm::ui {

InputFormatter digitsOnly() {
    return [](const QString&, const QString& next) {
        QString out;
        for (QChar c : next) {
            // Tests the ASCII range, so digits of other scripts are dropped.
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
        }
        return out;
    };
}

InputFormatter allowPattern(const QRegularExpression& allowed) {
    // Anchoring makes the pattern cover the whole one-character string, so a pattern that can
    // match empty text doesn't let everything through.
    const QRegularExpression one(QRegularExpression::anchoredPattern(allowed.pattern()), allowed.patternOptions());
    return [one](const QString&, const QString& next) {
        QString out;
        for (QChar c : next) {
            if (one.match(QString(c)).hasMatch()) out += c;
        }
        return out;
    };
}

InputFormatter lengthLimit(int maxLength) {
    return [maxLength](const QString& old, const QString& next) {
        if (next.size() <= maxLength) return next;
        // Typing past the limit is refused; text that was already too long is cut.
        return old.size() == maxLength ? old : next.left(maxLength);
    };
}

InputFormatter upperCase() {
    return [](const QString&, const QString& next) { return next.toUpper(); };
}

QString applyFormatters(const std::vector<InputFormatter>& chain, const QString& oldText, const QString& newText) {
    QString text = newText;
    // Order matters: from empty text, "a1b2" through digitsOnly() then lengthLimit(2) gives "12",
    // but the reverse gives "1".
    for (const auto& f : chain) text = f(oldText, text);
    return text;
}

}  // namespace qm::ui
