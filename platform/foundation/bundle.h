#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace qm::foundation {

// A bundle laid out as on the desktop platform we mirror: <bundle>/Contents/Info.json holds the
// info keys, <bundle>/Contents/Resources the resources, <bundle>/Contents/MacOS the program.
class Bundle {
public:
    // The bundle of the running program: $QM_MAIN_BUNDLE when set, else the bundle around the
    // executable's folder when that is Contents/MacOS. Without either it has no path and no keys.
    static Bundle main();
    // The bundle at `path`; nullopt when its info file is missing or not a JSON object.
    static std::optional<Bundle> at(const QString& path);

    QString path() const { return m_path; }
    QString fileName() const;        // last component of the path, such as "Quillmoor.app"
    QString resourcesPath() const;   // empty without a path
    QString identifier() const;      // "CFBundleIdentifier" when it is a text, else empty
    QVariant infoValue(const QString& key) const;  // invalid when missing
    const QVariantMap& info() const { return m_info; }

    static QString infoFilePath(const QString& bundlePath);

private:
    Bundle(QString path, QVariantMap info) : m_path(std::move(path)), m_info(std::move(info)) {}
    QString m_path;
    QVariantMap m_info;
};

}  // namespace qm::foundation
