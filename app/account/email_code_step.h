#pragma once

#include <QObject>
#include <QString>

namespace qm {

class ResendCountdown;

// What the e-mailed code step of registration and account deletion knows across rebuilds of
// its panel: the error under the code and the wait before the code may be sent again.
class EmailCodeStep : public QObject {
    Q_OBJECT
public:
    explicit EmailCodeStep(QObject* parent = nullptr);

    const QString& error() const { return m_error; }
    void setError(const QString& error);
    // Seconds before a resend; below 1 one may be asked for.
    int countdown() const;
    // A code went out: the wait starts again.
    void codeSent();

Q_SIGNALS:
    void changed();

private:
    QString m_error;
    ResendCountdown* m_countdown;
};

}  // namespace qm
