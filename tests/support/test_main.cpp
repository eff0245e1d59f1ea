#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Widgets are tested headless; the platform can still be overridden from outside.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int status = RUN_ALL_TESTS();
    // Work a last test left queued (a decode on a worker, an awaiter resumed after its view
    // was deleted) still runs and frees what it holds, so the leak checker sees only real leaks.
    QThreadPool::globalInstance()->waitForDone();
    for (QThreadPool* pool : app.findChildren<QThreadPool*>()) pool->waitForDone();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return status;
}
