// The desktop trades table against the stand-in on a hand-moved clock: account auto-selection,
// the poll and its guard against empty answers, failures, the row actions, the grids' cells,
// the summary strip and the tab bar.

#include "support/resend_pauses.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "trades_fixture.h"

#include "providers/market_providers.h"
#include "screens/desktop/trades/trade_edit_dialogs.h"
#include "screens/desktop/trades/trades_table_state.h"
#include "services/action_outcome.h"
#include "services/api_client.h"

#include <QPaintEvent>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStyleHints>

namespace trades_table_suite {

using namespace trades_testing;
using trades_table::TradesGrid;

namespace {

const QString kOpen = QStringLiteral("/trades/open");
const QString kPending = QStringLiteral("/trades/pending");

// n rows of positions on EURUSD with ids 1..n.
QJsonArray positions(int n) {
    QJsonArray rows;
    for (int i = 1; i <= n; ++i)
        rows.append(QJsonObject{{"id", i},
                                {"symbol", "EURUSD"},
                                {"side", "BUY"},
                                {"volume_lots", 0.1},
                                {"open_price", 1.1},
                                {"profit", 1.5}});
    return rows;
}

QJsonArray orders(int n) {
    QJsonArray rows;
    for (int i = 1; i <= n; ++i)
        rows.append(QJsonObject{{"id", 100 + i},
                                {"symbol", "GBPUSD"},
                                {"type", "buy_limit"},
                                {"volume_lots", 0.2},
                                {"entry_price", 1.2}});
    return rows;
}

// The client gives up on an answer long before the stand-in sends it.
constexpr ClientTimeouts impatient{std::chrono::milliseconds(2000),
                                   std::chrono::milliseconds(2000),
                                   std::chrono::milliseconds(300),
                                   {}};

// What the window shows of a grid's rows equals what a fresh paint of them shows.
bool shownAsFresh(TradesGrid& grid) {
    return testing::showsAsFreshPaint(grid.viewport());
}

// Every figure a row holds, as one text.
QString textOf(const trades_table::TradeRow& r) {
    const auto opt = [](const std::optional<double>& v) {
        return v ? QString::number(*v) : QStringLiteral("none");
    };
    return QStringList{r.id,
                       r.symbol,
                       r.side,
                       QString::number(r.volume),
                       opt(r.sl),
                       opt(r.tp),
                       QString::number(r.openPrice),
                       QString::number(r.swap),
                       QString::number(r.swaps),
                       QString::number(r.commission),
                       QString::number(r.comm),
                       QString::number(r.profit),
                       r.type,
                       QString::number(r.entry),
                       r.createdAt}
        .join('|');
}

} // namespace

class TestTradesTable : public QObject {
    Q_OBJECT

    TradesFixture f;

