// The trades tab's symbol tables, its profit formula and dollar conversion, and what the
// new-order sheet derives from a typed symbol.

#include "screens/trades/trade_symbols.h"
#include "support/profit_table.h"
#include "support/suite_registry.h"

#include <QtTest>

namespace trade_symbols_suite {

using namespace trade_symbols;

namespace {

// Holds just the two prices, which is enough for the conversions in dollars() to work out a mid.
QJsonObject quote(double bid, double ask) {
    return {{"bid", bid}, {"ask", ask}};
}

} // namespace

// Checks plain functions on symbols, prices and quotes, with no page and no server. Larger sets of
// cases are tables: a slot ending in _data lists the rows, and Qt Test runs the slot of the same
// name once for each. The remaining slots build their input in place. No state is shared between
// tests, so each can run alone and in any order.
class TestTradeSymbols : public QObject {
    Q_OBJECT

private slots:
    // The expected decimals, price step and units per lot are found separately, so a symbol can
    // match a rule in one table and fall through in another. Oil, for example, has the same 5
    // decimals and 0.0001 step as a plain pair but its own contract of 1000.
    void tables_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("contract");
        QTest::newRow("plain pair") << "EURUSD" << 5 << 0.0001 << 100000.0;
        // Lower case and the trailing m together show that neither letter case nor a suffix hides
        // the yen pair.
        QTest::newRow("yen pair, suffix") << "usdjpym" << 3 << 0.01 << 100000.0;
        QTest::newRow("gold typed in lower case") << "xauusd" << 2 << 0.1 << 100.0;
        QTest::newRow("silver: 3 decimals here") << "XAGUSD" << 3 << 0.01 << 5000.0;
        QTest::newRow("gold in yen: yen decimals, gold size") << "XAUJPY" << 3 << 0.01 << 100.0;
        QTest::newRow("bitcoin") << "BTCUSD" << 2 << 1.0 << 1.0;
        QTest::newRow("ether") << "ETHUSD" << 2 << 0.5 << 1.0;
        QTest::newRow("US30") << "US30" << 1 << 1.0 << 1.0;
        // The index rows share one decimal and a contract of 1 but differ in step: 0.5 here and
        // 1.0 for US30 and NAS100.
        QTest::newRow("SPX500") << "SPX500" << 1 << 0.5 << 1.0;
        QTest::newRow("NAS100") << "NAS100" << 1 << 1.0 << 1.0;
        QTest::newRow("DE30") << "DE30" << 1 << 0.5 << 1.0;
        QTest::newRow("JP225") << "JP225" << 1 << 0.5 << 1.0;
        QTest::newRow("oil") << "USOIL" << 5 << 0.0001 << 1000.0;
        // Indices whose names hold no older index text still trade one unit per lot.
        QTest::newRow("US500") << "US500" << 5 << 0.0001 << 1.0;
        QTest::newRow("USTEC") << "USTEC" << 5 << 0.0001 << 1.0;
        QTest::newRow("UK100") << "UK100" << 5 << 0.0001 << 1.0;
    }
    void tables() {
        QFETCH(QString, symbol);
        QFETCH(int, digits);
        QFETCH(double, step);
        QFETCH(double, contract);
        // The namespace is spelled out because the fetched column named digits hides the function
        // of that name inside this slot.
        QCOMPARE(trade_symbols::digits(symbol), digits);
        // QCOMPARE compares doubles with a small relative tolerance, so steps such as 0.0001 need
        // no exact binary match.
        QCOMPARE(stepFor(symbol), step);
        QCOMPARE(contractSize(symbol), contract);
    }

