#include "app/community/ticket_unread_rules.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

const TicketLastSeen kNone;

Json answered(Json responses) {
    return Json{{"id", 7}, {"status", "admin_responded"}, {"responses", std::move(responses)}};
}

Json staffAt(const char* time) { return Json{{"from", "support"}, {"time", time}, {"txt", "On it."}}; }

struct UnreadCase {
    const char* name;
    Json ticket;
    TicketLastSeen lastSeen;
    bool unread;
};

const UnreadCase kUnreadCases[] = {
    {"AnsweredAndNeverSeen", answered(Json::array({staffAt("2025-03-01T10:00:00Z")})), kNone, true},
    {"SeenAtTheLatestReply", answered(Json::array({staffAt("2025-03-01T10:00:00Z")})), {{"7", "2025-03-01T10:00:00Z"}}, false},
    {"SeenOneSecondBefore", answered(Json::array({staffAt("2025-03-01T10:00:00Z")})), {{"7", "2025-03-01T09:59:59Z"}}, true},
    {"SeenTimeWithoutZoneIsUtc", answered(Json::array({staffAt("2025-03-01T10:00:00Z")})), {{"7", "2025-03-01T10:00:00"}}, false},
    {"UnreadableSeenTimeCountsAsNeverSeen", answered(Json::array({staffAt("2025-03-01T10:00:00Z")})), {{"7", "soon"}}, true},
    {"StatusInAnyCase", Json{{"id", 7}, {"status", "Admin_Responded"}, {"responses", Json::array({staffAt("2025-03-01T10:00:00Z")})}},
     {{"7", "2025-03-01T09:00:00Z"}}, true},
    {"OpenIsNeverUnread", Json{{"id", 7}, {"status", "open"}, {"responses", Json::array({staffAt("2025-03-01T10:00:00Z")})}}, kNone, false},
    {"NoIdIsNeverUnread", Json{{"status", "admin_responded"}, {"responses", Json::array({staffAt("2025-03-01T10:00:00Z")})}}, kNone, false},
    {"OnlyUserRepliesAfterSeen", answered(Json::array({Json{{"from", "user"}, {"time", "2025-03-02T10:00:00Z"}}})),
     {{"7", "2025-03-01T00:00:00Z"}}, false},
    // "User" in another case is not the user's own mark: it shows as staff but is no staff reply.
    {"CapitalisedUserIsNoStaffReply", answered(Json::array({Json{{"from", "User"}, {"time", "2025-03-02T10:00:00Z"}}})),
     {{"7", "2025-03-01T00:00:00Z"}}, false},
    {"MissingFromIsTheUser", answered(Json::array({Json{{"time", "2025-03-02T10:00:00Z"}}})), {{"7", "2025-03-01T00:00:00Z"}}, false},
    {"UnreadableReplyTimesAreSkipped",
     answered(Json::array({staffAt("2025-03-01T10:00:00Z"), staffAt("yesterday")})), {{"7", "2025-03-01T10:00:00Z"}}, false},
    {"LatestOfSeveralReplies",
     answered(Json::array({staffAt("2025-03-03T10:00:00Z"), staffAt("2025-03-01T10:00:00Z")})), {{"7", "2025-03-02T10:00:00Z"}}, true},
    {"ResponsesAsJsonText", answered(Json(R"([{"from":"support","time":"2025-03-01T10:00:00Z","txt":"x"}])")),
     {{"7", "2025-03-01T09:00:00Z"}}, true},
    {"ResponsesTextThatIsNoJson", answered(Json("not json")), {{"7", "2025-03-01T09:00:00Z"}}, false},
    {"NoTicketMap", Json::array(), kNone, false},
};

class TicketUnreadTest : public testing::TestWithParam<UnreadCase> {};

TEST_P(TicketUnreadTest, DecidesUnread) {
    const auto& c = GetParam();
    EXPECT_EQ(isTicketUnread(c.ticket, c.lastSeen), c.unread);
}

INSTANTIATE_TEST_SUITE_P(Rules, TicketUnreadTest, testing::ValuesIn(kUnreadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnyTicketUnread, StopsAtTheFirstUnreadAndAnswersNoForNothing) {
    const Json unread = answered(Json::array({staffAt("2025-03-01T10:00:00Z")}));
    const Json read = Json{{"id", 8}, {"status", "open"}};
    EXPECT_FALSE(anyTicketUnread(std::nullopt, kNone));
    EXPECT_FALSE(anyTicketUnread(Json::array(), kNone));
    EXPECT_FALSE(anyTicketUnread(Json::object(), kNone));
    EXPECT_FALSE(anyTicketUnread(Json::array({read, read}), kNone));
    EXPECT_TRUE(anyTicketUnread(Json::array({read, unread}), kNone));
}

TEST(ParseTicketResponses, KeepsMapsFromAListOrItsText) {
    const Json ticket{{"responses", Json::array({Json{{"txt", "a"}}, 3, Json{{"txt", "b"}}})}};
    const auto fromList = parseTicketResponses(ticket);
    ASSERT_EQ(fromList.size(), 2);
    EXPECT_EQ(fromList[1]["txt"], "b");
    EXPECT_EQ(parseTicketResponses(Json{{"responses", R"([{"txt":"a"},"x"])"}}).size(), 1);
    EXPECT_TRUE(parseTicketResponses(Json{{"responses", "   "}}).isEmpty());
    EXPECT_TRUE(parseTicketResponses(Json{{"responses", R"({"txt":"a"})"}}).isEmpty());
    EXPECT_TRUE(parseTicketResponses(Json{{"responses", 5}}).isEmpty());
    EXPECT_EQ(ticketIdText(Json{{"id", 12}}), "12");
    EXPECT_EQ(ticketIdText(Json::object()), "");
}

}  // namespace
}  // namespace qm
