// The self-updater against the stand-in back end: version comparison, the manifest check and its
// failures, the daily throttle, and the verified download and start of the installer (through a
// recording launcher, so nothing is ever run).

#include "platform/backend_settings.h"
#include "platform/installer_launcher.h"
#include "platform/preferences.h"
#include "providers/desktop_update.h"
#include "services/update_service.h"
#include "state/provider_scope.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace desktop_update_suite {

using platform::RecordingInstallerLauncher;

// Every test runs against one back end process, started once and shared, so init() puts back the
// settings, faults and request log that tests depend on. A test usually posts a manifest, lets the
// notifier check or download, then reads the notifier's state and what the recording launcher was
// asked to do.
class TestDesktopUpdate : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    // Holds the notifier and its state. A new scope means a notifier that remembers nothing but
    // the stored preferences, which the throttle test uses to imitate a restart.
    std::unique_ptr<state::ProviderScope> scope;
    // Not owned: init() moves the launcher into InstallerLauncher and keeps this pointer to read
    // the recorded calls.
    RecordingInstallerLauncher* launcher = nullptr;

    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(sim->port()); }
    DesktopUpdateNotifier& updater() { return scope->notifier(desktopUpdateProvider); }
    // Returns a copy, so it has to be called again after each step to see the change.
    DesktopUpdateState updateState() { return scope->read(desktopUpdateProvider); }

    // Posts the manifest alone and relies on the back end keeping its other settings, such as a
    // size or delay posted just before.
    void setManifest(const QJsonObject& manifest) {
        sim->control("POST", "/update", {{"manifest", manifest}});
    }
    // Posts no settings and takes the checksum from the reply. It belongs to the installer as
    // configured at that moment, so a test that changes the size does so before building its
    // manifest.
    QString installerSha() {
        return sim->control("POST", "/update").toObject()["sha256"].toString();
    }
    // Without withSha the key is left out altogether, which is how the tests get an installer that
    // cannot be verified by checksum.
    QJsonObject manifest(const QString& version, bool withSha = true) {
        QJsonObject m{{"version", version}, {"url", root() + "/win/Brenvox-Setup.exe"}};
        if (withSha)
            m["sha256"] = installerSha();
        return m;
    }
    // Goes straight to the service, past the notifier with its throttle and state, so the raw
    // result can be compared.
    UpdateCheckResult check() {
        return testing::await(UpdateService::instance().checkForUpdates()).value();
    }
    // The argument forces the check past the daily throttle. The QVERIFY covers only that the
    // check came to an end: one answered with a 500 passes here too, so the outcome has to be read
    // from updateState().
    void checkNow() { QVERIFY(testing::await(updater().triggerStartupCheck(true))); }
    // As with checkNow(), a refused or failed download also passes here; callers compare
    // downloadStatus or downloadError afterwards.
    void download() { QVERIFY(testing::await(updater().startDownload(), 30000)); }

