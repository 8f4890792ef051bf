/*
 * Writes small ini files into a temporary directory, loads them through platform::BackendSettings
 * and compares the fields with expected values or the compiled defaults. A value that fails its
 * check is expected to leave the default in place, except for the download host, which becomes
 * empty. The captured log lines and the current settings are shared by the whole process, so
 * cleanup() resets them before the next test or data row starts.
 */
#include "platform/backend_settings.h"
#include "support/suite_registry.h"

#include "build_config.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace backend_settings_suite {

namespace {

// Filled by capture() while that handler is installed. It has to be empty when a row starts,
// because some tests expect exactly one message.
QStringList captured;

// Qt takes the message handler as a plain function pointer, which cannot carry state, so the
// messages go to a namespace-level list. The severity is dropped: a debug line counts as much as a
// warning.
void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    captured << message;
}

} // namespace

class TestBackendSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Returns an empty path when the file cannot be opened. Every call reuses the same file name,
    // so a path from an earlier call shows the newest content; load one file before writing the
    // next.
    QString writeIni(const QByteArray& content) {
        const QString path = dir.filePath("backend.ini");
        QFile file(path);
        // Truncate removes what an earlier, longer ini left behind.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        // The bytes may stay in QFile's buffer until the destructor closes the file on return, so
        // load() must only run after this function has ended.
        file.write(content);
        return path;
    }

