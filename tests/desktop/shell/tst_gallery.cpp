// Renders the workspace, live against the stand-in back end, at 1440 x 900 under the title bar
// into $BRENVOX_GALLERY_DIR (set by CTest to the build folder's gallery/) or a temporary folder:
// dark and light, a narrow rail, full screen, and the 4-chart grid in both themes.

#include "support/suite_registry.h"
#include "support/text_fit.h"
#include "support/widget_helpers.h"
#include "workspace_fixture.h"

#include "platform/preferences.h"
#include "providers/chart_fullscreen.h"
#include "providers/desktop_update.h"
#include "screens/desktop/history/desktop_history_screen.h"
#include "widgets/custom_title_bar.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

namespace gallery_suite {

using namespace workspace_testing;
using platform::Preferences;

namespace {

// An unset variable and one set to nothing both read as an empty string, so either way the
// pictures go to the temporary folder. mkpath makes missing parents too and accepts a folder that
// already exists. If the folder cannot be made, the failure shows where render() saves its image.
QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// One fixture serves all the rows: it is started once, and each row signs in afresh at its start
// and ends with finish(), so the rows share the back end but not a workspace.
class TestWorkspaceGallery : public QObject {
    Q_OBJECT

    WorkspaceFixture f;

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(5)); }
    void cleanupTestCase() { f.stop(); }

