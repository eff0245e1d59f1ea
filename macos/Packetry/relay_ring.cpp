/*
 * Keeps a bounded run of numbered lines and cuts out the part a reader lacks. Dropping the front
 * line raises m_base, so the others keep their numbers.
 */
#include "macos/Packetry/relay_ring.h"

namespace qm::packetry {

void RelayRing::append(const QString& line) {
    if (!m_enabled) return;
    m_lines.push_back(line);
    while (m_lines.size() > kCapacity) {
        m_lines.pop_front();
        ++m_base;
    }
}

RelaySlice RelayRing::since(qint64 cursor) const {
    const auto count = static_cast<qint64>(m_lines.size());
    RelaySlice slice{m_base + count, {}};
    // Compared without subtracting first, so no cursor can overflow.
    const bool behind = cursor < m_base;
    const bool fromElsewhere = cursor > slice.next;
    // With base 10 and 5 lines, cursor 12 skips 2, 15 yields none, and 9 or 16 yields all 5.
    const qint64 offset = behind || fromElsewhere ? 0 : cursor - m_base;
    for (auto it = m_lines.begin() + offset; it != m_lines.end(); ++it) slice.lines.append(*it);
    return slice;
}

}  // namespace qm::packetry
