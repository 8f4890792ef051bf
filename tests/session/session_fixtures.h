#pragma once

// Small fixtures of the session suites: a preference store whose writes fail, and a secure
// storage that fails only some calls.

#include "platform/preferences.h"
#include "platform/secure_storage.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>

namespace session_testing {

// While it lives, the process preference store cannot be written: its folder is moved aside and
// a plain file stands in its place, so every flush fails (also for root). Reads still answer
// from memory.
class BrokenPreferences {
public:
    BrokenPreferences()
        : dir_(platform::configDir()) {
        platform::Preferences::instance();
        QDir().rename(dir_, aside());
        QFile blocker(dir_);
        blocker.open(QIODevice::WriteOnly);
    }
    ~BrokenPreferences() {
        QFile::remove(dir_);
        QDir().rename(aside(), dir_);
    }
    BrokenPreferences(const BrokenPreferences&) = delete;
    BrokenPreferences& operator=(const BrokenPreferences&) = delete;

private:
    QString aside() const { return dir_ + QStringLiteral(".aside"); }
    QString dir_;
};

// An in-memory secure storage in which the deletion of some keys fails.
class PartlyFailingStorage : public platform::MemorySecureStorage {
public:
    QSet<QString> failingRemovals;
    QStringList removals; // every deletion asked for, in order

    QCoro::Task<bool> remove(QString key) override {
        removals << key;
        if (failingRemovals.contains(key))
            co_return false;
        co_return co_await MemorySecureStorage::remove(key);
    }
};

} // namespace session_testing
