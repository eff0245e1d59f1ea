#pragma once

#include <QObject>
#include <QStringList>

namespace qm::foundation {

// Opens system addresses. There is no settings application to open on Linux, so an address is
// recorded and logged instead; tests read what was opened.
class Workspace : public QObject {
    Q_OBJECT
public:
    static Workspace& shared();

    bool openAddress(const QString& address);
    QStringList openedAddresses() const { return m_opened; }

Q_SIGNALS:
    void addressOpened(const QString& address);

private:
    QStringList m_opened;
};

}  // namespace qm::foundation
