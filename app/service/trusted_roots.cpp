#include "app/service/trusted_roots.h"

#include "common/build_settings.h"

#include <QCoreApplication>
#include <QSslConfiguration>
#include <QThreadPool>

#include <future>

namespace qm {
namespace {

// One read, for the extra CA file it was made for. Touched on the UI thread only; the worker
// sees just its promise and its own copy of the Shared handle.
struct RootsRead {
    QString extraCa;
    std::shared_future<QList<QSslCertificate>> roots;
    Shared<void> loaded;
};

RootsRead& currentRead() {
    static RootsRead read;
    const QString extra = buildSettings().extraCaFile;
    if (read.roots.valid() && read.extraCa == extra) return read;
    auto promise = std::make_shared<std::promise<QList<QSslCertificate>>>();
    read = RootsRead{extra, promise->get_future().share(), Shared<void>()};
    if (extra.isEmpty()) {
        promise->set_value({});
        read.loaded.complete();
        return read;
    }
    QThreadPool::globalInstance()->start([promise, extra, loaded = read.loaded] {
        promise->set_value(QSslConfiguration::systemCaCertificates() + QSslCertificate::fromPath(extra, QSsl::Pem));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [loaded] { loaded.complete(); }, Qt::QueuedConnection);
    });
    return read;
}

}  // namespace

Shared<void> trustedRootsLoaded() { return currentRead().loaded; }

QList<QSslCertificate> trustedRootsWithExtraCa() { return currentRead().roots.get(); }

}  // namespace qm
