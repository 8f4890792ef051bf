// What the chart canvas makes of its data: history answers into candles, live prices folded into
// the newest candle, price decimals per symbol and the lenient number reader.

#include "screens/desktop/chart/desktop_chart_canvas.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <stdexcept>

namespace canvas_data_suite {

using namespace chart;

namespace {

// Input that is not valid JSON gives an empty array here, not an error, so a mistyped literal
// shows up as a wrong candle count.
QJsonArray rows(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// In milliseconds, like candle times and `now`. History rows carry seconds, and the bucket length
// passed to foldLiveTick and bucketStart is in seconds too.
constexpr qint64 kMinute = 60000;
// A whole minute: 2024-03-11 08:00:00 UTC.
constexpr qint64 kT0 = 1710144000000;

} // namespace

// The cases call the data functions directly with literal input, so no window or back end is
// needed. Qt Test runs a slot once for each row of the `_data` slot of the same name.
class TestCanvasData : public QObject {
    Q_OBJECT
private slots:
    void historyRowsBecomeSortedCandles() {
        // Three of the six entries are objects and give candles; the text, the number and the null
        // are skipped. The latest bar comes first, so the expected order also proves the sort.
        const Candles k = candlesFromHistory(rows(R"([
            {"t": 1710144120, "open": 1.2, "high": 1.3, "low": 1.1, "close": 1.25},
            "not a row", 7, null,
            {"t": "1710144000", "open": "1.1", "high": " 1.2 ", "low": 1, "close": 1.15},
            {"t": 1710144060.9, "open": 1, "high": "x", "close": true}
        ])"));
        QCOMPARE(k.size(), 3);
        QCOMPARE(k[0], (DCandle{1710144000000, 1.1, 1.2, 1.0, 1.15}));
        // Fractions of a second survive the multiplication and are then cut off.
        QCOMPARE(k[1].time, 1710144060900);
        // Missing and unreadable prices count as 0.
        QCOMPARE(k[1].high, 0.0);
        QCOMPARE(k[1].low, 0.0);
        // A JSON `true` is not read as 1.
        QCOMPARE(k[1].close, 0.0);
        QCOMPARE(k[2].time, 1710144120000);
    }

    // One broken bar would void or stretch the price axis of all the others: it is left out,
    // whichever of its four prices is broken.
    void brokenBarsAreLeftOut_data() {
        // The column holds JSON source, so a value with inner quotes arrives as text and a bare
        // one as a number.
        QTest::addColumn<QString>("price");
        QTest::newRow("NaN text") << R"("NaN")";
        QTest::newRow("Infinity text") << R"("-Infinity")";
        QTest::newRow("overflowing text") << R"("1e400")";
        QTest::newRow("1e308") << "1e308";
        // A finite number that a double holds exactly: it is refused for its size, not for
        // overflowing.
        QTest::newRow("beyond the price bound") << "1000000001";
        QTest::newRow("negative") << "-2";
    }
    void brokenBarsAreLeftOut() {
        QFETCH(QString, price);
        // Wrapped in an array because a JSON document is read here from an array or object, not
        // from a bare value.
        const QJsonValue broken = rows(("[" + price + "]").toUtf8().constData()).at(0);
        for (const char* key : {"open", "high", "low", "close"}) {
            QJsonObject bad{{"t", 120}, {"open", 1}, {"high", 2}, {"low", 0.5}, {"close", 1.5}};
            bad[key] = broken;
            // The good row has only a close, so its other prices read as 0 and it is still kept:
            // zero passes where a negative price does not. It comes second with the earlier time,
            // and the 60000 below shows that it is the survivor.
            const Candles k = candlesFromHistory({bad, QJsonObject{{"t", 60}, {"close", 1}}});
            QVERIFY2(k.size() == 1, key);
            QCOMPARE(k[0].time, 60000);
        }
    }

    // Rows of other shapes among the usual ones (extra keys, keys missing) are read field by
    // field all the same.
    void rowsOfMixedShapes() {
        // QJsonObject keeps its keys sorted, so the extra "a" moves every other key of the second
        // row along by one, while "volume" sorts last and moves none. Reading fields by position
        // would mix up the prices.
        const Candles k = candlesFromHistory(rows(R"([
            {"t": 60, "open": 1, "high": 2, "low": 0.5, "close": 1.5, "volume": 3},
            {"a": 9, "close": 1.7, "t": 120, "open": 1.5, "high": 1.8, "low": 1.4},
            {"t": 180, "close": 1.6},
            {"t": 240, "open": 1.6, "high": 1.9, "low": 1.5, "close": 1.8, "volume": 1}
        ])"));
        QCOMPARE(k.size(), 4);
        QCOMPARE(k[0], (DCandle{60000, 1, 2, 0.5, 1.5}));
        QCOMPARE(k[1], (DCandle{120000, 1.5, 1.8, 1.4, 1.7}));
        QCOMPARE(k[2], (DCandle{180000, 0, 0, 0, 1.6}));
        QCOMPARE(k[3], (DCandle{240000, 1.6, 1.9, 1.5, 1.8}));
    }

