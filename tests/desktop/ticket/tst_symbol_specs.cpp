// The symbol tables of the trading panels (decimals, stepper step, contract size), the position
// P&L and the conversion of quote-currency amounts to dollars.

#include "screens/desktop/chart/desktop_chart_canvas.h"
#include "screens/desktop/trades/symbol_specs.h"
#include "support/suite_registry.h"

#include <QtTest>

#include <cmath>

namespace symbol_specs_suite {

namespace {

// Builds a quote whose figures are JSON numbers. The GBPUSD entry in dollars() is written by hand
// because it holds its figures as text, so both forms get read.
QJsonObject quote(double bid, double ask) {
    return QJsonObject{{"bid", bid}, {"ask", ask}};
}

} // namespace

// Each check is a QtTest pair: the function ending in _data fills a table, and its partner of the
// same name runs once for every row. QFETCH finds a column by its name and type, so a column
// renamed or retyped in one half must change in the other too. Amounts are compared as text with
// two decimals, and an empty expected text means that the function returned no value.
class TestSymbolSpecs : public QObject {
    Q_OBJECT
private slots:
    // The step is not simply the last decimal: EURUSD is written with 5 decimals but steps by
    // 0.0001, ten times its last digit, while USOIL steps by exactly its last digit.
    void table_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("contract");
        QTest::newRow("EURUSD") << "EURUSD" << 5 << 0.0001 << 100000.0;
        QTest::newRow("USDJPY") << "USDJPY" << 3 << 0.01 << 100000.0;
        QTest::newRow("usdjpy lower case") << "usdjpy" << 3 << 0.01 << 100000.0;
        QTest::newRow("XAUUSD") << "XAUUSD" << 2 << 0.1 << 100.0;
        QTest::newRow("XAGUSD") << "XAGUSD" << 3 << 0.01 << 5000.0;
        QTest::newRow("BTCUSD") << "BTCUSD" << 2 << 1.0 << 1.0;
        QTest::newRow("ETHUSD") << "ETHUSD" << 2 << 0.5 << 1.0;
        QTest::newRow("US30") << "US30" << 2 << 1.0 << 1.0;
        QTest::newRow("DE30") << "DE30" << 2 << 0.5 << 1.0;
        QTest::newRow("JP225") << "JP225" << 2 << 0.5 << 1.0;
        // Indices without a step row move by their last decimal and are sized like the others.
        QTest::newRow("US500") << "US500" << 2 << 0.01 << 1.0;
        QTest::newRow("USTEC") << "USTEC" << 2 << 0.01 << 1.0;
        QTest::newRow("UK100") << "UK100" << 2 << 0.01 << 1.0;
        QTest::newRow("USOIL") << "USOIL" << 3 << 0.001 << 1000.0;
        QTest::newRow("UKOIL") << "UKOIL" << 3 << 0.001 << 1000.0;
        QTest::newRow("XNGUSD") << "XNGUSD" << 3 << 0.001 << 100000.0;
        // The step and contract size equal those of the empty symbol below; only the number of
        // decimals differs, 4 instead of 5.
        QTest::newRow("small coin keeps the fallback step") << "DOGEUSD" << 4 << 0.0001 << 100000.0;
        QTest::newRow("suffix reads as the pair") << "EURUSDm" << 5 << 0.0001 << 100000.0;
        // The three lookups may class one symbol differently: XAUJPY takes its 3 decimals and 0.01
        // step like USDJPY, but its contract size of 100 like XAUUSD. Reordering the matching
        // rules in one lookup can break this row alone.
        QTest::newRow("JPY before XAU in decimals, not in size") << "XAUJPY" << 3 << 0.01 << 100.0;
        // An empty symbol must still give usable figures, the same as those of EURUSD, and not
        // zeros.
        QTest::newRow("empty") << "" << 5 << 0.0001 << 100000.0;
    }
    // The tolerance in the last check is for symbols whose step equals their last decimal, such as
    // US500 with 0.01 against 10 to the power -2: the two doubles may differ in their last bits.
    void table() {
        QFETCH(QString, symbol);
        QFETCH(int, digits);
        QFETCH(double, step);
        QFETCH(double, contract);
        QCOMPARE(digitsForSymbol(symbol), digits);
        // QCOMPARE compares doubles with a relative tolerance, so a step computed in another way
        // than the literal still matches.
        QCOMPARE(stepForSymbol(symbol), step);
        QCOMPARE(contractSizeForSymbol(symbol), contract);
        // The chart writes its prices with the same decimals.
        QCOMPARE(chart::symbolDigits(symbol), digits);
        // A step always changes the price as written with the symbol's decimals.
        QVERIFY(step >= std::pow(10.0, -digits) - 1e-12);
    }

