#pragma once

#include "common/build_settings.h"
#include "tests/fakes/service/test_ca.h"

#include <QFile>
#include <QTemporaryDir>

namespace qm::test {

// Makes probes trust the test CA, as a local run does through the build settings file.
class TrustTestCaForProbes {
public:
    TrustTestCaForProbes() {
        const QString path = m_dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral(R"({"extra_ca_file": "%1"})").arg(testCaFile()).toUtf8());
        file.close();
        qputenv("QM_SETTINGS_FILE", path.toUtf8());
        reloadBuildSettingsForTest();
    }
    ~TrustTestCaForProbes() {
        qunsetenv("QM_SETTINGS_FILE");
        reloadBuildSettingsForTest();
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace qm::test
