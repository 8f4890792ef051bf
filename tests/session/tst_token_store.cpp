/*
 * Checks how the token store divides the sign-in token and the user record between secure storage
 * and the preference store. The tests put values straight into either store, run a TokenStore call
 * to its end with testing::await, and then look into both stores directly, so a right answer with
 * wrong leftovers still fails. Secure storage lives in memory and can be made to fail as a whole
 * or for single removals. Each test starts from the fresh stores set up in init(), and a later
 * program start is played by resetting the preferences or by calling resumeClear().
 */
#include "platform/preferences.h"
#include "platform/secure_storage.h"
#include "services/token_store.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include "session_fixtures.h"

#include <QtTest>

namespace token_store_suite {

using platform::MemorySecureStorage;
using platform::Preferences;
using platform::SecureStorage;
using session_testing::BrokenPreferences;
using session_testing::PartlyFailingStorage;

namespace {

TokenStore& store() {
    return TokenStore::instance();
}

// Asked for anew on each call and not kept in a member, because a test may reset the instance
// halfway through.
Preferences& prefs() {
    return Preferences::instance();
}

// Looks into the stored map itself and keeps a missing entry (no value) apart from an entry
// holding empty text, a difference the reading table depends on.
std::optional<QString> secureValue(const MemorySecureStorage& secure, const QString& key) {
    const auto it = secure.values().find(key);
    if (it == secure.values().end())
        return std::nullopt;
    return it->second;
}

// "-" stands for no value in the table below.
std::optional<QString> valueOf(const QString& cell) {
    // An empty cell is not the same as "-": it gives a value that is present and empty, so it is
    // written to the store before the call and expected as such after it.
    if (cell == QLatin1String("-"))
        return std::nullopt;
    return cell;
}

} // namespace

class TestTokenStore : public QObject {
    Q_OBJECT

    MemorySecureStorage* secure = nullptr;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        testing::resetPreferences();
        // The pointer does not own the storage; it names the one installed for this test. Qt Test
        // runs init() before each test function and each data row, so no row sees the entries of
        // another.
        secure = &SecureStorage::installInMemory();
    }

    // Both getters read the same way: secure storage first, then a preference copy that is
    // moved into secure storage, and the copy as it stands when secure storage cannot help.
    void reading_data() {
        QTest::addColumn<QString>("secureBefore"); // "-": no entry
        QTest::addColumn<bool>("secureAvailable");
        QTest::addColumn<QString>("prefBefore"); // "-": no preference
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("secureAfter");
        QTest::addColumn<QString>("prefAfter");

        QTest::newRow("secure storage holds it") << "s" << true << "-"
                                                 << "s"
                                                 << "s"
                                                 << "-";
        // With nothing in secure storage and "p" in the preferences, the getter gives "p", secure
        // storage then holds "p" and the preference is gone.
        QTest::newRow("old copy moves into secure storage") << "-" << true << "p"
                                                            << "p"
                                                            << "p"
                                                            << "-";
        QTest::newRow("secure value wins, copy stays untouched") << "s" << true << "p"
                                                                 << "s"
                                                                 << "s"
                                                                 << "p";
        // Empty secure text reads as no value, but the entry itself is left where it is.
        QTest::newRow("empty secure text and no copy") << "" << true << "-"
                                                       << "-"
                                                       << ""
                                                       << "-";
        QTest::newRow("empty secure text, copy moves") << "" << true << "p"
                                                       << "p"
                                                       << "p"
                                                       << "-";
        // While secure storage works, an empty copy is neither returned nor moved nor removed.
        QTest::newRow("empty copy counts as none") << "-" << true << ""
                                                   << "-"
                                                   << "-"
                                                   << "";
        QTest::newRow("secure storage fails: the copy, left in place") << "-" << false << "p"
                                                                       << "p"
                                                                       << "-"
                                                                       << "p";
        // Unlike the row for the empty copy above, the result here is empty text and not "no
        // value": without secure storage the copy is passed on unexamined.
        QTest::newRow("secure storage fails: an empty copy as it stands") << "-" << false << ""
                                                                          << ""
                                                                          << "-"
                                                                          << "";
        QTest::newRow("secure storage fails, no copy") << "-" << false << "-"
                                                       << "-"
                                                       << "-"
                                                       << "-";
    }

    void reading() {
        QFETCH(QString, secureBefore);
        QFETCH(bool, secureAvailable);
        QFETCH(QString, prefBefore);
        QFETCH(QString, result);
        QFETCH(QString, secureAfter);
        QFETCH(QString, prefAfter);

        using Getter = QCoro::Task<std::optional<QString>> (TokenStore::*)();
        // Pointers to the two getters let one table row check both, each under its own key.
        const std::pair<QString, Getter> getters[] = {{"auth_token", &TokenStore::getToken},
                                                      {"auth_user", &TokenStore::getUser}};
        for (const auto& [key, get] : getters) {
            // Both keys are filled before either getter runs, and while secure storage still
            // accepts writes; a "-" cell writes nothing.
            if (auto v = valueOf(secureBefore))
                secure->setValue(key, *v);
            if (auto v = valueOf(prefBefore))
                prefs().setString(key, *v);
        }
        secure->setUnavailable(!secureAvailable);
        for (const auto& [key, get] : getters) {
            QCOMPARE(testing::await((store().*get)()).value(), valueOf(result));
            // Secure storage is made available for the inspection and put back to the row's state
            // afterwards, so the second getter meets the same conditions as the first.
            secure->setUnavailable(false);
            QCOMPARE(secureValue(*secure, key), valueOf(secureAfter));
            QCOMPARE(prefs().getString(key), valueOf(prefAfter));
            secure->setUnavailable(!secureAvailable);
        }
    }

