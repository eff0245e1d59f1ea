#include "app/service/pooled_http_client.h"
#include "app/service/trusted_roots.h"
#include "common/build_settings.h"
#include "tests/fakes/service/fake_service_fixture.h"
#include "tests/fakes/service/test_ca.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The system's trust store takes long enough to read to hold up the first frame, so it is
// read on a worker; these run in a process of their own, where nothing has read it yet.
namespace qm::test {
namespace {

using namespace std::chrono_literals;

class TrustedRootsTest : public FakeServiceFixture {
protected:
    // The build settings name the test CA as the extra CA, or none.
    void useExtraCa(bool extra) {
        const QString path = m_dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(extra ? QStringLiteral(R"({"extra_ca_file": "%1"})").arg(testCaFile()).toUtf8() : QByteArray("{}"));
        file.close();
        qputenv("QM_SETTINGS_FILE", path.toUtf8());
        reloadBuildSettingsForTest();
    }

    ~TrustedRootsTest() override {
        qunsetenv("QM_SETTINGS_FILE");
        reloadBuildSettingsForTest();
    }

    QTemporaryDir m_dir;
};

TEST_F(TrustedRootsTest, ReadOffTheUiThreadAndTheFirstRequestVerifiesWithTheExtraCa) {
    useExtraCa(true);
    const Shared<void> loaded = trustedRootsLoaded();
    EXPECT_FALSE(loaded.isDone()) << "read on the UI thread, holding it up";
    service.on(Route{"GET", QStringLiteral("/v1/member")}, FakeService::json(0, QStringLiteral("ok")));
    PooledHttpClient client;
    HttpRequest request;
    request.url = QUrl(service.baseUrl().toString() + QStringLiteral("/member"));
    const auto exchange = QCoro::waitFor(client.send(request, 10s));
    ASSERT_TRUE(exchange.answer) << exchange.failure.message.toStdString();
    EXPECT_EQ(exchange.answer->status, 200);
    EXPECT_TRUE(loaded.isDone());
    const auto roots = trustedRootsWithExtraCa();
    EXPECT_TRUE(roots.contains(testCaCertificate()));
    EXPECT_EQ(roots.size(), QSslConfiguration::systemCaCertificates().size() + 1) << "the system's roots join the extra CA";
}

TEST_F(TrustedRootsTest, WithoutAnExtraCaNothingIsReadAndQtsOwnRootsApply) {
    useExtraCa(false);
    EXPECT_TRUE(trustedRootsLoaded().isDone());
    EXPECT_TRUE(trustedRootsWithExtraCa().isEmpty());
    useExtraCa(true);
    const auto roots = trustedRootsWithExtraCa();
    EXPECT_TRUE(roots.contains(testCaCertificate())) << "a new extra CA is read again, waited for when asked at once";
}

}  // namespace
}  // namespace qm::test
