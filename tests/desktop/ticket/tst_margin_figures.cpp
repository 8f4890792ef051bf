// The workspace's money figures against what the stand-in charges and reports: the ticket's
// margin estimate before an order, the trades pane's summary strip after it, and balance and
// equity on the strip and in the ticket's account box after the user's own actions and after
// changes made elsewhere. Real prices, frozen, so that the back end values every position at
// the price the terminal saw.

#include "desktop/trades/trades_fixture.h"
#include "support/suite_registry.h"

#include "providers/desktop_account_state.h"
#include "providers/market_providers.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel_inputs.h"
#include "screens/desktop/trades/trade_edit_dialogs.h"
#include "services/api_service.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace margin_figures_suite {

using namespace trades_testing;

namespace {

const QStringList kSymbols{"EURUSD", "USDJPY", "XAUUSD", "US30", "US500", "BTCUSD", "ETHUSD"};

QString money(const QJsonValue& value) {
    return trades_table::money(trades_table::number(value));
}

void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class TestMarginFigures : public QObject {
    Q_OBJECT

    TradesFixture f;
    QPointer<DesktopBuySellPanel> ticket;
    qint64 account = 0;

    // The workspace's two panes that show money: the trades pane and the ticket, side by side.
    bool showPanes(const QString& symbol) {
        f.scope->notifier(watchlistSymbolsProvider).set(kSymbols);
        f.polls = 0;
        f.window = std::make_unique<QWidget>();
        f.window->resize(1500, 800);
        auto* row = new QHBoxLayout(f.window.get());
        row->setContentsMargins(0, 0, 0, 0);
        f.table = new DesktopTradesTable([](const QString&) {}, f.window.get());
        QObject::connect(f.table, &DesktopTradesTable::pollFinished, f.table,
                         [this] { ++f.polls; });
        ticket = new DesktopBuySellPanel(symbol, f.window.get());
        ticket->setFixedWidth(320);
        row->addWidget(f.table, 1);
        row->addWidget(ticket);
        f.window->show();
        if (!QTest::qWaitForWindowExposed(f.window.get()))
            return false;
        return QTest::qWaitFor([this] { return f.polls >= 1 && !ticket->isLoadingAccounts(); },
                               10000);
    }

    QString cell(const QString& label) const {
        for (const auto& c : f.table->summaryCells())
            if (c.label == label)
                return c.value;
        return {};
    }

    QJsonObject overview(qint64 id = 0) {
        return testing::await(ApiService::instance().getAccountOverview(id ? id : account))
            .value_or(QJsonObject());
    }
    QJsonArray positions() {
        return testing::await(ApiService::instance().getOpenTrades(account)).value_or(QJsonArray());
    }
    quint64 reads() const { return f.scope->read(desktopAccountProvider).reads; }

    // EURUSD's bid moves at the stand-in, and the feed shows it; the feed's clock moves, the
    // pane's poll (every 3 s) is not reached in between.
    bool priceMovesTo(double bid) {
        if (f.sim->setPrice("EURUSD", bid).isEmpty())
            return false;
        const auto feedBid = [this] {
            const auto feed = f.scope->read(marketFeedProvider);
            return feed.data ? trades_table::number(feed.data->value("EURUSD")["bid"]) : 0.0;
        };
        for (int period = 0; period < 2 && feedBid() != bid; ++period) {
            f.clock->advance(1000ms);
            (void)QTest::qWaitFor([&] { return feedBid() == bid; }, 2000);
        }
        return feedBid() == bid;
    }

    // The strip and the ticket's box show the stand-in's balance and equity of this moment.
    void expectBalanceAndEquity() {
        const QJsonObject now = overview();
        QVERIFY(!now.isEmpty());
        QTRY_COMPARE(cell("Balance"), money(now["balance"]));
        QTRY_COMPARE(cell("Equity"), money(now["equity"]));
        QTRY_COMPARE(ticket->accountBalanceText(), money(now["balance"]));
    }

private slots:
    void initTestCase() { QVERIFY(f.startSuite(53)); }
    void init() {
        QVERIFY(f.freshSignedIn());
        account = f.accountId("STANDARD");
        QVERIFY(account != 0);
        f.sim->freeze(true);
    }
    void cleanup() {
        f.closeTable();
        f.sim->freeze(false);
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    void chargedMargin_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("lots");
        QTest::addColumn<QString>("side");
        for (const QString& symbol : kSymbols)
            for (const char* row : {"0.01 BUY", "1.00 BUY", "1.00 SELL"}) {
                const QStringList parts = QString(row).split(' ');
                QTest::newRow(qPrintable(symbol + ' ' + row)) << symbol << parts[0] << parts[1];
            }
    }
    // An order from the ticket on a 1:200 account: what the ticket estimates for the side is
    // what the position is charged (a SELL at the bid, a BUY at the ask), and the strip then
    // shows the account's margin as the stand-in reports it.
    void chargedMargin() {
        QFETCH(QString, symbol);
        QFETCH(QString, lots);
        QFETCH(QString, side);
        QVERIFY(showPanes(symbol));
        QTRY_VERIFY(f.scope->read(instrumentDetailsProvider).bySymbol.contains(symbol));
        retype(ticket->findChild<ticket::VolumeRow*>()->field(), lots);
        QCOMPARE(ticket->volume(), lots.toDouble());
        QTRY_VERIFY(ticket->marginText().startsWith('$'));
        QTRY_VERIFY(ticket->buyButton()->isEnabled());
        // "$sell / $buy" when the two sides are charged differently.
        const QStringList figures = ticket->marginText().split(QStringLiteral(" / "));
        const QString estimate = side == "SELL" ? figures.first() : figures.last();

        QTest::mouseClick(side == "SELL" ? ticket->sellButton() : ticket->buyButton(),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!ticket->isSubmitting(), 8000);
        const QJsonArray open = positions();
        QCOMPARE(open.size(), 1);
        QCOMPARE(estimate, money(open[0]["margin"]));

        const QJsonObject charged = overview();
        QCOMPARE(money(charged["margin"]), money(open[0]["margin"]));
        QVERIFY(f.pollOnce());
        QTRY_COMPARE(cell("Margin"), money(charged["margin"]));
        QTRY_COMPARE(cell("Free Margin"), money(charged["free_margin"]));
        QTRY_COMPARE(cell("Margin Level"),
                     QString::number(trades_table::number(charged["margin_level"]), 'f', 0) + '%');
    }

    // Each row's P/L follows the quote its "Current" shows, and the totals with it: after every
    // quote, between the pane's polls, Balance + Total P/L = Equity.
    void figuresFollowEveryQuote() {
        ApiService& api = ApiService::instance();
        QVERIFY(testing::await(api.openTrade(account, "EURUSD", "BUY", 0.1, {}, {}, {}, {})));
        QVERIFY(testing::await(api.openTrade(account, "EURUSD", "SELL", 0.2, {}, {}, {}, {})));
        QVERIFY(showPanes("EURUSD"));
        auto* grid = f.table->positionsGrid();
        QTRY_COMPARE(grid->rowCount(), 2);
        QTRY_COMPARE(cell("Equity"), money(overview()["equity"]));
        const double balance = trades_table::number(overview()["balance"]);
        auto* total = f.table->findChild<QLabel*>(QStringLiteral("totalPnl"));
        QVERIFY(total);
        for (const double bid : {1.08, 1.1234}) {
            QVERIFY(priceMovesTo(bid));
            const QJsonObject quote = f.scope->read(marketFeedProvider).data->value("EURUSD");
            double sum = 0;
            for (int row = 0; row < 2; ++row) {
                const QJsonObject record = grid->record(row);
                const bool buy = record["side"].toString() == "BUY";
                const double current = trades_table::number(quote[buy ? "bid" : "ask"]);
                const double entry = trades_table::number(record["open_price"]);
                const double lots = trades_table::number(record["volume_lots"]);
                const double pnl = (buy ? current - entry : entry - current) * lots * 100000;
                QCOMPARE(grid->cellText(row, 4), QString::number(current, 'f', 5));
                QTRY_COMPARE(grid->cellText(row, 9), trades_table::signedMoney(pnl));
                sum += pnl;
            }
            QTRY_COMPARE(total->text(), trades_table::signedMoney(sum));
            QCOMPARE(cell("Balance"), trades_table::money(balance));
            QTRY_COMPARE(cell("Equity"), trades_table::money(balance + sum));
        }
    }

    // The positions are read again at moved prices while the overview is not: the equity moves
    // by what they made since the overview's own read, so Balance + Total P/L = Equity still.
    void figuresHoldBetweenOverviewReads() {
        QVERIFY(testing::await(
            ApiService::instance().openTrade(account, "EURUSD", "BUY", 0.1, {}, {}, {}, {})));
        QVERIFY(showPanes("EURUSD"));
        auto* grid = f.table->positionsGrid();
        QTRY_COMPARE(grid->rowCount(), 1);
        expectBalanceAndEquity();
        const double balance = trades_table::number(overview()["balance"]);
        // Every third poll reads the overview along with the positions.
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.pollOnce());
        QTRY_VERIFY(f.scope->read(desktopAccountProvider).overviewProfits.has_value());
        QVERIFY(
            f.sim->injectFault({{"path", "/app/accounts/" + QString::number(account) + "/overview"},
                                {"status", 500},
                                {"body", "{}"}}) > 0);
        QVERIFY(priceMovesTo(1.08));
        const double open = trades_table::number(grid->record(0)["open_price"]);
        const double pnl = (1.08 - open) * 0.1 * 100000;
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.pollOnce());
        QTRY_COMPARE(trades_table::number(grid->record(0)["profit"]), std::round(pnl * 100) / 100);
        auto* total = f.table->findChild<QLabel*>(QStringLiteral("totalPnl"));
        QCOMPARE(total->text(), trades_table::signedMoney(pnl));
        QCOMPARE(cell("Balance"), trades_table::money(balance));
        QCOMPARE(cell("Equity"), trades_table::money(balance + pnl));
    }

    // Two instruments whose leverage the stand-in caps below the account's: the strip adds up
    // what is charged, not what the account's leverage alone would give.
    void cappedLeverageOnTheStrip() {
        ApiService& api = ApiService::instance();
        QVERIFY(testing::await(api.openTrade(account, "BTCUSD", "BUY", 0.01, {}, {}, {}, {})));
        QVERIFY(testing::await(api.openTrade(account, "US30", "BUY", 0.01, {}, {}, {}, {})));
        QVERIFY(showPanes("EURUSD"));
        const QJsonObject charged = overview();
        QTRY_COMPARE(cell("Margin"), money(charged["margin"]));
        QTRY_COMPARE(cell("Free Margin"), money(charged["free_margin"]));
        double sum = 0;
        for (const QJsonValue& p : positions())
            sum += trades_table::number(p["margin"]);
        // The positions' figures are rounded one by one: their sum may be a cent off.
        QVERIFY(qAbs(sum - trades_table::number(charged["margin"])) < 0.015);
    }

    // Balance and equity follow a partial close at once, without waiting for the count of open
    // positions to change.
    void partialCloseUpdatesBalanceAndEquity() {
        ApiService& api = ApiService::instance();
        QVERIFY(testing::await(api.openTrade(account, "EURUSD", "BUY", 1.0, {}, {}, {}, {})));
        // A loss to take: the balance moves when part of it is closed.
        f.sim->setPrice("EURUSD", 1.0800);
        QVERIFY(showPanes("EURUSD"));
        QTRY_COMPARE(f.table->positionsGrid()->rowCount(), 1);
        expectBalanceAndEquity();
        const QString before = cell("Balance");

        TradesFixture::clickCell(f.table->positionsGrid(), 0, 10);
        auto* dialog = f.window->findChild<trades_table::OpenTradeEditDialog*>();
        QVERIFY(dialog);
        testing::drainEvents();
        QLineEdit* volume = dialog->partialRow()->edit();
        volume->setFocus();
        volume->selectAll();
        QTest::keyClick(volume, Qt::Key_Backspace);
        QTest::keyClicks(volume, "0.40");
        const quint64 readsBefore = reads();
        QTest::mouseClick(dialog->closePartialButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QStringLiteral("Partial close done"));
        QCOMPARE(positions().size(), 1);
        // No poll of the clock: the action's own read brings the figures.
        QTRY_VERIFY(reads() > readsBefore &&
                    !f.scope->notifier(desktopAccountProvider).isReading());
        expectBalanceAndEquity();
        QVERIFY(cell("Balance") != before);
    }

    // A change made elsewhere (another device, the back office) shows within three polls, 9 s.
    void changesMadeElsewhereFollowThePoll() {
        QVERIFY(showPanes("EURUSD"));
        expectBalanceAndEquity();
        f.sim->control("POST", "/account", {{"accountId", account}, {"balance", 12345.67}});
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.pollOnce());
        QTRY_COMPARE(cell("Balance"), QStringLiteral("$12345.67"));
        expectBalanceAndEquity();
    }

    // Switching accounts shows the new account's figures, never the previous one's margin.
    void anotherAccountShowsItsOwn() {
        QVERIFY(testing::await(
            ApiService::instance().openTrade(account, "XAUUSD", "BUY", 0.1, {}, {}, {}, {})));
        QVERIFY(showPanes("EURUSD"));
        QTRY_COMPARE(cell("Margin"), money(overview()["margin"]));
        QVERIFY(cell("Margin") != QStringLiteral("$0.00"));
        const qint64 raw = f.accountId("RAW");
        QVERIFY(raw != 0);
        f.sim->control("POST", "/account", {{"accountId", raw}, {"balance", 777.5}});
        f.scope->notifier(desktopSelectedAccountProvider).set(raw);
        QTRY_COMPARE(cell("Balance"), QStringLiteral("$777.50"));
        QCOMPARE(cell("Margin"), QStringLiteral("$0.00"));
        QCOMPARE(cell("Equity"), money(overview(raw)["equity"]));
        QTRY_COMPARE(ticket->accountBalanceText(), QStringLiteral("$777.50"));
    }

    // Without an overview the strip falls back to its own figures, and the ticket to the
    // symbol tables while the instrument cannot be described.
    void fallbacksWhileTheBackEndCannotTell() {
        QVERIFY(
            f.sim->injectFault({{"path", "/app/accounts/" + QString::number(account) + "/overview"},
                                {"status", 500},
                                {"body", "{}"}}) > 0);
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/instruments/US30/details"}, {"status", 500}, {"body", "{}"}}) >
                0);
        ApiService& api = ApiService::instance();
        QVERIFY(testing::await(api.openTrade(account, "EURUSD", "BUY", 0.1, {}, {}, {}, {})));
        QVERIFY(showPanes("US30"));
        const QJsonObject position = positions()[0].toObject();
        // 0.1 lot of 100000 at the opening price, at 1:200.
        QTRY_COMPARE(
            cell("Margin"),
            trades_table::money(0.1 * 100000 * trades_table::number(position["open_price"]) / 200));
        // US30 by its table: a contract of 1, the account's leverage uncapped.
        const auto us30 = [this] {
            return f.scope->read(marketFeedProvider).valueOr({}).value("US30");
        };
        QTRY_VERIFY(trades_table::number(us30()["ask"]) > 0);
        const QJsonObject quote = us30();
        QTRY_COMPARE(ticket->marginText(),
                     trades_table::money(0.01 * trades_table::number(quote["ask"]) / 200));
    }
};

BRENVOX_TEST_MAIN(TestMarginFigures)

} // namespace margin_figures_suite

#include "tst_margin_figures.moc"
