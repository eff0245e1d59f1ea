#include "platform/toolkit/ui/view_result.h"

#include <QCoreApplication>

namespace qm::ui {

void completeLater(const ViewResult& result, QVariant value) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [result, value = std::move(value)] { result.complete(value); },
        Qt::QueuedConnection);
}

QCoro::Task<QVariant> awaitResult(ViewResult result) { co_return co_await result; }

}  // namespace qm::ui
