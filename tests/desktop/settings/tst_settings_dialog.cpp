// The workspace's settings dialog and update dialog, offscreen against the stand-in back end:
// the appearance choice, the layout reset, the legal links, log out, the update row and the
// update dialog in its states (the installer goes to a recording launcher; opened addresses are
// caught by URL handlers registered here).

#include "app/app_colors.h"
#include "desktop/shell/workspace_fixture.h"
#include "platform/installer_launcher.h"
#include "platform/preferences.h"
#include "providers/auth_provider.h"
#include "providers/desktop_update.h"
#include "providers/theme_provider.h"
#include "screens/desktop/settings/desktop_settings_dialog.h"
#include "screens/desktop/shell/desktop_layout_prefs.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QtTest>

namespace settings_dialog_suite {

using chart::ChartOverlay;
using workspace_testing::click;

// Opens the settings dialog and the update dialog over a test window, clicks them as a user would
// and checks the providers, the stored preferences and the requests that result. Two ends are
// replaced so that nothing leaves the test: opened addresses land in the URL catcher, and
// installer starts are counted by a recording launcher. init() renews both, along with the session
// and the update manifest. The update dialog asks for the manifest as it opens, so a test has to
// set the manifest, and any fault or held answer, before it shows the dialog.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // In the order of opening. init() empties it, so a test can compare the whole list.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name, "open", so it has to stay a slot with that name and
    // a single QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

class TestSettingsDialog : public QObject {
    Q_OBJECT

    workspace_testing::WorkspaceFixture f;
    UrlCatcher urls;
    // Owned by the installed launcher slot, not by the suite. init() installs a new one for each
    // test, so its counts start afresh and an older pointer must not be kept.
    platform::RecordingInstallerLauncher* launcher = nullptr;

    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(f.sim->port()); }
    // Reads the provider anew each time, so it can stand inside a QTRY_ macro and see the state
    // change.
    DesktopUpdateState updateState() { return f.scope->read(desktopUpdateProvider); }

    template <class T = QAbstractButton> T* find(QWidget* in, const QString& name) {
        return testing::child<T>(in, name);
    }
    // The update dialog's buttons, by their texts.
    QStringList buttons(QWidget* dialog) {
        // What is collected are object names. They stay the same when a text goes away, as that of
        // "Check now" does during a check. Buttons without a name and hidden ones are left out, so
        // a list can be compared whole.
        QStringList out;
        for (auto* b : dialog->findChildren<QAbstractButton*>()) {
            if (!b->objectName().isEmpty() && b->isVisible())
                out.append(b->objectName());
        }
        return out;
    }
    QString snack(QWidget* context) {
        SnackBar* bar = SnackBar::current(context);
        return bar ? bar->message() : QString();
    }
    void setManifest(QJsonObject manifest, bool withSha = true) {
        // The POST without a body is made for its answer, which carries the checksum of the
        // installer the back end serves. With withSha false the manifest goes out without one.
        if (withSha)
            manifest["sha256"] = f.sim->control("POST", "/update").toObject()["sha256"];
        f.sim->control("POST", "/update", {{"manifest", manifest}});
    }