private slots:
    // Test mode points QStandardPaths at separate locations, which keeps the user's real settings
    // out of the results.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test runs this after each test function and each data row, also after a failed check. A
    // failing QCOMPARE returns early, so a reset at the end of a test body would be skipped.
    void cleanup() {
        qInstallMessageHandler(nullptr);
        captured.clear();
        platform::BackendSettings::setCurrent(std::nullopt);
    }

    void missingFileGivesTheCompiledDefaults() {
        const auto settings = platform::BackendSettings::load(dir.filePath("absent.ini"));
        QCOMPARE(settings, platform::BackendSettings::defaults());
        QCOMPARE(settings.apiKey, QString::fromUtf8(buildconfig::defaultApiKey));
        QVERIFY(!settings.baseUrl.endsWith('/'));
    }

    void iniOverridesEveryValue() {
        const QString key(64, QLatin1Char('a'));
        const auto settings = platform::BackendSettings::load(
            writeIni("[api]\nbase_url=https://broker.example/api/\napi_key=" + key.toUtf8() +
                     "\n[update]\nmanifest_url=https://broker.example/win/latest.json\n"
                     "download_host=dl.broker.example\n"));
        // The trailing slash is taken off: "/api/" in the file reads back as "/api", in line with
        // the default, which has none either.
        QCOMPARE(settings.baseUrl, QString("https://broker.example/api"));
        QCOMPARE(settings.apiKey, key);
        QCOMPARE(settings.updateManifestUrl, QString("https://broker.example/win/latest.json"));
        QCOMPARE(settings.updateDownloadHost, QString("dl.broker.example"));
        // Only a host name: anything that would widen the rule to more than a host is dropped.
        QCOMPARE(
            platform::BackendSettings::load(writeIni("[update]\ndownload_host=evil.example/x@y\n"))
                .updateDownloadHost,
            QString());
    }

    void plainHttpOnlyForLoopback_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https host") << "https://api.example.com/api" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8123/api" << true;
        // Loopback is the whole 127.x.x.x range, not just 127.0.0.1.
        QTest::newRow("http 127.2.3.4") << "http://127.2.3.4/api" << true;
        // The host is matched without regard to case, yet the loaded text must keep its capitals,
        // since the test compares it with the row's own text.
        QTest::newRow("http localhost") << "http://LOCALHOST:9/api" << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:9/api" << true;
        QTest::newRow("http remote host") << "http://api.example.com/api" << false;
        // Begins like a loopback address but is an ordinary host name, so a prefix comparison
        // would wrongly accept it.
        QTest::newRow("http lookalike") << "http://127.0.0.1.evil.example/api" << false;
        QTest::newRow("http private address") << "http://192.168.1.5/api" << false;
        QTest::newRow("ftp") << "ftp://api.example.com/api" << false;
        // Three slashes leave the host part empty, so the https scheme alone is not enough.
        QTest::newRow("no host") << "https:///api" << false;
        QTest::newRow("not a url") << "api.example.com" << false;
    }
    void plainHttpOnlyForLoopback() {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        qInstallMessageHandler(capture);
        const auto settings =
            platform::BackendSettings::load(writeIni("[api]\nbase_url=" + url.toUtf8() + "\n"));
        // Covers both directions: an accepted address comes back unchanged, a rejected one must
        // not come back at all.
        QCOMPARE(settings.baseUrl == url, accepted);
        if (!accepted) {
            QCOMPARE(settings.baseUrl, platform::BackendSettings::defaults().baseUrl);
            QCOMPARE(captured.size(), 1);
            QVERIFY(captured.first().startsWith("[backend_settings]"));
        }
    }

    // The support address goes into "mailto:" links and deletion texts: one plain address or
    // the compiled default.
    void supportEmail_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        const QString fallback = platform::BackendSettings::defaultSupportEmail();
        QTest::newRow("absent") << QByteArray() << fallback;
        QTest::newRow("plain") << QByteArray("help@broker.example") << "help@broker.example";
        QTest::newRow("blanks trimmed")
            << QByteArray("  help@broker.example ") << "help@broker.example";
        // In Qt's ini format a bare comma separates list entries; the quotes keep both addresses
        // in one value.
        QTest::newRow("second recipient")
            << QByteArray("\"help@broker.example,evil@x.example\"") << fallback;
        // In a "mailto:" link the question mark starts header fields, so this value would add a
        // copy recipient.
        QTest::newRow("added header")
            << QByteArray("help@broker.example?cc=evil@x.example") << fallback;
        QTest::newRow("no domain") << QByteArray("help@") << fallback;
        QTest::newRow("no at sign") << QByteArray("broker.example") << fallback;
    }
    void supportEmail() {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        // The fallback has to pass the same check as a configured address, otherwise the fallback
        // rows would confirm an unusable default.
        QVERIFY(platform::BackendSettings::isAcceptableEmail(
            platform::BackendSettings::defaultSupportEmail()));
        // An empty row value leaves the key out altogether, so "absent" tests a missing key and
        // not an empty one.
        const QByteArray ini =
            value.isEmpty() ? QByteArray("[web]\n") : "[web]\nsupport_email=" + value + "\n";
        QCOMPARE(platform::BackendSettings::load(writeIni(ini)).supportEmail, expected);
    }

    // The chat channels: a handle shown after "@" and an https:// address; anything else keeps
    // the compiled default of that value alone.
    void chatChannels_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QString>("url");
        const platform::ChatChannel fallback = platform::BackendSettings::defaultSupportChannel();
        QTest::newRow("absent") << QByteArray("[web]\n") << fallback.handle << fallback.url;
        QTest::newRow("both given") << QByteArray("[web]\nsupport_channel=broker_help\n"
                                                  "support_channel_url=https://t.me/broker_help\n")
                                    << "broker_help"
                                    << "https://t.me/broker_help";
        QTest::newRow("handle with a blank") << QByteArray("[web]\nsupport_channel=broker help\n")
                                             << fallback.handle << fallback.url;
        QTest::newRow("handle with a path")
            << QByteArray("[web]\nsupport_channel=a/../b\n") << fallback.handle << fallback.url;
        QTest::newRow("plain http to a remote host")
            << QByteArray("[web]\nsupport_channel_url=http://t.me/broker_help\n") << fallback.handle
            << fallback.url;
        QTest::newRow("another scheme")
            << QByteArray("[web]\nsupport_channel_url=tg://resolve?domain=x\n") << fallback.handle
            << fallback.url;
    }
    void chatChannels() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, handle);
        QFETCH(QString, url);
        // Both compiled channels must satisfy the rules applied to configured ones.
        for (const platform::ChatChannel& c : {platform::BackendSettings::defaultSupportChannel(),
                                               platform::BackendSettings::defaultNewsChannel()}) {
            QVERIFY(platform::BackendSettings::isAcceptableHandle(c.handle));
            QVERIFY(platform::BackendSettings::isAcceptableUrl(QUrl(c.url)));
        }
        qInstallMessageHandler(capture);
        const auto settings = platform::BackendSettings::load(writeIni(ini));
        QCOMPARE(settings.supportChannel.handle, handle);
        QCOMPARE(settings.supportChannel.url, url);
        // The rows set only support keys, so the news channel must stay at its default in each of
        // them.
        QCOMPARE(settings.newsChannel, platform::BackendSettings::defaultNewsChannel());
    }

    void rejectedKeyIsNeverLogged() {
        qInstallMessageHandler(capture);
        // The control character makes the key unacceptable. The hex escape ends before "with"
        // because "w" is not a hex digit; a following letter from a to f would become part of it.
        const auto settings = platform::BackendSettings::load(
            writeIni("[api]\napi_key=\"secret key\x01with control\"\n"));
        QCOMPARE(settings.apiKey, platform::BackendSettings::defaults().apiKey);
        QCOMPARE(captured.size(), 1);
        QVERIFY(!captured.first().contains("secret"));
    }

    void testsCanPutTheirOwnSettingsInPlace() {
        // The values are matched by position, so a member inserted between these would shift the
        // later ones.
        platform::BackendSettings own{"http://127.0.0.1:1/api", "k", "http://127.0.0.1:1/m",
                                      "dl.example.com", "https://site.example"};
        platform::BackendSettings::setCurrent(own);
        QCOMPARE(platform::BackendSettings::current(), own);
        platform::BackendSettings::setCurrent(std::nullopt);
        // Only the difference from the own settings is checked, not which settings take their
        // place.
        QVERIFY(platform::BackendSettings::current() != own);
    }
};

BRENVOX_TEST_MAIN(TestBackendSettings)

} // namespace backend_settings_suite

#include "tst_backend_settings.moc"
