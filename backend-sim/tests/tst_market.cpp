// The simulated market: repeatable history, candle shape and the test controls on prices.

#include "instruments.h"
#include "market.h"
#include "support/suite_registry.h"

#include <QTest>

using namespace sim;

namespace {

// Wednesday 2024-05-15 10:17:31.300 UTC
constexpr qint64 kNow = 1715768251300;

// An unknown symbol gives -1, and the tests pass the result on without a check, so a symbol named
// here must exist in the catalogue.
int idx(const char* symbol) {
    return instrumentIndex(QString::fromLatin1(symbol));
}

} // namespace

// The class holds no state. Tests that need prices build their own Market with a fixed seed and
// read it at times derived from kNow, not from the clock, so they can run in any order.
class TestMarket : public QObject {
    Q_OBJECT

private slots:
    void catalogueHasTheThirtyFourSymbols() {
        QCOMPARE(instruments().size(), 34);
        for (const Instrument& ins : instruments()) {
            QVERIFY2(ins.spreadRaw < ins.spreadStd, qPrintable(ins.symbol));
            // Lookup ignores case: "eurusd" and "EURUSD" give the same index.
            QCOMPARE(instrumentIndex(ins.symbol.toLower()), instrumentIndex(ins.symbol));
        }
        QCOMPARE(instrumentIndex("NOPE"), -1);
    }

    void sameSeedServesSameHistory() {
        Market a(7), b(7), c(8);
        // The period is in seconds but the time is in milliseconds.
        const auto ha = a.candles(idx("EURUSD"), 60, 1000, kNow);
        const auto hb = b.candles(idx("EURUSD"), 60, 1000, kNow);
        const auto hc = c.candles(idx("EURUSD"), 60, 1000, kNow);
        QCOMPARE(ha.size(), 1000);
        bool differs = false;
        for (int i = 0; i < ha.size(); ++i) {
            QCOMPARE(ha[i].t, hb[i].t);
            QCOMPARE(ha[i].open, hb[i].open);
            QCOMPARE(ha[i].high, hb[i].high);
            QCOMPARE(ha[i].low, hb[i].low);
            QCOMPARE(ha[i].close, hb[i].close);
            // One differing close is enough, since two seeds may still agree on some bars.
            differs = differs || ha[i].close != hc[i].close;
        }
        QVERIFY(differs);
        // Bars already closed do not change when read later.
        const auto later = a.candles(idx("EURUSD"), 60, 1000, kNow + 5 * 60 * 1000);
        // The last bar of ha opens at 10:17 and is still forming, so the 10:16 bar before it is
        // compared. Five minutes later the series ends at 10:22, which puts 10:16 six bars before
        // the last, at size - 7.
        QCOMPARE(later[later.size() - 7].close, ha[ha.size() - 2].close);
        QCOMPARE(later[later.size() - 7].t, ha[ha.size() - 2].t);
    }

