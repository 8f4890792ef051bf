#include "platform/url_launcher.h"

#include <QtTest>

class TestUrlLauncher : public QObject {
    Q_OBJECT
private slots:
    // Links also come from the back end: only addresses for an external application pass, never
    // a local file that the system might run.
    void whichAddressesMayBeOpened_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("web page") << "https://brenvox.com/terms" << true;
        QTest::newRow("mail") << "mailto:support@brenvox.com" << true;
        QTest::newRow("chat application") << "tg://resolve?domain=brenvox" << true;
        QTest::newRow("surrounding spaces") << "  https://brenvox.com  " << true;
        QTest::newRow("local file") << "file:///C:/Windows/System32/calc.exe" << false;
        QTest::newRow("local file, upper-case scheme") << "FILE:///tmp/x.sh" << false;
        QTest::newRow("relative path") << "setup.exe" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("resource of the program") << "qrc:/assets/logo/logo_white.png" << false;
    }

    void whichAddressesMayBeOpened() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(platform::canOpenExternalUrl(address), allowed);
        if (!allowed)
            QVERIFY(!platform::openExternalUrl(address));
    }
};

QTEST_MAIN(TestUrlLauncher)
#include "tst_url_launcher.moc"