    // Every quote read answers these ("symbol":{"bid":..,"ask":..} in single quotes).
    void serveQuotes(const char* quotes) {
        QVERIFY(f.sim->injectFault({{"path", "/feed/bulk"},
                                    {"status", 200},
                                    {"body", J("{'status':'ok','data':") + J(quotes) + "}"}}) > 0);
    }

private slots:
    void initTestCase() { QVERIFY(f.startSuite(61)); }
    void cleanup() {
        f.closeTable();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Account and polling -----------------------------------------------------------------

    void selectsTheRichestAccountThenPollsBothLists() {
        QVERIFY(f.freshSignedIn(false));
        QVERIFY(f.showTable());
        // The user's Demo account holds 100000, more than any other.
        const qint64 demo = f.accountId("DEMO");
        QTRY_COMPARE(f.scope->read(desktopSelectedAccountProvider), demo);
        QVERIFY(f.pollOnce());
        const QString query = QString::number(demo);
        QCOMPARE(f.sim->lastRequest(kOpen)["query"].toObject()["accountId"].toString(), query);
        QCOMPARE(f.sim->lastRequest(kPending)["query"].toObject()["accountId"].toString(), query);

        // Every 3 s, both together.
        shared_state_testing::RequestCounter open(*f.sim, kOpen);
        shared_state_testing::RequestCounter pending(*f.sim, kPending);
        open.arm();
        pending.arm();
        QVERIFY(f.pollOnce());
        QVERIFY(f.pollOnce());
        QCOMPARE(open.seen(), 2);
        QCOMPARE(pending.seen(), 2);
        QCOMPARE(f.emptyTitle(), QStringLiteral("No open positions"));
    }

    void userWithoutTradingAccounts() {
        QVERIFY(f.freshSignedIn(false));
        f.sim->injectFault({{"path", "/app/accounts"},
                            {"status", 200},
                            {"body", okBody(rowsOf("[{'id':9,'type':'wallet','balance':5}]"))}});
        QVERIFY(f.showTable());
        QCOMPARE(f.emptyTitle(), QStringLiteral("No trading account"));
        QCOMPARE(f.emptySubtitle(),
                 QStringLiteral("Create a trading account on the mobile app first"));
        QVERIFY(f.table->summaryCells().isEmpty());
        QCOMPARE(f.scope->read(desktopSelectedAccountProvider), qint64(0));
    }

    void emptyAnswerGuard_data() {
        QTest::addColumn<QString>("open");    // per poll: a digit = that many rows, - = empty
        QTest::addColumn<QString>("pending"); // the same for pending orders
        QTest::addColumn<QString>("shownOpen");
        QTest::addColumn<QString>("shownPending");
        QTest::newRow("four empty answers keep the rows") << "3----"
                                                          << "-----"
                                                          << "33333"
                                                          << "00000";
        QTest::newRow("the fifth empties the list") << "3-----"
                                                    << "------"
                                                    << "333330"
                                                    << "000000";
        QTest::newRow("a list in between restarts the count") << "3--2----"
                                                              << "--------"
                                                              << "33322222"
                                                              << "00000000";
        QTest::newRow("the two lists count apart") << "3--3---"
                                                   << "2------"
                                                   << "3333333"
                                                   << "2222200";
    }
    void emptyAnswerGuard() {
        QFETCH(QString, open);
        QFETCH(QString, pending);
        QFETCH(QString, shownOpen);
        QFETCH(QString, shownPending);
        QVERIFY(f.freshSignedIn());
        // Every poll's answers are given up front, in order.
        for (int i = 0; i < open.size(); ++i) {
            f.serve(kOpen, open[i] == '-' ? QJsonArray() : positions(open[i].digitValue()));
            f.serve(kPending, pending[i] == '-' ? QJsonArray() : orders(pending[i].digitValue()));
        }
        QVERIFY(f.showTable());
        QString gotOpen = QString::number(f.table->openTrades().size());
        QString gotPending = QString::number(f.table->pendingOrders().size());
        for (int i = 1; i < open.size(); ++i) {
            QVERIFY(f.pollOnce());
            gotOpen += QString::number(f.table->openTrades().size());
            gotPending += QString::number(f.table->pendingOrders().size());
        }
        QCOMPARE(gotOpen, shownOpen);
        QCOMPARE(gotPending, shownPending);
        if (shownOpen.endsWith('0'))
            QCOMPARE(f.emptyTitle(), QStringLiteral("No open positions"));
    }

    // Each poll's rows follow their records place by place: a row whose one figure moved shows the
    // new figure though its texts were written before, its neighbours keep theirs, a key the grid
    // does not show still reaches the record the dialogs read, and rows that trade places follow.
    void rowsFollowTheirRecordsFromPollToPoll() {
        QVERIFY(f.freshSignedIn());
        const auto rowTexts = [this] {
            TradesGrid* grid = f.table->positionsGrid();
            QStringList rows;
            for (int r = 0; r < grid->rowCount(); ++r) {
                QStringList cells;
                for (int c : {0, 5, 9})
                    cells << grid->cellText(r, c);
                rows << cells.join(' ');
            }
            return rows.join(" / ");
        };
        const auto position = [](int id, const char* symbol, double profit, double sl = 0) {
            return QJsonObject{{"id", id},         {"symbol", symbol},  {"side", "BUY"},
                               {"volume_lots", 1}, {"open_price", 1.1}, {"sl", sl},
                               {"profit", profit}};
        };
        // No quotes: the rows show the back end's profits.
        serveQuotes("{}");
        f.serve(kOpen,
                {position(1, "EURUSD", 1.5), position(2, "GBPUSD", 2), position(3, "AUDUSD", 3)});
        QVERIFY(f.showTable());
        QCOMPARE(rowTexts(), QStringLiteral("EURUSD — +$1.50 / GBPUSD — +$2.00 / AUDUSD — +$3.00"));

        f.serve(kOpen, {position(1, "EURUSD", 1.5), position(2, "GBPUSD", -4),
                        position(3, "AUDUSD", 3, 1.05)});
        QVERIFY(f.pollOnce());
        QCOMPARE(rowTexts(),
                 QStringLiteral("EURUSD — +$1.50 / GBPUSD — $-4.00 / AUDUSD 1.05000 +$3.00"));

        QJsonObject moved = position(1, "EURUSD", 1.5);
        moved.insert("current_price", 1.2);
        f.serve(kOpen, {moved, position(2, "GBPUSD", -4), position(3, "AUDUSD", 3, 1.05)});
        QVERIFY(f.pollOnce());
        QCOMPARE(f.table->openTrades()[0].toObject()["current_price"].toDouble(), 1.2);
        QCOMPARE(f.table->positionsGrid()->record(0)["current_price"].toDouble(), 1.2);

        f.serve(kOpen, {position(3, "AUDUSD", 3, 1.05), position(2, "GBPUSD", -4), moved});
        QVERIFY(f.pollOnce());
        QCOMPARE(rowTexts(),
                 QStringLiteral("AUDUSD 1.05000 +$3.00 / GBPUSD — $-4.00 / EURUSD — +$1.50"));
        QCOMPARE(f.table->positionsGrid()->record(2)["current_price"].toDouble(), 1.2);
    }

    // The rows of a poll are read off the UI thread; an answer whose rows come back after the user
    // has chosen another account is dropped, however far the read had got.
    void rowsReadAfterTheAccountChangedAreDropped() {
        QVERIFY(f.freshSignedIn());
        f.serve(kOpen, positions(2));
        QVERIFY(f.showTable());
        QCOMPARE(f.table->openTrades().size(), 2);

        // Both threads that read answers are held, so the next poll's rows wait for them.
        auto started = std::make_shared<QSemaphore>();
        auto gate = std::make_shared<QSemaphore>();
        const auto release = qScopeGuard([gate] { gate->release(2); });
        for (int i = 0; i < 2; ++i)
            decodePool().start([started, gate] {
                started->release();
                gate->acquire();
            });
        QVERIFY(started->tryAcquire(2, 5000));
        const qsizetype pendingBefore = f.table->pendingOrders().size();
        f.serve(kOpen, positions(5));
        f.serve(kPending, orders(1));
        const auto answersLeft = [this] {
            qint64 left = 0;
            for (const QJsonValue& fault :
                 f.sim->control("GET", "/faults").toObject()["faults"].toArray())
                left += fault["count"].toInteger();
            return left;
        };
        const int before = f.polls;
        f.clock->advance(3000ms);
        // Both answers are in and handed to the held threads.
        QTRY_COMPARE(answersLeft(), 0);
        testing::drainEvents(10);
        QVERIFY(f.table->isFetching());
        QCOMPARE(f.polls, before);

        f.scope->notifier(desktopSelectedAccountProvider).set(f.accountId("DEMO"));
        gate->release(2);
        QTRY_COMPARE(f.polls, before + 1);
        QVERIFY(!f.table->isFetching());
        QCOMPARE(f.table->openTrades().size(), 2);
        QCOMPARE(f.table->pendingOrders().size(), pendingBefore);
        QCOMPARE(f.table->positionsGrid()->rowCount(), 2);
    }

    void badResponse() {
        QVERIFY(f.freshSignedIn());
        const QString bad = QStringLiteral("{\"status\":\"ok\"}");
        f.serveBody(kOpen, 200, bad);
        QVERIFY(f.showTable());
        QCOMPARE(f.emptyTitle(), QStringLiteral("Connection issue"));
        QCOMPARE(f.emptySubtitle(),
                 QStringLiteral("Retrying… (getOpenTradesStrict: bad response (status 200))"));
        QVERIFY(f.table->error().has_value());

        // A good poll clears it; the same failure with rows shown keeps them and says nothing.
        f.serve(kOpen, positions(2));
        QVERIFY(f.pollOnce());
        QVERIFY(!f.table->error().has_value());
        f.serveBody(kOpen, 200, bad);
        QVERIFY(f.pollOnce());
        QVERIFY(f.table->error().has_value());
        QCOMPARE(f.table->openTrades().size(), 2);
        QCOMPARE(f.table->positionsGrid()->rowCount(), 2);
        QVERIFY(f.table->positionsGrid()->isVisible());
        QCOMPARE(f.emptyTitle(), QString());
    }

    // The shared accounts list is read again when the count of positions changes; the pane's
    // own account figures every third poll, whatever the count.
    void accountReadsOfThePoll() {
        QVERIFY(f.freshSignedIn());
        f.serve(kOpen, QJsonArray());
        f.serve(kOpen, positions(1));
        f.serve(kOpen, rowsOf("[{'id':77,'symbol':'GBPUSD','side':'SELL','volume_lots':1}]"));
        shared_state_testing::RequestCounter accounts(*f.sim, "/app/accounts");
        accounts.arm();
        const auto figuresRead = [this] { return f.scope->read(desktopAccountProvider).reads; };
        QVERIFY(f.showTable());
        QTRY_VERIFY(figuresRead() >= 1 && !f.scope->notifier(desktopAccountProvider).isReading());
        testing::drainEvents(5);
        const int afterStart = accounts.seen();
        const quint64 readsAtStart = figuresRead();
        QVERIFY(f.pollOnce()); // the second poll: 0 -> 1 position
        QTRY_COMPARE(accounts.seen(), afterStart + 1);
        testing::drainEvents(5);
        QCOMPARE(figuresRead(), readsAtStart);
        QVERIFY(f.pollOnce()); // the third: one position replaced by another
        QTRY_COMPARE(figuresRead(), readsAtStart + 1);
        // That one read is the figures'; the shared list was not asked for again.
        testing::drainEvents(5);
        QCOMPARE(accounts.seen(), afterStart + 2);
    }

    // --- Row actions -------------------------------------------------------------------------

    void closeFromTheRow() {
        QVERIFY(f.freshSignedIn());
        const QJsonArray row42 =
            rowsOf("[{'id':42,'symbol':'EURUSD','side':'BUY','volume_lots':0.1,'open_price':1.1,"
                   "'profit':3}]");
        f.serve(kOpen, row42);
        QVERIFY(f.showTable());
        TradesGrid* grid = f.table->positionsGrid();
        QCOMPARE(grid->rowCount(), 1);

        // A click elsewhere on the row opens its symbol.
        TradesFixture::clickCell(grid, 0, 3);
        QCOMPARE(f.opened, QStringList{"EURUSD"});

        f.serveBody("/trades/close", 200, QStringLiteral("{\"status\":\"ok\"}"));
        f.serve(kOpen, QJsonArray()); // the re-poll after the close
        const int before = f.polls;
        TradesFixture::clickCell(grid, 0, 11);
        QTRY_COMPARE(f.snack(), QStringLiteral("Trade closed"));
        QCOMPARE(f.snackColor(), AppColors::current().positive);
        QCOMPARE(f.sim->lastRequest("/trades/close")["body"].toString(),
                 QStringLiteral("{\"tradeId\":\"42\"}"));
        // The close icon never opens the chart; the next answer's empty list is taken at once.
        QCOMPARE(f.opened, QStringList{"EURUSD"});
        QTRY_VERIFY(f.polls > before);
        QCOMPARE(f.table->openTrades().size(), 0);
        QCOMPARE(f.emptyTitle(), QStringLiteral("No open positions"));
    }

    void failedCloseShowsTheServersText() {
        QVERIFY(f.freshSignedIn());
        f.serve(kOpen, positions(1));
        QVERIFY(f.showTable());
        f.serveBody(
            "/trades/close", 400,
            QStringLiteral("{\"status\":\"error\",\"error\":\"Exception: Market closed\"}"));
        TradesFixture::clickCell(f.table->positionsGrid(), 0, 11);
        QTRY_COMPARE(f.snack(), QStringLiteral("Market closed"));
        QCOMPARE(f.snackColor(), AppColors::current().negative);
        QCOMPARE(f.table->openTrades().size(), 1);
    }

    // A close without a definite answer is not a failure: the pane reads again at once, taking
    // the answer as it is, and while the back end has not answered for the close, says that its
    // result is unknown.
    void closeWithoutAnswerReadsAgain_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("server error") << QJsonObject{{"status", 500}};
        QTest::newRow("unreadable answer") << QJsonObject{{"kind", "malformed"}};
        QTest::newRow("gateway page") << QJsonObject{{"kind", "html"}};
    }
    void closeWithoutAnswerReadsAgain() {
        QFETCH(QJsonObject, fault);
        // The close is not sent again while the case looks: the row it names is only served.
        const testing::ResendPauses pauses(60s, 60s);
        QVERIFY(f.freshSignedIn());
        f.serve(kOpen, positions(1));
        QVERIFY(f.showTable());
        fault.insert("path", "/trades/close");
        fault.insert("count", 1);
        QVERIFY(f.sim->injectFault(fault) > 0);
        f.serve(kOpen, QJsonArray()); // what the back end reports after the close
        const int before = f.polls;
        TradesFixture::clickCell(f.table->positionsGrid(), 0, 11);
        QTRY_VERIFY(f.polls > before);
        QCOMPARE(f.table->openTrades().size(), 0);
        QCOMPARE(f.emptyTitle(), QStringLiteral("No open positions"));
        QTRY_COMPARE(f.snack(), outcome::stillUnknown(QStringLiteral("Close #1")));
        QVERIFY(f.snackColor() != AppColors::current().negative);
        QVERIFY(SnackBar::current(f.table)->isVisible());
    }

