// The update dialog driven by clicks against the stand-in back end: what a failed check says, and
// every state's buttons whole inside the dialog's width, the failed download's four included.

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

namespace update_dialog_suite {

// Each test opens the real dialog in a window, steers it through the back end's manifest and
// faults, and clicks its buttons by object name. The dialog updates on its own time, so tests wait
// with QTRY for a title or button before they measure or click.
class TestUpdateDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    std::unique_ptr<state::ProviderScope> scope;

    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(sim->port()); }
    DesktopUpdateState updateState() { return scope->read(desktopUpdateProvider); }
    // Counts the checks asked of the notifier, which lets a test show that opening the dialog
    // caused exactly one.
    int checks() { return scope->notifier(desktopUpdateProvider).checkRequests(); }

    void setManifest(const QString& version) {
        // Read first, because the manifest posted next has to carry the checksum of the installer
        // the server will send.
        const QString sha = sim->control("POST", "/update").toObject()["sha256"].toString();
        sim->control("POST", "/update",
                     {{"manifest", QJsonObject{{"version", version},
                                               {"url", root() + "/win/Brenvox-Setup.exe"},
                                               {"sha256", sha}}}});
    }
    static QString title(QWidget* dialog) {
        return testing::child<QLabel>(dialog, "updateTitle")->text();
    }
    // Lists object names, not captions. Unnamed and hidden buttons are left out, and a button
    // inside a hidden parent counts as hidden.
    static QStringList buttons(QWidget* dialog) {
        QStringList out;
        for (auto* b : dialog->findChildren<QAbstractButton*>()) {
            if (!b->objectName().isEmpty() && b->isVisible())
                out.append(b->objectName());
        }
        return out;
    }
    static void click(QWidget* dialog, const QString& name) {
        auto* b = testing::child<QAbstractButton>(dialog, name);
        // A click sent to a hidden or disabled button would simply do nothing, and the test would
        // fail later for no clear reason.
        QVERIFY(b && b->isVisible() && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        // Lets the click's effects arrive before the caller looks at the dialog.
        testing::drainEvents();
    }
    // Every visible button and label lies inside the dialog, and no button's text is wider than
    // the button.
    static void verifyWhole(QWidget* dialog) {
        QVERIFY(dialog->width() <= 420);
        const QRect inside = dialog->rect();
        for (auto* w : dialog->findChildren<QWidget*>()) {
            // Only buttons and labels are measured; plain containers are passed over.
            if (!w->isVisible() ||
                (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w)))
                continue;
            // A widget's own position is relative to its parent, so it is mapped to the dialog's
            // coordinates before being compared with the dialog's rectangle.
            const QRect box(w->mapTo(dialog, QPoint(0, 0)), w->size());
            QVERIFY2(inside.contains(box), qPrintable(w->objectName()));
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width(),
                         qPrintable(b->text()));
            }
        }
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
        // The back end is shared by the tests, so a manifest left by one would be what the next
        // one's dialog finds.
        sim->control("POST", "/update",
                     {{"manifest", QJsonValue::Null},
                      {"size", 64 * 1024},
                      {"chunkDelayMs", 0},
                      {"redirect", ""}});
        // No test here looks at the launcher, so no pointer is kept; it is there so that nothing
        // can really be started.
        platform::InstallerLauncher::install(
            std::make_unique<platform::RecordingInstallerLauncher>());
        scope = std::make_unique<state::ProviderScope>();
    }
    void cleanup() { scope.reset(); }
    void cleanupTestCase() { testing::stopBackend(sim); }

    void aFailedCheckSaysOnlyWhy() {
        // Offering the running version means that the later, successful check finds nothing newer
        // and ends in "You are up to date".
        setManifest(updateState().currentVersion);
        // Set before the dialog opens, because opening it already runs a check.
        QVERIFY(sim->injectFault({{"path", "/win/latest.json"}, {"status", 500}}));
        testing::ScreenWindow w({1280, 720});
        QWidget* dialog = showDesktopUpdateDialog(w.screen);
        QTRY_COMPARE(title(dialog), QString("Couldn't check for updates"));
        QTRY_COMPARE(checks(), 1);
        const QString reason = updateState().checkError.value();
        QCOMPARE(testing::child<QLabel>(dialog, "updateBody")->text(), reason);
        QVERIFY(!testing::visibleTexts(dialog).contains("You are running the latest version."));
        // The body label holds the reason already, so a second label repeating it would make the
        // count 2.
        QTRY_COMPARE(testing::visibleTexts(dialog).count(reason), 1);
        verifyWhole(dialog);

        // Once the server answers, "Check now" finds the running version current.
        sim->clearFaults();
        // click() insists on an enabled button, so wait until the dialog allows another check.
        QTRY_VERIFY(testing::child<QAbstractButton>(dialog, "Check now")->isEnabled());
        click(dialog, "Check now");
        QTRY_COMPARE(title(dialog), QString("You are up to date"));
        QCOMPARE(testing::child<QLabel>(dialog, "updateBody")->text(),
                 QString("You are running the latest version."));
        // The old reason must go once a check has succeeded.
        QVERIFY(!testing::visibleTexts(dialog).contains(reason));
    }

    void everyStateFitsTheDialog() {
        setManifest("99.0.0");
        testing::ScreenWindow w({1280, 720});
        QWidget* dialog = showDesktopUpdateDialog(w.screen);
        QTRY_COMPARE(title(dialog), QString("Update available"));
        QTRY_COMPARE(checks(), 1);
        QTRY_VERIFY(buttons(dialog).contains("Download"));
        verifyWhole(dialog);

        // The failed download with the update still on offer has the most buttons of all.
        QVERIFY(sim->injectFault({{"path", "/win/Brenvox-Setup.exe"}, {"status", 500}}));
        click(dialog, "Download");
        QTRY_COMPARE_WITH_TIMEOUT(updateState().downloadStatus, DownloadStatus::error, 20000);
        QTRY_VERIFY(buttons(dialog).contains("Retry"));
        // Lets the layout settle around the new buttons before they are measured.
        testing::drainEvents();
        for (const char* name : {"Download in browser", "Later", "Download", "Retry"})
            QVERIFY2(buttons(dialog).contains(name), name);
        QVERIFY(testing::visibleTexts(dialog).join('\n').contains("Download error: "));
        verifyWhole(dialog);

        // "Retry" is whole enough to take the click, and the download then succeeds.
        sim->clearFaults();
        // The fault has to be cleared first, or the second attempt would meet the same 500.
        click(dialog, "Retry");
        QTRY_COMPARE_WITH_TIMEOUT(updateState().downloadStatus, DownloadStatus::ready, 20000);
        QTRY_COMPARE(title(dialog), QString("Update ready to install"));
        verifyWhole(dialog);
    }
};

BRENVOX_TEST_MAIN(TestUpdateDialog)

} // namespace update_dialog_suite

#include "tst_update_dialog.moc"