    // The row's name is more than a label: render() uses it as the name of the PNG file and also
    // looks for "update" in it. Renaming a row can therefore change what is drawn.
    void render_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("variant");
        QTest::newRow("workspace_dark") << true << "";
        QTest::newRow("workspace_light") << false << "";
        QTest::newRow("workspace_1280_dark") << true << "small";
        // The variant gives this row the small window, and the "update" in its name turns on the
        // update state. One variant column could not ask for both.
        QTest::newRow("workspace_1280_update_light") << false << "small";
        QTest::newRow("workspace_update_dark") << true << "update";
        QTest::newRow("workspace_1280_history_light") << false << "history";
        QTest::newRow("workspace_1280_settings_dark") << true << "settings";
        QTest::newRow("workspace_narrow_rail_dark") << true << "narrow";
        QTest::newRow("workspace_fullscreen_dark") << true << "fullscreen";
        QTest::newRow("workspace_grid4_dark") << true << "grid";
        QTest::newRow("workspace_grid4_light") << false << "grid";
    }
    void render() {
        QFETCH(bool, dark);
        QFETCH(QString, variant);
        QVERIFY(f.freshSignedIn());
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        f.scope->notifier(chart::chartSettingsProvider)
            .setTheme(dark ? chart::ChartTheme::dark : chart::ChartTheme::light);
        Preferences& prefs = Preferences::instance();
        // These values must be stored before the shell is built, because the workspace state takes
        // its tabs, active chart, split and pane sizes from the store when it loads. Four symbols
        // fill the four cells of the grid.
        prefs.setStringList("desktop_open_charts", {"EURUSD", "GBPUSD", "XAUUSD", "BTCUSD"});
        prefs.setInt("desktop_active_chart", variant == "grid" ? 1 : 0);
        if (variant == "grid")
            prefs.setInt("desktop_chart_split", 4);
        // 72 lies inside the 60 to 280 the rail's width is clamped to, and below the 100 up to
        // which the rail does not count as expanded.
        if (variant == "narrow")
            prefs.setDouble("desktop_nav_width", 72);
        if (variant == "fullscreen")
            f.scope->notifier(chartFullscreenProvider).set(true);
        if (variant == "update" || QByteArray(QTest::currentDataTag()).contains("update")) {
            DesktopUpdateState update;
            update.hasUpdate = true;
            f.scope->notifier(desktopUpdateProvider).setState(update);
        }
        const QSize size = variant == "small" || variant == "history" || variant == "settings"
                               ? QSize(1280, 720)
                               : QSize(1440, 900);

        auto* frame = new QWidget;
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The title bar keeps its own height, and the shell, added with stretch 1, takes the rest.
        column->addWidget(new CustomTitleBar(frame));
        auto* shell = new DesktopShell(frame);
        column->addWidget(shell, 1);
        Host host(frame, size);
        testing::drainEvents(5);
        // The loop over the symbols skips a chart that has no window yet, so going on while
        // windows are pending would leave charts unchecked.
        QTRY_VERIFY(!shell->chartWindowsPending());
        if (variant == "history") {
            QTest::mouseClick(shell->navRail()->historyEntry(), Qt::LeftButton);
            QTRY_VERIFY(shell->findChild<DesktopHistoryScreen*>());
            auto* history = shell->findChild<DesktopHistoryScreen*>();
            QVERIFY(f.feedUntil([history] { return history->isLoaded(); }));
        }

        // Every shown chart has its candles and a live price.
        const QStringList symbols =
            prefs.getStringList("desktop_open_charts").value_or(QStringList());
        for (const QString& symbol : symbols) {
            DesktopChartScreen* w = shell->chartWindow(symbol);
            if (!w || !w->isVisible())
                continue;
            // Candles are waited for first, for up to ten seconds; only then are prices fed until
            // the chart has a bid above zero.
            QTRY_VERIFY_WITH_TIMEOUT(!w->canvas()->state().candles.isEmpty(), 10000);
            QVERIFY(f.feedUntil([w] { return w->canvas()->state().liveBid > 0; }));
        }
        testing::drainEvents(5);

        // The settings dialog, opened as the user does, from the rail.
        QPointer<QWidget> settings;
        if (variant == "settings") {
            QTest::mouseClick(shell->navRail()->settingsEntry(), Qt::LeftButton);
            const auto findDialog = [] {
                for (QWidget* w : QApplication::allWidgets()) {
                    if (w->objectName() == "desktopSettingsDialog" && w->isVisible())
                        return w;
                }
                return static_cast<QWidget*>(nullptr);
            };
            // The assignment sits inside the macro, so each retry searches again. The QPointer
            // turns null by itself once the dialog is deleted.
            QTRY_VERIFY((settings = findDialog()) != nullptr);
            testing::drainEvents(5);
        }

        const QImage image = host.window->grab().toImage();
        // An image's size counts device pixels, so this holds only at a scale of 1: at a scale of
        // 2 a 1440 x 900 window would give 2880 x 1800.
        QCOMPARE(image.size(), size);
        const QString path =
            QDir(galleryDir()).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
        // Saved ahead of the check for cut-off text, so a row that fails there still leaves its
        // picture to look at.
        QVERIFY2(image.save(path), qPrintable(path));
        // No label or button text is cut off. Texts a pane paints itself are not seen here; the
        // rail's and the history table's are checked by their own suites.
        QStringList clipped = testing::clippedTexts(frame);
        // A dialog in a window of its own is not reached from the frame and has to be searched
        // separately.
        if (settings && settings->window() != frame)
            clipped << testing::clippedTexts(settings->window());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        if (settings) {
            QVERIFY(testing::closeOverlays(host.window.get()));
            // Tested again because closing the overlays may already have deleted the dialog; only
            // one that survives in a separate window is deleted here.
            if (settings && settings->window() != host.window.get())
                delete settings->window();
        }
        // The window goes first, so no widget of this row is left to react when the update state,
        // full screen and theme are put back for the next row.
        host.window.reset();
        f.scope->notifier(desktopUpdateProvider).setState(DesktopUpdateState());
        testing::drainEvents();
        f.scope->notifier(chartFullscreenProvider).set(false);
        AppTheme::instance().apply(AppTheme::darkTheme());
        f.finish();
    }
};

BRENVOX_TEST_MAIN(TestWorkspaceGallery)

} // namespace gallery_suite

#include "tst_gallery.moc"
