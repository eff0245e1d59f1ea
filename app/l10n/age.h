#pragma once

#include <cstdint>

namespace qm {

// How old something is, in the unit the app's "... ago" texts name: whole days, else whole
// hours, else whole minutes, else now. Each is cut toward zero, so a time ahead of now counts
// down the same way (-2 hours); a text that shows no future clamps the age to zero first.
struct Age {
    enum class Unit { now, minutes, hours, days };
    Unit unit;
    std::int64_t count;
    bool operator==(const Age&) const = default;
};

Age ageOf(std::int64_t elapsedMs);

}  // namespace qm
