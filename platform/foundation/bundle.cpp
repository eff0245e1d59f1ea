/*
 * Reads a bundle's Contents/Info.json into a map and answers questions from that copy. main() and
 * at() both go through readInfo(), once per call, so a Bundle does not notice later changes of the
 * file.
 */
#include "platform/foundation/bundle.h"

#include "common/json.h"
#include "platform/foundation/variant_json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm::foundation {

namespace {

std::optional<QVariantMap> readInfo(const QString& bundlePath) {
    QFile file(Bundle::infoFilePath(bundlePath));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto json = parseJson(file.readAll());
    if (!json || !json->is_object()) return std::nullopt;
    return mapFromJson(*json);
}

QString mainBundlePath() {
    const QString fromEnvironment = qEnvironmentVariable("QM_MAIN_BUNDLE");
    if (!fromEnvironment.isEmpty()) return QDir::cleanPath(fromEnvironment);
    const QString programDir = QCoreApplication::applicationDirPath();
    // Two levels up from the program: /opt/X.app/Contents/MacOS gives /opt/X.app.
    if (programDir.endsWith(QLatin1String("/Contents/MacOS"))) return QDir::cleanPath(programDir + QLatin1String("/../.."));
    return {};
}

}  // namespace

Bundle Bundle::main() {
    const QString path = mainBundlePath();
    if (path.isEmpty()) return Bundle({}, {});
    // Unlike at(), a missing or malformed info file still gives a bundle here: it keeps its path,
    // so resourcesPath() works, but has no keys.
    return Bundle(path, readInfo(path).value_or(QVariantMap{}));
}

std::optional<Bundle> Bundle::at(const QString& path) {
    auto info = readInfo(path);
    if (!info) return std::nullopt;
    return Bundle(QDir::cleanPath(path), std::move(*info));
}

QString Bundle::fileName() const { return QFileInfo(m_path).fileName(); }

QString Bundle::resourcesPath() const {
    return m_path.isEmpty() ? QString() : m_path + QLatin1String("/Contents/Resources");
}

QString Bundle::identifier() const {
    const QVariant value = infoValue(QStringLiteral("CFBundleIdentifier"));
    // The type is checked first because toString() would also turn a number into text.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QVariant Bundle::infoValue(const QString& key) const { return m_info.value(key); }

QString Bundle::infoFilePath(const QString& bundlePath) { return bundlePath + QLatin1String("/Contents/Info.json"); }

}  // namespace qm::foundation
