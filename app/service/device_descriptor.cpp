/*
 * Gathers facts about this computer and formats them as the device descriptor. deviceDescriptor
 * does the system queries and describeDevice only formats, so the rules can be exercised with
 * made-up facts. Blank answers are turned into none on the way in, which lets the formatter treat
 * them like failed queries.
 */
#include "app/service/device_descriptor.h"

#include "app/service/model_json.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace qm {
namespace {

std::optional<QString> firstLineOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Reads at most 256 bytes, and a first line holding only blanks counts as no answer.
    const QString line = QString::fromUtf8(file.readLine(256)).trimmed();
    if (line.isEmpty()) return std::nullopt;
    return line;
}

std::optional<QString> nonEmpty(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text.trimmed();
}

Json fallback() { return Json{{"name", "Unknown Device"}, {"serial", "unknown"}, {"system", "unknown"}}; }

}  // namespace

Json describeDevice(const MachineFacts& facts) {
    if (!facts.productName || !facts.kernelName || !facts.kernelVersion) return fallback();
    static const QRegularExpression majorMinor(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const auto version = majorMinor.match(*facts.kernelVersion);
    // Only the leading numbers matter: "Linux" with "6.8.0-45-generic" gives "linux 6.8", while a
    // version without major.minor at its start gives the whole fall-back.
    if (!version.hasMatch()) return fallback();
    const QString system = facts.kernelName->toLower() + QLatin1Char(' ') + QString::number(version.captured(1).toLongLong()) +
                           QLatin1Char('.') + QString::number(version.captured(2).toLongLong());
    return Json{{"name", model::str(*facts.productName)},
                {"serial", model::str(facts.machineId.value_or(QStringLiteral("unknown")))},
                {"system", model::str(system)}};
}

Json deviceDescriptor() {
    MachineFacts facts;
    facts.productName = firstLineOf(QStringLiteral("/sys/class/dmi/id/product_name"));
    facts.machineId = firstLineOf(QStringLiteral("/etc/machine-id"));
    // Qt's own id is asked for only when the file gave none, so the file's id takes precedence.
    if (!facts.machineId) facts.machineId = nonEmpty(QString::fromLatin1(QSysInfo::machineUniqueId()));
    facts.kernelName = nonEmpty(QSysInfo::kernelType());
    facts.kernelVersion = nonEmpty(QSysInfo::kernelVersion());
    return describeDevice(facts);
}

bool isEmailLike(const QString& text) { return text.contains(QLatin1Char('@')); }

}  // namespace qm
