// What the trades tab's cards read from their records and the quotes: live prices with the
// suffix and index look-ups, distances of pending orders, type labels, fallbacks, the copy menu
// and the swipe threshold.

#include "screens/trades/card_values.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QtTest>

namespace card_values_suite {

using namespace trades_tab;

namespace {

// Lets records be written with single quotes, which all become double ones before parsing, so no
// value may hold an apostrophe. Text that does not parse gives an empty object, which the tests
// would take for a record without fields.
QJsonObject J(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

// Builds one quote for each top-level key, the key being the symbol as the feed spells it. A value
// that is no object becomes an empty quote.
QuoteMap quotesOf(const char* text) {
    QuoteMap out;
    const QJsonObject all = J(text);
    for (auto it = all.begin(); it != all.end(); ++it)
        out.insert(it.key(), it.value().toObject());
    return out;
}

} // namespace

// Feeds small JSON records and quotes to the card functions and compares the values or texts they
// return. No state is kept between the slots, so each row stands on its own; the slots ending in
// _data supply the rows for the slot of the same name.
class TestCardValues : public QObject {
    Q_OBJECT

private slots:
    // The rows walk down the order in which a price is looked for: the quote's bid, its price, its
    // close, then the record's current price and last its open price. A figure of 0 or one that is
    // no number passes the search on.
    void positionPrice_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("quotes");
        QTest::addColumn<double>("expected");
        // There is no quote under EURUSD, so EURUSDm answers: its bid 1.3 replaces the record's
        // 1.2, and its ask 1.31 plays no part.
        QTest::newRow("suffix m serves the plain symbol")
            << "{'symbol':'EURUSD','open_price':1.1,'current_price':1.2}"
            << "{'EURUSDm':{'bid':1.3,'ask':1.31}}" << 1.3;
        QTest::newRow("exact key before the suffixes")
            << "{'symbol':'EURUSD','open_price':1.1}"
            << "{'EURUSDm':{'bid':1.3},'EURUSD':{'bid':1.25}}" << 1.25;
        QTest::newRow("suffix M") << "{'symbol':'GBPUSD','open_price':1.1}"
                                  << "{'GBPUSDM':{'bid':1.27}}" << 1.27;
        // The two index names stand in for each other, in this row and in the next one the other
        // way round.
        QTest::newRow("US500 follows SPX500") << "{'symbol':'US500','open_price':5000}"
                                              << "{'SPX500':{'bid':5100.5}}" << 5100.5;
        QTest::newRow("SPX500 follows US500") << "{'symbol':'SPX500','open_price':5000}"
                                              << "{'US500':{'bid':5101}}" << 5101.0;
        QTest::newRow("bid 0 falls to price") << "{'symbol':'EURUSD','open_price':1.1}"
                                              << "{'EURUSD':{'bid':0,'price':1.2345}}" << 1.2345;
        QTest::newRow("then close") << "{'symbol':'EURUSD','open_price':1.1}"
                                    << "{'EURUSD':{'bid':0,'price':'x','close':1.3}}" << 1.3;
        // Finding a quote is not enough: this one has a bid of 0 and nothing else, so the record's
        // 1.15 stays.
        QTest::newRow("quote without a price keeps the server's")
            << "{'symbol':'EURUSD','open_price':1.1,'current_price':1.15}"
            << "{'EURUSD':{'bid':0}}" << 1.15;
        QTest::newRow("no quote: server's current price")
            << "{'symbol':'EURUSD','open_price':1.1,'current_price':1.15}"
            << "{}" << 1.15;
        QTest::newRow("no quote, no current price: open price")
            << "{'symbol':'EURUSD','open_price':1.1,'current_price':0}"
            << "{}" << 1.1;
    }
    void positionPrice() {
        QFETCH(QString, position);
        QFETCH(QString, quotes);
        QFETCH(double, expected);
        QCOMPARE(positionFacts(J(position.toUtf8()), quotesOf(quotes.toUtf8())).currentPrice,
                 expected);
    }