    void repeatedTimesAreKept() {
        const Candles k =
            candlesFromHistory(rows(R"([{"t": 60, "close": 2}, {"t": 60, "close": 1}])"));
        QCOMPARE(k.size(), 2);
        QCOMPARE(k[0].close, 2.0); // the sort is stable
        // Out of order, repeated times still keep the order they came in.
        const Candles mixed = candlesFromHistory(
            rows(R"([{"t": 120, "close": 3}, {"t": 60, "close": 2}, {"t": 60, "close": 1}])"));
        QCOMPARE(mixed.size(), 3);
        QCOMPARE(mixed[0].close, 2.0);
        QCOMPARE(mixed[1].close, 1.0);
        QCOMPARE(mixed[2].close, 3.0);
    }

    // A broken price costs one bar, but a broken time makes the whole answer fail with an
    // exception, which callers must be ready for.
    void aTimeThatIsNoNumberFailsTheAnswer_data() {
        QTest::addColumn<QString>("row");
        QTest::newRow("NaN text") << R"({"t": "NaN", "close": 1})";
        QTest::newRow("Infinity text") << R"({"t": "Infinity", "close": 1})";
        QTest::newRow("overflowing number") << R"({"t": "1e400", "close": 1})";
    }
    void aTimeThatIsNoNumberFailsTheAnswer() {
        QFETCH(QString, row);
        const QJsonArray list = rows(("[{\"t\": 60}, " + row + "]").toUtf8().constData());
        // Guards the test itself: a row that did not parse would leave an empty list, and the
        // check below would then fail for the wrong reason.
        QCOMPARE(list.size(), 2);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, candlesFromHistory(list));
    }

    // An absent time reads as 0 and does not throw, unlike one that is present but not finite.
    void aMissingTimeIsTheEpoch() {
        const Candles k = candlesFromHistory(rows(R"([{"close": 1}])"));
        QCOMPARE(k.size(), 1);
        QCOMPARE(k[0].time, 0);
    }

    // Each row folds one price into two candles. `last` is the newest candle expected afterwards,
    // and `count` is 2 if it was kept or 3 if another was appended.
    void liveTicks_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("fold");
        QTest::addColumn<DCandle>("last");
        QTest::addColumn<int>("count");
        // The newest candle: T0, open 1.10, high 1.12, low 1.09, close 1.11; 1-minute buckets.
        const DCandle base{kT0, 1.10, 1.12, 1.09, 1.11};
        QTest::newRow("same close inside the range")
            << 1.11 << kT0 + 30000 << int(TickFold::unchanged) << base << 2;
        // The last millisecond that still belongs to the T0 minute; one more starts the next
        // bucket.
        QTest::newRow("new close inside the range")
            << 1.115 << kT0 + 59999 << int(TickFold::updated)
            << DCandle{kT0, 1.10, 1.12, 1.09, 1.115} << 2;
        QTest::newRow("new high") << 1.13 << kT0 << int(TickFold::updated)
                                  << DCandle{kT0, 1.10, 1.13, 1.09, 1.13} << 2;
        QTest::newRow("new low") << 1.08 << kT0 + 1 << int(TickFold::updated)
                                 << DCandle{kT0, 1.10, 1.12, 1.08, 1.08} << 2;
        // The open is the previous close, 1.11, not the tick's 1.12, so the low is 1.11 as well.
        QTest::newRow("next minute opens at the last close")
            << 1.12 << kT0 + kMinute << int(TickFold::appended)
            << DCandle{kT0 + kMinute, 1.11, 1.12, 1.11, 1.12} << 3;
        // 300010 ms after T0 is cut down to the bucket start at 300000 ms. One candle is added and
        // the four minutes between stay absent.
        QTest::newRow("skipped minutes are not filled in")
            << 1.105 << kT0 + 5 * kMinute + 10 << int(TickFold::appended)
            << DCandle{kT0 + 5 * kMinute, 1.11, 1.11, 1.105, 1.105} << 3;
        // 1.2 would be a new high, but the time falls in the bucket before the newest candle, and
        // appending that bucket would break the ascending order.
        QTest::newRow("our clock behind the server's")
            << 1.2 << kT0 - 1 << int(TickFold::unchanged) << base << 2;
        QTest::newRow("zero price") << 0.0 << kT0 << int(TickFold::unchanged) << base << 2;
        QTest::newRow("negative price") << -1.0 << kT0 << int(TickFold::unchanged) << base << 2;
    }
    void liveTicks() {
        QFETCH(double, price);
        QFETCH(qint64, now);
        QFETCH(int, fold);
        QFETCH(DCandle, last);
        QFETCH(int, count);
        Candles k{DCandle{kT0 - kMinute, 1, 1, 1, 1}, DCandle{kT0, 1.10, 1.12, 1.09, 1.11}};
        QCOMPARE(int(foldLiveTick(k, price, now, 60)), fold);
        QCOMPARE(k.size(), count);
        QCOMPARE(k.constLast(), last);
    }

