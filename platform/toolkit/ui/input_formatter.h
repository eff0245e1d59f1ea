#pragma once

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <vector>

namespace qm::ui {

// Turns an edit (old text to new text) into the text the field keeps.
using InputFormatter = std::function<QString(const QString& oldText, const QString& newText)>;

InputFormatter digitsOnly();
// Keeps only characters matching `allowed` (a pattern for one character, such as "[A-Za-z0-9]").
InputFormatter allowPattern(const QRegularExpression& allowed);
// Rejects an edit that would make the text longer than `maxLength` characters; a longer
// text that was pasted whole is cut to the limit.
InputFormatter lengthLimit(int maxLength);
InputFormatter upperCase();

// Runs the formatters in order, each on the previous one's result.
QString applyFormatters(const std::vector<InputFormatter>& chain, const QString& oldText, const QString& newText);

}  // namespace qm::ui