    // Columns are side, symbol, current price, open price, lots and expected profit. They are
    // declared by the shared helper, so the order of the values must match the one checkProfit()
    // reads.
    void profit_data() {
        testing::addProfitColumns();
        // (1.1010 - 1.1) * 0.1 lots * 100000 units = 10.
        QTest::newRow("buy gains") << "buy"
                                   << "EURUSD" << 1.1010 << 1.1 << 0.1 << 10.0;
        // A sell earns when the price falls; here it rose by 10, so (2000 - 2010) * 1 lot * 100
        // units = -1000.
        QTest::newRow("sell loses") << "SELL"
                                    << "XAUUSD" << 2010.0 << 2000.0 << 1.0 << -1000.0;
        // A side that is not a buy is reckoned as a sell: (5010 - 5000) * 2 lots * 1 unit = 20.
        QTest::newRow("other side sells") << "short"
                                          << "US500" << 5000.0 << 5010.0 << 2.0 << 20.0;
        // An open price of zero counts as missing and gives 0. Put into the formula it would show
        // the full value of the position, 110000, as profit.
        QTest::newRow("no open price") << "BUY"
                                       << "EURUSD" << 1.1 << 0.0 << 1.0 << 0.0;
        QTest::newRow("no lots") << "BUY"
                                 << "EURUSD" << 1.1 << 1.0 << 0.0 << 0.0;
    }
    void profit() {
        // The lambda fixes the argument order for the shared checker: current price first, then
        // open price. Swapping the two would turn the sign of each result.
        testing::checkProfit([](const QString& side, const QString& symbol, double price,
                                double open,
                                double lots) { return calcPnL(side, symbol, price, open, lots); });
    }

    // Amounts in yen or euros are turned into dollars at the live mid; without a rate there is
    // no figure rather than a yen amount under a dollar sign.
    void dollars() {
        QuoteMap quotes;
        // EURUSD profit is already in dollars, so it passes through unchanged even with no quotes
        // at all.
        QCOMPARE(inUsd(120, "EURUSD", quotes), std::optional<double>(120));
        QCOMPARE(inUsd(1500, "USDJPY", quotes), std::nullopt);
        // JP225 is reckoned in yen and needs the USDJPY rate although its own name mentions no
        // currency.
        QCOMPARE(inUsd(1500, "JP225", quotes), std::nullopt);
        quotes.insert("USDJPY", quote(149.9, 150.1));
        // The mid of 149.9 and 150.1 is 150. USDJPY is yen per dollar, so the amount is divided:
        // 1500 / 150 = 10.
        QCOMPARE(inUsd(1500, "USDJPY", quotes), std::optional<double>(10));
        QCOMPARE(inUsd(1500, "JP225", quotes), std::optional<double>(10));
        quotes.insert("EURUSD", quote(1.09, 1.11));
        // DE30 is reckoned in euros. EURUSD is dollars per euro, so here the amount is multiplied
        // by the mid: 100 * 1.10 = 110. The tolerance absorbs the rounding of the mid.
        QVERIFY(qAbs(*inUsd(100, "DE30", quotes) - 110) < 1e-9);
    }

    void quoteLookup_data() {
        QTest::addColumn<QStringList>("quoted");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // the key whose quote is shown, "" for none
        QTest::newRow("as typed, upper-cased") << QStringList{"EURUSD"} << "eurusd"
                                               << "EURUSD";
        QTest::newRow("broker suffix m") << QStringList{"EURUSDm"} << "EURUSD"
                                         << "EURUSDm";
        QTest::newRow("broker suffix M") << QStringList{"EURUSDM"} << "EURUSD"
                                         << "EURUSDM";
        // Both names are quoted and the suffixed one is listed first, yet the exact name wins.
        QTest::newRow("plain before suffix") << QStringList{"EURUSDm", "EURUSD"} << "EURUSD"
                                             << "EURUSD";
        // The two names of this index stand for each other in both directions; the next row types
        // the other one, in lower case.
        QTest::newRow("US500 shows SPX500") << QStringList{"SPX500"} << "US500"
                                            << "SPX500";
        QTest::newRow("SPX500 shows US500") << QStringList{"US500"} << "spx500"
                                            << "US500";
        QTest::newRow("not quoted") << QStringList{"GBPUSD"} << "EURUSD"
                                    << "";
        QTest::newRow("empty field") << QStringList{""} << ""
                                     << "";
    }
    void quoteLookup() {
        QFETCH(QStringList, quoted);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        QuoteMap quotes;
        // Each quote carries its own key, so the result tells which entry was found and not merely
        // that one was.
        for (int n = 0; n < quoted.size(); ++n)
            quotes.insert(quoted[n], {{"bid", n + 1.0}, {"key", quoted[n]}});
        const auto q = quoteFor(typed, quotes);
        // No quote is turned into an empty text, so found and missing cases go through the same
        // comparison.
        QCOMPARE(q ? (*q)["key"].toString() : QString(), found);
    }