private slots:
    void initTestCase() {
        // Sends Qt's standard paths to test locations, so it comes before anything reads or writes
        // preferences.
        QStandardPaths::setTestModeEnabled(true);
        sim = testing::startBackend(7);
        QVERIFY(sim->isRunning());
    }
    void init() {
        testing::resetPreferences();
        sim->clearFaults();
        // A request left in the log would break the later check that the installer was not asked
        // for at all.
        sim->control("POST", "/requests/clear");
        // Settings outlive a test in the shared back end. A redirect or chunk delay left over
        // would otherwise change the next test's download.
        sim->control("POST", "/update",
                     {{"manifest", QJsonValue::Null},
                      {"size", 64 * 1024},
                      {"chunkDelayMs", 0},
                      {"redirect", ""}});
        auto recording = std::make_unique<RecordingInstallerLauncher>();
        // Taken before the move, which leaves the unique_ptr empty.
        launcher = recording.get();
        platform::InstallerLauncher::install(std::move(recording));
        scope = std::make_unique<state::ProviderScope>();
    }
    // Ends the notifier while the back end is still running, so nothing of it reaches into the
    // next test.
    void cleanup() { scope.reset(); }
    void cleanupTestCase() { testing::stopBackend(sim); }

    void versionsCompare_data() {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        // "1.2" reads as 1.2.0, which equals the latest version, and equal is not newer.
        QTest::newRow("missing piece is 0") << "1.2.0"
                                            << "1.2" << false;
        // The second piece decides: 10 is more than 9, while as text "10" would sort before "9".
        QTest::newRow("numeric, not textual") << "1.10.0"
                                              << "1.9.9" << true;
        // What follows the plus sign is dropped, so both sides are 2.0.0.
        QTest::newRow("build metadata ignored") << "2.0.0+5"
                                                << "2.0.0+4" << false;
        // The second piece, 3 against 2, settles it before the last one, where a missing 0 would
        // lose to 9.
        QTest::newRow("shorter but newer") << "1.3"
                                           << "1.2.9" << true;
        // "v2" is not a number and counts as 0, so 0.0.0 is compared with 1.0.0.
        QTest::newRow("letter reads as 0") << "v2.0.0"
                                           << "1.0.0" << false;
        QTest::newRow("equal") << "1.0.0"
                               << "1.0.0" << false;
    }
    void versionsCompare() {
        QFETCH(QString, latest);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(UpdateService::isNewer(latest, current), newer);
    }

    // The version comes from the manifest and ends up in a file name, so anything but a plain
    // version is replaced as a whole by "latest", not cleaned up piece by piece. The column is a
    // QVariant so that one row can carry no version.
    void installerNamesArePlainVersions_data() {
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QVariant("99.0.0") << "Brenvox-Setup-99.0.0.exe";
        QTest::newRow("with build") << QVariant("2.0.0+5") << "Brenvox-Setup-2.0.0+5.exe";
        QTest::newRow("path in it") << QVariant("1/../x") << "Brenvox-Setup-latest.exe";
        // Dots are legal in a version, and there is no slash here, yet dots alone are still
        // refused.
        QTest::newRow("dots only") << QVariant("..") << "Brenvox-Setup-latest.exe";
        // 33 digits, each fine by itself, so the length alone is what gets it refused.
        QTest::newRow("too long") << QVariant(QString(33, '1')) << "Brenvox-Setup-latest.exe";
        QTest::newRow("none") << QVariant() << "Brenvox-Setup-latest.exe";
    }
    void installerNamesArePlainVersions() {
        QFETCH(QVariant, version);
        QFETCH(QString, name);
        // An invalid QVariant becomes nullopt, the same as a manifest that gave no version.
        const auto v = version.isValid() ? std::optional(version.toString()) : std::nullopt;
        QCOMPARE(UpdateService::installerFileName(v), name);
    }

    void manifestIsReadAsWritten() {
        // The spaces around the version are there to be trimmed, and "mandatory" is a string
        // instead of a boolean. No checksum is given, which does not make the check itself fail.
        setManifest({{"version", " 99.0.0 "},
                     {"url", root() + "/win/Brenvox-Setup.exe"},
                     {"notes", "Faster charts"},
                     {"mandatory", "true"}});
        const UpdateCheckResult r = check();
        QVERIFY2(!r.errorMessage, qPrintable(r.errorMessage.value_or(QString())));
        QCOMPARE(r.latestVersion, std::optional<QString>("99.0.0"));
        QCOMPARE(r.downloadUrl, std::optional(root() + "/win/Brenvox-Setup.exe"));
        QCOMPARE(r.notes, std::optional<QString>("Faster charts"));
        QVERIFY(r.hasUpdate);
        QVERIFY(!r.mandatory); // only the JSON boolean counts
        // The manifest request carries none of the REST client's credentials.
        const QJsonObject headers = sim->lastRequest("/win/latest.json")["headers"].toObject();
        QVERIFY(!headers.contains("x-api-key"));
        QVERIFY(!headers.contains("authorization"));
    }

    // An empty fault leaves the server answering normally, and an empty manifest leaves the null
    // one that init() posted.
    void failedChecksSayWhy_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QJsonObject>("manifest");
        QTest::addColumn<QString>("message");
        // Two spaces trim to nothing, so a blank version is reported like a missing one.
        QTest::newRow("blank version")
            << QJsonObject{} << QJsonObject{{"version", "  "}} << "Manifest missing \"version\".";
        // 204 is a success status, but there is no manifest in it, so it still has to end as an
        // error.
        QTest::newRow("204") << QJsonObject{{"status", 204}, {"body", ""}} << QJsonObject{}
                             << "Unexpected response (status 204).";
        // The status is a good 200 and only the body is unreadable; the message names the status
        // all the same.
        QTest::newRow("not JSON") << QJsonObject{{"kind", "malformed"}} << QJsonObject{}
                                  << "Unexpected response (status 200).";
    }
    void failedChecksSayWhy() {
        QFETCH(QJsonObject, fault);
        QFETCH(QJsonObject, manifest);
        QFETCH(QString, message);
        if (!manifest.isEmpty())
            setManifest(manifest);
        if (!fault.isEmpty()) {
            // Added here so that the rows describe only how the answer goes wrong.
            fault["path"] = "/win/latest.json";
            QVERIFY(sim->injectFault(fault));
        }
        const UpdateCheckResult r = check();
        QCOMPARE(r.errorMessage, std::optional(message));
        QVERIFY(!r.hasUpdate);
    }

    void addressesOffTheListAreRefused() {
        // A manifest address on another host is never asked.
        platform::BackendSettings s = platform::BackendSettings::current();
        // The settings are shared by the whole process. They are put back before the second half,
        // which needs the back end's own manifest address again.
        const platform::BackendSettings saved = s;
        s.updateManifestUrl = QStringLiteral("https://updates.example.net/win/latest.json");
        platform::BackendSettings::setCurrent(s);
        QCOMPARE(check().errorMessage, std::optional<QString>("Update address not allowed."));
        platform::BackendSettings::setCurrent(saved);

        // A manifest "url" on another host counts as absent.
        setManifest({{"version", "99.0.0"}, {"url", "https://evil.example.net/setup.exe"}});
        QCOMPARE(check().downloadUrl, std::nullopt);
    }

    void theDailyThrottle() {
        // Taken before any check runs, so a stored time at or after it must have been written
        // during this test.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 hour = 3600 * 1000;
        setManifest(manifest("99.0.0"));

        // 23 hours ago: not due; forced: runs.
        platform::Preferences::instance().setInt(DesktopUpdateNotifier::lastCheckedKey(),
                                                 now - 23 * hour);
        scope = std::make_unique<state::ProviderScope>();
        // The skipped check still completes. What shows that it was skipped is hasUpdate staying
        // false although the manifest offers 99.0.0.
        QVERIFY(testing::await(updater().triggerStartupCheck()));
        QVERIFY(!updateState().hasUpdate);
        checkNow();
        QVERIFY(updateState().hasUpdate);

        // A failed check counts too, turns the flag off and keeps the earlier version.
        QVERIFY(sim->injectFault({{"path", "/win/latest.json"}, {"status", 500}}));
        // Has to be forced, because the successful check just before has made the next one not
        // due.
        checkNow();
        QVERIFY(!updateState().hasUpdate);
        QVERIFY(updateState().checkError);
        QCOMPARE(updateState().latestVersion, std::optional<QString>("99.0.0"));
        const qint64 stored = platform::Preferences::instance()
                                  .getInt(DesktopUpdateNotifier::lastCheckedKey())
                                  .value();
        // The time put in above lay 23 hours before now, so this holds only once a check has
        // written its own.
        QVERIFY(stored >= now);

        // A stored time a day ahead (the clock was set back) is due, and is overwritten.
        sim->clearFaults();
        // The time since the last check comes out as minus 24 hours. A bare "less than a day ago"
        // test would take that as recent and hold checks back until the clock had caught up.
        platform::Preferences::instance().setInt(DesktopUpdateNotifier::lastCheckedKey(),
                                                 now + 24 * hour);
        // The old notifier already knew about 99.0.0; with a new one, hasUpdate can come only from
        // the unforced check below.
        scope = std::make_unique<state::ProviderScope>();
        QVERIFY(testing::await(updater().triggerStartupCheck()));
        QVERIFY(updateState().hasUpdate);
        // The planted value was now + 24 hours, so it must have been replaced. The hour of slack
        // covers the time the test itself takes.
        QVERIFY(platform::Preferences::instance().getInt(DesktopUpdateNotifier::lastCheckedKey()) <
                now + hour);
    }

    void verifiedDownloadAndStart() {
        setManifest(manifest("99.0.0"));
        checkNow();
        download();
        QCOMPARE(updateState().downloadStatus, DownloadStatus::ready);
        QCOMPARE(updateState().downloadProgress, 1.0);
        const QString path = updateState().downloadedFilePath.value();
        QVERIFY(path.endsWith("/Brenvox-Setup-99.0.0.exe"));
        // A private folder of its own.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        // Keeps just these group and other bits and expects none of them set, so other accounts
        // can neither list nor enter the folder.
        QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                         QFileDevice::ExeGroup | QFileDevice::ExeOther),
                 QFileDevice::Permissions());

        QCOMPARE(testing::await(updater().launchInstaller()), std::optional(true));
        QCOMPARE(launcher->program, path);
        QCOMPARE(launcher->arguments, QStringList({"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART",
                                                   "/CLOSEAPPLICATIONS"}));
        // launchInstaller() finishes before the application is asked to quit, so the count is
        // still 0 here and reaches 1 a little later.
        QCOMPARE(launcher->quits, 0);
        QTRY_COMPARE_WITH_TIMEOUT(launcher->quits, 1, 5000);

        // The file gone: nothing starts and the state stays ready.
        QFile::remove(path);
        QCOMPARE(testing::await(updater().launchInstaller()), std::optional(false));
        QCOMPARE(updateState().downloadStatus, DownloadStatus::ready);
        // Still the one start from the first launch; the second attempt added none.
        QCOMPARE(launcher->starts, 1);
    }

    void unverifiedInstallersNeverStart() {
        // No checksum and no signature check on this system: no download at all.
        setManifest(manifest("99.0.0", false));
        checkNow();
        download();
        QCOMPARE(updateState().downloadStatus, DownloadStatus::error);
        QCOMPARE(updateState().downloadError,
                 std::optional(DesktopUpdateNotifier::unverifiableText()));
        // init() emptied the log, so an empty object means the installer was not requested. This
        // has to stay ahead of the downloads further down.
        QCOMPARE(sim->lastRequest("/win/Brenvox-Setup.exe"), QJsonObject());

        // A wrong checksum: the file is deleted, nothing starts.
        QJsonObject m = manifest("99.0.0");
        // 64 hex digits have the right form for a SHA-256, so the download goes ahead and fails on
        // the comparison, not on the format.
        m["sha256"] = QString(64, 'a');
        setManifest(m);
        checkNow();
        download();
        QCOMPARE(updateState().downloadError,
                 std::optional(DesktopUpdateNotifier::checksumMismatchText()));
        QVERIFY(!updateState().downloadedFilePath);
        // With no downloaded path in the state there is nothing to start, and the answer is false.
        QCOMPARE(testing::await(updater().launchInstaller()), std::optional(false));
        QCOMPARE(launcher->starts, 0);

        // A redirect to another host (localhost is not the configured 127.0.0.1).
        setManifest(manifest("99.0.0"));
        // Both names lead to this same server, so the refusal rests on the host as written in the
        // address, not on where it leads.
        sim->control(
            "POST", "/update",
            {{"redirect",
              QStringLiteral("http://localhost:%1/win/Brenvox-Setup.exe").arg(sim->port())}});
        checkNow();
        download();
        QCOMPARE(updateState().downloadError, std::optional(UpdateService::redirectRefusedText()));
        QVERIFY(!updateState().downloadedFilePath);
        QCOMPARE(launcher->starts, 0);
    }

    void cancelKeepsProgress() {
        // Large and slow enough that the cancel lands mid-way.
        sim->control("POST", "/update",
                     {{"size", 4 * 1024 * 1024}, {"chunk", 64 * 1024}, {"chunkDelayMs", 50}});
        // A version that installerFileName() will not put into a name; the download has to get
        // going with it all the same.
        setManifest(manifest("1/../x"));
        checkNow();
        // Kept without awaiting, so the test can cancel while the download is under way.
        auto running = updater().startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(updateState().downloadProgress > 0, 20000);
        updater().cancelDownload();
        // The cancel has to complete the pending future; otherwise a caller waiting on it would
        // hang.
        QVERIFY(testing::await(std::move(running), 20000));
        QCOMPARE(updateState().downloadStatus, DownloadStatus::error);
        QCOMPARE(updateState().downloadError, std::optional<QString>("Download cancelled."));
        QVERIFY(updateState().downloadProgress > 0);
        QVERIFY(updateState().downloadProgress < 1);
    }

    // The transfer goes on into the file while the UI thread runs no events at all, so nothing
    // it receives waits on that thread to be read.
    void theTransferRunsWithoutTheUiThread() {
        const qint64 size = 8 * 1024 * 1024;
        // Size and checksum come from one request, so the checksum is that of the 8 MiB installer.
        const QString sha = sim->control("POST", "/update", {{"size", size}, {"chunk", 64 * 1024}})
                                .toObject()["sha256"]
                                .toString();
        QTemporaryDir folder;
        const QString path = folder.filePath("installer.exe");
        // Used directly, without the notifier, so that nothing but the transfer itself is being
        // timed against the blocked thread.
        InstallerTransfer transfer(QUrl(root() + "/win/Brenvox-Setup.exe"), path,
                                   UpdateService::allowedHosts());
        // Connected before start(), so that the signal cannot be missed.
        QSignalSpy finished(&transfer, &InstallerTransfer::finished);
        transfer.start();
        QDeadlineTimer deadline(60000);
        // Sleeps instead of using QTRY, which would run events and defeat the test. QFileInfo
        // caches what it reads, so a new one is made each round to see the file grow.
        while (QFileInfo(path).size() < size && !deadline.hasExpired())
            QThread::msleep(5);
        QCOMPARE(QFileInfo(path).size(), size);
        // Events run again from here, so the end of the transfer may now be reported through this
        // thread.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(transfer.outcome().end, InstallerTransfer::End::done);
        QCOMPARE(QString::fromLatin1(transfer.outcome().sha256.toHex()), sha.toLower());
    }

    // The updater going away mid-download stops the transfer and ends the waiting download.
    void teardownMidwayEndsTheDownload() {
        sim->control("POST", "/update",
                     {{"size", 4 * 1024 * 1024}, {"chunk", 64 * 1024}, {"chunkDelayMs", 50}});
        setManifest(manifest("99.0.0"));
        checkNow();
        auto running = updater().startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(updateState().downloadProgress > 0, 20000);
        // Destroys the notifier while its future is still held here. The state goes with it, so
        // all that can be checked afterwards is that the future completes.
        scope.reset();
        QVERIFY(testing::await(std::move(running), 20000));
    }
};

BRENVOX_TEST_MAIN(TestDesktopUpdate)

} // namespace desktop_update_suite

#include "tst_desktop_update.moc"
