/*
 * Starts the app without giving it any input and checks by its log, the service's requests and one
 * captured frame that a first run registers a single guest and paints the dashboard.
 */
#include "tests/e2e/app_road_fixture.h"

namespace qm::test {
namespace {

using ShellRoadTest = AppRoadFixture;

TEST_F(ShellRoadTest, GuestReachesTheDashboardThroughTheLanding) {
    start();

    ASSERT_TRUE(waitForLine(QStringLiteral("dashboard first frame"))) << log.toStdString();
    // Needs no wait: the landing precedes the dashboard, whose line is already in the log.
    EXPECT_TRUE(log.contains(QStringLiteral("landing first frame")));
    ASSERT_TRUE(waitForLine(QStringLiteral("Guest account created silently"))) << log.toStdString();
    EXPECT_FALSE(service.requestsTo({"POST", "/v1/bootstrap"}).empty()) << "the bootstrap was never fetched";
    EXPECT_EQ(service.requestsTo({"POST", "/v1/auth/register"}).size(), 1u) << "one silent guest registration";
    const QImage shot = frameAfter(QDateTime::currentDateTime().addSecs(-1), QStringLiteral("e2e_shell_dashboard.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_FALSE(isBlank(shot));
    EXPECT_EQ(app.state(), QProcess::Running) << log.toStdString();
}

}  // namespace
}  // namespace qm::test
