// The catalogue checker: every language file against the English one. It fails on files that
// would give wrong texts, and prints how many texts each language still lacks.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace {

using nlohmann::ordered_json;

// Only the languages named here are read and checked, so a new data file needs its code added.
// English is the reference and is read separately.
const std::vector<std::string> kLanguages{"ar", "bn", "de", "es", "fa", "fil", "fr", "hi", "id",
                                          "it", "ja", "jv", "km", "ko", "ms", "my", "pt", "ru",
                                          "ta", "te", "th", "tr", "ur", "vi", "zh_SG", "zh"};
// The plural categories of Unicode CLDR; a translation may use those its language needs, but must
// have "other".
const std::set<std::string> kPluralForms{"zero", "one", "two", "few", "many", "other"};

// Collects the names inside braces: "{name}, hallo" gives {"name"}. As a set it ignores order and
// repeats, so a translation may move a value or insert it twice.
std::set<std::string> markersOf(const std::string& text) {
    static const std::regex marker(R"(\{(\w+)\})");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

// An empty string marks a text not yet translated. A key that is not there at all is a different
// case, and a problem.
bool isMissing(const ordered_json& text) { return text.is_string() && text.get<std::string>().empty(); }

// English entries are a bare text or an object with "text" or "plural".
const ordered_json& englishText(const ordered_json& entry) {
    // The result refers into the entry, so the entry must outlive it.
    if (entry.is_string()) return entry;
    return entry.contains("plural") ? entry["plural"] : entry["text"];
}

// Reads the three shapes of "keepsEnglish": "all" for every language, an object with "except" for
// all but those listed, and otherwise a list of the languages it holds for.
bool keepsEnglishIn(const ordered_json& entry, const std::string& language) {
    if (!entry.is_object() || !entry.contains("keepsEnglish")) return false;
    const ordered_json& keeps = entry["keepsEnglish"];
    if (keeps == "all") return true;
    if (keeps.is_object()) {
        for (const auto& except : keeps["except"])
            if (except == language) return false;
        return true;
    }
    for (const auto& code : keeps)
        if (code == language) return true;
    return false;
}

struct Check {
    std::vector<std::string> problems;
    int missing = 0;
};

// Gathers every problem instead of stopping at the first, so one run shows all that is wrong with
// a language. Foreign keys are reported first, then the English keys in their own order;
// ordered_json keeps the order of the file.
Check checkLanguage(const ordered_json& english, const ordered_json& texts, const std::string& language) {
    Check check;
    auto problem = [&](const std::string& key, const std::string& what) {
        check.problems.push_back(language + " " + key + ": " + what);
    };
    for (const auto& [key, _] : texts.items())
        if (!english.contains(key)) problem(key, "not an English key");
    for (const auto& [key, entry] : english.items()) {
        if (!texts.contains(key)) {
            problem(key, "absent");
            continue;
        }
        const ordered_json& text = texts[key];
        const ordered_json& source = englishText(entry);
        // An untranslated text is counted and skips the remaining checks. It is a problem only
        // where the English text is required, since then there is nothing left to translate.
        if (isMissing(text)) {
            ++check.missing;
            if (keepsEnglishIn(entry, language)) problem(key, "must keep the English text");
            continue;
        }
        if (source.is_object()) {
            if (!text.is_object() || !text.contains("other")) {
                problem(key, "needs plural forms with an other form");
                continue;
            }
            for (const auto& [form, value] : text.items()) {
                if (!kPluralForms.contains(form)) problem(key, "unknown plural form " + form);
                // Each form is held against the English "other", not the English form of the same
                // name: "{days} Tag" is fine as "one" although English has "1 day" there. A form
                // may also leave a value out.
                for (const std::string& name : markersOf(value.get<std::string>()))
                    if (!markersOf(source["other"].get<std::string>()).contains(name))
                        problem(key, "form " + form + " inserts unknown {" + name + "}");
            }
            // "other" is stricter than the rest and must insert exactly the English values,
            // because it serves the numbers that no other form covers.
            if (markersOf(text["other"].get<std::string>()) != markersOf(source["other"].get<std::string>()))
                problem(key, "other form does not insert the English values");
        } else if (!text.is_string()) {
            problem(key, "must be a text");
        } else if (markersOf(text.get<std::string>()) != markersOf(source.get<std::string>())) {
            problem(key, "inserts other values than English");
        }
        // Compares whole JSON values, so it covers plural objects as well as plain texts.
        if (keepsEnglishIn(entry, language) && text != source) problem(key, "must keep the English text");
        if (entry.is_object() && entry.contains("sameAs")) {
            const ordered_json& same = entry["sameAs"];
            const std::string other = same["key"];
            bool excepted = false;
            for (const auto& code : same["except"]) excepted = excepted || code == language;
            // An untranslated counterpart is no mismatch; it has already been counted as missing
            // under its own key.
            if (!excepted && !isMissing(texts[other]) && texts[other] != text)
                problem(key, "must equal the text of " + other);
        }
    }
    return check;
}

// Looks under QM_SOURCE_DIR, or under the working directory when that is unset. A file that cannot
// be opened makes parse throw, so it fails the test instead of passing as an empty catalogue.
ordered_json readData(const std::string& name) {
    const char* sourceDir = std::getenv("QM_SOURCE_DIR");
    std::ifstream in(std::string(sourceDir ? sourceDir : ".") + "/app/l10n/data/" + name + ".json");
    return ordered_json::parse(in);
}

TEST(CatalogueChecker, EveryLanguageMatchesEnglish) {
    const ordered_json english = readData("en");
    std::cout << "Texts still missing, of " << english.size() << ":";
    for (const std::string& language : kLanguages) {
        const Check check = checkLanguage(english, readData(language), language);
        // ADD_FAILURE does not end the test, so the later languages are still checked. Missing
        // texts are only printed.
        for (const std::string& problem : check.problems) ADD_FAILURE() << problem;
        std::cout << ' ' << language << '=' << check.missing;
    }
    std::cout << std::endl;
}

TEST(CatalogueChecker, FindsBrokenTexts) {
    const ordered_json english = ordered_json::parse(R"({
        "greeting": {"text": "Hi {name}", "values": {"name": "text"}},
        "ibanHint": {"text": "e.g. DE89", "keepsEnglish": "all"},
        "bank": {"text": "Bank", "keepsEnglish": {"except": ["de"]}},
        "nameAlt": {"text": "Name", "sameAs": {"key": "name", "except": ["tr"]}},
        "name": "Name",
        "left": {"plural": {"one": "1 day", "other": "{days} days"}, "values": {"days": "int"}}
    })");
    const ordered_json good = ordered_json::parse(R"({
        "greeting": "{name}, hallo", "ibanHint": "e.g. DE89", "bank": "", "nameAlt": "Name", "name": "Name",
        "left": {"one": "{days} Tag", "other": "{days} Tage"}
    })");
    // "bank" is empty but excepts "de", so it counts as the one missing text and raises no
    // problem.
    EXPECT_TRUE(checkLanguage(english, good, "de").problems.empty());
    EXPECT_EQ(checkLanguage(english, good, "de").missing, 1);

    const ordered_json bad = ordered_json::parse(R"({
        "greeting": "Hallo {nom}", "ibanHint": "z.B. DE89", "bank": "", "nameAlt": "Nom", "name": "Nom de",
        "left": {"single": "{days} Tag", "other": "Tage"}, "extra": "x"
    })");
    // The order is part of the check: "extra" leads because foreign keys are looked for first.
    const std::vector<std::string> expected{
        "fr extra: not an English key",
        "fr greeting: inserts other values than English",
        "fr ibanHint: must keep the English text",
        "fr bank: must keep the English text",
        "fr nameAlt: must equal the text of name",
        "fr left: unknown plural form single",
        "fr left: other form does not insert the English values",
    };
    EXPECT_EQ(checkLanguage(english, bad, "fr").problems, expected);

    const ordered_json absent = ordered_json::parse(R"({"greeting": "Hallo {name}"})");
    // Of the six English keys only "greeting" is there, which leaves five reported as absent.
    EXPECT_EQ(checkLanguage(english, absent, "de").problems.size(), 5u);
}

}  // namespace
}  // namespace qm
