// Renders the phone chart page live against the stand-in for EURUSD — upright and turned, dark
// and light, with its own history, the newest candle's countdown, a crosshair, a position and a
// pending order on the account — into PNG files in $BRENVOX_GALLERY_DIR (set by CTest to the
// build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_screen.h"
#include "support/suite_registry.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>

namespace chart_gallery_suite {

using namespace shared_state_testing;

class TestChartGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

private slots:
    void initTestCase() { QVERIFY(f.start(64)); }
    void init() { f.freshRun(); }
    void cleanup() {
        chart_screen::CandleState::setClock(nullptr);
        f.finish();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void chart_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("portrait_dark") << true << QSize(390, 844);
        QTest::newRow("portrait_light") << false << QSize(390, 844);
        QTest::newRow("landscape_dark") << true << QSize(844, 390);
        QTest::newRow("landscape_light") << false << QSize(844, 390);
    }
    void chart() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        testing::applyTheme(dark);
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        auto& api = ApiService::instance();
        // The market stays where its history ends, and the orders lie around that price.
        const auto close = chart_gallery::lastClose("EURUSD");
        QVERIFY(close);
        const double p = *close;
        f.sim->setPrice("EURUSD", p);
        QVERIFY(
            testing::await(api.openTrade(account, "EURUSD", "BUY", 0.1, p - 0.0009, p + 0.0012)));
        QVERIFY(testing::await(api.openTrade(account, "EURUSD", "SELL", 0.2, std::nullopt,
                                             std::nullopt, p + 0.0006, "LIMIT")));
        f.scope->notifier(selectedAccountProvider).select(account);
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD"});

        ChartScreen page("EURUSD");
        // 17 seconds into the newest candle, whenever the picture is taken.
        chart_gallery::pinCandleClock(page);
        QVERIFY(chart_gallery::showPage(page, size));
        QTRY_VERIFY(page.candles().liveBid > 0);
        f.clock->advance(std::chrono::seconds(2));
        QTRY_COMPARE(page.trading().pendingOrders.size(), 1);
        QCOMPARE(page.trading().openTrades.size(), 1);
        QCOMPARE(page.subtitle(), QString("M1 | 00:43"));

        // The crosshair over a candle some way back.
        QTest::mouseClick(page.findChild<QAbstractButton*>("crosshairButton"), Qt::LeftButton);
        QWidget* box = page.findChild<QWidget*>("chartBox");
        // (A move to where the pointer already is, as the row before left it, is no move.)
        QTest::mouseMove(box, QPoint(box->width() / 3 + 1, box->height() / 3));
        QTest::mouseMove(box, QPoint(box->width() / 3, box->height() / 3));
        QVERIFY(page.viewport().crossPos);
        testing::drainEvents(5);

        const QImage image = page.grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(
            testing::galleryPath(QStringLiteral("phone_chart_%1.png")
                                     .arg(QString::fromLatin1(QTest::currentDataTag())))));
    }
};

BRENVOX_TEST_MAIN(TestChartGallery)

} // namespace chart_gallery_suite

#include "tst_chart_gallery.moc"
