#pragma once

#include <QStringView>

#include <span>
#include <string_view>

namespace qm {

// One territory's names in one language; an absent form is empty.
struct RegionName {
    std::u16string_view code;  // UN M.49 region ("001") or ISO 3166-1 alpha-2 / CLDR territory code
    std::u16string_view name;
    std::u16string_view shortName;
    std::u16string_view variantName;
};

// The territory names of one language: constant data compiled in, sorted by code.
class RegionNameTable {
public:
    explicit constexpr RegionNameTable(std::span<const RegionName> entries) : m_entries(entries) {}

    std::span<const RegionName> entries() const { return m_entries; }

    // The entry of the upper-cased code, or none. The code is not trimmed or mapped.
    const RegionName* operator[](QStringView code) const;

private:
    std::span<const RegionName> m_entries;
};

// The table of a language code ("zh" is Traditional Chinese), or none for another language.
const RegionNameTable* regionNameTable(QStringView languageCode);

const RegionNameTable& simplifiedChineseRegionNames();

}  // namespace qm
