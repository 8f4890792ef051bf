// Renders the update dialog's failure states at its 420 px width, dark and light, into
// $BRENVOX_GALLERY_DIR: a check that could not reach the server, and a failed download with the
// update still on offer (the state with the most buttons).

#include "platform/installer_launcher.h"
#include "providers/desktop_update.h"
#include "screens/desktop/settings/desktop_settings_dialog.h"
#include "state/provider_scope.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

namespace update_dialog_gallery_suite {

// Walks the update dialog through two failures in each theme and saves a picture of each: a check
// answered with an error, then a download that fails while the offer stands. The simulated back
// end lives for the whole suite, while preferences, faults and the provider scope are renewed for
// each row. Each step waits for the dialog's title or the provider's state before it saves,
// because the dialog changes only after an answer has come in.
class TestUpdateDialogGallery : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    std::unique_ptr<state::ProviderScope> scope;

    static QString title(QWidget* dialog) {
        return testing::child<QLabel>(dialog, "updateTitle")->text();
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        sim = testing::startBackend(7);
        QVERIFY(sim->isRunning());
    }
    void init() {
        testing::resetPreferences();
        sim->clearFaults();
        platform::InstallerLauncher::install(
            std::make_unique<platform::RecordingInstallerLauncher>());
        scope = std::make_unique<state::ProviderScope>();
    }
    void cleanup() {
        // The scope goes first, so the next init() begins with an untouched provider state. The
        // theme then returns to dark, since the light row leaves the light one applied.
        scope.reset();
        testing::applyTheme(true);
    }
    void cleanupTestCase() { testing::stopBackend(sim); }

    void failures_data() { testing::themeRows(); }
    void failures() {
        QFETCH(bool, dark);
        testing::applyTheme(dark);
        const QString theme = dark ? "dark" : "light";
        testing::ScreenWindow w({1280, 720});

        // The fault has to stand before the dialog opens, because opening it is what leads to the
        // check.
        QVERIFY(sim->injectFault({{"path", "/win/latest.json"}, {"status", 500}}));
        QWidget* dialog = showDesktopUpdateDialog(w.screen);
        QTRY_COMPARE(title(dialog), QString("Couldn't check for updates"));
        // The scope is new for the row, so 1 means that opening the dialog made exactly one check.
        // The second opening below brings it to 2.
        QTRY_COMPARE(scope->notifier(desktopUpdateProvider).checkRequests(), 1);
        QVERIFY(testing::saveWhenSettled(
            &w.window, testing::galleryPath("update_dialog_check_failed_" + theme + ".png")));
        QVERIFY(testing::closeOverlays(&w.window));
        // The second check reads the same manifest path and needs a good answer there to reach the
        // offer.
        sim->clearFaults();

        const QString root = QStringLiteral("http://127.0.0.1:%1").arg(sim->port());
        // The digest is 64 letters long, the length of a SHA-256 in hex, so the manifest is well
        // formed although the download is expected to fail.
        sim->control("POST", "/update",
                     {{"manifest", QJsonObject{{"version", "99.0.0"},
                                               {"url", root + "/win/Brenvox-Setup.exe"},
                                               {"sha256", QString(64, 'a')}}}});
        dialog = showDesktopUpdateDialog(w.screen);
        QTRY_COMPARE(title(dialog), QString("Update available"));
        QTRY_COMPARE(scope->notifier(desktopUpdateProvider).checkRequests(), 2);
        testing::drainEvents();
        auto* download = testing::child<QAbstractButton>(dialog, "Download");
        QTest::mouseClick(download, Qt::LeftButton, {}, download->rect().center());
        // The limit of 20 seconds replaces the 5 seconds QTRY_COMPARE would allow, as a whole
        // download attempt has to run its course first.
        QTRY_COMPARE_WITH_TIMEOUT(scope->read(desktopUpdateProvider).downloadStatus,
                                  DownloadStatus::error, 20000);
        QTRY_VERIFY(dialog->findChild<QAbstractButton*>("Retry"));
        QVERIFY(testing::saveWhenSettled(
            &w.window, testing::galleryPath("update_dialog_download_failed_" + theme + ".png")));
    }
};

BRENVOX_TEST_MAIN(TestUpdateDialogGallery)

} // namespace update_dialog_gallery_suite

#include "tst_update_dialog_gallery.moc"
