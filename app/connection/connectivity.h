#pragma once

#include "common/result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace qm {

enum class ConnectionKind { Wifi, Ethernet, Mobile, Vpn, Bluetooth, Satellite, Other, None };

// The platform's connectivity query: which kinds of network connection are up, and a
// notification whenever that changes.
class Connectivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A failure when the platform cannot tell.
    virtual QCoro::Task<Result<QList<ConnectionKind>>> check() = 0;

Q_SIGNALS:
    void changed(const QList<qm::ConnectionKind>& kinds);
};

}  // namespace qm