    // Distance is the gap between the current price and the entry, without a sign. The buy row
    // gives 1.1002 - 1.0950 = 0.00520; the row with an entry of 1.2 and a price of 1.1 gives
    // 0.10000 although the market is below the entry.
    void pendingPrice_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("quotes");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("distance");
        const char* quote = "{'EURUSD':{'bid':1.1000,'ask':1.1002}}";
        QTest::newRow("sell reads the bid")
            << "{'symbol':'EURUSD','side':'SELL','price':1.0950}" << quote << "1.10000"
            << "0.00500";
        QTest::newRow("buy reads the ask")
            << "{'symbol':'EURUSD','side':'BUY','price':1.0950}" << quote << "1.10020"
            << "0.00520";
        // Only the exact text BUY selects the ask of 1.1002; any other spelling reads the bid,
        // here 1.1000.
        QTest::newRow("lower-case buy is no BUY")
            << "{'symbol':'EURUSD','side':'buy','price':1.0950}" << quote << "1.10000"
            << "0.00500";
        // Unlike a position, an order on US500 does not borrow the SPX500 quote. It has no current
        // price, which prints as a dash, and its distance is that of 0.
        QTest::newRow("no index alias for orders") << "{'symbol':'US500','side':'BUY','price':5000}"
                                                   << "{'SPX500':{'bid':1,'ask':2}}"
                                                   << "—" << distanceText(0, 5);
        QTest::newRow("suffix m serves orders")
            << "{'symbol':'EURUSD','side':'SELL','entry_price':1.0950}"
            << "{'EURUSDm':{'bid':1.1}}"
            << "1.10000"
            << "0.00500";
        QTest::newRow("ask 0 falls to price") << "{'symbol':'EURUSD','side':'BUY','open_price':1.2}"
                                              << "{'EURUSD':{'ask':0,'price':1.1}}"
                                              << "1.10000"
                                              << "0.10000";
        // A missing entry gives a distance of 0, not the whole current price of 1.10000.
        QTest::newRow("no entry, no distance")
            << "{'symbol':'EURUSD','side':'SELL'}" << quote << "1.10000"
            << "0.00000";
    }
    void pendingPrice() {
        QFETCH(QString, order);
        QFETCH(QString, quotes);
        QFETCH(QString, current);
        QFETCH(QString, distance);
        const PendingFacts f = pendingFacts(J(order.toUtf8()), quotesOf(quotes.toUtf8()));
        // Formatted with the digits found for the record itself, so a wrong digit count fails here
        // as well as a wrong price.
        QCOMPARE(priceText(f.currentPrice, f.digits), current);
        QCOMPARE(distanceText(f.distance, f.digits), distance);
    }

    void entryPriceTakesTheFirstPresentKey() {
        // A present "price" of 0 wins over a later key.
        QCOMPARE(pendingFacts(J("{'price':0,'open_price':1.2}"), {}).entryPrice, 0.0);
        // With no "price" key, "open_price" comes before "entry_price".
        QCOMPARE(pendingFacts(J("{'open_price':1.2,'entry_price':1.3}"), {}).entryPrice, 1.2);
        // A number sent as text is read like a number.
        QCOMPARE(pendingFacts(J("{'entry_price':'1.3'}"), {}).entryPrice, 1.3);
    }

