/*
 * Counts servers per country and orders the counts for display. Grouping keys on the raw text,
 * while sorting looks up localized names and leaves that raw text in the result.
 */
#include "app/connection/screens/zone_groups.h"

#include "app/l10n/country_names.h"
#include "common/utf8.h"

#include <QHash>

#include <algorithm>

namespace qm {

QString serverCountry(const Json& server) {
    if (!server.is_object()) return {};
    const auto it = server.find("country");
    return it != server.end() && it->is_string() ? fromStdString(it->get_ref<const std::string&>()) : QString();
}

std::vector<CountryGroup> groupServersByCountry(const Json& servers) {
    std::vector<CountryGroup> groups;
    if (!servers.is_array()) return groups;
    // Holds positions rather than pointers, because push_back may move the groups. The countries
    // A, B, A give {A, 2} and {B, 1}.
    QHash<QString, std::size_t> indexOf;
    for (const Json& server : servers) {
        const QString country = serverCountry(server);
        if (country.isEmpty()) continue;
        const auto it = indexOf.constFind(country);
        if (it == indexOf.cend()) {
            indexOf.insert(country, groups.size());
            groups.push_back({country, 1});
        } else {
            ++groups[*it].serverCount;
        }
    }
    return groups;
}

std::vector<CountryGroup> sortByDisplayName(std::vector<CountryGroup> groups, const QString& languageTag) {
    std::vector<std::pair<QString, CountryGroup>> named;
    named.reserve(groups.size());
    // std::move is a mere cast here: the name is worked out before emplace_back moves the group
    // away.
    for (auto& group : groups) named.emplace_back(localizedCountryName(group.country, languageTag), std::move(group));
    // Stable, so countries with the same display name keep the order in which they were met.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CountryGroup> sorted;
    sorted.reserve(named.size());
    for (auto& entry : named) sorted.push_back(std::move(entry.second));
    return sorted;
}

}  // namespace qm
