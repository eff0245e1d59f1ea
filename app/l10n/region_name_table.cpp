/*
 * Looks up a territory by binary search, which finds codes only while the table is sorted by code.
 */
#include "app/l10n/region_name_table.h"

#include <QString>

#include <algorithm>

namespace qm {

const RegionName* RegionNameTable::operator[](QStringView code) const {
    const QString upper = code.toString().toUpper();
    // The key only views the buffer of `upper`, which must therefore outlive the search.
    const std::u16string_view key(reinterpret_cast<const char16_t*>(upper.utf16()), std::size_t(upper.size()));
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [](const RegionName& entry, std::u16string_view k) { return entry.code < k; });
    // For an absent code the search stops at the next larger one or the end.
    return it != m_entries.end() && it->code == key ? &*it : nullptr;
}

}  // namespace qm
