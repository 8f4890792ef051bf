#include "services/token_store.h"

#include "platform/preferences.h"
#include "platform/secure_storage.h"

namespace {
const QString tokenKey = QStringLiteral("auth_token");
const QString userKey = QStringLiteral("auth_user");
} // namespace

TokenStore& TokenStore::instance() {
    static TokenStore store;
    return store;
}

QCoro::Task<> TokenStore::clear() {
    auto& secure = platform::SecureStorage::instance();
    if (co_await secure.remove(tokenKey))
        co_await secure.remove(userKey);
    auto& prefs = platform::Preferences::instance();
    prefs.remove(tokenKey);
    prefs.remove(userKey);
}