    void candlesAreAlignedAndEndAtTheLiveBid_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<qint64>("period");
        // The cast is needed because Qt Test requires the value's type to match the column's, and
        // a plain int is not a qint64.
        QTest::newRow("1m EURUSD") << "EURUSD" << qint64(60);
        QTest::newRow("5m USDJPY") << "USDJPY" << qint64(300);
        QTest::newRow("15m BTCUSD") << "BTCUSD" << qint64(900);
        QTest::newRow("30m US30") << "US30" << qint64(1800);
        QTest::newRow("1h XAUUSD") << "XAUUSD" << qint64(3600);
        QTest::newRow("4h EURJPY") << "EURJPY" << qint64(14400);
        QTest::newRow("1d XNGUSD") << "XNGUSD" << qint64(86400);
        QTest::newRow("1w DE30") << "DE30" << qint64(604800);
    }

    void candlesAreAlignedAndEndAtTheLiveBid() {
        QFETCH(QString, symbol);
        QFETCH(qint64, period);
        Market m(3);
        const int i = instrumentIndex(symbol);
        const auto bars = m.candles(i, period, 300, kNow);
        QCOMPARE(bars.size(), 300);
        // Integer division rounds down to a multiple of the period since the epoch. For 60 s,
        // 1715768251 becomes 1715768220, which is 10:17:00. Weekly bars therefore start on
        // Thursdays, as 1970-01-01 was one.
        QCOMPARE(bars.last().t, (kNow / 1000) / period * period);
        QCOMPARE(bars.last().close, m.bid(i, Market::tickOf(kNow)));
        for (int k = 0; k < bars.size(); ++k) {
            const Candle& c = bars[k];
            QCOMPARE(c.t % period, qint64(0));
            if (k > 0)
                QCOMPARE(c.t - bars[k - 1].t, period);
            QVERIFY(c.high >= std::max(c.open, c.close));
            QVERIFY(c.low <= std::min(c.open, c.close));
            QVERIFY(c.low > 0);
            QVERIFY(c.volume > 0);
        }
    }

    void monthlyBarsStartAtTheEpoch() {
        Market m(1);
        const auto bars = m.candles(idx("EURUSD"), 30 * 86400, 5000, kNow);
        QCOMPARE(bars.first().t, qint64(0));
        // 1715768251 / 2592000 rounds down to 661, plus one for the bar at time 0: 662 bars,
        // although 5000 were asked for.
        QCOMPARE(bars.size(), int(kNow / 1000 / (30 * 86400)) + 1);
    }

    void pricesStayNearTheirLevels() {
        // Decades of history must stay plausible: no runaway or collapsed prices.
        Market m(11);
        for (int i = 0; i < instruments().size(); ++i) {
            const auto bars = m.candles(i, 7 * 86400, 1500, kNow);
            // Forex pairs are measured against their own latest close, the others against the
            // catalogue's start price.
            const double start =
                instruments()[i].isForex() ? bars.last().close : instruments()[i].startPrice;
            for (const Candle& c : bars) {
                QVERIFY2(c.low > start / 4 && c.high < start * 4,
                         qPrintable(instruments()[i].symbol));
            }
        }
    }

    void bidsMoveWithinASecond() {
        Market m(7);
        int moved = 0;
        for (int i = 0; i < instruments().size(); ++i)
            moved += m.bid(i, Market::tickOf(kNow)) != m.bid(i, Market::tickOf(kNow + 1000));
        // Up to nine of the 34 symbols may show the same bid at both ticks.
        QVERIFY2(moved >= 25, qPrintable(QString::number(moved)));
    }

    void crossesFollowTheirLegs() {
        Market m(5);
        const qint64 t = Market::tickOf(kNow);
        const double cross = m.bid(idx("EURUSD"), t) * m.bid(idx("USDJPY"), t);
        // With legs at 1.08 and 156 the product is 168.48, so EURJPY must lie between 168.47 and
        // 168.49. The margin leaves room for rounding of the quotes.
        QVERIFY(std::fabs(m.bid(idx("EURJPY"), t) - cross) < 0.01);
    }

    void askIsBidPlusTheTierSpread() {
        Market m(2);
        const qint64 t = Market::tickOf(kNow);
        const int e = idx("EURUSD");
        // The sum is rounded to five decimals like a quote: a bid of 1.08000 gives 1.08012 here
        // and 1.08001 in the raw tier.
        QCOMPARE(m.ask(e, t, PriceTier::standard), std::round((m.bid(e, t) + 0.00012) * 1e5) / 1e5);
        QCOMPARE(m.ask(e, t, PriceTier::raw), std::round((m.bid(e, t) + 0.00001) * 1e5) / 1e5);
        QCOMPARE(tierForAccountType("raw"), PriceTier::raw);
        QCOMPARE(tierForAccountType("DEMO"), PriceTier::standard);
        QCOMPARE(tierForAccountType(""), PriceTier::standard);
    }

    void setBidShiftsTheFutureOnly() {
        Market m(9);
        const int e = idx("EURUSD");
        const qint64 t = Market::tickOf(kNow);
        // Read before setBid, so that the check below can show that an earlier tick keeps its
        // price.
        const double before = m.bid(e, t - 10);
        m.setBid(e, 1.25, t);
        QCOMPARE(m.bid(e, t), 1.25);
        QCOMPARE(m.bid(e, t - 10), before);
        QVERIFY(std::fabs(m.bid(e, t + 4) - 1.25) < 0.002); // walks on from the new level
        const auto bars = m.candles(e, 60, 2, kNow);
        // The bar still forming at kNow must take in the set price, both as its close and within
        // its high.
        QCOMPARE(bars.last().close, 1.25);
        QVERIFY(bars.last().high >= 1.25);
    }

    void freezeHoldsPricesUntilReleased() {
        Market m(4);
        const int b = idx("BTCUSD");
        const qint64 t = Market::tickOf(kNow);
        const double held = m.bid(b, t);
        // While prices move, a quote carries the very tick it is asked for.
        QCOMPARE(m.quoteTick(b, t + 3), t + 3);
        m.setFrozen(true, t);
        QCOMPARE(m.bid(b, t + 1000), held);
        // A held quote keeps the time it was set, as no tick has come since.
        QCOMPARE(m.quoteTick(b, t + 1000), t);
        // Setting a price during a freeze still works: it replaces the held bid and moves the
        // quote's time to t + 1000, where both stay until the release.
        m.setBid(b, 70000, t + 1000);
        QCOMPARE(m.bid(b, t + 5000), 70000.0);
        QCOMPARE(m.quoteTick(b, t + 5000), t + 1000);
        m.setFrozen(false, t + 5000);
        // At the release the bid is still the held one, so prices go on from 70000 without a jump.
        // Four ticks later it may have strayed by less than 700, or 1%.
        QCOMPARE(m.bid(b, t + 5000), 70000.0);
        QVERIFY(std::fabs(m.bid(b, t + 5004) - 70000.0) < 700);
        QCOMPARE(m.quoteTick(b, t + 5004), t + 5004);
    }

    void conversionToDollars() {
        Market m(6);
        const qint64 t = Market::tickOf(kNow);
        QCOMPARE(m.usdPerUnit("USD", t), 1.0);
        QCOMPARE(m.usdPerUnit("EUR", t), m.bid(idx("EURUSD"), t));
        // USDJPY is quoted in yen per dollar, so it has to be inverted: at 156, one yen is worth
        // about 0.0064 dollars. EURUSD already gives dollars per euro.
        QCOMPARE(m.usdPerUnit("JPY", t), 1.0 / m.bid(idx("USDJPY"), t));
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestMarket)
#include "tst_market.moc"
