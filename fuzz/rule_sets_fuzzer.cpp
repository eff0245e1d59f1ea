// What the rule-set helper reads from outside: the configuration's rule-set entries, the saved
// addresses and a download's body and entity tag. Any bytes end in a value or none, and every
// file name read is one that stays inside the rule-set directory.
#include "app/connection/rule_set_files.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkName(const std::optional<QString>& name) {
    if (name && (!qm::isValidRuleSetFileName(*name) || name->contains(QLatin1Char('/')))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)qm::startsAsRuleSet(bytes);
    (void)qm::holdsSeveralEtags(bytes);
    const qm::RuleSetUrls urls = qm::readRuleSetUrls(bytes);
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (urls[i].fileName.isEmpty() || urls[i].url.isEmpty()) std::abort();
        for (qsizetype j = i + 1; j < urls.size(); ++j) {
            if (urls[i].fileName == urls[j].fileName) std::abort();
        }
    }
    const auto parsed = qm::parseJson(bytes);
    if (!parsed) return 0;
    checkName(qm::ruleSetFileName(*parsed));
    if (parsed->is_object()) {
        const auto route = parsed->find("route");
        if (route != parsed->end() && route->is_object()) {
            const auto sets = route->find("rule_set");
            if (sets != route->end() && sets->is_array()) {
                for (const auto& entry : *sets) checkName(qm::ruleSetFileName(entry));
            }
        }
    }
    return 0;
}
