// The phone chart page's parts without a window: the quote rule, the merge of the server's
// pending orders, the projected P&L of open trades, and the small routines the page lays out by.

#include "providers/account_overview.h"
#include "screens/chart/chart_candles.h"
#include "screens/chart/chart_drawings.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_trading.h"
#include "support/suite_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace chart_state_suite {

using namespace chart_screen;
using phone_chart::PendingOrder;
using phone_chart::PendingType;

namespace {

// Single quotes stand for double ones, which keeps the records readable in C++ source. No value
// may contain an apostrophe, and text that does not parse gives an empty object without any error.
QJsonObject obj(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

// The array form of obj(), with the same quoting. An element that is not an object becomes an
// empty one, and text that does not parse gives an empty list.
QList<QJsonObject> objs(const char* text) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).array())
        out.append(v.toObject());
    return out;
}

// There is no default case, so that a compiler can warn when a type is added. The return after the
// switch serves values outside the enum.
QString kindText(PendingType type) {
    switch (type) {
    case PendingType::buyLimit:
        return "BUY LIMIT";
    case PendingType::sellLimit:
        return "SELL LIMIT";
    case PendingType::buyStop:
        return "BUY STOP";
    case PendingType::sellStop:
        return "SELL STOP";
    }
    return {};
}

// "id:price" for each order, space separated.
QString describe(const QList<PendingOrder>& orders) {
    // Prices use the default number format with six significant digits, so 1.05 stays "1.05". An
    // empty list gives an empty text, and mergePendingOrders() reads its starting list from this
    // same notation.
    QStringList parts;
    for (const PendingOrder& o : orders)
        parts << QStringLiteral("%1:%2").arg(o.id).arg(o.price);
    return parts.join(' ');
}

} // namespace

// The tests need no server, window or shared fixture: each builds its own state object, feeds it
// records made by obj() or objs() and compares the result, often as a short text. The profit
// checks rest on one rule, price distance times lots times contract size, with the sign turned for
// a sell.
class TestChartState : public QObject {
    Q_OBJECT

private slots:
    // --- The quote of the chart's symbol ------------------------------------------------------

    void takeQuote_data() {
        QTest::addColumn<QString>("quote"); // the symbol's QuoteRecord, empty: symbol absent
        QTest::addColumn<double>("bid");
        QTest::addColumn<double>("ask");

        // The page held bid 1.1 and ask 1.2 before the quote.
        QTest::newRow("bid and ask") << "{'bid':'1.3','ask':'1.4'}" << 1.3 << 1.4;
        QTest::newRow("numbers") << "{'bid':1.3,'ask':1.4}" << 1.3 << 1.4;
        QTest::newRow("ask 0 keeps the ask") << "{'bid':1.3,'ask':0}" << 1.3 << 1.2;
        QTest::newRow("ask missing keeps the ask") << "{'bid':1.3}" << 1.3 << 1.2;
        // The bid decides whether the quote counts at all. Without a positive bid the valid ask of
        // 1.4 is ignored too, and both old prices stay.
        QTest::newRow("bid 0 changes nothing") << "{'bid':0,'ask':1.4}" << 1.1 << 1.2;
        QTest::newRow("bid not a number") << "{'bid':'x','ask':1.4}" << 1.1 << 1.2;
        QTest::newRow("negative bid") << "{'bid':-1,'ask':1.4}" << 1.1 << 1.2;
        QTest::newRow("symbol absent") << "" << 1.1 << 1.2;
    }
    void takeQuote() {
        QFETCH(QString, quote);
        QFETCH(double, bid);
        QFETCH(double, ask);
        CandleState state;
        state.liveBid = 1.1;
        state.liveAsk = 1.2;
        // A quote of another symbol is present in every row, with prices no row expects, so a
        // lookup that took the wrong entry would show.
        QMap<QString, QJsonObject> quotes{{"GBPUSD", obj("{'bid':9,'ask':9}")}};
        // An empty text means that the symbol is missing from the map, which is not the same as a
        // symbol with an empty record.
        if (!quote.isEmpty())
            quotes.insert("EURUSD", obj(quote.toUtf8().constData()));
        state.takeQuote(quotes, "EURUSD");
        QCOMPARE(state.liveBid, bid);
        QCOMPARE(state.liveAsk, ask);
    }

