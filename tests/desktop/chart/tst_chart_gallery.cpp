// Renders a desktop chart window for EURUSD, live against the stand-in back end, into
// desktop_chart_dark.png and desktop_chart_light.png (1440 x 900) in $BRENVOX_GALLERY_DIR (set by
// CTest to the build folder's gallery/) or a temporary folder, so the window can be looked at
// without a display; and the same window trading, with two positions, a pending order and an
// alert (some of their levels close together), into desktop_chart_trading_dark.png and
// desktop_chart_trading_light.png.

#include "chart_window_fixture.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"

#include "providers/desktop_alerts.h"
#include "providers/desktop_selected_account.h"
#include "providers/desktop_trading_streams.h"
#include "screens/desktop/chart/desktop_chart_screen.h"
#include "services/api_service.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <cmath>

namespace chart_gallery_suite {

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

    // In Arabic under the application's direction, in a narrow window whose toolbar strip is
    // scrolled: both marks show and point at what lies beyond them.
    void desktopChartArabicScrolled() {
        QVERIFY(f.freshSignedIn());
        testing::ArabicPages arabic;
        auto* screen = new DesktopChartScreen(QStringLiteral("EURUSD"));
        Host host(screen, QSize(760, 600));
        DesktopChartCanvas* canvas = screen->canvas();
        QTRY_VERIFY_WITH_TIMEOUT(!canvas->state().candles.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(canvas->state().liveBid > 0, 5000);
        QWidget* end = screen->findChild<QWidget*>(QStringLiteral("stripEdgeRight"));
        QVERIFY(end);
        auto* strip = qobject_cast<QScrollArea*>(end->parentWidget());
        QVERIFY(strip);
        QScrollBar* bar = strip->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        QWidget* start = screen->findChild<QWidget*>(QStringLiteral("stripEdgeLeft"));
        QTRY_VERIFY(start->isVisible() && end->isVisible());
        // The strip starts at the right: its start mark there, its end mark at the left.
        QVERIFY(start->geometry().left() > end->geometry().right());
        testing::drainEvents(5);
        const QImage image = host.window->grab().toImage();
        QVERIFY(image.save(QDir(galleryDir()).filePath("desktop_chart_scrolled_arabic_dark.png")));
        QVERIFY(testing::readsRight(host.window.get()));
        host.window.reset();
        f.finish();
    }

    void desktopChartTrading_data() { desktopChart_data(); }
    void desktopChartTrading() {
        QFETCH(bool, dark);
        QVERIFY(f.freshSignedIn());
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        f.scope->notifier(chartSettingsProvider)
            .setTheme(dark ? ChartTheme::dark : ChartTheme::light);
        const qint64 account = f.accountId(QStringLiteral("DEMO"));
        QVERIFY(account > 0);
        f.scope->notifier(desktopSelectedAccountProvider).set(account);

        auto* screen = new DesktopChartScreen(QStringLiteral("EURUSD"));
        Host host(screen, QSize(1440, 900));
        DesktopChartCanvas* canvas = screen->canvas();
        QTRY_VERIFY_WITH_TIMEOUT(!canvas->state().candles.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(canvas->state().liveBid > 0, 5000);
        const auto coords = canvas->buildCoords();
        QVERIFY(coords);
        const double bid = canvas->state().liveBid;
        const double span = coords->maxPrice - coords->minPrice;
        const auto grid = [](double p) { return std::round(p * 1e5) / 1e5; };
        // A buy at the market with both levels, a sell at the market with a take-profit, a sell
        // limit above whose take-profit lies a hair from the buy's, and an alert by the buy's
        // stop-loss.
        ApiService& api = ApiService::instance();
        testing::await(api.openTrade(account, "EURUSD", "BUY", 0.1, grid(bid - span * 0.3),
                                     grid(bid + span * 0.25)));
        testing::await(
            api.openTrade(account, "EURUSD", "SELL", 0.05, std::nullopt, grid(bid - span * 0.2)));
        testing::await(api.openTrade(account, "EURUSD", "SELL", 0.5, std::nullopt,
                                     grid(bid + span * 0.25 + span * 0.004), grid(bid + span * 0.4),
                                     QStringLiteral("LIMIT")));
        QVERIFY(*testing::await(
            api.createAlert(f.userId(), "EURUSD", grid(bid - span * 0.3 - span * 0.003), "BELOW")));
        f.scope->invalidate(desktopAlertsProvider);
        f.scope->notifier(desktopTradesRefreshTrigger).bump();
        f.scope->notifier(desktopPendingsRefreshTrigger).bump();
        const bool shown = f.feedUntil([&] {
            return canvas->state().tradeLines.size() >= 5 &&
                   canvas->state().pendingLines.size() >= 2 &&
                   !canvas->state().alertLines.isEmpty();
        });
        QVERIFY2(shown, qPrintable(QStringLiteral("%1 %2 %3")
                                       .arg(canvas->state().tradeLines.size())
                                       .arg(canvas->state().pendingLines.size())
                                       .arg(canvas->state().alertLines.size())));
        hover(canvas, QPointF(canvas->width() * 0.45, canvas->height() * 0.3));
        testing::drainEvents(5);

        const QImage image = host.window->grab().toImage();
        QCOMPARE(image.size(), QSize(1440, 900));
        const QString path =
            QDir(galleryDir())
                .filePath(QStringLiteral("desktop_chart_trading_%1.png")
                              .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        QVERIFY(image.save(path));
        host.window.reset();
        AppTheme::instance().apply(AppTheme::darkTheme());
        f.finish();
    }
};

BRENVOX_TEST_MAIN(TestChartGallery)

} // namespace chart_gallery_suite

#include "tst_chart_gallery.moc"
