#include "platform/preferences.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace preferences_suite {

using platform::Preferences;

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    void typesSurviveAReopen() {
        // A stored document: quotes, backslashes, line ends, control and non-Latin characters
        // and a lone surrogate half all come back as they were.
        const QString document = QStringLiteral("{\"text\":\"a \\\"b\\\" \\\\ c\"}\n\t\x01 € ") +
                                 QChar(0xD83D) + QString::fromUcs4(U"\U0001F600");
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        {
            Preferences p(path);
            QVERIFY(p.setString("app_language", "日本語"));
            QVERIFY(p.setBool("desktop_remember_session", false));
            QVERIFY(p.setInt("selected_account_id", 12345678901LL));
            QVERIFY(p.setDouble("zoom", 1.25));
            QVERIFY(p.setStringList("favorites", {"EURUSD", "BTCUSD"}));
            QVERIFY(p.setString("chart_shapes_42_EURUSD", document));
        }
        Preferences p(path);
        QCOMPARE(p.getString("app_language").value(), QStringLiteral("日本語"));
        QCOMPARE(p.getBool("desktop_remember_session").value(), false);
        QCOMPARE(p.getInt("selected_account_id").value(), 12345678901LL);
        QCOMPARE(p.getDouble("zoom").value(), 1.25);
        QCOMPARE(p.getStringList("favorites").value(), (QStringList{"EURUSD", "BTCUSD"}));
        QCOMPARE(p.getString("chart_shapes_42_EURUSD").value(), document);
        QCOMPARE(p.keys().size(), 6);
    }

    void wrongTypeOrAbsentReadsAsNothing() {
        QTemporaryDir dir;
        Preferences p(dir.filePath("preferences.json"));
        p.setBool("flag", true);
        p.setDouble("half", 0.5);
        QVERIFY(!p.getString("flag"));
        QVERIFY(!p.getInt("flag"));
        QVERIFY(!p.getInt("half"));
        QVERIFY(!p.getBool("missing"));
        QVERIFY(p.remove("flag"));
        QVERIFY(!p.contains("flag"));
    }

    void keysWithSlashesAndColonsStayFlat() {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        {
            Preferences p(path);
            p.setString("desktop_chart_tf:EUR/USD", "1h");
        }
        Preferences p(path);
        QCOMPARE(p.getString("desktop_chart_tf:EUR/USD").value_or(""), QStringLiteral("1h"));
    }

    // A file cut off mid-write (a crash, a full disk) must not make every later write of the
    // run look failed: the unreadable file is set aside and each write is judged by itself.
    void unreadableFileIsSetAsideAndLaterWritesSucceed_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut off") << QByteArray("{\n    \"app_language\": \"en\",\n    \"the");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("not json at all") << QByteArray("version=2\nkeys=7");
    }

    void unreadableFileIsSetAsideAndLaterWritesSucceed() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        writeFile(path, content);
        {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unreadable store ignored"));
            QTest::ignoreMessage(QtWarningMsg,
                                 "[preferences] unreadable store kept as preferences.json.bad");
            Preferences p(path);
            QVERIFY(!p.getString("app_language"));
            QVERIFY(p.setString("app_language", "de"));
            QVERIFY(p.setString("theme_mode", "dark"));
            QVERIFY(p.remove("theme_mode"));
            QVERIFY(p.setStringList("inbox", {"a"}));
        }
        QCOMPARE(readFile(path + ".bad"), content);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(readFile(path), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.object().value("app_language").toString(), QStringLiteral("de"));
        QVERIFY(!doc.object().contains("theme_mode"));
        Preferences again(path);
        QCOMPARE(again.getStringList("inbox").value_or(QStringList{}), QStringList{"a"});
    }

    // A write that cannot reach the disk reports false; the next one that can reports true.
    void aFailedWriteDoesNotFailTheNextOne() {
        QTemporaryDir root;
        const QString folder = root.filePath("Brenvox");
        QVERIFY(QDir().mkdir(folder));
        Preferences p(folder + "/preferences.json");
        QVERIFY(p.setBool("first", true));
        // A plain file where the folder was: no write can go through (also for root).
        QVERIFY(QDir(folder).removeRecursively());
        {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QVERIFY(!p.setBool("lost", true));
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(p.setBool("second", true));
        // The write that got through carries what the failed one could not write, and what the
        // lost file held.
        Preferences again(folder + "/preferences.json");
        QCOMPARE(again.getBool("second"), std::optional<bool>(true));
        QCOMPARE(again.getBool("lost"), std::optional<bool>(true));
        QCOMPARE(again.getBool("first"), std::optional<bool>(true));
    }

    // Another copy of the program on the same file: each write adds its own change to what the
    // file holds by then, and a key the other one removed stays removed.
    void writesOfAnotherStoreOnTheFileAreKept() {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        Preferences first(path);
        Preferences second(path);
        QVERIFY(first.setString("theme_mode", "dark"));
        QVERIFY(first.setBool("chart_showGrid", true));
        QVERIFY(second.setString("app_language", "de"));
        QVERIFY(second.remove("chart_showGrid"));
        QVERIFY(first.setInt("selected_account_id", 7));
        QCOMPARE(first.getString("app_language"), std::optional<QString>("de"));
        QVERIFY(!first.contains("chart_showGrid"));
        Preferences reread(path);
        QCOMPARE(reread.keys(), (QStringList{"app_language", "selected_account_id", "theme_mode"}));
        QCOMPARE(reread.getInt("selected_account_id"), std::optional<qint64>(7));
    }

    // The store may hold an old copy of the session: it is the user's alone from its creation.
    void storeAndFolderAreTheUsersAlone() {
        QStandardPaths::setTestModeEnabled(true);
        const QString folder = platform::configDir();
        QDir(folder).removeRecursively();
        Preferences::resetInstance();
        QVERIFY(Preferences::instance().setString("theme_mode", "light"));
        const auto ownerOnly = [](const QString& path) {
            const QFile::Permissions other = QFile::ReadGroup | QFile::WriteGroup |
                                             QFile::ExeGroup | QFile::ReadOther |
                                             QFile::WriteOther | QFile::ExeOther;
            return (QFileInfo(path).permissions() & other) == 0;
        };
        QVERIFY(ownerOnly(folder));
        QVERIFY(ownerOnly(folder + "/preferences.json"));
        QVERIFY(QFileInfo(folder + "/preferences.json").permissions() & QFile::WriteOwner);
        Preferences::resetInstance();

        // A file that an earlier version left readable by everyone is closed on opening.
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        writeFile(path, "{}");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
        Preferences p(path);
        QVERIFY(p.setBool("flag", true));
        QVERIFY(ownerOnly(path));
    }

private:
    static void writeFile(const QString& path, const QByteArray& content) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

BRENVOX_TEST_MAIN(TestPreferences)

} // namespace preferences_suite

#include "tst_preferences.moc"