    void bidAndAskFallBack() {
        CandleState state;
        // With neither a live quote nor a candle the bid is 0, so callers have to be ready for a
        // price that is no price.
        QCOMPARE(state.bid(), 0.0);
        // The fifth value of a candle is its close. The two closes differ so that the check can
        // tell the last candle, 1.085, from the first.
        state.candles = {{0, 1, 1, 1, 1.08}, {60000, 1, 1, 1, 1.085}};
        QCOMPARE(state.bid(), 1.085);
        // Without a live ask the spread is taken as 12 points of the symbol's last digit: 1.08512
        // for EURUSD with five digits, and 1.097 for USDJPY with three.
        QCOMPARE(state.ask("EURUSD"), 1.085 + 12 * 0.00001);
        QCOMPARE(state.ask("USDJPY"), 1.085 + 12 * 0.001);
        state.liveBid = 1.2;
        state.liveAsk = 1.3;
        // Once live prices are set they win over the candles, which are still in the state.
        QCOMPARE(state.bid(), 1.2);
        QCOMPARE(state.ask("EURUSD"), 1.3);
    }

    void prices_data() {
        QTest::addColumn<QString>("symbol");
        // The digits set the size of a point, and the contract size turns a price distance into
        // money: 0.1 lots of EURUSD moving by 0.1 make 0.1 x 0.1 x 100000 = 1000.
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("contract");
        QTest::newRow("forex") << "EURUSD" << 5 << 100000.0;
        // Written in lower case on purpose: the symbol's case must not change the result.
        QTest::newRow("yen") << "usdjpy" << 3 << 100000.0;
        QTest::newRow("gold") << "XAUUSD" << 2 << 100.0;
        QTest::newRow("silver") << "XAGUSD" << 2 << 5000.0;
        QTest::newRow("index") << "US30" << 1 << 1.0;
        QTest::newRow("crypto") << "BTCUSD" << 2 << 1.0;
        QTest::newRow("oil") << "USOIL" << 2 << 1000.0;
    }
    void prices() {
        QFETCH(QString, symbol);
        QFETCH(int, digits);
        QFETCH(double, contract);
        QCOMPARE(digitsForSymbol(symbol), digits);
        QCOMPARE(contractSize(symbol), contract);
    }

    // --- Pending orders from the snapshots ----------------------------------------------------

    void pendingOrderFromRecord_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("expected"); // "type price lots tp sl", empty: skipped

