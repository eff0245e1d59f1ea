#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>

#include <memory>

namespace qm::ui {

// The value a sheet, dialog or pushed page ends with. Held by shared pointer, so an awaiter
// still gets the value after the view that completed it is gone. Completes once.
class OneShotResult : public QObject {
    Q_OBJECT
public:
    void complete(const QVariant& value);
    bool isDone() const { return m_done; }

    static QCoro::Task<QVariant> wait(std::shared_ptr<OneShotResult> result);

Q_SIGNALS:
    void completed(const QVariant& value);

private:
    bool m_done = false;
    QVariant m_value;
};

}  // namespace qm::ui
