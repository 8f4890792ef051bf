/*
 * Checks the steps of the application's start, first singly and then through app::startUp: whether
 * a stored session is kept, which account id is seeded, and what is ready when the view tree
 * callback runs. The steps share Preferences, SecureStorage and the global
 * initialSelectedAccountId. init() resets the first and the last of these; a test that needs
 * secure storage installs a fresh in-memory one through storeSession(). Asynchronous steps are run
 * to their end with testing::await before anything is compared.
 */
#include "app/startup.h"
#include "platform/preferences.h"
#include "platform/secure_storage.h"
#include "platform/window_service.h"
#include "providers/selected_account.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QWidget>
#include <QtTest>

namespace startup_suite {

using platform::Preferences;
using platform::SecureStorage;

namespace {

// A fixed display, so that the expected window position does not depend on the machine. Its second
// size is 40 px lower than the full 1080, which shows in the final geometry check.
class OneDisplay : public platform::DisplaySource {
public:
    std::optional<platform::DisplayInfo> primary() const override {
        return platform::DisplayInfo{{1920, 1080}, QSize(1920, 1040), QPoint(0, 0)};
    }
    std::vector<platform::DisplayInfo> all() const override { return {*primary()}; }
    QPoint pointer() const override { return {10, 10}; }
};

// A stored session in both stores, as an earlier run may have left it.
platform::MemorySecureStorage& storeSession() {
    // The caller gets a reference to the installed store, so it can inspect the values or make the
    // store fail later.
    auto& secure = SecureStorage::installInMemory();
    secure.setValue("auth_token", "tok");
    secure.setValue("auth_user", "{\"id\":7}");
    Preferences::instance().setString("auth_token", "old-tok");
    Preferences::instance().setString("auth_user", "{\"id\":7}");
    return secure;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        Preferences::resetInstance();
        Preferences::instance().clear();
        // This is a plain global, so clearing Preferences does not touch it and an id from an
        // earlier test would remain.
        initialSelectedAccountId = 0;
    }

    void rememberSession_data() {
        QTest::addColumn<QVariant>("remember");
        QTest::addColumn<bool>("sessionStays");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        // Only a stored boolean false erases the session. The text "false" has the wrong type and
        // is treated like an absent value.
        QTest::newRow("not a boolean") << QVariant("false") << true;
    }

    void rememberSession() {
        QFETCH(QVariant, remember);
        QFETCH(bool, sessionStays);
        auto& secure = storeSession();
        // The type decides the setter, so that the text row really reaches the store as text and
        // not as a boolean.
        if (remember.typeId() == QMetaType::Bool)
            Preferences::instance().setBool("desktop_remember_session", remember.toBool());
        else if (remember.isValid())
            Preferences::instance().setString("desktop_remember_session", remember.toString());

        QVERIFY(testing::await(app::applyRememberSession()));
        QCOMPARE(secure.values().count("auth_token") == 1, sessionStays);
        QCOMPARE(secure.values().count("auth_user") == 1, sessionStays);
        QCOMPARE(Preferences::instance().contains("auth_token"), sessionStays);
        QCOMPARE(Preferences::instance().contains("auth_user"), sessionStays);
    }

    // A keychain that fails must not stop the start; the copies in the preference store go.
    void failingSecureStorageDoesNotStopTheStart() {
        auto& secure = storeSession();
        // Made unavailable only after storeSession() has filled it, so there is a session to erase
        // when the failure comes.
        secure.setUnavailable(true);
        Preferences::instance().setBool("desktop_remember_session", false);
        QVERIFY(testing::await(app::applyRememberSession()));
        QVERIFY(!Preferences::instance().contains("auth_token"));
        QVERIFY(!Preferences::instance().contains("auth_user"));
    }

    void selectedAccountSeed_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("seed");
        QTest::newRow("absent") << QVariant() << qint64(0);
        QTest::newRow("an id") << QVariant(qint64(90210)) << qint64(90210);
        // Text is not converted, even when it holds digits: "12" gives 0, not 12.
        QTest::newRow("not a number") << QVariant("12") << qint64(0);
    }

    void selectedAccountSeed() {
        QFETCH(QVariant, stored);
        QFETCH(qint64, seed);
        if (stored.typeId() == QMetaType::LongLong)
            Preferences::instance().setInt("selected_account_id", stored.toLongLong());
        else if (stored.isValid())
            Preferences::instance().setString("selected_account_id", stored.toString());
        // No row expects -1, so a result of 0 must have been written by seedSelectedAccount() and
        // cannot be left over from init().
        initialSelectedAccountId = -1;
        app::seedSelectedAccount();
        QCOMPARE(initialSelectedAccountId, seed);
    }

    // The view tree starts last: after the window options, the erased session, the push step
    // and the seed.
    void sequenceEndsWithTheViewTree() {
        auto& secure = storeSession();
        Preferences::instance().setBool("desktop_remember_session", false);
        Preferences::instance().setInt("selected_account_id", 5);
        // Must be set before the start runs. QtTest fails a test whose ignored message never
        // arrives, so this also proves that the push step was reached.
        QTest::ignoreMessage(
            QtDebugMsg, "[PUSH] Skipping Firebase init (unsupported platform — Windows/Linux/Web)");
        OneDisplay displays;
        QWidget window;
        bool started = false;
        auto task = app::startUp(window, displays, [&] {
            // Set before the comparisons, because a failing QCOMPARE returns from this lambda only
            // and the test body carries on.
            started = true;
            QCOMPARE(window.size(), QSize(1440, 900));
            QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
            QVERIFY(secure.values().empty());
            QCOMPARE(initialSelectedAccountId, qint64(5));
        });
        QVERIFY(testing::await(std::move(task)));
        QVERIFY(started);
        // The ready step runs on its own and shows the window in the work area.
        QTRY_VERIFY(window.isVisible());
        // Centred in the work area, not on the full screen: (1920 - 1440) / 2 = 240 and (1040 -
        // 900) / 2 = 70. With the full height of 1080 the top would be 90.
        QCOMPARE(window.geometry(), QRect(240, 70, 1440, 900));
    }
};

BRENVOX_TEST_MAIN(TestStartup)

} // namespace startup_suite

#include "tst_startup.moc"
