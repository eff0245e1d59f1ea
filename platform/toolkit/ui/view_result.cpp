#include "platform/toolkit/ui/view_result.h"

#include <QCoreApplication>

namespace qm::ui {

void completeLater(const ViewResult& result, QVariant value) {
    // Without an application there is no event loop left to deliver it.
    if (auto* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, [result, value = std::move(value)] { result.complete(value); },
                                  Qt::QueuedConnection);
    }
}

QCoro::Task<QVariant> awaitResult(ViewResult result) { co_return co_await result; }

}  // namespace qm::ui
