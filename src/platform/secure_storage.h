#pragma once

// Secure storage of small texts (the session) by key. The process uses the operating system's
// keychain; tests install an in-memory store. Every call is asynchronous and never throws: a
// failure is reported through the result so that callers can fall back to other stores.

#include <QCoro/QCoroTask>
#include <QString>

#include <map>
#include <memory>

namespace platform {

// The answer of a read: a stored text, no entry under the key, or a store that could not answer
// (no keychain service, access denied, no answer within the time limit, ...).
struct SecureRead {
    enum class Status { found, absent, unavailable };
    Status status = Status::absent;
    QString value;

    bool found() const { return status == Status::found; }
    bool unavailable() const { return status == Status::unavailable; }
    bool operator==(const SecureRead&) const = default;
};

class MemorySecureStorage;

class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    virtual QCoro::Task<SecureRead> read(QString key) = 0;
    // True when the value was stored.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // True when no entry remains under the key (also when there was none).
    virtual QCoro::Task<bool> remove(QString key) = 0;

    // The process store: the keychain unless a test installed another one.
    static SecureStorage& instance();
    static void install(std::unique_ptr<SecureStorage> storage);
    // Installs a fresh in-memory store and returns it (tests).
    static MemorySecureStorage& installInMemory();
};

// The operating system's keychain through qtkeychain, under the service name "Brenvox". Each
// call has its own time limit; any error but "entry not found" counts as unavailable, and the
// plain-text fallback of the library stays off.
class KeychainSecureStorage : public SecureStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("Brenvox"),
                                   std::chrono::milliseconds timeLimit = std::chrono::seconds(3));

    QCoro::Task<SecureRead> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString service_;
    std::chrono::milliseconds timeLimit_;
};

// A store in memory for tests; it can be switched to fail every call.
class MemorySecureStorage : public SecureStorage {
public:
    QCoro::Task<SecureRead> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    void setUnavailable(bool unavailable) { unavailable_ = unavailable; }
    const std::map<QString, QString>& values() const { return values_; }
    void setValue(const QString& key, const QString& value) { values_[key] = value; }

private:
    std::map<QString, QString> values_;
    bool unavailable_ = false;
};

} // namespace platform
