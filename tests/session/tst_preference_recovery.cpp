// A preference file cut off (a crash, a full disk) before the program starts: it is set aside
// and every later write of the run goes through and is reported as such.

#include "platform/preferences.h"
#include "platform/secure_storage.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "services/notification_service.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace preference_recovery_suite {

namespace {

// A file that cannot be opened reads as empty bytes, so a missing file fails the comparisons below
// instead of needing a check of its own.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPreferenceRecovery : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;

private slots:
    void initTestCase() {
        // Comes before the first use of a settings path, since test mode only redirects the
        // QStandardPaths locations asked for after it.
        QStandardPaths::setTestModeEnabled(true);
        sim = testing::startBackend(23);
        QVERIFY(sim->isRunning());
    }

    void cleanupTestCase() { testing::stopBackend(sim); }

    void signInThemeAndInboxAfterACutOffFile() {
        const QString dir = platform::configDir();
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + "/preferences.json";
        // The text stops inside the second key, with no closing quote or brace. The first entry is
        // complete, yet the whole is not valid JSON.
        const QByteArray cutOff = "{\n    \"app_appearance\": \"Always Light\",\n    \"app_lan";
        {
            // The inner block closes the file on leaving, so the text is flushed to disk before
            // the store is opened.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(cutOff);
        }
        // The reset follows the write, so that the next use of the preferences starts from the
        // cut-off file and not from values loaded earlier.
        platform::Preferences::resetInstance();
        platform::SecureStorage::installInMemory();
        NotificationService::resetInstance();
        // Expected messages must be announced before the code that prints them runs. Qt Test also
        // fails the test if one of them never comes, so these two lines check the warnings as well
        // as silence them.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unreadable store ignored"));
        QTest::ignoreMessage(QtWarningMsg,
                             "[preferences] unreadable store kept as preferences.json.bad");

        state::ProviderScope scope;
        scope.read(authProvider);
        QTRY_VERIFY_WITH_TIMEOUT(!scope.read(authProvider).isInitializing, 10000);

        const QJsonObject user = sim->createUser();
        // A wait that ends without a value counts as a refused login.
        QVERIFY(testing::await(
                    scope.notifier(authProvider)
                        .loginWithEmail(user["email"].toString(), user["password"].toString()))
                    .value_or(false));
        QVERIFY(scope.read(authProvider).hasSession());
        QVERIFY(scope.read(authProvider).error.isEmpty());

        QVERIFY(scope.notifier(themeProvider).setTheme(appearance::alwaysLight));
        QCOMPARE(scope.read(themeProvider), ThemeMode::light);

        NotificationService& inbox = NotificationService::instance();
        inbox.load();
        QVERIFY(inbox.add("Order filled", "BUY EURUSD 0.10"));
        QCOMPARE(inbox.changes(), 1);

        // The store is whole again, and the cut-off file waits beside it.
        QJsonParseError error;
        // A failed parse also gives an empty object, so the parse error is checked on its own
        // before the entries are looked at.
        const QJsonObject stored = QJsonDocument::fromJson(readFile(path), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(stored.value("app_appearance").toString(), appearance::alwaysLight);
        QVERIFY(stored.contains("notifications_v2"));
        // Compared byte for byte: setting the file aside must not repair or shorten it.
        QCOMPARE(readFile(path + ".bad"), cutOff);
        NotificationService::resetInstance();
        platform::Preferences::resetInstance();
    }
};

BRENVOX_TEST_MAIN(TestPreferenceRecovery)

} // namespace preference_recovery_suite

#include "tst_preference_recovery.moc"
