// Renders the phone chart's new-order sheet with the back end's refusal of BUY showing over it,
// live against the stand-in at 390 x 844, dark and light, the page inside a tab stack that hosts
// its messages as in the phone layout, into PNG files in $BRENVOX_GALLERY_DIR.

#include "app/app_theme.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_order_sheet.h"
#include "screens/chart/chart_screen.h"
#include "support/suite_registry.h"
#include "widgets/snack_bar.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>
#include <QVBoxLayout>

namespace chart_refusal_gallery_suite {

using namespace shared_state_testing;

class TestChartRefusalGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

private slots:
    void initTestCase() { QVERIFY(f.start(74)); }
    void init() { f.freshRun(); }
    void cleanup() {
        chart_screen::CandleState::setClock(nullptr);
        // Reopens trading here and not at the end of the test, because a failed check returns
        // early while cleanup() still runs.
        f.sim->control("POST", "/market", {{"open", true}});
        f.finish();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void refusalOverOrderSheet_data() { testing::themeRows(); }
    void refusalOverOrderSheet() {
        QFETCH(bool, dark);
        testing::applyTheme(dark);
        QVERIFY(f.signIn());
        const auto close = chart_gallery::lastClose("EURUSD");
        QVERIFY(close);
        f.sim->setPrice("EURUSD", *close);
        f.scope->notifier(selectedAccountProvider).select(f.accountId("STANDARD"));
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD"});
        QVERIFY(!f.sim->control("POST", "/market", {{"symbol", "EURUSD"}, {"open", false}})
                     .isUndefined());

        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* tabs = new QWidget(&window);
        column->addWidget(tabs);
        SnackBar::setHost(tabs);
        auto* stack = new QVBoxLayout(tabs);
        stack->setContentsMargins(0, 0, 0, 0);
        // The page starts without a parent; adding it to the layout hands it to tabs, so it is
        // destroyed with the window when the test returns.
        auto* page = new ChartScreen("EURUSD");
        stack->addWidget(page);
        chart_gallery::pinCandleClock(*page);
        window.resize(390, 844);
        window.show();
        QTRY_VERIFY(!page->candles().candles.isEmpty());
        QTRY_VERIFY(page->candles().liveBid > 0);

        page->openNewOrderDrawer();
        chart_screen::ChartOrderSheet* sheet = page->newOrderSheet();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("buyButton"), Qt::LeftButton);
        // The refusal arrives after the click, so the message is awaited before the next line
        // reads through its pointer.
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->message(), QString("Market closed"));
        QVERIFY(chart_gallery::save(*page, "phone_chart_trade", "order_sheet_refused"));
    }
};

BRENVOX_TEST_MAIN(TestChartRefusalGallery)

} // namespace chart_refusal_gallery_suite

#include "tst_chart_refusal_gallery.moc"
