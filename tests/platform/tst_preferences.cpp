#include "platform/preferences.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::Preferences;

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    void typesSurviveAReopen() {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        {
            Preferences p(path);
            QVERIFY(p.setString("app_language", "日本語"));
            QVERIFY(p.setBool("desktop_remember_session", false));
            QVERIFY(p.setInt("selected_account_id", 12345678901LL));
            QVERIFY(p.setDouble("zoom", 1.25));
            QVERIFY(p.setStringList("favorites", {"EURUSD", "BTCUSD"}));
        }
        Preferences p(path);
        QCOMPARE(p.getString("app_language").value(), QStringLiteral("日本語"));
        QCOMPARE(p.getBool("desktop_remember_session").value(), false);
        QCOMPARE(p.getInt("selected_account_id").value(), 12345678901LL);
        QCOMPARE(p.getDouble("zoom").value(), 1.25);
        QCOMPARE(p.getStringList("favorites").value(), (QStringList{"EURUSD", "BTCUSD"}));
        QCOMPARE(p.keys().size(), 5);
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

    void corruptFileLosesNothingElseAndDoesNotCrash() {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
        f.close();
        Preferences p(path);
        QVERIFY(!p.getString("anything"));
    }
};

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
