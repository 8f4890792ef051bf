/*
 * Keeps texts by key behind one replaceable process-wide store, backed by the system keychain or
 * by a map. The keychain calls share one path: each builds a job, hands it to a common runner that
 * awaits it against a time limit, and translates the returned error into its own result.
 */
#include "platform/secure_storage.h"

#include "state/signal_wait.h"

#include <QPointer>
#include <qt6keychain/keychain.h>

namespace platform {

namespace {

// The slot stays empty until instance() or install() fills it.
std::unique_ptr<SecureStorage>& processStorage() {
    static std::unique_ptr<SecureStorage> storage;
    return storage;
}

// Runs one keychain job to its end or to the time limit. A job that outlives the limit keeps
// running in the background and deletes itself when it finally finishes; its answer is ignored.
// Returns the job's error, or OtherError when the limit passed.
QCoro::Task<QKeychain::Error> runJob(QKeychain::Job* job, std::chrono::milliseconds limit,
                                     QString* text = nullptr) {
    // Auto-delete is off because the error and text are read after the finished signal; the paths
    // below schedule the deletion themselves.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QPointer<QKeychain::Job> guard(job);
    // The wait is set up before start() so that a job that finishes quickly does not signal ahead
    // of it.
    auto finished = state::signalWithin(job, &QKeychain::Job::finished, limit);
    job->start();
    const bool inTime = co_await std::move(finished);
    // The guard turns null if the job was destroyed during the wait; the pointer must not be
    // touched then.
    if (!inTime || !guard) {
        if (guard) {
            QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        }
        co_return QKeychain::OtherError;
    }
    const QKeychain::Error error = job->error();
    // Only a successful read job writes the output; otherwise the caller's string stays as it was.
    if (text && error == QKeychain::NoError) {
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(job))
            *text = reader->textData();
    }
    job->deleteLater();
    co_return error;
}

} // namespace

SecureStorage& SecureStorage::instance() {
    auto& storage = processStorage();
    if (!storage)
        storage = std::make_unique<KeychainSecureStorage>();
    return *storage;
}

// Destroys the previous store, so references taken from instance() end here. After a null pointer
// the next instance() call creates a keychain store.
void SecureStorage::install(std::unique_ptr<SecureStorage> storage) {
    processStorage() = std::move(storage);
}

MemorySecureStorage& SecureStorage::installInMemory() {
    auto memory = std::make_unique<MemorySecureStorage>();
    // Taken before the move: ownership passes on, but the object keeps its address.
    auto& ref = *memory;
    install(std::move(memory));
    return ref;
}

// ---------------------------------------------------------------------------------------------

KeychainSecureStorage::KeychainSecureStorage(QString service, std::chrono::milliseconds timeLimit)
    : service_(std::move(service))
    , timeLimit_(timeLimit) {}

QCoro::Task<SecureRead> KeychainSecureStorage::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    QString text;
    // The string lives in this coroutine's frame, so its address stays valid while the call is
    // suspended.
    const auto error = co_await runJob(job, timeLimit_, &text);
    if (error == QKeychain::NoError)
        co_return SecureRead{SecureRead::Status::found, text};
    if (error == QKeychain::EntryNotFound)
        co_return SecureRead{SecureRead::Status::absent, {}};
    co_return SecureRead{SecureRead::Status::unavailable, {}};
}

QCoro::Task<bool> KeychainSecureStorage::write(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    // False covers a timeout too; the job then runs on, so the value may still be stored later.
    co_return (co_await runJob(job, timeLimit_)) == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecureStorage::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const auto error = co_await runJob(job, timeLimit_);
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

// ---------------------------------------------------------------------------------------------

QCoro::Task<SecureRead> MemorySecureStorage::read(QString key) {
    if (unavailable_)
        co_return SecureRead{SecureRead::Status::unavailable, {}};
    const auto it = values_.find(key);
    if (it == values_.end())
        co_return SecureRead{SecureRead::Status::absent, {}};
    co_return SecureRead{SecureRead::Status::found, it->second};
}

QCoro::Task<bool> MemorySecureStorage::write(QString key, QString value) {
    if (unavailable_)
        co_return false;
    values_[key] = value;
    co_return true;
}

QCoro::Task<bool> MemorySecureStorage::remove(QString key) {
    if (unavailable_)
        co_return false;
    values_.erase(key);
    co_return true;
}

} // namespace platform
