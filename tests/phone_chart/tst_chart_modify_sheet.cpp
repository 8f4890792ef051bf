// The phone chart's Modify sheet at 390 x 844 against the stand-in with a frozen market: what it
// shows for a position, the levels it sends and refuses, its projections, one request at a time,
// and a sheet that stays with what was typed when the request is refused.

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_modify_sheet.h"
#include "screens/chart/chart_positions.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_screen.h"
#include "screens/trades/new_order_sheet.h"
#include "screens/trades/trade_modify_sheet.h"
#include "support/suite_registry.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_kit.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace chart_modify_sheet_suite {

using namespace shared_state_testing;
using trades_tab::ModifySheet;

namespace {

// Lets the tests read the positions the page holds, set the selected id directly and rebuild, so
// that edit() needs no tap on the chart.
class ModifyPage : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    chart_screen::TradingOverlay& overlay() { return trading_; }
    void refresh() { rebuild(); }
};

} // namespace

// Each sheet test calls show() first, then edit() when it needs a real position. Qt Test runs the
// functions on one object, so account and id keep their last values between tests; page does not,
// as cleanup destroys it.
class TestChartModifySheet : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<ModifyPage> page;
    qint64 account = 0;
    const double market = 1.1;

    // Account and price are set before the page is built, so it starts with both. Failure is
    // returned, since the bare return in QVERIFY does not fit a function with a result.
    bool show() {
        if (!f.signIn())
            return false;
        account = chart_gallery::selectAtMarket(f, market);
        page = std::make_unique<ModifyPage>("EURUSD");
        return chart_gallery::showPage(*page, QSize(390, 844), 10000);
    }
    // Opens a position, waits until the page holds it, selects it and opens its sheet by Edit.
    ModifySheet* edit(const QString& side, double lots, std::optional<double> sl,
                      std::optional<double> tp) {
        // A failed trade or wait gives a null sheet, which the caller's QVERIFY reports.
        if (!testing::await(
                ApiService::instance().openTrade(account, "EURUSD", side, lots, sl, tp)))
            return nullptr;
        if (!chart_gallery::snapshotUntil(f, [&] { return !page->overlay().openTrades.isEmpty(); }))
            return nullptr;
        // Kept for the request bodies checked later. The selection is written straight into the
        // page's state, so refresh() follows before the Edit button is looked up.
        id = chart_screen::positionView(page->overlay().openTrades.first()).id;
        page->overlay().selectedTradeId = id;
        page->refresh();
        testing::drainEvents();
        QTest::mouseClick(page->tradeInfoPanel()->findChild<QAbstractButton*>("tradeEditButton"),
                          Qt::LeftButton);
        return page->modifySheet();
    }
    int id = -1;
    // Empty when no message shows, so QTRY_COMPARE can poll it until the bar appears.
    QString snackText() {
        SnackBar* bar = SnackBar::current(page.get());
        return bar ? bar->message() : QString();
    }
    QJsonObject lastBody(const QString& path) {
        return parse(f.sim->lastRequest(path)["body"].toString()).toObject();
    }
    // Needs at least one open trade. Projections are checked against this price, as the page holds
    // it, and not against market.
    double openPrice() { return chart_screen::positionView(page->overlay().openTrades[0]).open; }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(47));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    void typedLevels_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("sent"); // -1: refused
        QTest::newRow("empty removes") << "" << 0.0;
        QTest::newRow("blank removes") << "  " << 0.0;
        QTest::newRow("zero") << "0.00000" << 0.0;
        QTest::newRow("a price") << " 1.08450 " << 1.0845;
        QTest::newRow("below zero") << "-0.00001" << -1.0;
        QTest::newRow("a typo") << "1.08,5" << -1.0;
        QTest::newRow("letters") << "abc" << -1.0;
        QTest::newRow("not finite") << "inf" << -1.0;
    }
    void typedLevels() {
        QFETCH(QString, text);
        QFETCH(double, sent);
        const std::optional<double> level = chart_screen::typedLevel(text);
        if (sent < 0)
            QVERIFY(!level);
        else
            QCOMPARE(level, std::optional<double>(sent));
    }

    // No SL on a five-decimal symbol: zero in the field, no SL projection, and UPDATE sends
    // both levels, 0 included; a second press while it runs sends nothing.
    void updateSendsBothLevels() {
        QVERIFY(show());
        // The QPointer becomes null when the sheet is deleted, which is how the test sees it
        // close.
        QPointer<ModifySheet> sheet = edit("SELL", 0.10, std::nullopt, market - 0.002);
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel*>("modifyTitle")->text(), QString("Modify EURUSD"));
        QCOMPARE(sheet->findChild<QLabel*>("modifySideBadge")->text(), QString("SELL"));
        QCOMPARE(sheet->stopLoss()->field()->text(), QString("0.00000"));
        // A SELL takes its profit below the market: 1.1 - 0.002 shows as 1.09800.
        QCOMPARE(sheet->takeProfit()->field()->text(), QString::number(market - 0.002, 'f', 5));
        QCOMPARE(sheet->slProjection(), QString());
        QCOMPARE(sheet->tpProjection(),
                 "If TP hit: " + chart_screen::formatPnL(chart_screen::calcPnL(
                                     "SELL", "EURUSD", market - 0.002, openPrice(), 0.10)));

        RequestCounter modifies(*f.sim, "/trades/modify");
        // Armed after the trade is open, so the count covers the presses below alone.
        modifies.arm();
        const qint64 held = f.sim->hold("/trades/modify");
        QTest::mouseClick(sheet->updateButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        QVERIFY(static_cast<ui_kit::SpinnerButton*>(sheet->updateButton())->isLoading());
        QVERIFY(!sheet->partialToggle()->isEnabled());
        QTest::mouseClick(sheet->updateButton(), Qt::LeftButton);
        QVERIFY(sheet); // open while the request runs
        f.sim->release(held);
        QTRY_COMPARE(snackText(), QString("SL/TP updated"));
        QCOMPARE(SnackBar::current(page.get())->background(), AppColors::current().positive);
        QCOMPARE(SnackBar::current(page.get())->options().durationMs, 2000);
        QCOMPARE(modifies.seen(), 1);
        // The id travels as a string and the absent SL as 0.0, not as a left-out key.
        QCOMPARE(
            lastBody("/trades/modify"),
            (QJsonObject{{"tradeId", QString::number(id)}, {"sl", 0.0}, {"tp", market - 0.002}}));
        QTRY_VERIFY(!sheet);
    }

    // Minus from zero writes a negative SL, which is refused in the sheet; so is a typo. A
    // typed level shows its projection only at the next rebuild.
    void refusedLevelsAndProjection() {
        QVERIFY(show());
        QPointer<ModifySheet> sheet = edit("BUY", 0.10, std::nullopt, std::nullopt);
        QVERIFY(sheet);
        RequestCounter modifies(*f.sim, "/trades/modify");
        modifies.arm();
        QTest::mouseClick(sheet->stopLoss()->minusButton(), Qt::LeftButton);
        // One step is 0.00001 on five decimals, and zero is no floor for the button, only for
        // UPDATE.
        QCOMPARE(sheet->stopLoss()->field()->text(), QString("-0.00001"));
        QTest::mouseClick(sheet->updateButton(), Qt::LeftButton);
        QCOMPARE(sheet->refusal(), QString("SL is not a valid price"));
        // An empty SL is valid again and means none, so the next refusal comes from the TP alone.
        sheet->stopLoss()->field()->setText("");
        sheet->takeProfit()->field()->setText("1.1o5");
        QTest::mouseClick(sheet->updateButton(), Qt::LeftButton);
        QCOMPARE(sheet->refusal(), QString("TP is not a valid price"));
        // Lets queued work run first, so a request sent by mistake would have its chance to be
        // counted.
        testing::drainEvents();
        QCOMPARE(modifies.seen(), 0);
        QVERIFY(sheet);

        sheet->stopLoss()->field()->setText("1.09000");
        QCOMPARE(sheet->slProjection(), QString());
        // The button steps from the typed text, 1.09000 to 1.09001, and causes the rebuild that
        // brings the projection up to date.
        QTest::mouseClick(sheet->stopLoss()->plusButton(), Qt::LeftButton);
        QCOMPARE(sheet->stopLoss()->field()->text(), QString("1.09001"));
        const double pnl = chart_screen::calcPnL("BUY", "EURUSD", 1.09001, openPrice(), 0.10);
        // The stop lies about 0.01 below a BUY's open price, so a loss is expected, and the colour
        // check relies on it.
        QVERIFY(pnl < 0);
        QCOMPARE(sheet->slProjection(), "If SL hit: " + chart_screen::formatPnL(pnl));
        QCOMPARE(
            sheet->findChild<QLabel*>("stopLossProjection")->palette().color(QPalette::WindowText),
            AppColors::current().negative);
    }

    // A refusal keeps the sheet with its fields; the partial section closes part of the
    // position and then the sheet.
    void refusalKeepsTheSheetAndPartialClose() {
        QVERIFY(show());
        QPointer<ModifySheet> sheet = edit("BUY", 0.10, std::nullopt, std::nullopt);
        QVERIFY(sheet);
        sheet->takeProfit()->field()->setText("1.25000");
        // Only one request is refused, with status 400; the text under "error" is what the message
        // shows after "Failed: ".
        QVERIFY(f.sim->injectFault({{"path", "/trades/modify"},
                                    {"status", 400},
                                    {"count", 1},
                                    {"body", J("{'error': 'Invalid TP'}")}}) > 0);
        QTest::mouseClick(sheet->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("Failed: Invalid TP"));
        QCOMPARE(SnackBar::current(page.get())->background(), AppColors::current().negative);
        QVERIFY(sheet);
        QCOMPARE(sheet->takeProfit()->field()->text(), QString("1.25000"));
        QVERIFY(sheet->updateButton()->isEnabled());

        QTest::mouseClick(sheet->partialToggle(), Qt::LeftButton);
        QVERIFY(sheet->isPartialOpen());
        // The field starts at the whole volume, so the button offers a full close; one step of
        // 0.01 down makes it a partial one of 0.09.
        QCOMPARE(sheet->lotsField()->text(), QString("0.10"));
        QCOMPARE(sheet->partialButton()->text(), QString("CLOSE FULL POSITION"));
        QTest::mouseClick(sheet->lotsMinus(), Qt::LeftButton);
        QCOMPARE(sheet->partialButton()->text(), QString("CLOSE 0.09 LOTS"));
        // More than the 0.10 held cannot be closed, so the button is disabled until the chip
        // writes 0.03, which fits.
        sheet->lotsField()->setText("0.2");
        QVERIFY(!sheet->partialButton()->isEnabled());
        QTest::mouseClick(sheet->chips()[0], Qt::LeftButton);
        QCOMPARE(sheet->lotsField()->text(), QString("0.03"));
        QTest::mouseClick(sheet->partialButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("Partial close: 0.03 lots"));
        QCOMPARE(lastBody("/trades/close-partial"),
                 (QJsonObject{{"tradeId", QString::number(id)}, {"closeVolume", 0.03}}));
        QTRY_VERIFY(!sheet);
    }

    // A record without a symbol is shown under the chart's; one without a readable id opens no
    // sheet.
    void recordsWithoutSymbolOrId() {
        QVERIFY(show());
        // The record goes to the page directly, with no trade opened; "x1" does not read as a
        // number.
        page->openTradeEditModalFromChart(
            QJsonObject{{"id", "x1"}, {"side", "BUY"}, {"volume_lots", 0.1}});
        QVERIFY(!page->modifySheet());
        // The id and the SL arrive as strings and are still read: "1.05" shows as 1.05000. The
        // missing side shows as BUY.
        page->openTradeEditModalFromChart(
            QJsonObject{{"id", "42"}, {"volume_lots", 0.1}, {"sl", "1.05"}});
        QPointer<ModifySheet> sheet = page->modifySheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel*>("modifyTitle")->text(), QString("Modify EURUSD"));
        QCOMPARE(sheet->findChild<QLabel*>("modifySideBadge")->text(), QString("BUY"));
        QCOMPARE(sheet->stopLoss()->field()->text(), QString("1.05000"));
        QCOMPARE(sheet->lotsField()->text(), QString("0.10"));
    }
};

BRENVOX_TEST_MAIN(TestChartModifySheet)

} // namespace chart_modify_sheet_suite

#include "tst_chart_modify_sheet.moc"
