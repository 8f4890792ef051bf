#include "platform/secure_storage.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QtTest>

namespace secure_storage_suite {

using platform::SecureRead;
using platform::SecureStorage;

class TestSecureStorage : public QObject {
    Q_OBJECT
private slots:
    void inMemoryStoreKeepsAbsentAndEmptyApart() {
        auto& store = SecureStorage::installInMemory();
        QCOMPARE(&SecureStorage::instance(), &store);

        auto read = [&](const QString& key) { return *testing::await(store.read(key)); };
        QCOMPARE(read("auth_token").status, SecureRead::Status::absent);
        QVERIFY(*testing::await(store.write("auth_token", "")));
        QCOMPARE(read("auth_token"), (SecureRead{SecureRead::Status::found, ""}));
        QVERIFY(*testing::await(store.write("auth_token", "t-1")));
        QCOMPARE(read("auth_token").value, QStringLiteral("t-1"));
        QVERIFY(*testing::await(store.remove("auth_token")));
        QVERIFY(*testing::await(store.remove("auth_token")));
        QCOMPARE(read("auth_token").status, SecureRead::Status::absent);
    }

    void unavailableStoreFailsEveryCallAndKeepsItsValues() {
        auto& store = SecureStorage::installInMemory();
        store.setValue("auth_user", "{}");
        store.setUnavailable(true);
        QVERIFY(testing::await(store.read("auth_user"))->unavailable());
        QVERIFY(!*testing::await(store.write("auth_user", "x")));
        QVERIFY(!*testing::await(store.remove("auth_user")));
        store.setUnavailable(false);
        QCOMPARE(testing::await(store.read("auth_user"))->value, QStringLiteral("{}"));
    }

    // Without a reachable keychain service the call must end within its limit and never claim a
    // value; whatever the machine offers, it may not hang the caller.
    void keychainAnswersWithinItsTimeLimit() {
        platform::KeychainSecureStorage keychain(QStringLiteral("Brenvox test"),
                                                 std::chrono::milliseconds(700));
        QElapsedTimer clock;
        clock.start();
        const auto result = testing::await(
            keychain.read(
                QStringLiteral("no-such-entry-%1").arg(QDateTime::currentMSecsSinceEpoch())),
            5000);
        QVERIFY(result.has_value());
        QVERIFY(!result->found());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }
};

BRENVOX_TEST_MAIN(TestSecureStorage)

} // namespace secure_storage_suite

#include "tst_secure_storage.moc"