    void pnl_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("entry");
        QTest::addColumn<double>("lots");
        QTest::addColumn<QString>("written");
        // Price difference times contract size times lots: 0.0050 * 100000 * 0.10 = 50.00.
        QTest::newRow("buy EURUSD") << "BUY"
                                    << "EURUSD" << 1.1050 << 1.1000 << 0.10 << "50.00";
        // A sale loses when the price rises: (2000 - 2010) * 100 * 1.0 = -1000.00.
        QTest::newRow("sell XAUUSD") << "SELL"
                                     << "XAUUSD" << 2010.0 << 2000.0 << 1.0 << "-1000.00";
        QTest::newRow("lower-case buy") << "buy"
                                        << "EURUSD" << 1.1050 << 1.1000 << 0.10 << "50.00";
        // Only "buy", in either case, counts as a purchase here; an empty side takes the sign of a
        // sale.
        QTest::newRow("empty side sells") << ""
                                          << "EURUSD" << 1.1050 << 1.1000 << 0.10 << "-50.00";
        QTest::newRow("Sell sells") << "Sell"
                                    << "EURUSD" << 1.1050 << 1.1000 << 0.10 << "-50.00";
        // With the contract size of 1, ten points on one lot are 10.00; the fallback size of
        // 100000 would make it a million.
        QTest::newRow("US500 sized 1") << "BUY"
                                       << "US500" << 5210.0 << 5200.0 << 1.0 << "10.00";
        // A price of 0 means there is nothing to value yet. Put through the formula it would show
        // a loss of 11000.00.
        QTest::newRow("price 0") << "BUY"
                                 << "EURUSD" << 0.0 << 1.1000 << 0.10 << "0.00";
        // The same holds for a missing entry price, where the formula would give this sale
        // -11050.00.
        QTest::newRow("entry 0") << "SELL"
                                 << "EURUSD" << 1.1050 << 0.0 << 0.10 << "0.00";
        QTest::newRow("volume 0") << "BUY"
                                  << "EURUSD" << 1.1050 << 1.1000 << 0.0 << "0.00";
    }
    void pnl() {
        QFETCH(QString, side);
        QFETCH(QString, symbol);
        QFETCH(double, price);
        QFETCH(double, entry);
        QFETCH(double, lots);
        QFETCH(QString, written);
        const double value = calcPnL(side, symbol, price, entry, lots);
        // Two decimals hide the binary rounding of differences such as 1.1050 - 1.1000, which is
        // not exactly 0.005.
        QCOMPARE(QString::number(value, 'f', 2), written);
    }

    // A pair names its quote currency after the base, while an index has none in its name and
    // needs a table of its own. Symbols that fit neither, such as USOIL and the empty one, read as
    // USD.
    void quoteCurrency_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("currency");
        QTest::newRow("EURUSD") << "EURUSD"
                                << "USD";
        QTest::newRow("EURGBP") << "EURGBP"
                                << "GBP";
        QTest::newRow("usdjpy") << "usdjpy"
                                << "JPY";
        // Taking the last three characters would give "BPm" here, so a suffix must not shift the
        // cut.
        QTest::newRow("suffix") << "EURGBPm"
                                << "GBP";
        QTest::newRow("XAUUSD") << "XAUUSD"
                                << "USD";
        // The base has four letters, so a cut at a fixed position after three would read "EUS".
        QTest::newRow("DOGEUSD") << "DOGEUSD"
                                 << "USD";
        QTest::newRow("UK100") << "UK100"
                               << "GBP";
        QTest::newRow("DE30") << "DE30"
                              << "EUR";
        QTest::newRow("JP225") << "JP225"
                               << "JPY";
        QTest::newRow("US500") << "US500"
                               << "USD";
        QTest::newRow("USOIL") << "USOIL"
                               << "USD";
        QTest::newRow("empty") << ""
                               << "USD";
    }
    void quoteCurrency() {
        QFETCH(QString, symbol);
        QFETCH(QString, currency);
        QCOMPARE(quoteCurrencyForSymbol(symbol), currency);
    }

    // Margins and P&L in the quote currency, converted with the live quotes.
    void dollars_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("written"); // empty: no rate known
        QTest::newRow("USD quote unchanged") << "EURUSD" << 110.0 << "110.00";
        // One lot of USDJPY at 150.00 with leverage 100: 150000 JPY of margin.
        QTest::newRow("USDJPY margin") << "USDJPY" << 150000.0 << "1000.00";
        // A one-pip move of one lot of USDJPY: 1000 JPY.
        QTest::newRow("USDJPY pip") << "USDJPY" << 1000.0 << "6.67";
        // 38500 / 150 = 256.67: an index goes through its quote currency just as a pair does.
        QTest::newRow("JP225 in yen") << "JP225" << 38500.0 << "256.67";
        // GBP through GBPUSD at a mid of 1.25.
        QTest::newRow("EURGBP") << "EURGBP" << 100.0 << "125.00";
        QTest::newRow("UK100 in pounds") << "UK100" << 8.0 << "10.00";
        QTest::newRow("DE30 in euros through EURUSD") << "DE30" << 100.0 << "110.00";
        // No quote in the map links CHF with the dollar, so there is no result, rather than the
        // amount in francs shown as dollars.
        QTest::newRow("CHF without a quote") << "EURCHF" << 100.0 << "";
        // USDCAD has a bid of 0 and an ask of 1.36. Averaging them would give a rate of 0.68 and a
        // false 147.06, so a quote needs both sides.
        QTest::newRow("CAD pair with one side 0") << "EURCAD" << 100.0 << "";
    }
    void dollars() {
        QFETCH(QString, symbol);
        QFETCH(double, amount);
        QFETCH(QString, written);
        // The mids are 150, 1.25, 1.10 and none for USDCAD. A pair that starts with USD divides
        // the amount, one that ends with USD multiplies it.
        const QMap<QString, QJsonObject> quotes{
            {"USDJPY", quote(149.99, 150.01)},
            {"GBPUSD", QJsonObject{{"bid", "1.2499"}, {"ask", "1.2501"}}},
            {"EURUSD", quote(1.0999, 1.1001)},
            {"USDCAD", quote(0, 1.36)},
        };
        const auto usd = toUsd(amount, symbol, quotes);
        // A missing result becomes a null QString, which compares equal to the empty text in the
        // row; a real result of zero would read "0.00" and fail.
        QCOMPARE(usd ? QString::number(*usd, 'f', 2) : QString(), written);
    }

    // Dollar amounts need no rate and pass through even with no quotes at all; a yen amount must
    // come back as nullopt, not as 50.
    void dollarsWithoutQuotes() {
        const QMap<QString, QJsonObject> none;
        QCOMPARE(toUsd(50, "EURUSD", none), std::optional<double>(50));
        QCOMPARE(toUsd(50, "USDJPY", none), std::nullopt);
        QCOMPARE(toUsd(50, "JP225", none), std::nullopt);
        // The rate pair is looked up under its exact symbol only.
        const QMap<QString, QJsonObject> lower{{"usdjpy", quote(150, 150)}};
        QCOMPARE(toUsd(150, "USDJPY", lower), std::nullopt);
    }

    // The margin the back end charges: the instrument's contract size and leverage cap when its
    // record tells them, the symbol tables otherwise, and the conversion pair's bid.
    void margin_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<double>("lots");
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("leverage");
        QTest::addColumn<QString>("written"); // empty: nothing to estimate
        const QJsonObject index{{"contract_size", 1}, {"max_leverage", 100}};
        // Lots * contract size * price / leverage, with the smaller of the account's leverage and
        // the cap: 0.01 * 1 * 39000 / 100 = 3.90.
        QTest::newRow("index capped at 1:100")
            << "US30" << index << 0.01 << 39000.0 << qint64(200) << "3.90";
        // The cap only lowers the leverage, never raises it: 390 / 50 = 7.80.
        QTest::newRow("cap above the account's leverage")
            << "US30" << index << 0.01 << 39000.0 << qint64(50) << "7.80";
        // The cap arrives as text and still counts: 650 / 20 = 32.50.
        QTest::newRow("crypto capped at 1:20")
            << "BTCUSD" << QJsonObject{{"contract_size", 1.0}, {"max_leverage", "20"}} << 0.01
            << 65000.0 << qint64(200) << "32.50";
        QTest::newRow("no record: the symbol table, uncapped")
            << "US30" << QJsonObject() << 1.0 << 39000.0 << qint64(200) << "195.00";
        // Neither figure is usable, so the size comes from the table and the account's leverage
        // stays: 100 * 2350 / 200 = 1175.00. A cap of 0 must not reach the division.
        QTest::newRow("unreadable figures: the symbol table, uncapped")
            << "XAUUSD" << QJsonObject{{"contract_size", "lots"}, {"max_leverage", 0}} << 1.0
            << 2350.0 << qint64(200) << "1175.00";
        // Yen converted at the bid of USDJPY (149.99), as the back end does, not at its mid.
        QTest::newRow("USDJPY at the bid")
            << "USDJPY" << QJsonObject{{"contract_size", 100000}, {"max_leverage", 500}} << 1.0
            << 150.01 << qint64(200) << "500.07";
        QTest::newRow("leverage 0") << "EURUSD" << QJsonObject() << 1.0 << 1.1 << qint64(0) << "";
        QTest::newRow("no price") << "EURUSD" << QJsonObject() << 1.0 << 0.0 << qint64(100) << "";
        QTest::newRow("no rate to the dollar")
            << "EURCHF" << QJsonObject() << 1.0 << 0.94 << qint64(100) << "";
    }
    void margin() {
        QFETCH(QString, symbol);
        QFETCH(QJsonObject, details);
        QFETCH(double, lots);
        QFETCH(double, price);
        QFETCH(qint64, leverage);
        QFETCH(QString, written);
        // The spread makes bid and mid tell apart: 75005 JPY is 500.07 at 149.99 but would be
        // 500.03 at the mid of 150.
        const QMap<QString, QJsonObject> quotes{{"USDJPY", quote(149.99, 150.01)}};
        // An empty object in the row stands for no record and is passed as nullopt.
        const auto terms =
            marginTerms(symbol, details.isEmpty() ? std::nullopt : std::optional(details));
        const auto usd = estimateMarginUsd(symbol, lots, price, leverage, terms, quotes);
        QCOMPARE(usd ? QString::number(*usd, 'f', 2) : QString(), written);
    }

    // A volume within the instrument's limits and on its step goes out; any other is refused
    // with the limits in the message. Without a details record the ticket's own limits hold.
    void volumes_data() {
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<double>("lots");
        QTest::addColumn<QString>("refusal");
        const QJsonObject eurusd{{"min_lot", 0.01}, {"max_lot", 100}, {"lot_step", 0.01}};
        const QJsonObject coarse{{"min_lot", 0.1}, {"max_lot", "20"}, {"lot_step", 0.1}};
        const QString ours = "Volume must be 0.01 to 100.00 lots in steps of 0.01";
        // Neither 0.29 nor 0.01 is exact in binary, so the count of 29 steps needs a tolerance;
        // plain truncation could refuse a valid volume.
        QTest::newRow("on the step") << eurusd << 0.29 << "";
        QTest::newRow("the maximum") << eurusd << 100.0 << "";
        QTest::newRow("above the maximum") << eurusd << 1000.0 << ours;
        QTest::newRow("below the minimum") << eurusd << 0.001 << ours;
        // 0.015 lies within the limits but is one and a half steps.
        QTest::newRow("off the step") << eurusd << 0.015 << ours;
        QTest::newRow("not finite") << eurusd << qInf() << ours;
        QTest::newRow("coarse step")
            << coarse << 0.15 << "Volume must be 0.10 to 20.00 lots in steps of 0.10";
        QTest::newRow("coarse on its step") << coarse << 1.3 << "";
        QTest::newRow("no record") << QJsonObject() << 99999999.0 << ours;
        // A negative minimum, a text maximum and a zero step are all unusable, so the ticket's own
        // limits apply and 150 exceeds 100.
        QTest::newRow("unreadable figures")
            << QJsonObject{{"min_lot", -1}, {"max_lot", "x"}, {"lot_step", 0}} << 150.0 << ours;
    }
    void volumes() {
        QFETCH(QJsonObject, details);
        QFETCH(double, lots);
        QFETCH(QString, refusal);
        const auto limits = volumeLimits(details.isEmpty() ? std::nullopt : std::optional(details));
        QCOMPARE(volumeRefusal(lots, limits).value_or(QString()), refusal);
    }

    // A share of a position never closes more than asked for, and at least one step.
    void shares_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("share");
        // 0.025 is two and a half steps and is rounded down to two.
        QTest::newRow("a quarter of 0.10") << 0.10 << 25 << 0.01 << 0.02;
        // Exactly five steps: rounding noise must not push the result down to 0.04.
        QTest::newRow("half of 0.10") << 0.10 << 50 << 0.01 << 0.05;
        QTest::newRow("three quarters of 0.29") << 0.29 << 75 << 0.01 << 0.21;
        // A quarter is 0.0025, less than one step, so the smallest step is closed, here the whole
        // position.
        QTest::newRow("a quarter of 0.01") << 0.01 << 25 << 0.01 << 0.01;
        QTest::newRow("a quarter of 1 by 0.1") << 1.0 << 25 << 0.1 << 0.2;
    }
    void shares() {
        QFETCH(double, volume);
        QFETCH(int, percent);
        QFETCH(double, step);
        QFETCH(double, share);
        QCOMPARE(QString::number(shareOfVolume(volume, percent, step), 'f', 2),
                 QString::number(share, 'f', 2));
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestSymbolSpecs)

} // namespace symbol_specs_suite

#include "tst_symbol_specs.moc"
