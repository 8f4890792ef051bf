// The phone chart's price and order maths without widgets: decimals and contract sizes by
// symbol, projected profit and its money text in dollars, the drawer's spread, the lot size and
// its presets, and what the order sheet reads from its fields and suggests.

#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_trade_maths.h"
#include "support/profit_table.h"
#include "support/suite_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace quick_trade_maths_suite {

using namespace chart_screen;

namespace {

// Gives each symbol a bid equal to its ask, so a conversion has the same result whichever side it
// reads: {"USDJPY", 151.0} becomes bid 151 and ask 151. If a symbol is given twice, the later
// price replaces the earlier.
QMap<QString, QJsonObject> quotes(std::initializer_list<std::pair<const char*, double>> mids) {
    QMap<QString, QJsonObject> map;
    for (const auto& [symbol, mid] : mids)
        map.insert(QString::fromLatin1(symbol), {{"bid", mid}, {"ask", mid}});
    return map;
}

} // namespace

// Qt Test calls each function once per row of its _data partner, or once if it has none. The class
// holds no fields, so no row depends on another and new rows can go anywhere.
class TestQuickTradeMaths : public QObject {
    Q_OBJECT

private slots:
    void symbolTables_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("point");
        QTest::addColumn<double>("contract");
        // The name fits two rules, and each table settles it differently: JPY decides the 3
        // decimals, gold the contract of 100.
        QTest::newRow("JPY is tested before gold") << "XAUJPY" << 3 << 0.001 << 100.0;
        // The two lookups are independent: with no decimals of its own the symbol falls back to 5,
        // yet its contract is still 1000.
        QTest::newRow("BRENT: no decimals row, oil contract") << "BRENT" << 5 << 0.00001 << 1000.0;
        QTest::newRow("US500 is an index of one unit") << "US500" << 1 << 0.1 << 1.0;
        QTest::newRow("lower case and suffix") << "eurusdm" << 5 << 0.00001 << 100000.0;
        QTest::newRow("silver") << "XAGUSD" << 2 << 0.01 << 5000.0;
        QTest::newRow("crypto") << "BTCUSD" << 2 << 0.01 << 1.0;
        // JP225 shows that the yen rule needs the full "JPY"; a match on "JP" would give it 3
        // decimals instead of 1.
        for (const char* index : {"US30", "USTEC", "UK100", "JP225", "DE30"})
            QTest::newRow(index) << index << 1 << 0.1 << 1.0;
    }
    void symbolTables() {
        QFETCH(QString, symbol);
        QFETCH(int, digits);
        QFETCH(double, point);
        QFETCH(double, contract);
        QCOMPARE(digitsForSymbol(symbol), digits);
        QVERIFY(qFuzzyCompare(pointValue(symbol), point));
        QCOMPARE(contractSize(symbol), contract);
    }

    void profit_data() {
        testing::addProfitColumns();
        // Worked through: (1.5 - 1.25) x 0.5 lots x 100000 = 12500.
        QTest::newRow("side in any case") << "buy"
                                          << "EURUSD" << 1.5 << 1.25 << 0.5 << 12500.0;
        // A sell gains when the price falls: (2000 - 1990) x 1 lot x 100 = 1000.
        QTest::newRow("sell of gold") << "SELL"
                                      << "XAUUSD" << 1990.0 << 2000.0 << 1.0 << 1000.0;
        QTest::newRow("any other side sells") << "x"
                                              << "EURUSD" << 1.2 << 1.1 << 1.0 << -10000.0;
        // A zero price means there is no quote yet, so the result is 0; the plain formula would
        // show a loss of 110000.
        QTest::newRow("price 0") << "BUY"
                                 << "EURUSD" << 0.0 << 1.1 << 1.0 << 0.0;
        QTest::newRow("open 0") << "BUY"
                                << "EURUSD" << 1.2 << 0.0 << 1.0 << 0.0;
        QTest::newRow("lots 0") << "BUY"
                                << "EURUSD" << 1.2 << 1.1 << 0.0 << 0.0;
        // Ten points x 2 lots x a contract of 1 = 20. With the currency contract it would be
        // 2000000.
        QTest::newRow("US500 in points, not in 100000s")
            << "BUY"
            << "US500" << 5010.0 << 5000.0 << 2.0 << 20.0;
    }
    void profit() {
        // The shared checker passes its arguments in this order, and the lambda hands them on
        // unchanged. Price and open are both doubles, so swapping them would compile and merely
        // flip the sign.
        testing::checkProfit([](const QString& side, const QString& symbol, double price,
                                double open,
                                double lots) { return calcPnL(side, symbol, price, open, lots); });
    }

    void moneyText_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // The sign comes from the amount before rounding, so -0.004 keeps its minus although the
        // digits read 0.00. Exactly zero counts as a gain.
        QTest::newRow("a loss that rounds to nothing") << -0.004 << "-$0.00";
        QTest::newRow("zero") << 0.0 << "+$0.00";
        QTest::newRow("gain") << 12.34 << "+$12.34";
        QTest::newRow("loss") << -5.0 << "-$5.00";
    }
    void moneyText() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(formatPnL(amount), text);
    }

    // Amounts in another quote currency become dollars at the live quotes, and are unknown
    // without a rate rather than written as dollars.
    void dollars_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("open");
        QTest::addColumn<QString>("text");
        // A move of 0.001 on one lot of 100000 is 100, already in dollars, so no rate is needed.
        QTest::newRow("USD quote keeps its value") << "EURUSD" << 1.1010 << 1.1000 << "+$100.00";
        // One yen on 100000 units is 100000 yen; divided by 151 that is 662.25 dollars.
        QTest::newRow("yen through USDJPY") << "USDJPY" << 151.0 << 150.0 << "+$662.25";
        // The contract is 1, so 100 points are 100 yen, and 100 / 151 = 0.66 dollars.
        QTest::newRow("JP225 through USDJPY") << "JP225" << 38100.0 << 38000.0 << "+$0.66";
        // GBPUSD is quoted in dollars per pound, so here the rate multiplies: 10 pounds x 1.25 =
        // 12.50.
        QTest::newRow("pounds through GBPUSD") << "UK100" << 8010.0 << 8000.0 << "+$12.50";
        // The quotes below hold no EURUSD, so the 10 euros cannot be converted and a dash stands
        // in for the amount.
        QTest::newRow("no rate for euros") << "DE30" << 18010.0 << 18000.0 << "—";
    }
    void dollars() {
        QFETCH(QString, symbol);
        QFETCH(double, price);
        QFETCH(double, open);
        QFETCH(QString, text);
        const auto live = quotes({{"USDJPY", 151.0}, {"GBPUSD", 1.25}});
        QCOMPARE(formatPnLUsd(calcPnLUsd("BUY", symbol, price, open, 1, live)), text);
    }

    void spread_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("bid");
        QTest::addColumn<double>("ask");
        QTest::addColumn<QString>("text");
        // The gap of 0.00012 is counted in units of 0.0001, ten times the symbol's point, which
        // gives 1.2.
        QTest::newRow("five decimals") << "EURUSD" << 1.08512 << 1.08524 << "1.2";
        QTest::newRow("yen pair") << "USDJPY" << 151.230 << 151.250 << "0.2";
        // Gold's unit is 0.1, so a gap of 0.30 reads 3.0.
        QTest::newRow("gold") << "XAUUSD" << 2345.10 << 2345.40 << "3.0";
    }
    void spread() {
        QFETCH(QString, symbol);
        QFETCH(double, bid);
        QFETCH(double, ask);
        QFETCH(QString, text);
        // Compared as text with one decimal, since subtracting two such prices leaves a tiny
        // binary remainder.
        QCOMPARE(QString::number(spreadPips(symbol, bid, ask), 'f', 1), text);
    }

    void lots_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("lot"); // after normalLot
        // Refused as typed, although normalLot would lift it to 0.01: the user's number is not
        // silently raised.
        QTest::newRow("below the least") << "0.009" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        // Number parsing can accept "inf" as a valid double, so being finite is a condition of its
        // own.
        QTest::newRow("not finite") << "inf" << false << 0.0;
        QTest::newRow("the least") << "0.01" << true << 0.01;
        QTest::newRow("rounded to cents") << "1.239" << true << 1.24;
        QTest::newRow("spaces around") << " 2 " << true << 2.0;
    }
    void lots() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, lot);
        const std::optional<double> value = lotFromText(typed);
        QCOMPARE(value.has_value(), accepted);
        // Refused rows have no value to read; their 0.0 in the lot column is only a filler.
        if (accepted)
            QCOMPARE(normalLot(*value), lot);
    }

    void lotRules() {
        QCOMPARE(normalLot(0.005), 0.01);
        QCOMPARE(normalLot(1.239), 1.24);
        QCOMPARE(lotText(normalLot(0.005)), QString("0.01"));
        // Collects every preset that would be highlighted for a lot. A lot between presets, such
        // as 0.15, marks none rather than the nearest.
        const auto marked = [](double lot) {
            QStringList out;
            for (double preset : lotPresets) {
                if (presetMarked(preset, lot))
                    out << lotText(preset);
            }
            return out;
        };
        QCOMPARE(marked(0.1), QStringList{"0.10"});
        QCOMPARE(marked(0.15), QStringList{});
        QCOMPARE(marked(10), QStringList{"10.00"});
    }

    void orderTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("sent");
        QTest::newRow("buy limit") << "Buy Limit"
                                   << "BUY"
                                   << "LIMIT";
        QTest::newRow("sell limit") << "Sell Limit"
                                    << "SELL"
                                    << "LIMIT";
        QTest::newRow("buy stop") << "Buy Stop"
                                  << "BUY"
                                  << "STOP";
        QTest::newRow("sell stop") << "Sell Stop"
                                   << "SELL"
                                   << "STOP";
        // The type names no side, and whatever is not a buy comes out as SELL, so the side of a
        // market order cannot be taken from this text.
        QTest::newRow("market") << "Market Execution"
                                << "SELL"
                                << "MARKET";
    }
    void orderTypes() {
        QFETCH(QString, type);
        QFETCH(QString, side);
        QFETCH(QString, sent);
        // Ties the rows to the list the sheet offers: a renamed type fails here even if the two
        // lookups still cope with it.
        QVERIFY(chartOrderTypes().contains(type));
        QCOMPARE(sideOfType(type), side);
        QCOMPARE(orderTypeOfType(type), sent);
    }

    void steppedLevels() {
        // Stepping has no floor at zero, and empty or unreadable text counts as 0.
        QCOMPARE(steppedLevel("0.0000", -1), QString("-0.0001"));
        QCOMPARE(steppedLevel("", 1), QString("0.0001"));
        QCOMPARE(steppedLevel("x", 1), QString("0.0001"));
        // The step is 0.0001 with four decimals whatever the symbol, as no symbol is passed in:
        // 151.250 becomes 151.2501.
        QCOMPARE(steppedLevel("151.250", 1), QString("151.2501"));
        // The first entry price does follow the symbol, so USDJPY rounds 151.2346 to three
        // decimals. A missing or zero price gives 0.0000.
        QCOMPARE(initialEntry("USDJPY", 151.2346), QString("151.235"));
        QCOMPARE(initialEntry("EURUSD", std::nullopt), QString("0.0000"));
        QCOMPARE(initialEntry("EURUSD", 0.0), QString("0.0000"));
    }

    void symbolList() {
        const QJsonArray instruments{
            QJsonObject{{"symbol", "XAUUSD"}},  QJsonObject{{"symbol", "GBPUSD"}},
            QJsonObject{{"name", "no symbol"}}, QJsonObject{{"symbol", "US30"}},
            QJsonObject{{"symbol", "EURUSD"}},  QJsonObject{{"symbol", "USDJPY"}}};
        // The chart's symbol moves to the front without appearing twice, the others follow in
        // alphabetical order, and the entry that has no symbol is dropped.
        const QStringList list = chartSymbolList(instruments, "USDJPY");
        QCOMPARE(list, QStringList({"USDJPY", "EURUSD", "GBPUSD", "US30", "XAUUSD"}));
        // A chart symbol the back end does not list still comes first.
        QCOMPARE(chartSymbolList(QJsonArray{}, "BRENT"), QStringList{"BRENT"});

        // Matches anywhere in the name and in any case, keeping the list's order; US30 drops out
        // because it lacks "usd".
        QCOMPARE(chartSuggestions(list, "usd", "USDJPY"),
                 QStringList({"USDJPY", "EURUSD", "GBPUSD", "XAUUSD"}));
        // Typing the current symbol in full suggests nothing, and neither does an empty field,
        // which does not open the whole list.
        QCOMPARE(chartSuggestions(list, "USDJPY", "USDJPY"), QStringList{});
        QCOMPARE(chartSuggestions(list, "", "USDJPY"), QStringList{});
        QCOMPARE(chartSuggestions(list, "zz", "USDJPY"), QStringList{});
        // The given symbol comes first, ahead of four fixed ones, so the chart's own symbol is
        // present even without a list of instruments.
        QCOMPARE(fallbackChartSymbols("US30"),
                 QStringList({"US30", "EURUSD", "GBPUSD", "XAUUSD", "BTCUSD"}));
    }
};

BRENVOX_TEST_APPLESS_MAIN(TestQuickTradeMaths)

} // namespace quick_trade_maths_suite

#include "tst_quick_trade_maths.moc"
