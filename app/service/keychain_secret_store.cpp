/*
 * Runs each request as a QtKeychain job that lives in the calling coroutine: finish() sets the
 * key, starts the job and suspends until it signals its end, after which the caller reads the
 * outcome from the job. A missing entry is an ordinary result for reading and removing, not a
 * failure.
 */
#include "app/service/keychain_secret_store.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>

namespace qm {
namespace {

// The jobs live in the coroutine frame, so they must not delete themselves.
QCoro::Task<QKeychain::Error> finish(QKeychain::Job& job, const QString& key) {
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_return job.error();
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

// Reads a fixed key and looks only at the error code, so the check stores nothing.
QCoro::Task<bool> KeychainSecretStore::isAvailable() {
    QKeychain::ReadPasswordJob job(m_service);
    const auto error = co_await finish(job, QStringLiteral("availability-check"));
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

QCoro::Task<Result<std::optional<QString>>> KeychainSecretStore::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    const auto error = co_await finish(job, key);
    if (error == QKeychain::EntryNotFound) co_return std::optional<QString>();
    if (error != QKeychain::NoError) co_return Error::io(job.errorString());
    co_return std::optional<QString>(job.textData());
}

QCoro::Task<Result<void>> KeychainSecretStore::write(QString key, QString secret) {
    QKeychain::WritePasswordJob job(m_service);
    // The secret has to be set before finish(), which starts the job.
    job.setTextData(secret);
    if (co_await finish(job, key) != QKeychain::NoError) co_return Error::io(job.errorString());
    co_return Result<void>();
}

QCoro::Task<Result<void>> KeychainSecretStore::remove(QString key) {
    QKeychain::DeletePasswordJob job(m_service);
    const auto error = co_await finish(job, key);
    // An entry that is already gone counts as removed, so a repeated removal succeeds.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) co_return Error::io(job.errorString());
    co_return Result<void>();
}

}  // namespace qm
