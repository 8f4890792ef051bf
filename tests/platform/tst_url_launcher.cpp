#include "platform/url_launcher.h"
#include "support/suite_registry.h"

#include <QDesktopServices>
#include <QtTest>

namespace url_launcher_suite {

namespace {

// Stands in for the browser and the mail program, so that an address that passes is seen
// rather than launched.
class Handler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

const QStringList handledSchemes{"https", "http",       "mailto", "ms-msdt", "search-ms", "smb",
                                 "tg",    "javascript", "data",   "ftp",     "file"};

} // namespace

class TestUrlLauncher : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        for (const QString& scheme : handledSchemes)
            QDesktopServices::setUrlHandler(scheme, &handler_, "open");
    }

    void cleanupTestCase() {
        for (const QString& scheme : handledSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void init() { handler_.opened.clear(); }

    // Links also come from the back end: only web and mail addresses pass, never a scheme whose
    // handler can run a program or reach a local or network file.
    void onlyWebAndMailAddressesOpen_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("web page") << "https://brenvox.com/terms" << true;
        QTest::newRow("plain web page") << "http://brenvox.com/" << true;
        QTest::newRow("mail") << "mailto:support@brenvox.com?subject=Support%20Request" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://brenvox.com" << true;
        QTest::newRow("surrounding spaces") << "  https://brenvox.com  " << true;
        QTest::newRow("troubleshooter") << "ms-msdt:/id PCWDiagnostic /skip force" << false;
        QTest::newRow("windows search")
            << "search-ms:query=setup&crumb=location:\\\\evil\\share" << false;
        QTest::newRow("network share") << "smb://evil.example/share/setup.exe" << false;
        QTest::newRow("script") << "javascript:alert(document.cookie)" << false;
        QTest::newRow("inline data") << "data:text/html;base64,PHNjcmlwdD4=" << false;
        QTest::newRow("file transfer") << "ftp://files.example/setup.exe" << false;
        QTest::newRow("chat scheme") << "tg://resolve?domain=brenvox" << false;
        QTest::newRow("local file") << "file:///C:/Windows/System32/calc.exe" << false;
        QTest::newRow("local file, upper-case scheme") << "FILE:///tmp/x.sh" << false;
        QTest::newRow("relative path") << "setup.exe" << false;
        QTest::newRow("web scheme without a host") << "https:setup.exe" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("resource of the program") << "qrc:/assets/logo/logo_white.png" << false;
    }

    void onlyWebAndMailAddressesOpen() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(platform::canOpenExternalUrl(address), allowed);
        if (!allowed)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^\\[url_launcher\\] refused to open"));
        QCOMPARE(platform::openExternalUrl(address), allowed);
        QCOMPARE(handler_.opened.size(), allowed ? 1 : 0);
        if (allowed)
            QCOMPARE(handler_.opened.first(), QUrl(address.trimmed()));
    }

    // The log line of a refusal leaves out what the query may carry (tokens, e-mail addresses).
    void refusalIsLoggedWithoutTheQuery() {
        QTest::ignoreMessage(QtWarningMsg, "[url_launcher] refused to open smb://host/share");
        QVERIFY(!platform::openExternalUrl("smb://user:secret@host/share?token=abc#frag"));
    }

private:
    Handler handler_;
};

BRENVOX_TEST_MAIN(TestUrlLauncher)

} // namespace url_launcher_suite

#include "tst_url_launcher.moc"
