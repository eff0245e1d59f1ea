#include "tests/e2e/app_road_fixture.h"

namespace qm::test {
namespace {

using ShellRoadTest = AppRoadFixture;

TEST_F(ShellRoadTest, GuestReachesTheDashboardAndARefusedConfigShowsOneSessionNotice) {
    // The stored sign-in is refused when the dashboard fetches the engine configuration.
    service.on({"POST", "/v1/member"}, FakeService::json(401, QStringLiteral("Token expired")).withStatus(401));
    start();

    ASSERT_TRUE(waitForLine(QStringLiteral("dashboard first frame"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("landing first frame")));
    EXPECT_TRUE(log.contains(QStringLiteral("Guest account created silently"))) << log.toStdString();
    EXPECT_FALSE(service.requestsTo({"POST", "/v1/bootstrap"}).empty()) << "the bootstrap was never fetched";
    EXPECT_EQ(service.requestsTo({"POST", "/v1/auth/register"}).size(), 1u) << "one silent guest registration";

    ASSERT_TRUE(waitForLine(QStringLiteral("session notice shown"))) << log.toStdString();
    EXPECT_GE(service.requestsTo({"POST", "/v1/member"}).size(), 1u);
    const QImage shot = frameAfter(QDateTime::currentDateTime(), QStringLiteral("e2e_shell_notice.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_FALSE(isBlank(shot));

    // Later refusals while the notice is up must not stack a second one.
    QTest::qWait(1'000);
    EXPECT_EQ(log.count(QStringLiteral("session notice shown")), 1) << log.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running) << log.toStdString();
}

}  // namespace
}  // namespace qm::test
