#pragma once

#include <QString>
#include <QStringList>

#include <deque>

namespace qm::packetry {

// What an asker of the log relay gets: the number the next line will get, and the lines it has
// not seen yet (or every retained line when its cursor belongs to lines already dropped or to
// another run of the extension).
struct RelaySlice {
    qint64 next = 0;
    QStringList lines;
    bool operator==(const RelaySlice&) const = default;
};

// The newest lines of the log, numbered from 0 per process; `base` is the number of the oldest
// retained line, which is also how many lines were dropped. Takes lines only once enabled.
// Not locked: its owner holds the lock.
class RelayRing {
public:
    static constexpr int kCapacity = 3000;

    void enable() { m_enabled = true; }
    bool isEnabled() const { return m_enabled; }
    void append(const QString& line);
    RelaySlice since(qint64 cursor) const;
    qint64 base() const { return m_base; }

private:
    bool m_enabled = false;
    std::deque<QString> m_lines;
    qint64 m_base = 0;
};

}  // namespace qm::packetry
