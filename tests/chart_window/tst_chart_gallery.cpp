// Renders a desktop chart window for EURUSD, live against the stand-in back end, into
// desktop_chart_dark.png and desktop_chart_light.png (1440 x 900) in $BRENVOX_GALLERY_DIR (set by
// CTest to the build folder's gallery/) or a temporary folder, so the window can be looked at
// without a display.

#include "chart_window_fixture.h"

#include "screens/desktop/desktop_chart_screen.h"

#include <QDir>
#include <QtTest>

using namespace chart;
using namespace chart_window_testing;

namespace {

QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestChartGallery : public QObject {
    Q_OBJECT

    ChartWindowFixture f;

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(7)); }
    void cleanupTestCase() { f.stop(); }

    void desktopChart_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void desktopChart() {
        QFETCH(bool, dark);
        QVERIFY(f.freshSignedIn());
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        f.scope->notifier(chartSettingsProvider)
            .setTheme(dark ? ChartTheme::dark : ChartTheme::light);

        auto* screen = new DesktopChartScreen(QStringLiteral("EURUSD"));
        Host host(screen, QSize(1440, 900));
        DesktopChartCanvas* canvas = screen->canvas();
        QTRY_VERIFY_WITH_TIMEOUT(!canvas->state().candles.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(canvas->state().liveBid > 0, 5000);
        // A later bid than the first one the window saw, so that the toolbar shows a change.
        const double first = canvas->state().liveBid;
        f.sim->setPrice(QStringLiteral("EURUSD"), first + 0.00042);
        QVERIFY(f.feedUntil([&] { return canvas->state().liveBid > first; }));
        // The pointer rests over the chart: crosshair and tooltip.
        hover(canvas, QPointF(canvas->width() * 0.62, canvas->height() * 0.35));
        testing::drainEvents(5);

        const QImage image = host.window->grab().toImage();
        QCOMPARE(image.size(), QSize(1440, 900));
        const QString path =
            QDir(galleryDir())
                .filePath(QStringLiteral("desktop_chart_%1.png")
                              .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        QVERIFY(image.save(path));
        host.window.reset();
        AppTheme::instance().apply(AppTheme::darkTheme());
        f.finish();
    }
};

QTEST_MAIN(TestChartGallery)
#include "tst_chart_gallery.moc"