    void spread() {
        // 1.08524 - 1.08512 = 0.00012, shown with the 5 decimals of EURUSD.
        QCOMPARE(spreadText(1.08512, 1.08524, digits("EURUSD")), QString("0.00012"));
        // US30 has one decimal, yet its spread of 102 - 100.5 is written with two.
        QCOMPARE(spreadText(100.5, 102, digits("US30")), QString("1.50"));
    }

    void orderTypesMapToSideAndKind() {
        // The order matters as well as the texts, since the whole list is compared.
        QCOMPARE(orderTypes(), (QStringList{"Market Execution", "Buy Limit", "Sell Limit",
                                            "Buy Stop", "Sell Stop"}));
        // The first word gives the side and the second the kind of order.
        QCOMPARE(pendingSide("Buy Limit"), QString("BUY"));
        QCOMPARE(pendingOrderType("Buy Limit"), std::optional<QString>("LIMIT"));
        QCOMPARE(pendingSide("Sell Stop"), QString("SELL"));
        QCOMPARE(pendingOrderType("Sell Stop"), std::optional<QString>("STOP"));
        // A market order is not pending, so it has no kind, and that is told apart from an unknown
        // text by nothing but the empty optional.
        QCOMPARE(pendingOrderType("Market Execution"), std::nullopt);
    }

    void instrumentsAndSuggestions() {
        // The third record has no symbol field and is skipped; the other four come back in
        // alphabetical order, not in the order given.
        const QJsonArray records{QJsonObject{{"symbol", "XAUUSD"}}, QJsonObject{{"symbol", "US30"}},
                                 QJsonObject{{"name", "no symbol"}},
                                 QJsonObject{{"symbol", "EURUSD"}},
                                 QJsonObject{{"symbol", "AUDUSD"}}};
        QCOMPARE(instrumentSymbols(records), (QStringList{"AUDUSD", "EURUSD", "US30", "XAUUSD"}));
        QCOMPARE(fallbackInstruments().size(), 13);

        QStringList many;
        // Pads the number to two digits, giving US00 to US19 in order.
        for (int n = 0; n < 20; ++n)
            many << QString("US%1").arg(n, 2, 10, QChar('0'));
        // All twenty names match "us" whatever the letter case, and the first six in list order
        // are returned: US00 to US05.
        QCOMPARE(suggestions(many, "us"), many.mid(0, 6));
        // The text may stand inside the name: "S1" is found in US10 to US19, and the first six of
        // those ten are kept. US01 does not match, because its S is followed by 0.
        QCOMPARE(suggestions(many, "S1"),
                 (QStringList{"US10", "US11", "US12", "US13", "US14", "US15"}));
        // An empty field suggests nothing, although an empty text is contained in every name.
        QVERIFY(suggestions(many, "").isEmpty());
        QVERIFY(suggestions(many, "xau").isEmpty());
    }
};

// These tests handle strings, numbers and JSON and create no widgets, so no GUI application is
// needed.
BRENVOX_TEST_GUILESS_MAIN(TestTradeSymbols)

} // namespace trade_symbols_suite

#include "tst_trade_symbols.moc"
