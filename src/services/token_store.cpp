#include "services/token_store.h"

#include "platform/preferences.h"
#include "platform/secure_storage.h"

namespace {

const QString tokenKey = QStringLiteral("auth_token");
const QString userKey = QStringLiteral("auth_user");
// Set when an erase left a copy behind; cleared by the next complete erase or a fresh save.
const QString clearPendingKey = QStringLiteral("auth_clear_pending");

platform::Preferences& prefs() {
    return platform::Preferences::instance();
}

platform::SecureStorage& secure() {
    return platform::SecureStorage::instance();
}

} // namespace

TokenStore& TokenStore::instance() {
    static TokenStore store;
    return store;
}

QCoro::Task<std::optional<QString>> TokenStore::getToken() {
    return read(tokenKey);
}

QCoro::Task<std::optional<QString>> TokenStore::getUser() {
    return read(userKey);
}

QCoro::Task<std::optional<QString>> TokenStore::read(QString key) {
    const platform::SecureRead stored = co_await secure().read(key);
    if (stored.found() && !stored.value.isEmpty())
        co_return stored.value;
    if (!stored.unavailable()) {
        const std::optional<QString> copy = prefs().getString(key);
        if (!copy || copy->isEmpty())
            co_return std::nullopt;
        // An old copy in the preference store moves into secure storage.
        const bool moved = co_await secure().write(key, *copy);
        if (moved) {
            prefs().remove(key);
            co_return copy;
        }
    }
    // Secure storage cannot help: the preference copy is the answer as it stands, and stays.
    co_return prefs().getString(key);
}

QCoro::Task<> TokenStore::setToken(QString token) {
    const bool kept = co_await secure().write(tokenKey, token);
    const bool copyGone = prefs().remove(tokenKey);
    // A fresh session replaces whatever an unfinished erase left behind.
    if (kept && copyGone && prefs().contains(clearPendingKey))
        prefs().remove(clearPendingKey);
}

QCoro::Task<> TokenStore::setUser(QString userJson) {
    const bool kept = co_await secure().write(userKey, userJson);
    const bool copyGone = prefs().remove(userKey);
    if (kept && copyGone)
        co_return;
    if (!prefs().setString(userKey, userJson))
        throw TokenStoreError("the preference store could not be written");
}

QCoro::Task<bool> TokenStore::clear() {
    // Each deletion runs whatever became of the one before: a token left in secure storage
    // after a failed first deletion must not also keep its user record.
    const bool secureToken = co_await secure().remove(tokenKey);
    const bool secureUser = co_await secure().remove(userKey);
    const bool prefToken = prefs().remove(tokenKey);
    const bool prefUser = prefs().remove(userKey);
    if (secureToken && secureUser && prefToken && prefUser) {
        if (prefs().contains(clearPendingKey))
            prefs().remove(clearPendingKey);
        co_return true;
    }
    prefs().setBool(clearPendingKey, true);
    co_return false;
}

QCoro::Task<bool> TokenStore::resumeClear() {
    if (!prefs().getBool(clearPendingKey).value_or(false))
        co_return false;
    co_await clear();
    co_return true;
}
