/*
 * Pins the results of the helpers that turn a referral code into links, share text, file names and
 * a count of bonus days. The table-driven suites make one named test of each row, and the plain
 * tests cover helpers whose arguments don't fit a table. Rows hold plain UTF-8 text that the test
 * bodies convert, so accented input can stand in a table as it is.
 */
#include "app/community/referral_links.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

const QString kRoot = QStringLiteral("https://quillmoor.example");

// `name` becomes the last part of the test's name, so within a table it must be unique and hold
// only letters, digits and underscores.
struct SiteCase {
    const char* name;
    const char* code;
    const char* root;
    const char* expected;
};

// The root loses its empty path segments before "r" and the code are added: ".../en/" gives
// ".../en/r/AB12". The code is trimmed and then encoded as a single segment, so "a/b c?" becomes
// "a%2Fb%20c%3F" and cannot add path levels or a query. A blank code or the "..." shown while
// loading leads to the bare root.
const SiteCase kSiteCases[] = {
    {"valid", "AB12", "https://quillmoor.example", "https://quillmoor.example/r/AB12"},
    {"blanksAroundAreTrimmed", "  AB12 ", "https://quillmoor.example", "https://quillmoor.example/r/AB12"},
    {"emptySegmentsOfRootDropped", "AB12", "https://quillmoor.example//", "https://quillmoor.example/r/AB12"},
    {"rootPathKept", "AB12", "https://quillmoor.example/en/", "https://quillmoor.example/en/r/AB12"},
    {"codeEncodedAsOneSegment", "a/b c?", "https://quillmoor.example", "https://quillmoor.example/r/a%2Fb%20c%3F"},
    {"loadingGivesRoot", "...", "https://quillmoor.example", "https://quillmoor.example"},
    {"blankGivesRoot", "   ", "https://quillmoor.example/", "https://quillmoor.example"},
};

class SiteLinkTest : public testing::TestWithParam<SiteCase> {};