        // A level of 0 means that none is set, so the sl comes out as "-" while the tp of 1.1 is
        // kept.
        QTest::newRow("stand-in record, entry_price")
            << "{'id':5,'side':'BUY','order_type':'LIMIT','entry_price':1.05,'volume_lots':0.2,"
               "'tp':1.1,'sl':0}"
            << "BUY LIMIT 1.05 0.2 1.1 -";
        // open_price wins over entry_price and may be a text; side and type are read in lower case
        // as well. Lots that are missing count as 0.
        QTest::newRow("open_price first")
            << "{'side':'sell','order_type':'stop','open_price':'1.2','entry_price':1.3}"
            << "SELL STOP 1.2 0 - -";
        // Without order_type the "type" key is read, and its "sell_limit" is enough to make the
        // order a limit.
        QTest::newRow("type key, entryPrice")
            << "{'side':'SELL','type':'sell_limit','entryPrice':2}"
            << "SELL LIMIT 2 0 - -";
        // What an order becomes when nothing says otherwise: no side reads as a buy, and no type
        // as a stop.
        QTest::newRow("price key, no side") << "{'price':3,'sl':2.5}"
                                            << "BUY STOP 3 0 - 2.5";
        QTest::newRow("no entry") << "{'side':'BUY','order_type':'LIMIT'}"
                                  << "";
        QTest::newRow("entry 0") << "{'open_price':0}"
                                 << "";
        // The key is chosen by being present, not by being readable. The bad open_price makes the
        // record drop out even though entry_price holds a usable 1.5.
        QTest::newRow("entry not a number") << "{'open_price':'abc','entry_price':1.5}"
                                            << "";
    }
    void pendingOrderFromRecord() {
        QFETCH(QString, record);
        QFETCH(QString, expected);
        // The qualification is needed: inside the class the plain name would find this test method
        // and not the function under test.
        const auto order = chart_screen::pendingOrderFromRecord(obj(record.toUtf8().constData()));
        if (expected.isEmpty()) {
            QVERIFY(!order);
            return;
        }
        QVERIFY(order);
        // Shows a missing level as "-", so that an absent level and a level of 0 cannot be
        // mistaken for each other.
        auto level = [](const std::optional<double>& v) {
            return v ? QString::number(*v) : QStringLiteral("-");
        };
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(kindText(order->type))
                     .arg(order->price)
                     .arg(order->lots)
                     .arg(level(order->tp), level(order->sl)),
                 expected);
    }

    void mergePendingOrders_data() {
        QTest::addColumn<QString>("before"); // "id:price" list, as the page holds it
        QTest::addColumn<QString>("dirty");  // id with an unsaved chart edit
        QTest::addColumn<QString>("server"); // the symbol's records
        QTest::addColumn<QString>("after");

        QTest::newRow("same ids take the server's prices")
            << "1:1.05 2:1.06"
            << ""
            << "[{'id':1,'entry_price':1.01},{'id':2,'entry_price':1.02}]"
            << "1:1.01 2:1.02";
        // The ids match in the same order, so the list is updated in place: order 1 takes 1.01,
        // while order 2, being edited, stays at 1.06.
        QTest::newRow("the edited order keeps its local price")
            << "1:1.05 2:1.06"
            << "2"
            << "[{'id':1,'entry_price':1.01},{'id':2,'entry_price':1.02}]"
            << "1:1.01 2:1.06";
        // Orders are matched by position. With the same ids in another order the list is replaced
        // as a whole, and the unsaved 1.06 of order 2 gives way to the server's 1.02.
        QTest::newRow("swapped places rebuild")
            << "1:1.05 2:1.06"
            << "2"
            << "[{'id':2,'entry_price':1.02},{'id':1,'entry_price':1.01}]"
            << "2:1.02 1:1.01";
        // An added order replaces the list too, so the edited order 1 loses its local 1.05.
        QTest::newRow("a new order rebuilds")
            << "1:1.05"
            << "1"
            << "[{'id':1,'entry_price':1.01},{'id':3,'entry_price':1.03}]"
            << "1:1.01 3:1.03";
        // Record 4 has no entry price and yields no order. The result holds order 1 alone, at the
        // server's price.
        QTest::newRow("an order without entry never matches")
            << "1:1.05"
            << ""
            << "[{'id':1,'entry_price':1.01},{'id':4}]"
            << "1:1.01";
        QTest::newRow("all gone") << "1:1.05"
                                  << ""
                                  << "[]"
                                  << "";
    }
    void mergePendingOrders() {
        QFETCH(QString, before);
        QFETCH(QString, dirty);
        QFETCH(QString, server);
        QFETCH(QString, after);
        TradingOverlay overlay;
        // Skipping empty parts makes an empty column mean no orders at all, and not one order with
        // an empty id.
        for (const QString& part : before.split(' ', Qt::SkipEmptyParts)) {
            PendingOrder order;
            order.id = part.section(':', 0, 0);
            order.price = part.section(':', 1).toDouble();
            overlay.pendingOrders.append(order);
        }
        // The dirty id is an optional and stays unset for an empty column, so these rows run with
        // no edit pending.
        if (!dirty.isEmpty())
            overlay.pendingDirtyId = dirty;
        overlay.mergePendingOrders(objs(server.toUtf8().constData()));
        QCOMPARE(describe(overlay.pendingOrders), after);
    }

    // The snapshot of the selected account feeds the lists; no snapshot, or one of another
    // account, empties the positions, and the orders of another account go too.
    void takeSnapshot() {
        // Filled by position: the account id comes first, the open trades third and the pending
        // orders fourth.
        OverviewSnapshotRecord first{
            7,
            {},
            QJsonArray{obj("{'id':1,'symbol':'EURUSD'}"), obj("{'id':2,'symbol':'EURUSDm'}")},
            QJsonArray{obj("{'id':9,'symbol':'EURUSD','entry_price':1.05}")}};
        TradingOverlay overlay;
        overlay.takeSnapshot(first, "EURUSD", 7);
        // One trade out of two: the symbol has to match in full, so "EURUSDm" does not belong to a
        // EURUSD chart.
        QCOMPARE(overlay.openTrades.size(), 1);
        QCOMPARE(describe(overlay.pendingOrders), QString("9:1.05"));

        // Loading without a value for the same account: positions gone, orders kept.
        overlay.takeSnapshot(std::nullopt, "EURUSD", 7);
        QVERIFY(overlay.openTrades.isEmpty());
        QCOMPARE(describe(overlay.pendingOrders), QString("9:1.05"));

        // Another account selected, its first snapshot not in yet: nothing of account 7 stays.
        overlay.pendingDirtyId = "9";
        overlay.takeSnapshot(std::nullopt, "EURUSD", 8);
        QVERIFY(overlay.pendingOrders.isEmpty());
        QVERIFY(!overlay.pendingDirtyId);

        // Its snapshot carries the same order id: a new list all the same.
        OverviewSnapshotRecord second{
            8, {}, {}, QJsonArray{obj("{'id':9,'symbol':'EURUSD','entry_price':1.5}")}};
        overlay.takeSnapshot(second, "EURUSD", 8);
        // Had order 9 of the old account been kept as the edited one, the price would still be
        // 1.05. The 1.5 shows that nothing was carried over.
        QCOMPARE(describe(overlay.pendingOrders), QString("9:1.5"));
    }

    void tradePnlMaps() {
        TradingOverlay overlay;
        overlay.openTrades =
            objs("[{'id':1,'side':'BUY','open_price':1.1,'volume_lots':0.1,'tp':1.2,'sl':1.05},"
                 " {'id':'2','side':'sell','open_price':'1.1','volume_lots':1,'tp':1.0,'sl':0},"
                 " {'side':'BUY','open_price':1.1,'volume_lots':0.1,'tp':1.3},"
                 " {'id':4,'symbol':'XAUUSD','open_price':2000,'volume_lots':1,'tp':2010},"
                 " {'id':5,'open_price':0,'volume_lots':1,'tp':1.3},"
                 " {'id':'x','open_price':1.1,'volume_lots':1,'sl':1.0}]");
        const TradePnlMaps maps = overlay.tradePnlMaps("EURUSD");
        // Five of the six trades have a target; the last has just a stop. The maps are keyed by
        // trade id, with -1 for a trade whose id is missing.
        QCOMPARE(maps.tp.size(), 5);
        QCOMPARE(maps.tp.value(1), (1.2 - 1.1) * 0.1 * 100000);
        // For a sell the distance is turned round, so a target below the open price is a gain: 0.1
        // x 1 x 100000 = 10000.
        QCOMPARE(maps.tp.value(2), (1.1 - 1.0) * 1 * 100000);
        QVERIFY(qAbs(maps.tp.value(-1) - (1.3 - 1.1) * 0.1 * 100000) < 1e-6); // no id
        // Uses the contract size of gold, 100, and not that of the chart's symbol. The trade has
        // no side and counts as a buy, giving 1000.
        QCOMPARE(maps.tp.value(4), 10.0 * 100);                               // its own symbol
        // The entry exists with a profit of 0; a trade without an open price is not left out of
        // the map.
        QCOMPARE(maps.tp.value(5), 0.0);                                      // no open price
        QCOMPARE(maps.sl.size(), 2);                                          // sl 0 is none
        // A stop below the open price of a buy is a loss: -0.05 x 0.1 x 100000 = -500.
        QCOMPARE(maps.sl.value(1), (1.05 - 1.1) * 0.1 * 100000);
        // The unreadable id "x" is -1 too, and the later trade replaces the earlier.
        QVERIFY(qAbs(maps.sl.value(-1) - (1.0 - 1.1) * 100000) < 1e-6);
    }

    // A dragged level is labelled with the profit at the drag's price, a new one included.
    void tradePnlFollowsTheDrag() {
        TradingOverlay overlay;
        overlay.openTrades =
            objs("[{'id':1,'side':'BUY','open_price':1.1,'volume_lots':0.1,'tp':1.2,'sl':1.05},"
                 " {'id':2,'side':'BUY','open_price':1.1,'volume_lots':0.1,'tp':1.2}]");
        // The three fields describe one drag together: which trade, which level and where it is
        // now. The price replaces the stored level for that trade and field alone.
        overlay.slTpDragTradeId = 1;
        overlay.slTpDragField = "sl";
        overlay.slTpDragPrice = 1.08;
        TradePnlMaps maps = overlay.tradePnlMaps("EURUSD");
        // The label follows the drag: -200 at 1.08 instead of -500 at the stored stop of 1.05,
        // while the target keeps its 1000.
        QVERIFY(qAbs(maps.sl.value(1) - (1.08 - 1.1) * 0.1 * 100000) < 1e-6);
        QVERIFY(qAbs(maps.tp.value(1) - (1.2 - 1.1) * 0.1 * 100000) < 1e-6);
        overlay.slTpDragTradeId = 2;
        maps = overlay.tradePnlMaps("EURUSD");
        // Trade 2 has no stop of its own, yet an entry appears while one is being dragged in.
        // Trade 1, no longer dragged, is back at its stored level.
        QVERIFY(qAbs(maps.sl.value(2) - (1.08 - 1.1) * 0.1 * 100000) < 1e-6);
        QVERIFY(qAbs(maps.sl.value(1) - (1.05 - 1.1) * 0.1 * 100000) < 1e-6);
    }

    // A confirmed change shows at once and over every snapshot polled before it, and gives way
    // to the first snapshot polled after it.
    void confirmedChangesOutliveStaleSnapshots() {
        TradingOverlay overlay;
        OverviewSnapshotRecord snapshot;
        snapshot.accountId = 7;
        snapshot.openTrades =
            QJsonDocument::fromJson("[{\"id\":1,\"symbol\":\"EURUSD\",\"sl\":1.05,\"tp\":1.2,"
                                    "\"volume_lots\":0.3},"
                                    "{\"id\":2,\"symbol\":\"EURUSD\",\"volume_lots\":0.1},"
                                    "{\"id\":3,\"symbol\":\"EURUSD\",\"volume_lots\":0.1}]")
                .array();
        // Dated one second back, so that the changes confirmed below are newer than this poll
        // whatever the clock's resolution.
        snapshot.polledAtMs = QDateTime::currentMSecsSinceEpoch() - 1000;
        overlay.takeSnapshot(snapshot, "EURUSD", 7);
        // A missing level means unchanged: the stop moves to 1.07 and the target stays at 1.2. The
        // next two calls leave 0.04 lots of trade 2 and remove trade 3.
        overlay.commitPosition(1, CommittedPosition::levels(1.07, std::nullopt));
        overlay.commitPosition(2, CommittedPosition::remaining(0.04));
        overlay.commitPosition(3, CommittedPosition::gone());
        const auto shown = [&] {
            // Written as id:stop/target/lots. A value that is not in the record shows as 0, which
            // is why trade 2 reads 0/0.
            QStringList out;
            for (const QJsonObject& t : overlay.openTrades)
                out << QStringLiteral("%1:%2/%3/%4")
                           .arg(t["id"].toInt())
                           .arg(t["sl"].toDouble())
                           .arg(t["tp"].toDouble())
                           .arg(t["volume_lots"].toDouble());
            return out.join(' ');
        };
        const QString committed = "1:1.07/1.2/0.3 2:0/0/0.04";
        QCOMPARE(shown(), committed);
        // The same stale lists again, as the poll before the change read them.
        overlay.takeSnapshot(snapshot, "EURUSD", 7);
        QCOMPARE(shown(), committed);
        // A poll started after the confirmation: the back end's values, whatever they are.
        snapshot.polledAtMs = QDateTime::currentMSecsSinceEpoch() + 1000;
        overlay.takeSnapshot(snapshot, "EURUSD", 7);
        // Even trade 3 returns, since the newer poll still lists it. The confirmed changes are
        // dropped here and not merged into the newer values.
        QCOMPARE(shown(), QString("1:1.05/1.2/0.3 2:0/0/0.1 3:0/0/0.1"));
        QVERIFY(overlay.committed.isEmpty());
    }

    void pendingPnlFollowsTheOrders() {
        TradingOverlay overlay;
        PendingOrder buy;
        buy.type = PendingType::buyLimit;
        buy.price = 1.1;
        buy.lots = 0.1;
        buy.tp = 1.2;
        PendingOrder sell;
        sell.type = PendingType::sellStop;
        sell.price = 1.1;
        sell.lots = 0.1;
        // A stop above the price of a sell is a loss, so the expected amount is -1000, written
        // below as a sum that has to be near 0.
        sell.sl = 1.2;
        overlay.pendingOrders = {buy, sell};
        // The flag chooses the level: true for the target, false for the stop.
        const auto tp = overlay.pendingPnl("EURUSD", true);
        const auto sl = overlay.pendingPnl("EURUSD", false);
        // The list has one place per order, empty where the order lacks that level, so an index
        // here is also the index in pendingOrders.
        QCOMPARE(tp.size(), 2);
        QVERIFY(qAbs(*tp[0] - 1000) < 1e-6);
        QVERIFY(!tp[1]);
        QVERIFY(!sl[0]);
        QVERIFY(qAbs(*sl[1] + 1000) < 1e-6);
    }

    // With the live quotes the projections are dollars: a yen amount is converted, an amount
    // in a currency without a rate is left out rather than drawn as dollars.
    void pnlInDollars() {
        TradingOverlay overlay;
        // The first trade earns 1 x 1 x 100000 yen, about 662 dollars at 151. The second is in a
        // currency for which no quote is given, and the third is in dollars already.
        overlay.openTrades = objs("[{'id':1,'symbol':'USDJPY','open_price':150,'volume_lots':1,"
                                  "'tp':151},"
                                  " {'id':2,'symbol':'DE30','open_price':18000,'volume_lots':1,"
                                  "'tp':18010},"
                                  " {'id':3,'symbol':'US500','open_price':5000,'volume_lots':2,"
                                  "'tp':5010}]");
        const QMap<QString, QJsonObject> quotes{
            {"USDJPY", QJsonObject{{"bid", 151}, {"ask", 151}}}};
        const TradePnlMaps maps = overlay.tradePnlMaps("USDJPY", &quotes);
        QCOMPARE(maps.tp.size(), 2);
        QVERIFY(qAbs(maps.tp.value(1) - 100000.0 / 151) < 1e-6);
        QVERIFY(!maps.tp.contains(2));
        QCOMPARE(maps.tp.value(3), 20.0); // one unit of the index per lot

        PendingOrder order;
        order.type = PendingType::buyLimit;
        order.price = 150;
        order.lots = 1;
        order.tp = 151;
        overlay.pendingOrders = {order};
        QVERIFY(qAbs(*overlay.pendingPnl("USDJPY", true, &quotes)[0] - 100000.0 / 151) < 1e-6);
        // An empty map still asks for a conversion. No rate is found for the yen, so the order
        // gets no amount.
        const QMap<QString, QJsonObject> none;
        QVERIFY(!overlay.pendingPnl("EURJPY", true, &none)[0]);
    }

    void toolHint_data() {
        // The enum travels as an int and is cast back in the test, which avoids having to register
        // it as a type for test data.
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("points"); // placement points already set
        QTest::addColumn<QString>("hint");
        using phone_chart::DrawTool;
        QTest::newRow("none") << int(DrawTool::none) << 0 << "";
        QTest::newRow("h-line") << int(DrawTool::hLine) << 0 << "Horizontal Line (Tap to place)";
        // The number shown is that of the next tap, the points already set plus one; a tool that
        // needs a single tap shows no count.
        QTest::newRow("trend 1") << int(DrawTool::trendline) << 0 << "Trendline (Tap point 1/2)";
        QTest::newRow("trend 2") << int(DrawTool::trendline) << 1 << "Trendline (Tap point 2/2)";
        QTest::newRow("arrow 2") << int(DrawTool::arrow) << 1 << "Arrow (Tap point 2/2)";
        QTest::newRow("eq 3") << int(DrawTool::eqChannel) << 2
                              << "Equidistant Channel (Tap point 3/3)";
    }
    void toolHint() {
        QFETCH(int, tool);
        QFETCH(int, points);
        QFETCH(QString, hint);
        DrawingsState d;
        // The tool is chosen before the points are set because a change of tool can clear them, as
        // the last check shows.
        d.setDrawTool(phone_chart::DrawTool(tool));
        if (points >= 1)
            d.trendP1 = d.arrowP1 = d.eqChannelP1 = phone_chart::ChartPoint{1, 1};
        if (points >= 2)
            d.eqChannelP2 = phone_chart::ChartPoint{2, 2};
        QCOMPARE(d.toolHint(), hint);
        // Putting the tool away must also forget half-placed points, or the next drawing would
        // start at its second tap.
        d.setDrawTool(phone_chart::DrawTool::none);
        QVERIFY(!d.trendP1 && !d.eqChannelP1 && !d.eqChannelP2);
    }
};

BRENVOX_TEST_MAIN(TestChartState)

} // namespace chart_state_suite

#include "tst_chart_state.moc"
