/*
 * Gives rule-set tests a helper wired to real files and a real preferences store in a temporary
 * folder that goes away with the test. Tests put files in the asset or rule directory, call the
 * helper, then read the results back from disk or from the store.
 */
#pragma once

#include "app/connection/rule_set_helper.h"
#include "app/service/key_value_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qm::test {

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing file reads as empty bytes, so a test for absence has to use QFile::exists.
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A rule-set directory, an asset folder and a preferences store, all in a temporary folder.
class RuleSetFixture : public testing::Test {
protected:
    RuleSetFixture() {
        ruleDir = dir.path() + QStringLiteral("/working/rules");
        assetDir = dir.path() + QStringLiteral("/assets/rules");
        QDir().mkpath(ruleDir);
        QDir().mkpath(assetDir);
        store = std::move(*KeyValueStore::open(dir.path() + QStringLiteral("/preferences.sqlite")));
        // The helper gets a bare pointer to the store, which is declared before it and so outlives
        // it.
        helper = std::make_unique<RuleSetHelper>(
            [this]() -> QCoro::Task<std::optional<QString>> {
                ++directoryQueries;
                co_return std::optional<QString>(ruleDir);
            },
            store.get(), assetDir);
    }

    QString rulePath(const QString& name) const { return ruleDir + QLatin1Char('/') + name; }
    void addAsset(const QString& name, const QByteArray& bytes) { writeFile(assetDir + QLatin1Char('/') + name, bytes); }

    QTemporaryDir dir;
    QString ruleDir;
    QString assetDir;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<RuleSetHelper> helper;
    // Counts how often the helper asked for the rule directory.
    int directoryQueries = 0;
};

}  // namespace qm::test