    // Without a candle there is no last close to open at, so a tick cannot start the list; the
    // first candles have to come from elsewhere.
    void noCandlesNoTick() {
        Candles k;
        QCOMPARE(foldLiveTick(k, 1.1, kT0, 60), TickFold::unchanged);
        QVERIFY(k.isEmpty());
    }

    void bucketsCountFromTheEpoch_data() {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("start");
        QTest::newRow("minute") << kT0 + 61000 << 60 << kT0 + kMinute;
        // A week of the epoch starts on a Thursday, not on a calendar week's first day.
        QTest::newRow("week") << qint64(1710144000000) << 604800 << qint64(1709769600000);
        // 659 whole periods of 30 days since the epoch end on 17 February 2024, so these buckets
        // do not follow calendar months.
        QTest::newRow("30-day month") << qint64(1710144000000) << 2592000 << qint64(1708128000000);
        // Plain integer division would round -1 up to bucket 0; the start has to be rounded down,
        // to -60000.
        QTest::newRow("before the epoch") << qint64(-1) << 60 << qint64(-60000);
    }
    void bucketsCountFromTheEpoch() {
        QFETCH(qint64, now);
        QFETCH(int, seconds);
        QFETCH(qint64, start);
        QCOMPARE(bucketStart(now, seconds), start);
        // Widened before multiplying: 2592000 * 1000 does not fit in a 32-bit int.
        QCOMPARE(start % (qint64(seconds) * 1000), 0);
    }

    void digitsPerSymbol_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("digits");
        QTest::newRow("usdjpy lower case") << "usdjpy" << 3;
        QTest::newRow("ETHJPY, JPY first") << "ETHJPY" << 3;
        // The two metals differ, 2 decimals here and 3 for XAGUSD, so they cannot share one rule.
        QTest::newRow("gold") << "XAUUSD" << 2;
        QTest::newRow("silver") << "XAGUSD" << 3;
        QTest::newRow("bitcoin") << "BTCUSD" << 2;
        QTest::newRow("index") << "US500" << 2;
        QTest::newRow("nasdaq name") << "NAS100" << 2;
        QTest::newRow("oil") << "USOIL" << 3;
        QTest::newRow("gas") << "XNGUSD" << 3;
        QTest::newRow("small coin") << "DOGEUSD" << 4;
        QTest::newRow("forex") << "EURUSD" << 5;
    }
    void digitsPerSymbol() {
        QFETCH(QString, symbol);
        QFETCH(int, digits);
        QCOMPARE(symbolDigits(symbol), digits);
    }

    void lenientNumbers_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("number");
        QTest::newRow("double") << QJsonValue(1.5) << true << 1.5;
        QTest::newRow("integer") << QJsonValue(2) << true << 2.0;
        QTest::newRow("text") << QJsonValue("1.25") << true << 1.25;
        QTest::newRow("padded text") << QJsonValue(" 3 ") << true << 3.0;
        QTest::newRow("word") << QJsonValue("abc") << false << 0.0;
        QTest::newRow("boolean") << QJsonValue(true) << false << 0.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << 0.0;
        // Undefined is what QJsonObject returns for a key it does not have, so this row stands for
        // a missing field.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false << 0.0;
    }
    void lenientNumbers() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, present);
        QFETCH(double, number);
        const auto got = asDouble(value);
        QCOMPARE(got.has_value(), present);
        // `number` is only a filler in rows without a value, and dereferencing an empty optional
        // is undefined behaviour.
        if (present)
            QCOMPARE(*got, number);
    }
};

BRENVOX_TEST_MAIN(TestCanvasData)

} // namespace canvas_data_suite

#include "tst_canvas_data.moc"
