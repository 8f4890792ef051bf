// Renders the desktop trades table live against the stand-in — its positions, its orders, both
// edit dialogs and the close-all chooser, dark and light — into PNG files in
// $BRENVOX_GALLERY_DIR (set by CTest to the build folder's gallery/) or a temporary folder.

#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "trades_fixture.h"

#include "screens/desktop/trades/close_all_dialog.h"
#include "screens/desktop/trades/trade_edit_dialogs.h"
#include "screens/desktop/trades/trades_kit.h"

#include <QAbstractButton>
#include <QDir>

#include <optional>

namespace trades_gallery_suite {

using namespace trades_testing;
using namespace trades_table;

namespace {

// An unset and an empty variable are treated alike. mkpath() also makes missing parent folders and
// accepts one that already exists. Its result is not looked at here, so a folder that could not be
// made shows up as a failed image.save() in save().
QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

// Buys and sells, gains and losses, and levels that are set or 0 stand side by side, so one
// picture covers these cases. screens() works on the first two rows of the grid, so at least two
// positions have to stay.
const char* kPositions =
    "[{'id':5102,'symbol':'EURUSD','side':'BUY','volume_lots':0.5,'open_price':1.08412,"
    "'sl':1.08,'tp':1.095,'swap':-0.42,'commission':0,'profit':61.5},"
    "{'id':5103,'symbol':'USDJPY','side':'SELL','volume_lots':1,'open_price':149.82,"
    "'sl':0,'tp':0,'swap':1.2,'commission':-6,'profit':-84.33},"
    "{'id':5104,'symbol':'XAUUSD','side':'BUY','volume_lots':0.1,'open_price':2338.4,"
    "'sl':2310,'tp':0,'swap':0,'commission':0,'profit':112.0},"
    "{'id':5105,'symbol':'GBPUSD','side':'SELL','volume_lots':0.2,'open_price':1.2715,"
    "'sl':0,'tp':1.26,'swap':0,'commission':0,'profit':-12.4},"
    "{'id':5106,'symbol':'BTCUSD','side':'BUY','volume_lots':0.05,'open_price':64210,"
    "'sl':0,'tp':0,'swap':-3.1,'commission':0,'profit':37.25}]";

// The kind is stored once under order_type and once under type, and here it already contains the
// side. screens() opens the second row, so two orders are needed.
const char* kOrders =
    "[{'id':6201,'symbol':'EURUSD','order_type':'buy_limit','side':'BUY','volume_lots':1,"
    "'entry_price':1.079,'sl':1.075,'tp':0,'created_at':'2026-12-14T09:31:00Z'},"
    "{'id':6202,'symbol':'XAUUSD','type':'sell_stop','side':'SELL','volume_lots':0.3,"
    "'entry_price':2290,'sl':2320,'tp':2250,'created_at':'2026-12-13T17:05:42Z'}]";

// A buy limit and a sell stop as the back end sends them: the kind and the side apart.
const char* kSidedOrders =
    "[{'id':6301,'symbol':'EURUSD','order_type':'LIMIT','side':'BUY','volume_lots':0.5,"
    "'entry_price':1.0795,'sl':1.075,'tp':1.09,'created_at':'2026-12-14T09:31:00Z'},"
    "{'id':6302,'symbol':'GBPUSD','order_type':'STOP','side':'SELL','volume_lots':0.2,"
    "'entry_price':1.2650,'sl':1.2700,'tp':0,'created_at':'2026-12-14T11:02:10Z'}]";

} // namespace

// startSuite() runs once and the fixture is shared, but each test signs in anew through prepare().
// The pictures are not compared with stored ones: a test fails when preparing, finding a dialog,
// checking a text or writing a file fails.
class TestTradesGallery : public QObject {
    Q_OBJECT

    TradesFixture f;

    // Returns a bool instead of using QVERIFY, which can only leave a void function, so callers
    // wrap the call in QVERIFY themselves. The theme and the served answers are in place before
    // the table is shown.
    bool prepare(bool dark, const char* pendingOrders = kOrders) {
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        if (!f.freshSignedIn())
            return false;
        f.sim->control("POST", "/account",
                       {{"accountId", f.accountId("STANDARD")}, {"credit", 250}});
        f.serve("/trades/open", rowsOf(kPositions));
        f.serve("/trades/pending", rowsOf(pendingOrders));
        if (!f.showTable(QSize(1440, 640)))
            return false;
        // Live quotes in the "Current" column.
        return QTest::qWaitFor(
            [&] { return f.table->positionsGrid()->cellText(0, 4) != QStringLiteral("—"); }, 10000);
    }

    // The name and theme make up the file name, as in trades_stale_light.png. A QVERIFY that fails
    // here marks the test as failed but leaves only save(), so the caller carries on with its next
    // step.
    void save(const QString& name, bool dark) {
        testing::drainEvents(5);
        const QImage image = f.window->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(galleryDir())
                               .filePath(QStringLiteral("%1_%2.png")
                                             .arg(name, dark ? QStringLiteral("dark")
                                                             : QStringLiteral("light")))));
    }