    // A moved copy is read from secure storage the next time.
    void movedCopyIsReadFromSecureStorageAfterwards() {
        prefs().setString("auth_token", "old-token");
        QCOMPARE(testing::await(store().getToken()).value(), std::optional<QString>("old-token"));
        QVERIFY(!prefs().contains("auth_token"));
        // The preference copy is gone by now, so this second answer can only come from the moved
        // entry.
        QCOMPARE(testing::await(store().getToken()).value(), std::optional<QString>("old-token"));
    }

    void savingReplacesOldCopies() {
        prefs().setString("auth_token", "old");
        prefs().setString("auth_user", "{\"id\":1}");
        QVERIFY(testing::await(store().setToken("tok")));
        QVERIFY(testing::await(store().setUser("{\"id\":2}")));
        QCOMPARE(secureValue(*secure, "auth_token"), std::optional<QString>("tok"));
        QCOMPARE(secureValue(*secure, "auth_user"), std::optional<QString>("{\"id\":2}"));
        QVERIFY(!prefs().contains("auth_token"));
        QVERIFY(!prefs().contains("auth_user"));
    }

    // The token is never written to the preference store; the user record falls back to it.
    void failingSecureStorageKeepsOnlyTheUserRecord() {
        prefs().setString("auth_token", "old");
        secure->setUnavailable(true);
        // Saving the token reports success although secure storage is down, and the old preference
        // copy is still removed, so an outdated token cannot come back later.
        QVERIFY(testing::await(store().setToken("tok")));
        QVERIFY(testing::await(store().setUser("{\"id\":2}")));
        QVERIFY(!prefs().contains("auth_token"));
        QCOMPARE(prefs().getString("auth_user"), std::optional<QString>("{\"id\":2}"));

        // The next start.
        Preferences::resetInstance();
        // Secure storage is still unavailable here. The token is therefore lost, while the user
        // record comes back from its preference copy, which outlived the reset.
        QCOMPARE(testing::await(store().getToken()).value(), std::nullopt);
        QCOMPARE(testing::await(store().getUser()).value(), std::optional<QString>("{\"id\":2}"));
    }

    void savingTheUserRaisesOnlyWhenNeitherStoreTakesIt() {
        secure->setUnavailable(true);
        BrokenPreferences broken;
        // With both stores refusing, the error raised inside the task comes out of the await.
        QVERIFY_THROWS_EXCEPTION(TokenStoreError, testing::await(store().setUser("{}")));
        // The token has nowhere to go either, but that is not an error.
        QVERIFY(testing::await(store().setToken("tok")));
    }

    void clearErasesBothStores() {
        // One value sits in each store, so an erase that covered only one of them would leave
        // something behind.
        secure->setValue("auth_token", "tok");
        prefs().setString("auth_user", "{}");
        // An unrelated preference, there to show that the erase removes its own keys and does not
        // empty the whole store.
        prefs().setString("chart_last_symbol", "XAUUSD");
        QCOMPARE(testing::await(store().clear()).value(), true);
        QVERIFY(secure->values().empty());
        QVERIFY(!prefs().contains("auth_token"));
        QVERIFY(!prefs().contains("auth_user"));
        QCOMPARE(prefs().getString("chart_last_symbol"), std::optional<QString>("XAUUSD"));
        QCOMPARE(testing::await(store().getToken()).value(), std::nullopt);
        QCOMPARE(testing::await(store().getUser()).value(), std::nullopt);
        // Nothing was left behind, so nothing waits for the next start.
        QCOMPARE(testing::await(store().resumeClear()).value(), false);
    }

    // A failed first deletion does not keep the second from running; what is left is erased
    // again at the next restore, and only once.
    void clearAttemptsEveryDeletionAndFinishesLater() {
        auto storage = std::make_unique<PartlyFailingStorage>();
        // The reference is taken before ownership moves into SecureStorage; moving the pointer
        // leaves the object in place. From here on the test works with this storage, as the member
        // still names the one from init().
        PartlyFailingStorage& partly = *storage;
        SecureStorage::install(std::move(storage));
        partly.setValue("auth_token", "tok");
        partly.setValue("auth_user", "{}");
        partly.failingRemovals = {"auth_token"};

        QCOMPARE(testing::await(store().clear()).value(), false);
        // The token's removal is tried first and fails, yet the user's removal is still recorded
        // after it.
        QCOMPARE(partly.removals, (QStringList{"auth_token", "auth_user"}));
        QVERIFY(!secureValue(partly, "auth_user"));

        partly.failingRemovals.clear();
        // True means that an unfinished erase was found and completed. The second call below
        // returns false because the first one also cleared the mark.
        QCOMPARE(testing::await(store().resumeClear()).value(), true);
        QVERIFY(partly.values().empty());
        QCOMPARE(testing::await(store().resumeClear()).value(), false);
    }

    // A fresh session supersedes an unfinished erase: it must not be erased at the next start.
    void savingATokenDropsAnUnfinishedErase() {
        secure->setValue("auth_token", "old");
        secure->setUnavailable(true);
        // The failed erase leaves "old" in secure storage and an erase still to be finished, which
        // is the state the new token has to override.
        QCOMPARE(testing::await(store().clear()).value(), false);
        secure->setUnavailable(false);
        QVERIFY(testing::await(store().setToken("new")));
        QCOMPARE(testing::await(store().resumeClear()).value(), false);
        // Read after resumeClear(), to show that the call left the new token in place as well as
        // reporting nothing to do.
        QCOMPARE(testing::await(store().getToken()).value(), std::optional<QString>("new"));
    }
};

BRENVOX_TEST_MAIN(TestTokenStore)

} // namespace token_store_suite

#include "tst_token_store.moc"