    // The update dialog under each of its titles, in the dark theme.
    void galleryUpdateStates(const QString& dir) {
        testing::ScreenWindow w({1440, 900});
        QWidget* dialog = nullptr;
        // Opens a new dialog, waits for the title and saves the picture. The dialog is left open
        // in `dialog`, so the caller can go on clicking in it and has to dismiss it before the
        // next picture.
        const auto picture = [&](const QString& name, const QString& title) {
            dialog = showDesktopUpdateDialog(w.screen);
            QTRY_COMPARE(find<QLabel>(dialog, "updateTitle")->text(), title);
            testing::drainEvents(10);
            QVERIFY(w.window.grab().save(dir + "/desktop_update_" + name + ".png"));
        };
        // Offering the version that is already running is what leads to "You are up to date".
        setManifest({{"version", updateState().currentVersion}});
        picture("up_to_date", "You are up to date");
        ChartOverlay::of(dialog)->dismiss();
        QVERIFY(f.sim->injectFault({{"path", "/win/latest.json"}, {"status", 500}}));
        picture("check_failed", "Couldn't check for updates");
        ChartOverlay::of(dialog)->dismiss();
        // The fault would otherwise also fail the next check, and no update would be offered.
        f.sim->clearFaults();

        setManifest({{"version", "99.0.0"},
                     {"url", root() + "/win/Brenvox-Setup.exe"},
                     {"notes", "Faster charts and a steadier time axis."}});
        // Holds back the installer's answer, so the download stays under way for as long as the
        // picture needs. Without it the state could be over before the grab.
        const qint64 held = f.sim->hold("/win/Brenvox-Setup.exe");
        picture("available", "Update available");
        QTRY_VERIFY(buttons(dialog).contains("Download"));
        click(find(dialog, "Download"));
        // Once the request is held, the download has begun and cannot end before release().
        QVERIFY(f.sim->waitUntilHeld(held));
        QTRY_COMPARE(find<QLabel>(dialog, "updateTitle")->text(), QString("Downloading update…"));
        testing::drainEvents(10);
        QVERIFY(w.window.grab().save(dir + "/desktop_update_downloading.png"));
        f.sim->release(held);
        QTRY_COMPARE_WITH_TIMEOUT(updateState().downloadStatus, DownloadStatus::ready, 20000);
        QTRY_COMPARE(find<QLabel>(dialog, "updateTitle")->text(),
                     QString("Update ready to install"));
        testing::drainEvents(10);
        QVERIFY(w.window.grab().save(dir + "/desktop_update_ready.png"));
        ChartOverlay::of(dialog)->dismiss();
    }

private slots:
    void initTestCase() {
        QVERIFY(f.startSignedIn(11));
        QDesktopServices::setUrlHandler("https", &urls, "open");
        QDesktopServices::setUrlHandler("http", &urls, "open");
    }
    void init() {
        QVERIFY(f.freshSignedIn());
        urls.opened.clear();
        // The back end lives through the whole suite, so the manifest and redirect of the test
        // before are taken back here.
        f.sim->control("POST", "/update", {{"manifest", QJsonValue::Null}, {"redirect", ""}});
        auto recording = std::make_unique<platform::RecordingInstallerLauncher>();
        // The plain pointer must be taken before the move, which leaves `recording` empty.
        launcher = recording.get();
        platform::InstallerLauncher::install(std::move(recording));
    }
    void cleanupTestCase() {
        // The handlers point at `urls`, a member of this object, so they are taken off before it
        // is destroyed.
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
        f.stop();
    }

    void appearanceFollowsTheTheme() {
        // Starts from a known choice, so that the first "selected" checks do not depend on an
        // earlier test.
        f.scope->notifier(themeProvider).setTheme("Device Settings");
        testing::ScreenWindow w({1440, 900});
        QWidget* dialog = showDesktopSettingsDialog(w.screen);
        testing::drainEvents(5);
        auto option = [&](const QString& name) {
            return static_cast<QAbstractButton*>(find<QWidget>(dialog, name));
        };
        QVERIFY(option("Device Settings"));
        QVERIFY(option("Device Settings")->property("selected").toBool());
        click(option("Always Dark"));
        QVERIFY(option("Always Dark")->property("selected").toBool());
        QVERIFY(!option("Device Settings")->property("selected").toBool());
        // The choice takes effect with the click, with no button to confirm it. The preference
        // holds the label, "Always Dark", while the provider holds the mode.
        QCOMPARE(f.scope->read(themeProvider), ThemeMode::dark);
        QCOMPARE(platform::Preferences::instance().getString("app_appearance"),
                 std::optional<QString>("Always Dark"));
        click(option("Always Light"));
        QCOMPARE(f.scope->read(themeProvider), ThemeMode::light);
    }

