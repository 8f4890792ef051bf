// Renders the phone chart's quick trading live against the stand-in at 390 x 844, dark and
// light: the trade drawer collapsed and expanded in one-click mode, the lot picker and the
// new-order sheet in "Buy Limit", into PNG files in $BRENVOX_GALLERY_DIR (set by CTest to the
// build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_order_sheet.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_trade_drawer.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <optional>

namespace quick_trade_gallery_suite {

using namespace shared_state_testing;

namespace {

// Opens two steps to the test that ChartScreen keeps to itself and its subclasses: writing the
// display settings and rebuilding the page from them.
class OneClickChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    // The flag alone changes no widget, so rebuild() has to follow it before a click or a picture
    // can rely on the new mode.
    void setOneClick(bool on) {
        display_.oneClick = on;
        rebuild();
    }
};

} // namespace

class TestQuickTradeGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    // A failing QVERIFY returns from this helper only: the failure is recorded against the row,
    // and trading() goes on to its next step.
    void save(QWidget& page, const QString& name) {
        QVERIFY(chart_gallery::save(page, "phone_chart_trade", name));
    }

private slots:
    void initTestCase() { QVERIFY(f.start(72)); }
    void init() { f.freshRun(); }
    // Runs after failed rows too. The candle clock and the theme are shared by the whole process,
    // so both are put back here, or a light row would leave its colours to whatever runs next.
    void cleanup() {
        chart_screen::CandleState::setClock(nullptr);
        f.finish();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void trading_data() { testing::themeRowsWithArabic(); }
    // One page passes through all four pictures, so each step builds on the last: the one-click
    // mode and the lot of 0.1 set for the second are still in place when the picker opens.
    void trading() {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        testing::applyTheme(dark);
        // Filled in Arabic rows only. Being declared before the page, it outlives it, and it is
        // also undone when a QVERIFY leaves the function early.
        std::optional<testing::ArabicPages> arabicPages;
        if (arabic)
            arabicPages.emplace();
        QVERIFY(f.signIn());
        const auto close = chart_gallery::lastClose("EURUSD");
        QVERIFY(close);
        // The live price starts at the last candle's close, so the quote and the candles agree in
        // the pictures.
        f.sim->setPrice("EURUSD", *close);
        f.scope->notifier(selectedAccountProvider).select(f.accountId("STANDARD"));
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD"});

        OneClickChart page("EURUSD");
        chart_gallery::pinCandleClock(page);
        QVERIFY(chart_gallery::showPage(page));
        // The bid and the symbol list arrive separately through the event loop, so both are
        // awaited before the first picture.
        QTRY_VERIFY(page.candles().liveBid > 0);
        QTRY_VERIFY(!page.trading().chartSymbols.isEmpty());
        save(page, "collapsed");
        QVERIFY(!arabic || testing::readsRight(&page));

        page.setOneClick(true);
        QTest::mouseClick(page.tradeDrawer()->newOrderButton(), Qt::LeftButton);
        page.setLot(0.1);
        save(page, "expanded");
        QVERIFY(!arabic || testing::readsRight(&page));

        QTest::mouseClick(page.tradeDrawer()->lotBox(), Qt::LeftButton);
        QVERIFY(page.findChild<chart_screen::LotPicker*>());
        save(page, "lot_picker");
        QTest::keyClick(page.findChild<chart_screen::LotPicker*>()->field(), Qt::Key_Return);
        // The picker can outlive the key press until the event loop deletes it, hence the wait
        // before the sheet is opened.
        QTRY_VERIFY(!page.findChild<chart_screen::LotPicker*>());

        page.openNewOrderDrawer();
        chart_screen::ChartOrderSheet* sheet = page.newOrderSheet();
        QVERIFY(sheet);
        sheet->findChild<QComboBox*>("orderType")->setCurrentText("Buy Limit");
        sheet->findChild<QLineEdit*>("volumeField")->setText("0.1");
        // Takes the third quick volume button, so the sheet must offer at least three.
        QTest::mouseClick(sheet->findChildren<QAbstractButton*>("quickVolume")[2], Qt::LeftButton);
        save(page, "order_sheet");
        QVERIFY(!arabic || testing::readsRight(&page));
    }
};

BRENVOX_TEST_MAIN(TestQuickTradeGallery)

} // namespace quick_trade_gallery_suite

#include "tst_quick_trade_gallery.moc"
