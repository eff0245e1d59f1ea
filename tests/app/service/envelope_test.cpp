/*
 * Checks how a server answer is turned into values, from raw bytes to typed data. The tests follow
 * that path: the body is converted to UTF-8 by its content type, the JSON envelope is split into
 * code, message and data, and a reader turns the data into a list. Failures become responses with
 * fixed texts and codes. The last test covers which requests get a cache key and which keys belong
 * to one user.
 */
#include "app/service/api_response.h"
#include "app/service/cache_keys.h"
#include "app/service/charset.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// One body with its content type. An absent text means the bytes must be refused, which differs
// from decoding to an empty string.
struct CharsetCase {
    const char* name;
    QByteArray body;
    QByteArray contentType;
    std::optional<QString> text;
};

class CharsetTest : public testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetTest, ReadsByTheNamedSetIntoUtf8) {
    const auto& c = GetParam();
    const auto decoded = utf8Body(c.body, c.contentType);
    EXPECT_EQ(decoded.has_value(), c.text.has_value());
    // Contents are compared only when both sides exist, because the check above records a mismatch
    // without stopping the test.
    if (decoded && c.text) {
        EXPECT_EQ(*decoded, c.text->toUtf8());
    }
}

// Without a named set, JSON is read as UTF-8 and anything else as Latin-1, so the bytes C3 A9 give
// "é" in one row and "Ã©" in another. A named set overrides the JSON default, with case, quotes
// and spelling variants tolerated. UTF-8 and ASCII refuse bytes they cannot hold, while an unknown
// set falls back to Latin-1.
INSTANTIATE_TEST_SUITE_P(Charsets, CharsetTest,
    testing::Values(
        CharsetCase{"json_defaults_to_utf8", "\xc3\xa9", "application/json", QStringLiteral("é")},
        CharsetCase{"json_bad_utf8", "\xc3", "application/json", std::nullopt},
        CharsetCase{"json_surrogate_refused", "\xed\xa0\x80", "application/json", std::nullopt},
        CharsetCase{"ascii_named", "{\"a\":1}", "application/json; charset=us-ascii", QStringLiteral("{\"a\":1}")},
        CharsetCase{"other_defaults_to_latin1", "\xc3\xa9", "text/plain", QStringLiteral("Ã©")},
        CharsetCase{"no_type_is_latin1", "\xe9", "", QStringLiteral("é")},
        CharsetCase{"named_utf8_alias", "\xc3\xa9", "text/html; Charset=\"UTF8\"", QStringLiteral("é")},
        CharsetCase{"named_latin1_on_json", "\xe9", "application/json; charset=ISO_8859-1", QStringLiteral("é")},
        CharsetCase{"ascii_rejects_high_bytes", "\xe9", "application/json; charset=us-ascii", std::nullopt},
        CharsetCase{"unknown_set_is_latin1", "\xe9", "application/json; charset=koi8-r", QStringLiteral("é")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnvelopeTest, ReadsCodeMessageAndData) {
    const auto full = readEnvelope(Json::parse(R"({"code":3,"message":"m","data":{"a":1}})"), {});
    ASSERT_TRUE(full);
    EXPECT_EQ(full->code, 3);
    EXPECT_EQ(full->message, QStringLiteral("m"));
    // With no reader given, data holds the parsed JSON itself, so the cast must name Json exactly
    // or it throws.
    EXPECT_EQ(std::any_cast<Json>(*full->data), Json::parse(R"({"a":1})"));

    bool readerCalled = false;
    const auto bare = readEnvelope(Json::object(), [&](const Json&) -> Result<std::any> {
        readerCalled = true;
        return std::any();
    });
    // Missing fields are no error: code becomes 0, message empty and data absent. The reader must
    // not run, since there is nothing to hand it.
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->code, 0);
    EXPECT_EQ(bare->message, QString());
    EXPECT_FALSE(bare->data);
    EXPECT_FALSE(readerCalled);

    // A field that is present with the wrong type fails the whole envelope instead of falling back
    // to its default.
    EXPECT_FALSE(readEnvelope(Json::parse(R"({"code":"0"})"), {}));
    EXPECT_FALSE(readEnvelope(Json::parse(R"({"code":1.5})"), {}));
    EXPECT_FALSE(readEnvelope(Json::parse(R"({"code":18446744073709551615})"), {})) << "wrapped to -1, the network error's code";
    EXPECT_FALSE(readEnvelope(Json::parse(R"({"message":7})"), {}));
}

TEST(EnvelopeTest, FailureTexts) {
    // A format error hides its detail behind a fixed text, while other errors carry theirs into
    // the message under code 500.
    EXPECT_EQ(failureResponse(Error::format(QStringLiteral("bad date"))).message, QStringLiteral("Invalid response format from server"));
    const auto unexpected = failureResponse(Error::other(QStringLiteral("missing key \"id\"")));
    EXPECT_EQ(unexpected.code, 500);
    EXPECT_EQ(unexpected.message, QStringLiteral("Unexpected error: missing key \"id\""));
    // Either code 429 or the words "rate limit" in the message, in any case, is enough. The
    // hyphenated form does not match.
    EXPECT_TRUE((ApiResponse<int>{429, {}, {}}.isRateLimited()));
    EXPECT_TRUE((ApiResponse<int>{1, QStringLiteral("Rate LIMIT hit"), {}}.isRateLimited()));
    EXPECT_FALSE((ApiResponse<int>{1, QStringLiteral("rate-limit"), {}}.isRateLimited()));
}

TEST(EnvelopeTest, ListReaderTakesTheNamedListOrTheDataItself) {
    const DataReader<int> item = [](const Json& j) -> Result<int> { return j.value("n", 0); };
    const auto reader = listReader<int>(QStringLiteral("orders"), item);
    EXPECT_EQ(*reader(Json::parse(R"({"orders":[{"n":1},{"n":2}]})")), (QList<int>{1, 2}));
    EXPECT_EQ(*reader(Json::parse(R"([{"n":3}])")), (QList<int>{3}));
    // An object without the named list, or data of another type, gives an empty list and no error.
    EXPECT_EQ(*reader(Json::parse(R"({"other":[]})")), QList<int>());
    EXPECT_EQ(*reader(Json::parse(R"("x")")), QList<int>());
    // Calling value() on a number makes the JSON library throw. The reader has to turn that
    // exception into an Error, as callers only look at the result.
    EXPECT_EQ(reader(Json::parse(R"([1])")).error().kind, Error::Kind::Other);
}

TEST(EnvelopeTest, CacheKeys) {
    const Json empty = Json::object(), filled = Json{{"a", 1}};
    // The method is upper-cased, so "get" and "GET" share one entry.
    EXPECT_EQ(cacheKeyFor(QStringLiteral("get"), QStringLiteral("/member"), nullptr), QStringLiteral("GET /member"));
    EXPECT_EQ(cacheKeyFor(QStringLiteral("POST"), QStringLiteral("/public/product"), &empty), QStringLiteral("POST /public/product"));
    // A body with content gets no key, because the key holds only method and path and different
    // bodies would collide. An empty object counts as no content.
    EXPECT_EQ(cacheKeyFor(QStringLiteral("POST"), QStringLiteral("/public/product"), &filled), std::nullopt);
    EXPECT_EQ(cacheKeyFor(QStringLiteral("POST"), QStringLiteral("/member"), nullptr), std::nullopt);
    EXPECT_TRUE(isPerUserKey(QStringLiteral("GET /bonus")));
    EXPECT_FALSE(isPerUserKey(QStringLiteral("GET /public/server")));
}

}  // namespace
}  // namespace qm
