#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// The discovery's own ring of its last 500 lines, each stamped with the local time; every
// message also goes to the developer log under "NetworkManager".
class DiscoveryLog {
public:
    static constexpr int kCapacity = 500;

    void append(const QString& message);
    void clear() { m_lines.clear(); }
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

}  // namespace qm