    // The label is the side in capitals followed by the kind found in the type text, whatever its
    // case or separator. A type that names neither a stop nor a limit gives "Pending", and a
    // missing side leaves the leading space in place.
    void typeLabel_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("label");
        QTest::newRow("sell_stop") << "{'type':'sell_stop','side':'sell'}"
                                   << "SELL Stop";
        QTest::newRow("market is pending") << "{'type':'MARKET','side':'BUY'}"
                                           << "BUY Pending";
        QTest::newRow("order_type when no type") << "{'order_type':'Buy Limit','side':'buy'}"
                                                 << "BUY Limit";
        QTest::newRow("type before order_type")
            << "{'type':'stop','order_type':'limit','side':'SELL'}"
            << "SELL Stop";
        QTest::newRow("nothing") << "{}"
                                 << " Pending";
    }
    void typeLabel() {
        QFETCH(QString, order);
        QFETCH(QString, label);
        QCOMPARE(orderTypeLabel(J(order.toUtf8())), label);
    }

    void fallbacks() {
        // A numeric id becomes plain text, while a text id such as T-7 is kept as it is. A record
        // without symbol or side still yields both, as UNKNOWN and BUY.
        const PositionFacts p = positionFacts(J("{'id':42}"), {});
        QCOMPARE(p.id, QString("42"));
        QCOMPARE(p.symbol, QString("UNKNOWN"));
        QCOMPARE(p.side, QString("BUY"));
        QCOMPARE(positionFacts(J("{'id':'T-7'}"), {}).id, QString("T-7"));

        // Commission and swap fall to their second key only when the first is exactly 0.
        QCOMPARE(positionFacts(J("{'commission':0,'comm':-3.5}"), {}).commission, -3.5);
        QCOMPARE(positionFacts(J("{'commission':-2,'comm':-3.5}"), {}).commission, -2.0);
        QCOMPARE(positionFacts(J("{'swaps':1.25}"), {}).swap, 1.25);
        QCOMPARE(positionFacts(J("{'swap':-0.5,'swaps':1.25}"), {}).swap, -0.5);
    }

    void copyMenu() {
        // This record has neither "entry_price" nor "order_type", so it is read as a position and
        // its "price" of 1.2345 is not used.
        const auto items = copyMenuItems(J("{'id':7,'price':1.2345,'symbol':'EURUSD'}"));
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].label, QString("Copy ID: #7"));
        QCOMPARE(items[0].text, QString("7"));
        // A position's price is its "open_price", written with the symbol's digits; none is "—".
        QCOMPARE(items[1].label, QString("Copy Price: —"));
        QCOMPARE(items[1].text, QString("—"));
        QCOMPARE(items[2].text, QString("EURUSD"));
        QCOMPARE(copyMenuItems(J("{'id':7,'open_price':1.2345,'symbol':'EURUSD'}"))[1].text,
                 QString("1.23450"));
        // A pending order's is its entry, found as its card finds it: the back end sends
        // "entry_price".
        QCOMPARE(copyMenuItems(J("{'id':9,'entry_price':1.0875,'order_type':'LIMIT',"
                                 "'symbol':'EURUSD'}"))[1]
                     .text,
                 QString("1.08750"));
        // An "entry_price" without any order type is enough for the record to be read as an order.
        // The entry then takes the first key present, so 1.5 wins over 1.0875.
        QCOMPARE(
            copyMenuItems(J("{'id':9,'price':1.5,'entry_price':1.0875,'symbol':'EURUSD'}"))[1].text,
            QString("1.50000"));

        // Without a symbol the third item is still there, with nothing after its label and an
        // empty text to copy.
        const auto bare = copyMenuItems(J("{'id':8,'open_price':2345.6}"));
        QCOMPARE(bare[2].label, QString("Copy Symbol: "));
        QCOMPARE(bare[2].text, QString());
    }

    // The bound is exclusive and the same both ways: 300 does nothing, 301 swipes. A negative
    // offset means left.
    void swipeThreshold() {
        QCOMPARE(swipeFor(-250), SwipeSide::none);
        QCOMPARE(swipeFor(-300), SwipeSide::none);
        QCOMPARE(swipeFor(-301), SwipeSide::left);
        QCOMPARE(swipeFor(300), SwipeSide::none);
        QCOMPARE(swipeFor(301), SwipeSide::right);
    }

    // A card's figure beyond its kind's bound shows "—", never the sender's number.
    void absurdFigures_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("lots");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("profit");
        QTest::addColumn<bool>("swapKnown");
        QTest::newRow("good") << "{'volume_lots':0.1,'open_price':1.1,'profit':5,'swap':-1}"
                              << "0.10L"
                              << "1.10000"
                              << "+$5.00" << true;
        QTest::newRow("1e308") << "{'volume_lots':1e308,'open_price':1e308,'profit':1e308,"
                                  "'swap':1e308}"
                               << "—"
                               << "—"
                               << "—" << false;
        // This figure is finite, yet too large for lots, price and profit alike. The record has no
        // swap, and a missing swap counts as known, unlike one that cannot be used.
        QTest::newRow("1e14") << "{'volume_lots':1e14,'open_price':1e14,'profit':1e14}"
                              << "—"
                              << "—"
                              << "—" << true;
        // Since text is read as a number, the text NaN has to be refused too, or it would reach
        // the card as a figure.
        QTest::newRow("NaN as text") << "{'volume_lots':'NaN','open_price':'NaN','profit':'NaN',"
                                        "'swap':'NaN'}"
                                     << "—"
                                     << "—"
                                     << "—" << false;
    }
    void absurdFigures() {
        QFETCH(QString, record);
        const QJsonObject position = J(record.toUtf8());
        const PositionFacts f = positionFacts(position, {});
        // QTEST compares with the named column of the current row, which is why only the record is
        // fetched above.
        QTEST(lotsText(f.lots), "lots");
        QTEST(priceText(f.openPrice, f.digits), "open");
        QTEST(signedMoney(f.profit), "profit");
        QTEST(f.swap.has_value(), "swapKnown");
        // The copy menu offers the same price text the card shows.
        QCOMPARE(copyMenuItems(position)[1].text, priceText(f.openPrice, f.digits));
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestCardValues)

} // namespace card_values_suite

#include "tst_card_values.moc"