TEST_P(SiteLinkTest, BuildsTheSiteLink) {
    const auto& c = GetParam();
    EXPECT_EQ(buildReferralSiteLink(QString::fromUtf8(c.code), QString::fromUtf8(c.root)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Links, SiteLinkTest, testing::ValuesIn(kSiteCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShortCase {
    const char* name;
    const char* code;
    const char* domain;
    const char* expected;
};

// The domain is trimmed, put in lower case and cut down to its host, and the link is https even
// where http was given. A port or a user part is not cut away but voids the domain, and the result
// is then empty. Unlike the site link, a loading or empty code gives an empty text here, not a
// root.
const ShortCase kShortCases[] = {
    {"bareHost", "AB12", "go.quillmoor.example", "https://go.quillmoor.example/18978220/AB12"},
    {"capitalsBlanksSchemeAndPath", " AB12 ", "  HTTPS://Go.Quillmoor.Example/some/path?x=1#f ",
     "https://go.quillmoor.example/18978220/AB12"},
    {"plainHttpScheme", "AB12", "http://go.quillmoor.example", "https://go.quillmoor.example/18978220/AB12"},
    {"queryOnly", "AB12", "go.quillmoor.example?x", "https://go.quillmoor.example/18978220/AB12"},
    {"schemeOnlyStripsToNothing", "AB12", "https://", ""},
    {"pathOnlyStripsToNothing", "AB12", "/x", ""},
    {"portIsNoHost", "AB12", "go.quillmoor.example:8443", ""},
    {"credentialsAreNoHost", "AB12", "user@go.quillmoor.example", ""},
    {"loadingCode", "...", "go.quillmoor.example", ""},
    {"emptyCode", "", "go.quillmoor.example", ""},
};

class ShortLinkTest : public testing::TestWithParam<ShortCase> {};

TEST_P(ShortLinkTest, BuildsTheShortLink) {
    const auto& c = GetParam();
    EXPECT_EQ(buildReferralShortLink(QString::fromUtf8(c.code), QString::fromUtf8(c.domain)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Links, ShortLinkTest, testing::ValuesIn(kShortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The entry found comes back trimmed, and a list with nothing usable gives nullopt, not an empty
// text.
TEST(ReferralLinksTest, FirstDomainSkipsBlankEntries) {
    EXPECT_EQ(firstReferralDomain({QString(), QStringLiteral("  "), QStringLiteral(" a.example "), QStringLiteral("b.example")}),
              QStringLiteral("a.example"));
    EXPECT_EQ(firstReferralDomain({}), std::nullopt);
    EXPECT_EQ(firstReferralDomain({QStringLiteral(" ")}), std::nullopt);
}

// The short link on the configured domain comes first, then the site link when no domain is
// usable. A code that is still loading gives the bare root even though a domain is there.
TEST(ReferralLinksTest, PosterLinkFallsBackToTheSiteLink) {
    const QString code = QStringLiteral("AB12");
    EXPECT_EQ(referralPosterLink(code, kRoot, {QStringLiteral("go.example")}), QStringLiteral("https://go.example/18978220/AB12"));
    EXPECT_EQ(referralPosterLink(code, kRoot, {}), QStringLiteral("https://quillmoor.example/r/AB12"));
    EXPECT_EQ(referralPosterLink(code, kRoot, {QStringLiteral("https://")}), QStringLiteral("https://quillmoor.example/r/AB12"))
        << "a domain that cleans to nothing must not leave the QR code empty";
    EXPECT_EQ(referralPosterLink(QStringLiteral("..."), kRoot, {QStringLiteral("go.example")}), kRoot);
}

// The code is not trimmed here: the separating space and the code's own leading one make two
// spaces before "AB".
TEST(ReferralLinksTest, ShareTextShowsTheCodeAsGiven) {
    EXPECT_EQ(referralLinkShareText(QStringLiteral("Referral Code:"), QStringLiteral(" AB "), QStringLiteral("https://x/r/AB")),
              QStringLiteral("Referral Code:  AB \nhttps://x/r/AB"));
}

struct FileCase {
    const char* name;
    const char* code;
    const char* fileName;
};

// ASCII letters, digits, "_" and "-" survive and the rest is dropped, which leaves no separator or
// dot that could change the folder. The code part stops at 32 characters: the 36 given in "capped"
// end after 26 letters and "012345". A code with nothing left still gives a valid name.
const FileCase kFileCases[] = {
    {"plain", "AB12_x-y", "quillmoor_referral_AB12_x-y.png"},
    {"pathTraversal", "../x/y", "quillmoor_referral_xy.png"},
    {"absolutePath", "/etc/passwd", "quillmoor_referral_etcpasswd.png"},
    {"blanksAndDots", " A.B ", "quillmoor_referral_AB.png"},
    {"nonAscii", "Zürich", "quillmoor_referral_Zrich.png"},
    {"capped", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "quillmoor_referral_ABCDEFGHIJKLMNOPQRSTUVWXYZ012345.png"},
    {"loading", "...", "quillmoor_referral_.png"},
};

class PosterFileNameTest : public testing::TestWithParam<FileCase> {};

TEST_P(PosterFileNameTest, KeepsOnlySafeCharacters) {
    const auto& c = GetParam();
    EXPECT_EQ(posterFileName(QString::fromUtf8(c.code)), QString::fromUtf8(c.fileName));
}

INSTANTIATE_TEST_SUITE_P(Names, PosterFileNameTest, testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReferralLinksTest, GalleryNameHasNoExtensionAndNoPath) {
    EXPECT_EQ(posterGalleryName(QStringLiteral("../x/y"), 1700000000123), QStringLiteral("quillmoor_referral_xy_1700000000123"));
}

// The entry is found by its name, and entries that are not objects are passed over. A missing
// entry, missing days or days given as text fall back to 1, while a real 0 is kept. Fractions stay
// until posterWholeDays() cuts them, 2.7 to 2.
TEST(ReferralLinksTest, PosterBonusDaysComeFromTheReferBonus) {
    using J = Json;
    EXPECT_EQ(posterBonusDays(J::array({{{"name", "share_bonus"}, {"days", 3}}, {{"name", "refer_bonus"}, {"days", 2.7}}})), 2.7);
    EXPECT_EQ(posterBonusDays(J::array({{{"name", "share_bonus"}, {"days", 3}}})), 1);
    EXPECT_EQ(posterBonusDays(J::array({{{"name", "refer_bonus"}}})), 1);
    EXPECT_EQ(posterBonusDays(J::array({{{"name", "refer_bonus"}, {"days", "7"}}})), 1);
    EXPECT_EQ(posterBonusDays(J::array({"refer_bonus", {{"name", "refer_bonus"}, {"days", 0}}})), 0);
    EXPECT_EQ(posterBonusDays(J::array()), 1);
    EXPECT_EQ(posterWholeDays(2.7), 2);
    EXPECT_EQ(posterWholeDays(1e300), 0) << "beyond any whole number, not an overflow";
}

}  // namespace
}  // namespace qm
