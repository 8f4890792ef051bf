// Renders the phone chart's Modify sheet live against the stand-in at 390 x 844, dark and light,
// with its partial section open, into PNG files in $BRENVOX_GALLERY_DIR (set by CTest to the
// build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_screen.h"
#include "screens/trades/trade_modify_sheet.h"
#include "support/suite_registry.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>

namespace chart_modify_gallery_suite {

using namespace shared_state_testing;

namespace {

// Opens the page's trading state and its rebuild to the test, which can then select a position by
// id and redraw without tapping the chart. The test goes from an opened trade through that
// selection to the Edit button, the sheet and the saved image.
class ModifyGalleryChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    chart_screen::TradingOverlay& overlay() { return trading_; }
    void refresh() { rebuild(); }
};

} // namespace

class TestChartModifyGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    // A failed check here returns from this helper alone: the test is marked failed, yet
    // modifySheet goes on to close its overlays.
    void save(QWidget& page, const QString& name) {
        QVERIFY(chart_gallery::save(page, "phone_chart_modify", name));
    }

private slots:
    void initTestCase() { QVERIFY(f.start(146)); }
    void init() { f.freshRun(); }
    void cleanup() {
        f.finish();
        // The light row leaves its theme on the shared instance, so dark is put back for whatever
        // runs next.
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void modifySheet_data() { testing::themeRows(); }
    void modifySheet() {
        QFETCH(bool, dark);
        testing::applyTheme(dark);
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        auto& api = ApiService::instance();
        const auto close = chart_gallery::lastClose("EURUSD");
        QVERIFY(close);
        const double p = *close;
        f.sim->setPrice("EURUSD", p);
        // A BUY has its stop below the market and its target above: with p at 1.1, SL is 1.0985
        // and TP 1.102.
        QVERIFY(
            testing::await(api.openTrade(account, "EURUSD", "BUY", 0.2, p - 0.0015, p + 0.002)));
        f.scope->notifier(selectedAccountProvider).select(account);

        ModifyGalleryChart page("EURUSD");
        QVERIFY(chart_gallery::showPage(page));
        chart_gallery::snapshotUntil(f, [&] { return !page.overlay().openTrades.isEmpty(); });
        // first() below needs a non-empty list, so the test stops here if the position did not
        // arrive.
        QCOMPARE(page.overlay().openTrades.size(), 1);
        page.overlay().selectedTradeId =
            page.overlay().openTrades.first().value("id").toVariant().toInt();
        page.refresh();
        testing::drainEvents();
        QTest::mouseClick(page.findChild<QAbstractButton*>("tradeEditButton"), Qt::LeftButton);
        QVERIFY(page.modifySheet());
        QTest::mouseClick(page.modifySheet()->partialToggle(), Qt::LeftButton);
        QTest::mouseClick(page.modifySheet()->chips()[1], Qt::LeftButton);
        save(page, "partial_open");
        // The page lives on the stack, so its overlays are closed before it goes out of scope.
        QVERIFY(testing::closeOverlays(page.window()));
    }
};

BRENVOX_TEST_MAIN(TestChartModifyGallery)

} // namespace chart_modify_gallery_suite

#include "tst_chart_modify_gallery.moc"
