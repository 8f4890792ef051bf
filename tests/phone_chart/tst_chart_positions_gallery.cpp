// Renders the phone chart's open positions and price alerts live against the stand-in at
// 390 x 844, dark and light: a selected position with its trade info panel and the positions
// chip, the "Partial Close" sheet, the add-alert dialog, and an alert line, into PNG files in
// $BRENVOX_GALLERY_DIR (set by CTest to the build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_screen.h"
#include "support/suite_registry.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>

namespace chart_positions_gallery_suite {

using namespace shared_state_testing;

namespace {

class PositionsGalleryChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    using ChartScreen::openAddAlertDialog;
    using ChartScreen::refreshAlertsFromServer;
    chart_screen::TradingOverlay& overlay() { return trading_; }
    void refresh() { rebuild(); }
};

} // namespace

class TestChartPositionsGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    void save(QWidget& page, const QString& name) {
        QVERIFY(chart_gallery::save(page, "phone_chart_positions", name));
    }

private slots:
    void initTestCase() { QVERIFY(f.start(143)); }
    void init() { f.freshRun(); }
    void cleanup() {
        chart_screen::CandleState::setClock(nullptr);
        f.finish();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void positions_data() { testing::themeRows(); }
    void positions() {
        QFETCH(bool, dark);
        testing::applyTheme(dark);
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        auto& api = ApiService::instance();
        const auto close = chart_gallery::lastClose("EURUSD");
        QVERIFY(close);
        const double p = *close;
        f.sim->setPrice("EURUSD", p);
        QVERIFY(
            testing::await(api.openTrade(account, "EURUSD", "BUY", 0.1, p - 0.0009, p + 0.0012)));
        QVERIFY(testing::await(
            api.openTrade(account, "EURUSD", "SELL", 0.2, std::nullopt, std::nullopt)));
        QVERIFY(testing::await(api.createAlert(f.userId(), "EURUSD", p + 0.0002, "ABOVE")));
        f.scope->notifier(selectedAccountProvider).select(account);

        PositionsGalleryChart page("EURUSD");
        chart_gallery::pinCandleClock(page);
        QVERIFY(chart_gallery::showPage(page));
        chart_gallery::snapshotUntil(f, [&] { return page.overlay().openTrades.size() == 2; });
        QCOMPARE(page.overlay().openTrades.size(), 2);
        QTRY_COMPARE(page.overlay().alerts.size(), 1);

        page.overlay().selectedTradeId =
            page.overlay().openTrades.first().value("id").toVariant().toInt();
        page.refresh();
        save(page, "selected");

        QTest::mouseClick(page.findChild<QAbstractButton*>("tradePartialButton"), Qt::LeftButton);
        save(page, "partial_close");
        QVERIFY(testing::closeOverlays(page.window()));

        page.overlay().selectedTradeId = -1;
        page.refresh();
        save(page, "alert_line");

        page.openAddAlertDialog();
        save(page, "add_alert");
        QVERIFY(testing::closeOverlays(page.window()));
    }
};

BRENVOX_TEST_MAIN(TestChartPositionsGallery)

} // namespace chart_positions_gallery_suite

#include "tst_chart_positions_gallery.moc"