    void resetAsksFirstAndLeavesTheDialogOpen() {
        auto& prefs = platform::Preferences::instance();
        // Every key that a reset removes gets a value, so that its absence afterwards means
        // something. The list of open charts is no such key and has to survive.
        for (const QString& key : DesktopLayoutPrefs::resetKeys())
            prefs.setInt(key, 1);
        prefs.setStringList("desktop_open_charts", {"EURUSD"});
        testing::ScreenWindow w({1440, 900});
        QWidget* dialog = showDesktopSettingsDialog(w.screen);
        testing::drainEvents(5);

        // Cancel, then a click beside the confirmation: nothing changes, nothing is said.
        click(find(dialog, "resetLayout"));
        QWidget* confirmation = w.window.findChild<QWidget*>("confirmDialog");
        QVERIFY(confirmation);
        // The buttons are told apart by their order among the children: the first cancels, the
        // last resets.
        const auto buttonsOf = [](QWidget* c) { return c->findChildren<QAbstractButton*>(); };
        click(buttonsOf(confirmation).first()); // Cancel
        // The confirmation goes away some time after the click. Waiting for that keeps the next
        // lookup by name from finding the old one.
        QTRY_VERIFY(!w.window.findChild<QWidget*>("confirmDialog"));
        for (const QString& key : DesktopLayoutPrefs::resetKeys())
            QVERIFY(prefs.contains(key));
        QCOMPARE(snack(dialog), QString());

        click(find(dialog, "resetLayout"));
        confirmation = w.window.findChild<QWidget*>("confirmDialog");
        QVERIFY(confirmation);
        ChartOverlay::of(confirmation)->dismiss(); // as a click beside it does
        QTRY_VERIFY(!w.window.findChild<QWidget*>("confirmDialog"));
        QVERIFY(prefs.contains(DesktopLayoutPrefs::resetKeys().first()));

        click(find(dialog, "resetLayout"));
        confirmation = w.window.findChild<QWidget*>("confirmDialog");
        click(buttonsOf(confirmation).last()); // Reset
        for (const QString& key : DesktopLayoutPrefs::resetKeys())
            QVERIFY2(!prefs.contains(key), qPrintable(key));
        // The reset is limited to its own keys.
        QVERIFY(prefs.contains("desktop_open_charts"));
        QTRY_COMPARE(snack(dialog), QString("Layout will reset on next app launch"));
        // Only the confirmation closes; the settings dialog below it stays open, which is also
        // where the message is shown.
        QVERIFY(!ChartOverlay::of(dialog)->isDismissed());
    }

    void legalPagesOpenUnderTheSite() {
        testing::ScreenWindow w({1440, 900});
        QWidget* dialog = showDesktopSettingsDialog(w.screen);
        testing::drainEvents(5);
        click(find(dialog, "Terms of Service"));
        click(find(dialog, "Privacy Policy"));
        QCOMPARE(urls.opened, QList<QUrl>({QUrl(root() + "/site/terms-of-service"),
                                           QUrl(root() + "/site/privacy-policy")}));
    }

    void logOutEndsTheSessionWithoutAsking() {
        // Two preferences with different fates: the drawn shapes go with the session, the last
        // symbol stays.
        platform::Preferences::instance().setString("chart_shapes_EURUSD", "[]");
        platform::Preferences::instance().setString("chart_last_symbol", "XAUUSD");
        // Empties the back end's record of requests, so the check at the end sees only what this
        // test caused.
        f.sim->control("POST", "/requests/clear");
        testing::ScreenWindow w({1440, 900});
        QWidget* dialog = showDesktopSettingsDialog(w.screen);
        testing::drainEvents(5);
        click(find(dialog, "logOut"));
        // The session ends and the dialog closes some time after the click, so both are waited
        // for.
        QTRY_VERIFY(!f.scope->read(authProvider).hasSession());
        QTRY_VERIFY(!w.window.findChild<QWidget*>("desktopSettingsDialog"));
        QVERIFY(!platform::Preferences::instance().contains("chart_shapes_EURUSD"));
        QCOMPARE(platform::Preferences::instance().getString("chart_last_symbol"),
                 std::optional<QString>("XAUUSD"));
        // An empty object means that no such request was recorded: logging out happens in the
        // application alone.
        QCOMPARE(f.sim->lastRequest("/auth/logout"), QJsonObject());
    }