    // A close that the back end holds past the client's patience: the pane keeps saying that its
    // result is unknown until the back end answers for it, then says that it was closed.
    void closeLearnedLaterIsReported() {
        const testing::ResendPauses pauses(200ms, 1s);
        const auto restore = qScopeGuard(
            [] { ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts); });
        QVERIFY(f.freshSignedIn());
        QVERIFY(testing::await(ApiService::instance().openTrade(
            f.accountId("STANDARD"), "EURUSD", "BUY", 0.1, std::nullopt, std::nullopt)));
        QVERIFY(f.showTable());
        TradesGrid* grid = f.table->positionsGrid();
        QTRY_COMPARE(grid->rowCount(), 1);
        const QString id = records::openTrade::id(grid->record(0)).value_or(QString());

        // Every send of the close held, its resends too: the back end does not answer for it.
        const qint64 held = f.sim->hold("/trades/close", "POST", 100);
        ApiService::instance().mainClient().setTimeouts(impatient);
        TradesFixture::clickCell(grid, 0, 11);
        QVERIFY(f.sim->waitUntilHeld(held));
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        const QString unknown = outcome::stillUnknown(QStringLiteral("Close #") + id);
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), unknown, 15000);
        QVERIFY(SnackBar::current(f.table)->isVisible());
        QTest::qWait(1500);
        QCOMPARE(f.snack(), unknown);

        QVERIFY(f.sim->release(held) >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), QStringLiteral("Trade closed"), 10000);
        QCOMPARE(f.snackColor(), AppColors::current().positive);
        QTRY_COMPARE(grid->rowCount(), 0);
        QCOMPARE(testing::await(ApiService::instance().getOpenTradesStrict(f.accountId("STANDARD")))
                     .value_or(QJsonArray{QJsonObject{}})
                     .size(),
                 0);
    }

    // Presses of one close icon within the double-click interval are one close.
    void closeIconOnePressOneClose() {
        QVERIFY(f.freshSignedIn());
        f.serve(kOpen, positions(1));
        QVERIFY(f.showTable());
        shared_state_testing::RequestCounter closes(*f.sim, "/trades/close");
        closes.answer(200, QStringLiteral("{\"status\":\"ok\"}"));
        closes.answer(200, QStringLiteral("{\"status\":\"ok\"}"));
        closes.arm();
        f.serve(kOpen, positions(1));
        f.serve(kOpen, positions(1));
        TradesGrid* grid = f.table->positionsGrid();
        const QString id = records::openTrade::id(grid->record(0)).value_or(QString());
        TradesFixture::clickCell(grid, 0, 11);
        // The icon shows that its close is on its way.
        QVERIFY(grid->isBusy(id));
        TradesFixture::clickCell(grid, 0, 11); // in flight
        QTRY_COMPARE(f.snack(), QStringLiteral("Trade closed"));
        QTRY_VERIFY(!grid->isBusy(id));
        TradesFixture::clickCell(grid, 0, 11); // answered, still within the interval
        testing::drainEvents();
        QCOMPARE(closes.seen(), 1);
        f.clock->advance(
            std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
        QTRY_COMPARE(grid->rowCount(), 1);
        TradesFixture::clickCell(grid, 0, 11);
        QTRY_COMPARE(closes.seen(), 2);
    }

    void cancelAnOrder() {
        QVERIFY(f.freshSignedIn());
        f.serve(kPending, orders(1));
        QVERIFY(f.showTable());
        QTest::mouseClick(f.table->findChild<QWidget*>("tab:pending"), Qt::LeftButton);
        QCOMPARE(f.table->activeTab(), DesktopTradesTable::Tab::pending);
        TradesGrid* grid = f.table->ordersGrid();
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->cellText(0, 1), QStringLiteral("Buy Limit"));
        f.serveBody("/trades/cancel", 200, QStringLiteral("{\"status\":\"ok\"}"));
        TradesFixture::clickCell(grid, 0, 8);
        QTRY_COMPARE(f.snack(), QStringLiteral("Order cancelled"));
        QCOMPARE(f.sim->lastRequest("/trades/cancel")["body"].toString(),
                 QStringLiteral("{\"orderId\":\"101\"}"));
        QTRY_COMPARE(f.table->pendingOrders().size(), 0);
        // The ticket places pending orders: the empty tab says only that there are none.
        QCOMPARE(f.emptyTitle(), QStringLiteral("No pending orders"));
        QCOMPARE(f.emptySubtitle(), QString());
    }

    // --- Strip and tab bar ---------------------------------------------------------------------

    void stripAndTabBar() {
        QVERIFY(f.freshSignedIn());
        const qint64 standard = f.accountId("STANDARD");
        // An account without leverage, as the accounts list serves it.
        f.sim->injectFault({{"path", "/app/accounts"},
                            {"status", 200},
                            {"body", okBody({QJsonObject{{"id", QString::number(standard)},
                                                         {"type", "live"},
                                                         {"balance", "1000"},
                                                         {"credit", 0},
                                                         {"leverage", 0}}})}});
        f.serve(kOpen, rowsOf("[{'id':1,'symbol':'EURUSD','side':'BUY','volume_lots':1,"
                              "'open_price':1.1,'profit':2},"
                              "{'id':2,'symbol':'EURUSD','side':'SELL','volume_lots':1,"
                              "'open_price':1.1,'profit':-2}]"));
        f.serve(kPending, orders(1));
        // Both positions at their opening price: no P/L.
        serveQuotes("{'EURUSD':{'bid':1.1,'ask':1.1}}");
        // No overview from the back end: the strip's own figures.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/accounts/" + QString::number(standard) + "/overview"},
                     {"status", 500},
                     {"body", "{}"}}) > 0);
        QVERIFY(f.showTable());
        QTRY_VERIFY(!f.table->summaryCells().isEmpty());
        QStringList cells;
        for (const auto& c : f.table->summaryCells())
            cells << c.label + '=' + c.value;
        QCOMPARE(cells, (QStringList{"Balance=$1000.00", "Equity=$1000.00", "Margin=$0.00",
                                     "Free Margin=$1000.00", "Margin Level=∞"}));

        auto* total = f.table->findChild<QLabel*>("totalPnl");
        QVERIFY(total->isVisible());
        QCOMPARE(total->text(), QStringLiteral("+$0.00"));
        QCOMPARE(total->palette().color(QPalette::WindowText), AppColors::current().positive);
        QVERIFY(f.table->findChild<QWidget*>("closeAllButton")->isVisible());

        // Pending orders but no position: no total and no "Close All".
        f.serve(kOpen, QJsonArray());
        f.serve(kOpen, QJsonArray());
        f.serve(kOpen, QJsonArray());
        f.serve(kOpen, QJsonArray());
        f.serve(kOpen, QJsonArray());
        for (int i = 0; i < 5; ++i)
            QVERIFY(f.pollOnce());
        QCOMPARE(f.table->openTrades().size(), 0);
        QVERIFY(!total->isVisible());
        QVERIFY(!f.table->findChild<QWidget*>("closeAllButton")->isVisible());
    }

    // Without the back end's own figures, the strip's margin is the terminal's estimate in
    // dollars: a position quoted in pounds follows the live GBPUSD rate from one quote to the next.
    void marginFollowsTheRateOfEachQuote() {
        QVERIFY(f.freshSignedIn());
        f.sim->freeze(true);
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD", "EURGBP", "GBPUSD"});
        const qint64 standard = f.accountId("STANDARD");
        f.sim->injectFault(
            {{"path", "/app/accounts"},
             {"status", 200},
             {"body",
              okBody({QJsonObject{
                  {"id", standard}, {"type", "live"}, {"balance", 100000}, {"leverage", 100}}})}});
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/accounts/" + QString::number(standard) + "/overview"},
                     {"status", 500},
                     {"body", "{}"}}) > 0);
        QVERIFY(
            f.sim->injectFault(
                {{"path", kOpen},
                 {"method", "GET"},
                 {"status", 200},
                 {"body", okBody(rowsOf("[{'id':1,'symbol':'EURGBP','side':'BUY','volume_lots':1,"
                                        "'open_price':0.85},"
                                        "{'id':2,'symbol':'EURUSD','side':'SELL','volume_lots':1,"
                                        "'open_price':1.1},"
                                        "{'id':3,'symbol':'EURGBP','side':'SELL','volume_lots':0.5,"
                                        "'open_price':0.86}]"))}}) > 0);
        const auto expected = [this] {
            const auto feed = f.scope->read(marketFeedProvider);
            const QJsonObject gbp = feed.data ? feed.data->value("GBPUSD") : QJsonObject();
            const double mid = (gbp["bid"].toDouble() + gbp["ask"].toDouble()) / 2;
            // 1 lot at 0.85 and half a lot at 0.86 of 100000 at 1:100 in pounds, and one lot of
            // EURUSD at 1.1 in dollars.
            return trades_table::money(1280 * mid + 1100);
        };
        const auto margin = [this] {
            for (const auto& c : f.table->summaryCells())
                if (c.label == "Margin")
                    return c.value;
            return QString();
        };
        QVERIFY(f.showTable());
        QTRY_VERIFY(f.scope->read(marketFeedProvider).data &&
                    f.scope->read(marketFeedProvider).data->contains("GBPUSD"));
        QTRY_COMPARE(margin(), expected());
        const QString before = margin();
        QVERIFY(!f.sim->setPrice("GBPUSD", 1.5).isEmpty());
        const auto gbpBid = [this] {
            const auto feed = f.scope->read(marketFeedProvider);
            return feed.data ? feed.data->value("GBPUSD")["bid"].toDouble() : 0.0;
        };
        // A period that finds the previous request still running asks nothing: then the next does.
        for (int period = 0; period < 10 && gbpBid() != 1.5; ++period) {
            f.clock->advance(1000ms);
            (void)QTest::qWaitFor([&] { return gbpBid() == 1.5; }, 2000);
        }
        QCOMPARE(gbpBid(), 1.5);
        QTRY_COMPARE(margin(), expected());
        QVERIFY(margin() != before);
    }

    // Figures that could not be read again for more than ten seconds say when they were read,
    // so a frozen strip never passes for a live one; the next good read takes the note away.
    void oldFiguresSayWhenTheyWereRead() {
        QVERIFY(f.freshSignedIn());
        f.serve(kOpen, positions(1));
        QVERIFY(f.showTable());
        QTRY_VERIFY(!f.table->summaryCells().isEmpty());
        const auto labels = [this] {
            QStringList out;
            for (const auto& cell : f.table->summaryCells())
                out << cell.label;
            return out;
        };
        QVERIFY(!labels().contains("Last update"));
        QVERIFY(f.sim->injectFault({{"path", kOpen}, {"status", 503}, {"count", 100}}) > 0);
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.pollOnce()); // 9 s: not yet old
        QVERIFY(!labels().contains("Last update"));
        QVERIFY(f.pollOnce()); // 12 s
        QTRY_VERIFY(labels().contains("Last update"));
        QCOMPARE(f.table->openTrades().size(), 1);
        f.sim->clearFaults();
        f.serve(kOpen, positions(1));
        QVERIFY(f.pollOnce());
        QTRY_VERIFY(!labels().contains("Last update"));
    }

    // A sender's absurd figures show as "—", are not summed, and leave the strip one row high
    // above the tabs.
    void absurdFiguresStayOutOfTheStripAndTheRows() {
        QVERIFY(f.freshSignedIn());
        const qint64 standard = f.accountId("STANDARD");
        f.sim->injectFault({{"path", "/app/accounts"},
                            {"status", 200},
                            {"body", okBody({QJsonObject{{"id", QString::number(standard)},
                                                         {"type", "live"},
                                                         {"balance", 1e308},
                                                         {"credit", 0},
                                                         {"leverage", 100}}})}});
        f.serve(kOpen, rowsOf("[{'id':1,'symbol':'EURUSD','side':'BUY','volume_lots':1e308,"
                              "'open_price':'1e308','profit':1e308,'swap':-1e308,"
                              "'commission':1e13},"
                              "{'id':2,'symbol':'EURUSD','side':'SELL','volume_lots':1,"
                              "'open_price':1.1,'profit':-2}]"));
        f.serve(kPending, QJsonArray());
        // The SELL 2 points under water; the absurd position counts for nothing.
        serveQuotes("{'EURUSD':{'bid':1.10002,'ask':1.10002}}");
        // The back end's own figures are as absurd: the strip falls back on its estimate.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/accounts/" + QString::number(standard) + "/overview"},
                     {"status", 200},
                     {"count", 20},
                     {"body", "{\"status\":\"ok\",\"data\":{\"balance\":1e308,"
                              "\"equity\":1e308,\"margin\":1e308,\"free_margin\":1e308,"
                              "\"margin_level\":1e308}}"}}) > 0);
        QVERIFY(f.showTable());
        QTRY_VERIFY(!f.table->summaryCells().isEmpty());
        QStringList cells;
        for (const auto& c : f.table->summaryCells())
            cells << c.label + '=' + c.value;
        // Only the good position's margin counts (1 lot of 100000 at 1.1, leverage 100).
        QCOMPARE(cells, (QStringList{"Balance=—", "Equity=—", "Margin=$1100.00", "Free Margin=—",
                                     "Margin Level=—"}));
        QCOMPARE(f.table->findChild<QLabel*>("totalPnl")->text(), QStringLiteral("$-2.00"));

        TradesGrid* grid = f.table->positionsGrid();
        QCOMPARE(grid->cellText(0, 2), QStringLiteral("—"));
        QCOMPARE(grid->cellText(0, 3), QStringLiteral("—"));
        QCOMPARE(grid->cellText(0, 9), QStringLiteral("—"));
        QCOMPARE(grid->cellText(1, 9), QStringLiteral("$-2.00"));
        // Its actions say why they cannot act, and send nothing.
        TradesFixture::clickCell(grid, 0, 11);
        QTRY_COMPARE(f.snack(),
                     QStringLiteral("Cannot act on this position: its figures are out of range"));
        TradesFixture::clickCell(grid, 0, 10);
        QVERIFY(!f.window->findChild<trades_table::OpenTradeEditDialog*>());
        QVERIFY(f.sim->lastRequest("/trades/close").isEmpty());
        QCOMPARE(grid->cellText(1, 2), QStringLiteral("1.00"));

        auto* strip = f.table->findChild<QWidget*>("accountSummary");
        auto* tabs = f.table->findChild<QWidget*>("tradesTabBar");
        QVERIFY(strip->geometry().right() <= f.table->width());
        QVERIFY(strip->geometry().bottom() < tabs->geometry().top());
        // The five cells fit in one row of a 1200 px table; a second row would take twice the
        // height of a cell's label and value.
        const int cellHeight = QFontMetrics(AppTheme::font(11)).height() +
                               QFontMetrics(AppTheme::font(13, QFont::Bold)).height();
        QVERIFY2(strip->height() < 2 * cellHeight, qPrintable(QString::number(strip->height())));
    }

    // --- Grids ---------------------------------------------------------------------------------

    void positionCells() {
        TradesGrid grid(TradesGrid::Kind::positions);
        grid.resize(1200, 200);
        grid.setRecords(
            rowsOf("[{'id':1,'symbol':'EURUSD','side':'buy','volume_lots':'0.1','open_price':1.1,"
                   "'profit':-2.5,'swap':0,'commission':-0.7},"
                   "{'id':2,'symbol':'USDJPY','side':'SELL','volume_lots':1,'open_price':150,"
                   "'sl':151.25,'tp':0,'profit':0},"
                   "{'id':3,'symbol':'XAUUSD','side':'BUY','volume_lots':1,'open_price':2300}]"),
            [](const QString& s) { return s.contains("JPY")   ? 3
                                          : s.contains("XAU") ? 2
                                                              : 5; });
        QuoteMap quotes;
        // The P/L follows the quote "Current" shows, in dollars: not the record's "profit".
        quotes.insert("EURUSD", QJsonObject{{"bid", 1.09975}, {"ask", 1.09987}});
        quotes.insert("USDJPY", QJsonObject{{"bid", "149.5"}, {"ask", 149.512}});
        grid.setQuotes(quotes);
        const auto row = [&](int r) {
            QStringList texts;
            for (int c = 0; c < 10; ++c)
                texts << grid.cellText(r, c);
            return texts.join('|');
        };
        QCOMPARE(row(0), QStringLiteral("EURUSD|BUY|0.10|1.10000|1.09975|—|—|—|$-0.70|$-2.50"));
        // (150 − 149.512) × 100000 yen at 149.5 yen to the dollar.
        QCOMPARE(row(1), QStringLiteral("USDJPY|SELL|1.00|150.000|149.512|151.250|—|—|—|+$326.42"));
        QCOMPARE(row(2), QStringLiteral("XAUUSD|BUY|1.00|2300.00|—|—|—|—|—|+$0.00"));
        const AppColors& c = AppColors::current();
        QCOMPARE(grid.cellColor(0, 1), c.positive);
        QCOMPARE(grid.cellColor(1, 1), c.negative);
        QCOMPARE(grid.cellColor(0, 7), c.textSecondary);
        QCOMPARE(grid.cellColor(0, 9), c.negative);
        QCOMPARE(grid.cellColor(1, 9), c.positive);
    }

    void orderCells() {
        TradesGrid grid(TradesGrid::Kind::orders);
        grid.resize(1200, 200);
        grid.setRecords(rowsOf("[{'id':5,'symbol':'EURUSD','order_type':'sell_stop',"
                               "'volume_lots':0.5,'price':1.2,'created_at':'yesterday'},"
                               "{'id':6,'symbol':'EURUSD','type':'buy_limit','volume_lots':1,"
                               "'entry_price':1.05,'sl':1.04,'tp':0}]"),
                        [](const QString&) { return 5; });
        QStringList texts;
        for (int c = 0; c < 7; ++c)
            texts << grid.cellText(0, c);
        QCOMPARE(texts.join('|'), QStringLiteral("EURUSD|Sell Stop|0.50|1.20000|—|—|yesterday"));
        QCOMPARE(grid.cellText(1, 1), QStringLiteral("Buy Limit"));
        QCOMPARE(grid.cellText(1, 4), QStringLiteral("1.04000"));
        QCOMPARE(grid.cellText(1, 5), QStringLiteral("—"));
    }

    // A list is read in one walk of each record that counts on the records sharing a shape; a
    // record of another shape, wherever it stands, still reads as it reads alone. So does a
    // symbol or side met before down the list, in another case, as another type, or after more
    // other symbols than the reader keeps in mind.
    void recordsOfDifferentShapesReadAsAlone() {
        QJsonArray list = rowsOf(
            "[{'id':1,'symbol':'EURUSD','side':'buy','volume_lots':0.1,'open_price':1.1,"
            "'sl':1.0,'profit':2,'swap':-1,'commission':-0.5,'type':'buy_limit'},"
            "{'id':2,'symbol':'EURUSD','side':'buy','volume_lots':0.2,'open_price':1.2,"
            "'sl':1.1,'profit':3,'swap':-2,'commission':-0.6,'type':'sell_stop'},"
            // The same keys in another order, and keys the others lack.
            "{'profit':'4.5','commission':null,'id':'t-3','side':'SELL','symbol':'GBPUSD',"
            "'comm':-1,'swaps':-3,'order_type':'buy_stop','price':1.3,'created_at':'today'},"
            // A preferred key given as null gives way to the next one.
            "{'id':4,'symbol':'EURUSD','type':null,'order_type':'sell_limit','entry_price':null,"
            "'entryPrice':1.4,'open_price':1.5,'volume_lots':'1'},"
            "7,"
            "{},"
            "{'id':5,'symbol':'EURUSD','side':'buy','volume_lots':0.3,'open_price':1.3,"
            "'sl':1.2,'profit':4,'swap':-3,'commission':-0.7,'type':'buy_limit'}]");
        const QJsonArray repeated =
            rowsOf("[{'id':6,'symbol':'eurusd','side':'Buy','volume_lots':0.1},"
                   "{'id':7,'symbol':'EURUSD','side':'BUY','volume_lots':0.1},"
                   "{'id':8,'symbol':123,'side':true,'volume_lots':0.1},"
                   "{'id':9,'symbol':'123','side':'sell','volume_lots':0.1}]");
        for (const QJsonValue& record : repeated)
            list.append(record);
        for (int i = 0; i < 12; ++i) {
            list.append(QJsonObject{{"id", 20 + i},
                                    {"symbol", QStringLiteral("S%1").arg(i % 10)},
                                    {"side", i % 3 ? "buy" : "sell"}});
        }
        list.append(QJsonObject{{"id", 40}, {"symbol", "EURUSD"}, {"side", "sell"}});
        SymbolSpecTable specs;
        for (const auto kind :
             {trades_table::TradeRows::Kind::positions, trades_table::TradeRows::Kind::orders}) {
            const auto rows = trades_table::TradeRows::read(kind, list, specs);
            QCOMPARE(qsizetype(rows->rows.size()), list.size());
            for (qsizetype i = 0; i < list.size(); ++i) {
                const QJsonObject record = list[i].toObject();
                const trades_table::TradeRow alone =
                    kind == trades_table::TradeRows::Kind::positions
                        ? trades_table::readPosition(record)
                        : trades_table::readOrder(record);
                QCOMPARE(textOf(rows->rows[size_t(i)]), textOf(alone));
                QCOMPARE(rows->rows[size_t(i)].record, record);
            }
        }
        // What the readers make of the odd ones.
        const auto positions =
            trades_table::TradeRows::read(trades_table::TradeRows::Kind::positions, list, specs);
        QCOMPARE(textOf(positions->rows[2]),
                 QStringLiteral("t-3|GBPUSD|SELL|0|none|none|0|0|-3|0|-1|4.5||0|"));
        const auto orders =
            trades_table::TradeRows::read(trades_table::TradeRows::Kind::orders, list, specs);
        QCOMPARE(orders->rows[3].type, QStringLiteral("sell_limit"));
        QCOMPARE(orders->rows[3].entry, 1.4);
        QCOMPARE(orders->rows[2].entry, 1.3);
        QCOMPARE(textOf(orders->rows[4]), QStringLiteral("|||0|none|none|0|0|0|0|0|0||0|"));
    }

    // A poll's record equal to the one shown at its place keeps its row, which must read as a
    // fresh reading of the whole answer: where its symbol now stands, and in the list's kind.
    void unchangedRecordsKeepTheirRows() {
        const QJsonArray shown = rowsOf(
            "[{'id':1,'symbol':'EURUSD','side':'buy','volume_lots':0.1,'open_price':1.1,"
            "'profit':2,'type':'buy_limit','entry_price':1.05},"
            "{'id':2,'symbol':'GBPUSD','side':'sell','volume_lots':0.2,'open_price':1.3,"
            "'profit':-1,'swap':-0.5,'type':'sell_stop','entry_price':1.25,'created_at':'today'},"
            "{'id':3,'symbol':'GBPUSD','side':'buy','volume_lots':0.3,'open_price':1.31,"
            "'profit':4}]");
        // The first moves to GBPUSD, the second stays as it was (its symbol now first in the
        // list), the third's profit moves, and a fourth comes.
        const QJsonArray answer = rowsOf(
            "[{'id':1,'symbol':'GBPUSD','side':'buy','volume_lots':0.1,'open_price':1.1,"
            "'profit':2.5,'type':'buy_limit','entry_price':1.05},"
            "{'id':2,'symbol':'GBPUSD','side':'sell','volume_lots':0.2,'open_price':1.3,"
            "'profit':-1,'swap':-0.5,'type':'sell_stop','entry_price':1.25,'created_at':'today'},"
            "{'id':3,'symbol':'GBPUSD','side':'buy','volume_lots':0.3,'open_price':1.31,"
            "'profit':4.25},"
            "{'id':4,'symbol':'EURUSD','side':'sell','volume_lots':1,'open_price':1.09,"
            "'profit':-7}]");
        using Kind = trades_table::TradeRows::Kind;
        for (const auto& [baseKind, kind] :
             {std::pair(Kind::positions, Kind::positions), std::pair(Kind::orders, Kind::orders),
              std::pair(Kind::positions, Kind::orders)}) {
            SymbolSpecTable specs;
            const std::shared_ptr<const trades_table::TradeRows> base =
                trades_table::TradeRows::read(baseKind, shown, specs);
            const trades_table::ListRead read =
                trades_table::ListRead::read(kind, answer, base, specs);
            const auto fresh = trades_table::TradeRows::read(kind, answer, specs);
            QCOMPARE(read.changed, (std::vector<bool>{true, false, true, true}));
            QCOMPARE(read.rows->rows.size(), fresh->rows.size());
            for (size_t i = 0; i < fresh->rows.size(); ++i) {
                const trades_table::TradeRow& row = read.rows->rows[i];
                const trades_table::TradeRow& want = fresh->rows[i];
                QCOMPARE(textOf(row), textOf(want));
                QCOMPARE(row.record, want.record);
                QCOMPARE(row.symbolIndex, want.symbolIndex);
                QCOMPARE(row.digits, want.digits);
            }
            QCOMPARE(read.rows->rows[1].symbolIndex, 0);
            QCOMPARE(read.rows->floating, fresh->floating);
            QCOMPARE(read.rows->swaps, fresh->swaps);
            QCOMPARE(read.rows->symbols.size(), fresh->symbols.size());
            for (size_t i = 0; i < fresh->symbols.size(); ++i) {
                QCOMPARE(read.rows->symbols[i].symbol, fresh->symbols[i].symbol);
                QCOMPARE(read.rows->symbols[i].lotsTimesOpen, fresh->symbols[i].lotsTimesOpen);
            }
        }
    }

    // A poll that changes rows in view paints again only the cells that now read otherwise, unless
    // something of the row reaches past its own cell (a side pill wider than its column): then
    // the whole row. Either way the window shows what a fresh paint shows, also where a figure
    // grows past its cell.
    void pollPaintsWhatReadsOtherwise_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("cells"); // painted again in row 1; empty: the whole row
        const QString base = "{'id':2,'symbol':'EURUSD','side':'BUY','volume_lots':0.1,"
                             "'open_price':1.1,'swap':0,'profit':%1}";
        QTest::newRow("profit moves")
            << 1200 << false << base.arg(1.5) << base.arg(-2.25) << QList<int>{9};
        QTest::newRow("profit outgrows its cell")
            << 1200 << false << base.arg(1.5) << base.arg(987654321.5) << QList<int>{9};
        QTest::newRow("profit and swap move")
            << 1200 << false << base.arg(1.5)
            << QString(base).replace("'swap':0", "'swap':-1.25").arg(1.75) << QList<int>{7, 9};
        QTest::newRow("side turns")
            << 1200 << false << base.arg(1.5) << QString(base).replace("BUY", "SELL").arg(1.5)
            << QList<int>{1};
        QTest::newRow("right to left")
            << 1200 << true << base.arg(1.5) << base.arg(-2.25) << QList<int>{9};
        QTest::newRow("pill and icons wider than their columns")
            << 420 << false << base.arg(1.5) << base.arg(-2.25) << QList<int>{};
    }

    void pollPaintsWhatReadsOtherwise() {
        QFETCH(int, width);
        QFETCH(bool, rtl);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QList<int>, cells);
        const auto records = [](const QString& second) {
            return rowsOf(qPrintable("[{'id':1,'symbol':'GBPUSD','side':'SELL','volume_lots':1,"
                                     "'open_price':1.3,'profit':4}," +
                                     second + "]"));
        };
        TradesGrid grid(TradesGrid::Kind::positions);
        grid.resize(width, 200);
        grid.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        grid.setRecords(records(before), [](const QString&) { return 5; });
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        testing::drainEvents(5);
        QVERIFY(shownAsFresh(grid));

        SymbolSpecTable specs;
        auto rows = trades_table::TradeRows::read(trades_table::TradeRows::Kind::positions,
                                                  records(after), specs);
        for (trades_table::TradeRow& row : rows->rows)
            row.digits = 5;
        const testing::PaintLog paints(grid.viewport());
        grid.updateRows(std::move(rows), {false, true});
        testing::drainEvents(5);
        QRegion expected;
        for (const int c : cells)
            expected += grid.cellRect(1, c);
        if (cells.isEmpty())
            expected =
                QRect(0, grid.cellRect(1, 0).y(), grid.viewport()->width(), TradesGrid::kRowHeight);
        QCOMPARE(paints.painted(), expected);
        QVERIFY(shownAsFresh(grid));
    }

    void hoverAndActionTooltip() {
        TradesGrid grid(TradesGrid::Kind::positions);
        grid.resize(1200, 200);
        grid.setRecords(positions(3), [](const QString&) { return 5; });
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy taps(&grid, &TradesGrid::rowTapped);
        QSignalSpy edits(&grid, &TradesGrid::editRequested);
        const QRect modify = grid.cellRect(1, 10);
        QTest::mouseMove(grid.viewport(), modify.center());
        QCOMPARE(grid.hoveredRow(), 1);
        QCOMPARE(grid.pendingTooltip(), QStringLiteral("Modify"));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, modify.center());
        QCOMPARE(edits.size(), 1);
        QCOMPARE(taps.size(), 0);
        QCOMPARE(edits[0][0].toJsonObject()["id"].toInt(), 2);
    }
};

BRENVOX_TEST_MAIN(TestTradesTable)

} // namespace trades_table_suite

#include "tst_trades_table.moc"
