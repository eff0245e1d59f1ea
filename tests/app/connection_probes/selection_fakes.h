/*
 * Gives tests a tunnel, a settings store and a network check whose state they set by hand. The
 * setters write the state first and emit changed() after it, so a slot that reads the object back
 * sees the new values.
 */
#pragma once

#include "app/connection/connectivity.h"
#include "common/tunnel_status.h"

#include <QObject>
#include <QString>

#include <optional>

namespace qm::test {

// Stand-ins for the tunnel provider and the settings store: state and a changed() signal.
class FakeTunnel : public QObject {
    Q_OBJECT
public:
    TunnelStatus status = TunnelStatus::stopped;
    bool busy = false;

    // Emits even when the values are the same as before.
    void set(TunnelStatus newStatus, bool newBusy = false) {
        status = newStatus;
        busy = newBusy;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();
};

class FakeSettings : public QObject {
    Q_OBJECT
public:
    std::optional<QString> storedConfig;
    std::optional<QString> selectedZone;

    void store(const QString& config) {
        storedConfig = config;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();
};

class FakeConnectivity : public Connectivity {
    Q_OBJECT
public:
    QList<ConnectionKind> kinds{ConnectionKind::wifi};

    // Does not suspend, so it answers with the kinds held when it runs.
    QCoro::Task<Result<QList<ConnectionKind>>> check() override { co_return kinds; }

    void report(QList<ConnectionKind> now) {
        kinds = std::move(now);
        Q_EMIT changed(kinds);
    }
};

}  // namespace qm::test