    // Pictures for people to look at: the settings dialog in both themes and the update dialog
    // offering a release.
    void gallery() {
        const QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
        // Unlike the other tests this one only makes pictures, so without a folder it is skipped
        // and does not fail.
        if (dir.isEmpty())
            QSKIP("BRENVOX_GALLERY_DIR is not set");
        QDir().mkpath(dir);
        setManifest({{"version", "99.0.0"},
                     {"url", root() + "/win/Brenvox-Setup.exe"},
                     {"notes", "Faster charts and a steadier time axis."}});
        for (const QString theme : {"dark", "light"}) {
            f.scope->notifier(themeProvider)
                .setTheme(theme == "dark" ? "Always Dark" : "Always Light");
            // The application root turns the mode into colours; this suite has none, so the
            // colours are applied here, and the end of their short animation is pictured.
            const bool light = theme == "light";
            AppTheme::instance().apply(light ? AppTheme::lightTheme() : AppTheme::darkTheme());
            // Lightness runs from 0 to 255, so above 128 counts as a light page. The colours
            // change over a short time, hence the wait.
            QTRY_COMPARE(AppColors::current().pageBackground.lightness() > 128, light);
            testing::drainEvents(30);
            testing::ScreenWindow w({1440, 900});
            QWidget* dialog = showDesktopSettingsDialog(w.screen);
            testing::drainEvents(10);
            QVERIFY(w.window.grab().save(dir + "/desktop_settings_" + theme + ".png"));
            // Closed before the update dialog opens, so that each picture holds one dialog.
            ChartOverlay::of(dialog)->dismiss();
            QWidget* update = showDesktopUpdateDialog(w.screen);
            QTRY_COMPARE(find<QLabel>(update, "updateTitle")->text(), QString("Update available"));
            testing::drainEvents(10);
            QVERIFY(w.window.grab().save(dir + "/desktop_update_available_" + theme + ".png"));
            ChartOverlay::of(update)->dismiss();
        }
        // Later tests share the application's theme, and galleryUpdateStates() expects the dark
        // one.
        f.scope->notifier(themeProvider).setTheme("Always Dark");
        AppTheme::instance().apply(AppTheme::darkTheme());
        galleryUpdateStates(dir);
    }

    // While a check runs, "Check now" is disabled and a small spinner stands in for its text.
    void checkNowSpinsWhileChecking() {
        setManifest({{"version", updateState().currentVersion}});
        testing::ScreenWindow w({1440, 900});
        // Set before the dialog opens, because its check starts on opening. While the answer is
        // held the spinner cannot vanish between two checks.
        const qint64 held = f.sim->hold("/win/latest.json");
        QWidget* dialog = showDesktopUpdateDialog(w.screen);
        QVERIFY(f.sim->waitUntilHeld(held));
        QTRY_VERIFY(dialog->findChild<QWidget*>("checkSpinner"));
        // Can be found although its text is empty, since the lookup goes by object name.
        auto* checkNow = find(dialog, "Check now");
        QVERIFY(!checkNow->isEnabled());
        QVERIFY(checkNow->text().isEmpty());
        f.sim->release(held);
        QTRY_COMPARE(find<QLabel>(dialog, "updateTitle")->text(), QString("You are up to date"));
        QTRY_VERIFY(!dialog->findChild<QWidget*>("checkSpinner"));
        // Looked up again and not taken from `checkNow`, because the end of a check rebuilds the
        // buttons.
        QTRY_VERIFY(find(dialog, "Check now")->isEnabled());
        QCOMPARE(find(dialog, "Check now")->text(), QString("Check now"));
        ChartOverlay::of(dialog)->dismiss();
    }

