#pragma once

#include "common/async.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>

namespace qm {

// A completion that hands its value to `outcome` on the main thread, wherever the platform
// calls it from, so whoever awaits the outcome touches its state there only.
template <typename T>
std::function<void(T)> completeOnMainThread(Shared<T> outcome) {
    return [outcome](T value) {
        QCoreApplication* application = QCoreApplication::instance();
        if (QThread::currentThread() == application->thread()) {
            outcome.complete(std::move(value));
            return;
        }
        QMetaObject::invokeMethod(application, [outcome, value = std::move(value)]() mutable { outcome.complete(std::move(value)); },
                                  Qt::QueuedConnection);
    };
}

}  // namespace qm
