#pragma once

#include "app/service/discovery_rules.h"
#include "common/result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace qm {

// The kinds of network connection that are up, as the platform reports them: an empty list
// never comes out; no connection reads as {none}. Tests install their own.
class Connectivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A failure when the platform cannot tell.
    virtual QCoro::Task<Result<QList<ConnectionKind>>> check() = 0;

    // The one source of the run: the platform's, made on first use, unless a test installed one.
    static Connectivity& instance();
    // nullptr restores the platform's.
    static void setInstance(Connectivity* connectivity);

Q_SIGNALS:
    // Every report of the platform, also one that repeats the kinds before it.
    void changed(const QList<qm::ConnectionKind>& kinds);
};

}  // namespace qm
