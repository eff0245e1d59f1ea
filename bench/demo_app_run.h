#pragma once

// The set-up a benchmark needs to run the real `quillmoor` process against an in-process demo
// service: the settings file that points the app at it, and the environment that keeps every
// file of the run in its own folder. The including benchmark defines QM_PACKETRY,
// QM_DIRECT_BUNDLE, QM_SOURCE_DIR and QM_NETEXTD.

#include "tests/fakes/service/fake_service.h"
#include "tests/fakes/service/test_ca.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <utility>

namespace qm::bench {

// Writes the settings and the provider link into `dir` and returns the app's environment.
inline QProcessEnvironment prepareDemoAppRun(const QTemporaryDir& dir, const test::FakeService& service) {
    const auto path = [&dir](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    QFile settings(path("settings.json"));
    settings.open(QIODevice::WriteOnly);
    settings.write(QByteArray::fromStdString(nlohmann::json{{"extra_ca_file", test::testCaFile().toStdString()},
                                                            {"fake_service_address", service.address().toStdString()},
                                                            {"fixed_api_base", service.baseUrl().toString().toStdString()},
                                                            {"server_domain", ""}}
                                                 .dump()));
    settings.close();
    QDir().mkpath(path("providers"));
    QFile::link(QStringLiteral(QM_PACKETRY), path("providers/com.tarbeck.quillmoor.direct.packetry"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, QString> variables[] = {
        {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
        {"QM_SETTINGS_FILE", path("settings.json")},
        {"QM_UI_DRIVER_SOCKET", path("driver.sock")},
        {"HOME", path("home")},
        {"XDG_DATA_HOME", path("home/data")},
        {"XDG_CONFIG_HOME", path("home/config")},
        {"XDG_CACHE_HOME", path("home/cache")},
        {"QM_MAIN_BUNDLE", QStringLiteral(QM_DIRECT_BUNDLE)},
        {"QM_ASSET_DIR", QStringLiteral(QM_SOURCE_DIR)},
        {"QM_NETEXTD", QStringLiteral(QM_NETEXTD)},
        {"QM_NETEXT_SOCKET", path("run/netextd.sock")},
        {"QM_NETEXT_STATE", path("netext")},
        {"QM_NETEXT_PROVIDERS", path("providers")},
        {"QM_NETEXT_AUTO_APPROVE", QStringLiteral("1")},
        {"QM_GROUP_CONTAINERS", path("groups")},
        {"QM_DEFAULTS_DIR", path("defaults")},
        {"QM_STOREKIT_STATE", path("storekit")},
    };
    for (const auto& [name, value] : variables) environment.insert(QString::fromLatin1(name), value);
    environment.remove(QStringLiteral("QM_APP_LIBRARY"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

// The CPU time `pid`'s threads have run, in ms.
inline double runMs(qint64 pid) {
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly)) total += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return total;
}

}  // namespace qm::bench