private slots:
    void initTestCase() { QVERIFY(f.startSuite(81)); }
    // Qt runs this after every test, including one that a failed QVERIFY left early, so no table
    // stays open for the next sign-in. The theme belongs to a process-wide instance and would
    // otherwise stay light after a light row.
    void cleanup() {
        f.closeTable();
        f.finish();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void screens_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    // The positions and the Close-All chooser in Arabic, under the application's direction.
    void arabic() {
        // Created before prepare() so that the window is built while it is in force, and kept
        // until the end of the test.
        testing::ArabicPages arabicPages;
        QVERIFY(prepare(true));
        save(QStringLiteral("trades_positions_arabic"), true);
        QVERIFY(testing::readsRight(f.window.get()));
        QTest::mouseClick(f.table->findChild<QAbstractButton*>("closeAllButton"), Qt::LeftButton);
        // mouseClick() returns only after the click has been handled, so this lookup works only
        // while the chooser opens without blocking in an event loop of its own.
        auto* chooser = f.window->findChild<CloseAllDialog*>();
        QVERIFY(chooser);
        save(QStringLiteral("trades_close_all_arabic"), true);
        QVERIFY(testing::readsRight(f.window.get()));
        chooser->surface()->dismiss();
        testing::drainEvents(5);
    }
    void screens() {
        QFETCH(bool, dark);
        QVERIFY(prepare(dark));
        // The pointer rests on the second row.
        TradesGrid* grid = f.table->positionsGrid();
        // Rows count from 0. The pointer stays there, so the picture also shows how the grid looks
        // under it.
        QTest::mouseMove(grid->viewport(), grid->cellRect(1, 2).center());
        save(QStringLiteral("trades_positions"), dark);

        // The modify dialog of the first position, a stop-loss typed.
        TradesFixture::clickCell(grid, 0, 10);
        auto* edit = f.window->findChild<OpenTradeEditDialog*>();
        QVERIFY(edit);
        // The texts are set directly, not typed key by key. 0.25 lies below the 0.5 lots of the
        // first entry in kPositions, so it is a true partial volume.
        edit->slRow()->edit()->setText(QStringLiteral("1.08050"));
        edit->partialRow()->edit()->setText(QStringLiteral("0.25"));
        save(QStringLiteral("trades_edit_position"), dark);
        edit->surface()->dismiss();
        // Lets the dismissal take effect before the next click goes to the table beneath.
        testing::drainEvents(5);

        QTest::mouseClick(f.table->findChild<QAbstractButton*>("closeAllButton"), Qt::LeftButton);
        auto* chooser = f.window->findChild<CloseAllDialog*>();
        QVERIFY(chooser);
        save(QStringLiteral("trades_close_all"), dark);
        chooser->surface()->dismiss();
        testing::drainEvents(5);

        f.table->setActiveTab(DesktopTradesTable::Tab::pending);
        save(QStringLiteral("trades_orders"), dark);
        TradesFixture::clickCell(f.table->ordersGrid(), 1, 7);
        auto* pending = f.window->findChild<PendingOrderEditDialog*>();
        QVERIFY(pending);
        save(QStringLiteral("trades_edit_order"), dark);
        pending->surface()->dismiss();
    }

    void pendingSides_data() { screens_data(); }
    void pendingSides() {
        QFETCH(bool, dark);
        QVERIFY(prepare(dark, kSidedOrders));
        QTest::mouseClick(f.table->findChild<QWidget*>("tab:pending"), Qt::LeftButton);
        TradesGrid* grid = f.table->ordersGrid();
        // The side and the kind arrive apart, so LIMIT with BUY has to read "Buy Limit". Checking
        // the text first keeps a wrong picture from being saved.
        QCOMPARE(grid->cellText(0, 1), QStringLiteral("Buy Limit"));
        QCOMPARE(grid->cellText(1, 1), QStringLiteral("Sell Stop"));
        save(QStringLiteral("trades_pending_sides"), dark);
    }

    // The back end no longer answers: the positions stay with the time of their last read.
    void stale_data() { screens_data(); }
    void stale() {
        QFETCH(bool, dark);
        QVERIFY(prepare(dark));
        // The 100 failing answers far outnumber the four polls below, so the route does not
        // recover while the test waits for the stale state.
        QVERIFY(f.sim->injectFault({{"path", "/trades/open"}, {"status", 503}, {"count", 100}}) >
                0);
        for (int i = 0; i < 4; ++i)
            QVERIFY(f.pollOnce());
        QTRY_VERIFY(f.table->summaryCells().constLast().label == QStringLiteral("Last update"));
        save(QStringLiteral("trades_stale"), dark);
        // Drops what is left of the 100 faults before the next test reads the same route.
        f.sim->clearFaults();
    }
};

BRENVOX_TEST_MAIN(TestTradesGallery)

} // namespace trades_gallery_suite

#include "tst_trades_gallery.moc"
