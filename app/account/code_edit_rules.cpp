/*
 * Works out, without touching a widget, what one edit does to the six boxes. The old and new text
 * of the edited box are compared to find what was inserted, the count of its digits tells a paste
 * from a single keystroke, and the outcome carries the new boxes, the next focus and what to
 * report.
 */
#include "app/account/code_edit_rules.h"

#include <algorithm>

namespace qm {
namespace {

QString digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    }
    return digits;
}

// The characters one edit put in: what stands between the common start and the common end
// of the old and the new text.
QString insertedBy(const QString& before, const QString& after) {
    const qsizetype limit = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < limit && before[head] == after[head]) ++head;
    // The tail may not overlap the head: for "5" becoming "55" the head is 1 and the tail stays 0,
    // leaving "5" as inserted. Otherwise the second digit would be counted twice and lost.
    qsizetype tail = 0;
    while (tail < limit - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
    return after.mid(head, after.size() - head - tail);
}

}  // namespace

QString joinedCode(const CodeBoxes& boxes) {
    QString code;
    for (const QString& box : boxes) code += box;
    return code;
}

CodeEditOutcome applyCodeEdit(const CodeBoxes& boxes, int index, const QString& editedText) {
    CodeEditOutcome outcome;
    outcome.boxes = boxes;
    if (index < 0 || index >= kCodeLength) return outcome;
    const QString inserted = digitsOf(insertedBy(boxes[index], editedText));

    if (inserted.size() > 1) {
        const int spread = static_cast<int>(std::min<qsizetype>(inserted.size(), kCodeLength));
        for (int i = 0; i < spread; ++i) outcome.boxes[i] = inserted.at(i);
        // Three pasted digits fill boxes 0 to 2 and focus box 3; six or more would point past the
        // end, so focus stops at 5.
        outcome.focus = std::min(spread, kCodeLength - 1);
        outcome.changed = true;
        outcome.pasted = true;
        outcome.completed = inserted.size() >= kCodeLength && joinedCode(outcome.boxes).size() == kCodeLength;
        return outcome;
    }

    // A digit overwritten by a letter also empties the box, as no digit is left in the text.
    const bool emptied = digitsOf(editedText).isEmpty() && !boxes[index].isEmpty();
    if (inserted.size() != 1 && !emptied) return outcome;  // a letter typed: the box keeps its digit
    const QString box = emptied ? QString() : inserted;
    outcome.boxes[index] = box;
    outcome.changed = true;
    if (!box.isEmpty() && index < kCodeLength - 1) outcome.focus = index + 1;
    if (box.isEmpty() && index > 0) outcome.focus = index - 1;
    // Filling an earlier gap last reports a change but not completion.
    outcome.completed = index == kCodeLength - 1 && !box.isEmpty() && joinedCode(outcome.boxes).size() == kCodeLength;
    return outcome;
}

}  // namespace qm
