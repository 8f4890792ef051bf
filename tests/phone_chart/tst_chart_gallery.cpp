// Renders the phone chart page live against the stand-in for EURUSD — upright and turned, dark
// and light, with a position and a pending order on the account — into PNG files in
// $BRENVOX_GALLERY_DIR (set by CTest to the build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_screen.h"
#include "services/records.h"

#include "shared_state/shared_state_fixture.h"

#include <QDir>

using namespace shared_state_testing;

namespace {

QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

// The page with the stand-in's M1 history in place of its own history load.
class LiveChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;

    bool loadFromStandIn() {
        const auto rows = testing::await(
            ApiService::instance().getHistory(symbol(), chart::apiTimeframe(chart::TF::m1)));
        if (!rows)
            return false;
        candles_.candles.clear();
        for (const QJsonValue& v : *rows) {
            const QJsonObject r = v.toObject();
            candles_.candles.append(
                {records::candle::time(r).value_or(0) * 1000, records::candle::open(r).value_or(0),
                 records::candle::high(r).value_or(0), records::candle::low(r).value_or(0),
                 records::candle::close(r).value_or(0)});
        }
        resize(size() + QSize(0, 1));
        resize(size() - QSize(0, 1));
        return !candles_.candles.isEmpty();
    }
};

} // namespace

class TestChartGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

private slots:
    void initTestCase() { QVERIFY(f.start(64)); }
    void init() { f.freshRun(); }
    void cleanup() {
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
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        f.sim->setPrice("EURUSD", 1.0852);
        auto& api = ApiService::instance();
        QVERIFY(testing::await(api.openTrade(account, "EURUSD", "BUY", 0.1, 1.083, 1.088)));
        QVERIFY(testing::await(api.openTrade(account, "EURUSD", "SELL", 0.2, std::nullopt,
                                             std::nullopt, 1.0865, "LIMIT")));
        f.scope->notifier(selectedAccountProvider).select(account);
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD"});

        LiveChart page("EURUSD");
        page.resize(size);
        page.show();
        QVERIFY(page.loadFromStandIn());
        QTRY_VERIFY(page.candles().liveBid > 0);
        f.clock->advance(std::chrono::seconds(2));
        QTRY_COMPARE(page.trading().pendingOrders.size(), 1);
        QCOMPARE(page.trading().openTrades.size(), 1);
        testing::drainEvents(5);

        const QImage image = page.grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(galleryDir())
                               .filePath(QStringLiteral("phone_chart_%1.png")
                                             .arg(QString::fromLatin1(QTest::currentDataTag())))));
    }
};

QTEST_MAIN(TestChartGallery)
#include "tst_chart_gallery.moc"