    void updateRowStatus_data() {
        // Given as a number and cast in the test: 0 is no download, 1 downloading and 2 ready. The
        // rows depend on that order of DownloadStatus.
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<QString>("checkError");
        QTest::addColumn<QString>("line");
        QTest::newRow("before any check") << 0 << 0.0 << false << ""
                                          << "Version 1.0.0 · up to date";
        QTest::newRow("update") << 0 << 0.0 << true << ""
                                << "New version 99.0.0 available";
        // 0.416 is 41.6 percent and must read 42, so the figure is rounded and not cut off.
        QTest::newRow("downloading") << 1 << 0.416 << true << ""
                                     << "Downloading 42%";
        // An update is on offer here too, but the state of the download takes precedence over the
        // "New version" line.
        QTest::newRow("ready") << 2 << 1.0 << true << ""
                               << "Ready to install — tap to apply";
        QTest::newRow("failed check") << 0 << 0.0 << false << "Network error."
                                      << "Couldn't check: Network error.";
    }
    void updateRowStatus() {
        QFETCH(int, status);
        QFETCH(double, progress);
        QFETCH(bool, hasUpdate);
        QFETCH(QString, checkError);
        QFETCH(QString, line);
        DesktopUpdateState s;
        s.currentVersion = "1.0.0";
        // Set in every row, even those that read "up to date": it is hasUpdate, and not a newer
        // version number, that decides the line.
        s.latestVersion = "99.0.0";
        s.downloadStatus = DownloadStatus(status);
        s.downloadProgress = progress;
        s.hasUpdate = hasUpdate;
        // An empty column leaves the error unset, which is not the same as an error with an empty
        // message.
        if (!checkError.isEmpty())
            s.checkError = checkError;
        QCOMPARE(desktop_settings::updateStatusLine(s), line);
    }

    void updateDialogChecksAsItOpens() {
        setManifest({{"version", "99.0.0"},
                     {"url", root() + "/win/Brenvox-Setup.exe"},
                     {"mandatory", true}});
        testing::ScreenWindow w({1440, 900});
        QWidget* dialog = showDesktopUpdateDialog(w.screen);
        // One check has been asked for although nothing was clicked: opening the dialog did it.
        QTRY_COMPARE(f.scope->notifier(desktopUpdateProvider).checkRequests(), 1);
        QTRY_VERIFY(updateState().hasUpdate);
        QTRY_COMPARE(find<QLabel>(dialog, "updateTitle")->text(), QString("Update available"));
        // Mandatory: no "Later"; a click beside still closes.
        QTRY_VERIFY(buttons(dialog).contains("Download"));
        QVERIFY(!buttons(dialog).contains("Later"));
        ChartOverlay::of(dialog)->dismiss();

        // Downloaded and installed through the recording launcher.
        dialog = showDesktopUpdateDialog(w.screen);
        QTRY_VERIFY(buttons(dialog).contains("Download"));
        click(find(dialog, "Download"));
        QTRY_COMPARE_WITH_TIMEOUT(updateState().downloadStatus, DownloadStatus::ready, 20000);
        QTRY_VERIFY(buttons(dialog).contains("Install now"));
        click(find(dialog, "Install now"));
        // The launcher only records, so no installer runs. The program it was given must be the
        // very file that the download left behind.
        QTRY_COMPARE(launcher->starts, 1);
        QCOMPARE(launcher->program, updateState().downloadedFilePath.value());
    }

