/*
 * Feeds stored bytes to the readers of stored values and pins what comes back for good, misshapen
 * and unparsable input. The list and JSON readers answer nullopt when the bytes do not hold the
 * shape asked for, while the ticket and secret readers fall back to an empty map or object.
 */
#include "app/service/stored_values.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

struct TextListCase {
    const char* name;
    QByteArray stored;
    std::optional<QStringList> expected;
};

// An empty list is a value of its own and differs from nullopt. One wrong item rejects the whole
// list: ["a", 1] gives nullopt, not a list holding just "a".
const TextListCase kTextLists[] = {
    {"Texts", R"(["a", "", "\"c\"", "zürich"])", QStringList{QStringLiteral("a"), QString(), QStringLiteral("\"c\""), QStringLiteral("zürich")}},
    {"Empty", "[]", QStringList{}},
    {"ItemNotText", R"(["a", 1])", std::nullopt},
    {"NestedList", R"([["a"]])", std::nullopt},
    {"Object", R"({"a": "b"})", std::nullopt},
    {"NotJson", "[\"a\"", std::nullopt},
    {"BadUtf8", "[\"\xff\"]", std::nullopt},
};

class StoredTextList : public testing::TestWithParam<TextListCase> {};

TEST_P(StoredTextList, ReadsOnlyListsOfTexts) {
    EXPECT_EQ(readStoredTextList(GetParam().stored), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StoredTextList, testing::ValuesIn(kTextLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoredJson, KeepsOnlyTheExpectedShape) {
    EXPECT_EQ(readStoredJson(R"([{"id": 1}])", StoredShape::List), Json::parse(R"([{"id": 1}])"));
    EXPECT_EQ(readStoredJson(R"({"id": 1})", StoredShape::Object), Json::parse(R"({"id": 1})"));
    EXPECT_EQ(readStoredJson(R"({"id": 1})", StoredShape::List), std::nullopt);
    EXPECT_EQ(readStoredJson("[]", StoredShape::Object), std::nullopt);
    EXPECT_EQ(readStoredJson("", StoredShape::List), std::nullopt);
    EXPECT_EQ(readStoredJson("{\"id\":", StoredShape::Object), std::nullopt);
}

TEST(StoredJson, TicketSeenTimesKeepOtherValuesAsJson) {
    // Values that are not strings are kept as their JSON text, so 5 becomes "5" and null becomes
    // "null", and no key is dropped.
    const auto seen = readTicketLastSeen(Json::parse(R"({"12": "2025-03-05T10:00:00Z", "13": 5, "14": null})"));
    EXPECT_EQ(seen, (QMap<QString, QString>{{QStringLiteral("12"), QStringLiteral("2025-03-05T10:00:00Z")},
                                            {QStringLiteral("13"), QStringLiteral("5")},
                                            {QStringLiteral("14"), QStringLiteral("null")}}));
    // An array has no keys to read, so the result is an empty map rather than an error.
    EXPECT_TRUE(readTicketLastSeen(Json::array({"12"})).isEmpty());
}

TEST(StoredJson, SecretFileIsAnObjectOrNothing) {
    EXPECT_EQ(readSecretFile(R"({"encoded_config": "x"})"), Json::parse(R"({"encoded_config": "x"})"));
    for (const QByteArray& bytes : {QByteArray(), QByteArray("[\"x\"]"), QByteArray("\"x\""), QByteArray("{\"a\":")}) {
        EXPECT_EQ(readSecretFile(bytes), Json::object()) << bytes.constData();
    }
}

}  // namespace
}  // namespace qm
