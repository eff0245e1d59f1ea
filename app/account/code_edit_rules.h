#pragma once

#include <QString>

#include <array>
#include <optional>

namespace qm {

inline constexpr int kCodeLength = 6;

// The texts of the six code boxes, one digit or nothing each.
using CodeBoxes = std::array<QString, kCodeLength>;

// The boxes joined in order; empty boxes add nothing, so it can be shorter than six.
QString joinedCode(const CodeBoxes& boxes);

// What one edit of a box does to the code input.
struct CodeEditOutcome {
    CodeBoxes boxes;
    std::optional<int> focus;  // the box to focus next, none to leave the focus where it is
    bool changed = false;      // report the joined code as changed
    bool completed = false;    // report the joined code as complete
    bool pasted = false;
};

// The edit of box `index` whose editor now holds `editedText` (the box held boxes[index]).
// More than one digit inserted at once is a paste: it is spread from the first box, box i
// taking digit i, and boxes past the pasted digits keep what they held. One digit replaces
// the box's digit and moves on; an emptied box moves back; anything else changes nothing.
// The code counts as complete once, with what the boxes then show.
CodeEditOutcome applyCodeEdit(const CodeBoxes& boxes, int index, const QString& editedText);

}  // namespace qm