    void browserFallbackAndFailedDownloads() {
        // No "url" in the manifest: the fixed installer address on the back end's host.
        setManifest({{"version", "99.0.0"}}, false);
        testing::ScreenWindow w({1440, 900});
        QWidget* dialog = showDesktopUpdateDialog(w.screen);
        QTRY_VERIFY(updateState().hasUpdate);
        QTRY_VERIFY(buttons(dialog).contains("Download in browser"));
        click(find(dialog, "Download in browser"));
        QCOMPARE(urls.opened, QList<QUrl>({QUrl(root() + "/win/Brenvox-Setup.exe")}));
        ChartOverlay::of(dialog)->dismiss();

        // A failed download: the message, "Download" and "Retry".
        setManifest({{"version", "99.0.0"}, {"url", root() + "/win/Brenvox-Setup.exe"}});
        // The fault is on the installer and not on the manifest, so the check succeeds and only
        // the download fails.
        QVERIFY(f.sim->injectFault({{"path", "/win/Brenvox-Setup.exe"}, {"status", 500}}));
        // The first dialog has already checked, so the second one is recognised by the count going
        // up by one.
        const int checks = f.scope->notifier(desktopUpdateProvider).checkRequests();
        dialog = showDesktopUpdateDialog(w.screen);
        // The dialog's own check must be over, or its end rebuilds the buttons under the click.
        QTRY_COMPARE(f.scope->notifier(desktopUpdateProvider).checkRequests(), checks + 1);
        // hasUpdate is still true from the first manifest, which had no address. Only a download
        // address proves that the new manifest has been read.
        QTRY_VERIFY(updateState().downloadUrl.has_value());
        testing::drainEvents(10);
        QTRY_VERIFY(buttons(dialog).contains("Download"));
        click(find(dialog, "Download"));
        QTRY_COMPARE_WITH_TIMEOUT(updateState().downloadStatus, DownloadStatus::error, 20000);
        QTRY_VERIFY(buttons(dialog).contains("Retry"));
        QVERIFY(buttons(dialog).contains("Download"));
        bool shown = false;
        // Only the start of the message is fixed; what follows is the cause of the failure.
        for (QLabel* l : dialog->findChildren<QLabel*>())
            shown = shown || l->text().startsWith("Download error: ");
        QVERIFY(shown);
        f.sim->clearFaults();
    }

    // A system where the released installer cannot run (any but Windows): the update is offered
    // in the browser only, never as a download or a retry that could only fail.
    void anInstallerThatCannotRunIsOfferedInTheBrowser() {
        // Changed after init() has installed the launcher and before the dialog opens, so the
        // buttons are built from this answer.
        launcher->installerRuns = false;
        setManifest({{"version", "99.0.0"}, {"url", root() + "/win/Brenvox-Setup.exe"}});
        testing::ScreenWindow w({1440, 900});
        QWidget* dialog = showDesktopUpdateDialog(w.screen);
        QTRY_COMPARE(f.scope->notifier(desktopUpdateProvider).checkRequests(), 1);
        QTRY_VERIFY(updateState().hasUpdate);
        QTRY_COMPARE(find<QLabel>(dialog, "updateTitle")->text(), QString("Update available"));
        testing::drainEvents(10);
        // The whole list is compared, so a stray "Download" or "Retry" would fail. "Later" is
        // there because this update is not mandatory.
        QCOMPARE(buttons(dialog), (QStringList{"Download in browser", "Later"}));

        click(find(dialog, "Download in browser"));
        QCOMPARE(urls.opened, QList<QUrl>({QUrl(root() + "/win/Brenvox-Setup.exe")}));
        // The address was handed to the browser, here the catcher, and the application itself
        // never asked the back end for the installer.
        QVERIFY(f.sim->lastRequest("/win/Brenvox-Setup.exe").isEmpty());
        QCOMPARE(launcher->starts, 0);
#ifndef Q_OS_WIN
        // Asks the real launcher too, so the recording one is not the only proof that systems
        // other than Windows take this path.
        QVERIFY(!platform::SystemInstallerLauncher().canRunInstaller());
#endif
    }
};

BRENVOX_TEST_MAIN(TestSettingsDialog)

} // namespace settings_dialog_suite

#include "tst_settings_dialog.moc"
