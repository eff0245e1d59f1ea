/*
 * Checks how build settings are read from a JSON file named by the environment variable
 * QM_SETTINGS_FILE. Most tests write a file, point the variable at it, force a reload and compare
 * the result with a default-constructed BuildSettings, while a log capture shows which problems
 * were reported. The last test calls the reader directly, without file or variable.
 */
#include "common/build_settings.h"
#include "common/log.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class BuildSettingsTest : public testing::Test {
protected:
    ~BuildSettingsTest() override {
        // The variable goes first, since the reload reads it again. Both are process-wide and
        // would otherwise carry over into later tests.
        qunsetenv("QM_SETTINGS_FILE");
        qm::reloadBuildSettingsForTest();
    }
    const qm::BuildSettings& loadFrom(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the content to disk; a reload before that could read an incomplete file.
        file.close();
        qputenv("QM_SETTINGS_FILE", path.toUtf8());
        qm::reloadBuildSettingsForTest();
        return qm::buildSettings();
    }

    QTemporaryDir dir;
    qm::log::Capture capture;
};

TEST_F(BuildSettingsTest, FileOverridesTheKeysItNames) {
    const auto& settings = loadFrom(R"({"fixed_api_base": "https://api.demo.test/v1",
                                        "fake_service_address": "127.0.0.1:8443", "unknown": 1})");
    EXPECT_EQ(settings.fixedApiBase, "https://api.demo.test/v1");
    EXPECT_EQ(settings.fakeServiceAddress, "127.0.0.1:8443");
    // A key missing from the file keeps its default, and the unknown key is passed over without a
    // log line.
    EXPECT_EQ(settings.extraCaFile, qm::BuildSettings{}.extraCaFile);
    EXPECT_TRUE(capture.lines().isEmpty());
}

TEST_F(BuildSettingsTest, BadValuesKeepTheirDefaultsAndAreLogged) {
    // Bad values are handled key by key: the number is refused with one log line, while the valid
    // path beside it is still taken.
    const auto& settings = loadFrom(R"({"fixed_api_base": 5, "extra_ca_file": "/tmp/ca.pem"})");
    EXPECT_EQ(settings.fixedApiBase, qm::BuildSettings{}.fixedApiBase);
    EXPECT_EQ(settings.extraCaFile, "/tmp/ca.pem");
    EXPECT_EQ(capture.lines(), QStringList{"[BuildSettings] \"fixed_api_base\" should be a text, not an integer"});
}

TEST_F(BuildSettingsTest, UnreadableFilesKeepAllDefaults) {
    for (const QByteArray& content : {QByteArray("not json"), QByteArray("[1, 2]")}) {
        const auto& settings = loadFrom(content);
        EXPECT_TRUE(settings.fixedApiBase.isEmpty());
        EXPECT_TRUE(settings.extraCaFile.isEmpty());
    }
    // Does not go through loadFrom, which would create the file. The capture spans the whole test,
    // so the three lines are one for each unreadable source: broken JSON, an array and a missing
    // file.
    qputenv("QM_SETTINGS_FILE", dir.filePath(QStringLiteral("missing.json")).toUtf8());
    qm::reloadBuildSettingsForTest();
    EXPECT_TRUE(qm::buildSettings().fakeServiceAddress.isEmpty());
    EXPECT_EQ(capture.lines().size(), 3);
}

TEST_F(BuildSettingsTest, ReaderRefusesAnythingButAnObject) {
    // The last two are valid JSON, but their top level is not an object.
    for (const char* content : {"", "not json", "[1, 2]", "\"x\""}) EXPECT_FALSE(qm::readBuildSettings(content)) << content;
    const auto read = qm::readBuildSettings(R"({"room_id": "r-1", "mirrors": null})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->roomId, "r-1");
    // A null leaves the field at its default, just as if the key were absent.
    EXPECT_EQ(read->mirrors, qm::BuildSettings{}.mirrors);
}

}  // namespace
