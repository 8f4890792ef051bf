// The phone chart's stored drawings without a page: the conversions between candle index and
// time, the re-anchoring after a history load, the document's writer and its reader.

#include "screens/chart/chart_drawings_store.h"
#include "support/suite_registry.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <limits>

namespace drawings_store_suite {

using namespace chart_screen;
using namespace phone_chart;

namespace {

// Candle spacing in milliseconds. With T it ties index to time: candle k opens at T + k * minute.
// The literal times in the fixture below are counted the same way, for example 1700000100000 is T
// + 2 * minute beside xIndex 2, and 1700000370000 is T + 6.5 * minute beside x2 6.5.
constexpr qint64 minute = 60'000;
constexpr qint64 T = 1'699'999'980'000; // a minute's open

// n one-minute candles from T on.
QList<CandleX> candlesFrom(int n, qint64 start = T) {
    // The spacing is even and without gaps, so an expected index or time can be worked out by
    // hand. All prices are 1 because the tests compare only times and indices. With n of 0 the
    // list stays empty, which the rows without candles rely on.
    QList<CandleX> candles;
    for (int i = 0; i < n; ++i)
        candles.append(CandleX{start + i * minute, 1, 1, 1, 1});
    return candles;
}

// The number of objects in each list, in the document's member order.
QString counts(const DrawingsState& d) {
    // One string for all eleven sizes lets a single comparison show which list is off: in "1 1 1 2
    // 0 0 0 1 0 0 1" the fourth number is the rectangles. A new kind of object needs a marker here
    // and a new number in every expected string.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
        .arg(d.hLines.size())
        .arg(d.vLines.size())
        .arg(d.trendLines.size())
        .arg(d.boxes.size())
        .arg(d.fibs.size())
        .arg(d.rays.size())
        .arg(d.channels.size())
        .arg(d.ellipses.size())
        .arg(d.textLabels.size())
        .arg(d.arrows.size())
        .arg(d.eqChannels.size());
}

// ignoreMessage compares plain text with the whole message, so this has to equal the logged
// warning exactly. A test that announces it also fails when the warning never comes.
const QString swallowed = QStringLiteral("[chart_screen] swallowed");

// One object of each kind, as the writer writes it.
const QByteArray fixture =
    R"({"hLines":[{"price":1.0855,"color":4294967295,"locked":false,"strokePx":1.2}],)"
    R"("vLines":[{"xIndex":2,"t":1700000100000,"color":4283215696,"locked":true,"strokePx":2.5}],)"
    R"("trendLines":[{"x1":0.5,"y1":1.08,"x2":3,"y2":1.09,"t1":1699999980000,)"
    R"("t2":1700000160000,"color":4294198070,"locked":false,"strokePx":1.2}],)"
    R"("boxes":[{"x1":1,"y1":1.07,"x2":2,"y2":1.075,"t1":null,"t2":null,)"
    R"("color":4280391411,"locked":false,"fill":false}],)"
    R"("fibs":[{"x1":0,"y1":1.1,"x2":4,"y2":1.05,"t1":1699999980000,"t2":1700000220000,)"
    R"("color":4294940672,"locked":false,"levels":[{"value":0.5,"color":4284922730,)"
    R"("enabled":true},{"value":0.618,"color":4282557941,"enabled":false}]}],)"
    R"("rays":[{"x1":1,"y1":1.06,"x2":6.5,"y2":1.065,"t1":1700000040000,"t2":1700000370000,)"
    R"("color":4288423856,"locked":false,"strokePx":1.2}],)"
    R"("channels":[{"x1":0,"y1":1.06,"x2":2,"y2":1.07,"t1":null,"t2":null,"yOffset":-0.004,)"
    R"("color":4278238420,"locked":false,"strokePx":1.2}],)"
    R"("ellipses":[{"x1":1,"y1":1.06,"x2":3,"y2":1.07,"t1":null,"t2":null,)"
    R"("color":4294924066,"locked":true,"strokePx":3,"fill":true}],)"
    R"("textLabels":[{"xIndex":1,"price":1.08,"t":null,"text":)"
    "\"Target \\\"A\\\"\","
    R"("color":4294967295,"fontSize":14,"locked":false}],)"
    R"("arrows":[{"x1":0,"y1":1.05,"x2":2,"y2":1.06,"t1":null,"t2":null,)"
    R"("color":4283215696,"locked":false,"strokePx":1.6}],)"
    R"("eqChannels":[{"x1":0,"y1":1.05,"x2":2,"y2":1.06,"x3":1,"y3":1.055,"t1":null,)"
    R"("t2":null,"t3":null,"color":4288585374,"locked":false,"strokePx":1.2,"fill":true}]})";

// Reads into a fresh state. Without candles the objects keep the indices written in the document,
// so a test can look at them before any anchoring. The reader's return value is dropped here;
// unreadableParts calls the reader directly to check it.
DrawingsState read(const QByteArray& text, const QList<CandleX>& candles = {}) {
    DrawingsState d;
    readDrawingsDocument(QString::fromUtf8(text), candles, d);
    return d;
}

} // namespace

// Qt Test runs each private slot by itself, and a slot ending in _data fills the table for the
// slot named without that ending. The class has no data members, so no test depends on what
// another left behind.
class TestDrawingsStore : public QObject {
    Q_OBJECT
private slots:
    // --- Index and time -----------------------------------------------------------------------

    void conversions_data() {
        // One table serves four functions: the conversion column names the one to call, and the in
        // and out columns hold either an index or a time as a double. Times near T are far below
        // 2^53, so a double holds them to the millisecond.
        QTest::addColumn<int>("candles");
        QTest::addColumn<QString>("conversion");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        const double t = double(T);
        const double m = double(minute);
        // The double parameters matter: a whole number such as 3 becomes a double before it is
        // streamed. Streamed directly it would be an int, which does not match the column type
        // that Qt Test insists on.
        auto row = [](const char* name, int n, const char* f, double in, double out) {
            QTest::newRow(name) << n << QString::fromLatin1(f) << in << out;
        };
        // A time between candles gives a fraction: 90000 ms past T over a spacing of 60000 ms is
        // 1.5. The next two rows carry the same scale past both ends, to 3 and to -1, with no
        // clamping to the indices 0 to 2.
        row("index of a time between candles", 3, "indexFromTime", t + 1.5 * m, 1.5);
        row("index of a time after the last", 3, "indexFromTime", t + 3 * m, 3);
        row("index of a time before the first", 3, "indexFromTime", t - m, -1);
        row("index of a candle's own time", 3, "indexFromTime", t + m, 1);
        // This direction rounds to a whole candle step: 1.5 becomes 2 and gives T + 120000. It is
        // therefore not an exact inverse of indexFromTime, which keeps the fraction.
        row("time of a half index rounds away from zero", 3, "timeFromIndex", 1.5, t + 2 * m);
        row("time beyond the last", 3, "timeFromIndex", 4, t + 4 * m);
        row("time before the first", 3, "timeFromIndex", -2, t - 2 * m);
        row("time of -0.5 rounds away from zero", 3, "timeFromIndex", -0.5, t - m);
        // Unlike timeFromIndex, this one takes the floor and stays within the series: 1.9 gives
        // candle 1, -3.5 gives candle 0, and 9 gives candle 2, the last of three.
        row("time at an index is the candle at its floor", 3, "timeAtXIndex", 1.9, t + m);
        row("time at an index before the first", 3, "timeAtXIndex", -3.5, t);
        row("time at an index after the last", 3, "timeAtXIndex", 9, t + 2 * m);
        // At 1.5 minutes both neighbours are 30 seconds away and candle 1 wins. At 1.7 minutes
        // candle 2 is 18 seconds away and candle 1 is 42, so the later one wins. Times outside the
        // series give its first or last index.
        row("nearest candle, tie goes to the earlier", 3, "nearestIndexByTime", t + 1.5 * m, 1);
        row("nearest candle, later one nearer", 3, "nearestIndexByTime", t + 1.7 * m, 2);
        row("nearest candle before the first", 3, "nearestIndexByTime", t - 5 * m, 0);
        row("nearest candle after the last", 3, "nearestIndexByTime", t + 50 * m, 2);
        // One candle has no neighbour to measure a spacing from, so every conversion answers with
        // that candle: index 0 or its time T, however far off the input is.
        row("single candle: a later time", 1, "indexFromTime", t + 10 * m, 0);
        row("single candle: an earlier time", 1, "indexFromTime", t - 10 * m, 0);
        row("single candle: a far index", 1, "timeFromIndex", 7, t);
        row("single candle: a negative index", 1, "timeFromIndex", -7, t);
        row("single candle: nearest", 1, "nearestIndexByTime", t + 10 * m, 0);
        // timeFromIndex has no row here, because without candles it returns an empty optional and
        // the value() call in conversions() would throw. withoutCandles covers that case.
        row("no candles: index", 0, "indexFromTime", t, 0);
        row("no candles: nearest", 0, "nearestIndexByTime", t, 0);
        // Far outside the series, stored documents included: held, never an overflow.
        row("time of a huge index is held", 3, "timeFromIndex", 1e300, 9.2e18);
        // The limit of 9.2e18 lies just inside the 64-bit range, which ends near 9.223e18. Turning
        // a double outside that range into a qint64 is undefined, so the value has to be held
        // before it is converted.
        row("time of a huge negative index is held", 3, "timeFromIndex", -1e300, -9.2e18);
        // The expected index, about -1.5e14, is worked out in double. Subtracting T from the
        // smallest qint64 in integer arithmetic would overflow.
        row("index of the earliest time", 3, "indexFromTime",
            double(std::numeric_limits<qint64>::min()), (-0x1p63 - t) / m);
        // As a double the largest qint64 rounds up to 2^63, one more than the type can hold. The
        // test for 0x1p63 in conversions() turns it back into the largest value.
        row("nearest to the latest time", 3, "nearestIndexByTime",
            double(std::numeric_limits<qint64>::max()), 2);
    }
    void conversions() {
        QFETCH(int, candles);
        QFETCH(QString, conversion);
        QFETCH(double, in);
        QFETCH(double, out);
        // The time below is worked out for every row, also for those whose input is an index. For
        // 1e300 a plain cast would be undefined, which is why both ends are tested before it.
        const QList<CandleX> series = candlesFrom(candles);
        // A time row's input is a whole number of milliseconds (or a 64-bit end).
        const qint64 time = in >= 0x1p63    ? std::numeric_limits<qint64>::max()
                            : in <= -0x1p63 ? std::numeric_limits<qint64>::min()
                                            : qint64(in);
        double result = 0;
        // The names must match the table's spelling. Whatever is not one of the first three runs
        // nearestIndexByTime, so a further conversion needs a branch of its own.
        if (conversion == "indexFromTime")
            result = indexFromTime(series, time);
        else if (conversion == "timeFromIndex")
            result = double(timeFromIndex(series, in).value());
        else if (conversion == "timeAtXIndex")
            result = double(timeAtXIndex(series, in));
        else
            result = nearestIndexByTime(series, time);
        // QCOMPARE allows doubles a relative difference of about one in 10^12. For times near T
        // that is under 2 ms, so a result one candle off, 60000 ms, still fails.
        QCOMPARE(result, out);
    }

    void withoutCandles() {
        // With no series there is nothing to count from, so the caller gets no time at all instead
        // of a made-up one.
        QVERIFY(!timeFromIndex({}, 3).has_value());
        // The current time in whole seconds.
        const qint64 before = QDateTime::currentSecsSinceEpoch() * 1000;
        // The clock may tick between the calls, so the result is held between a reading taken
        // before and one taken after instead of being compared with a single value.
        const qint64 now = timeAtXIndex({}, 3);
        QCOMPARE(now % 1000, 0);
        QVERIFY(now >= before && now <= QDateTime::currentSecsSinceEpoch() * 1000);
    }

    // --- Anchoring across history loads --------------------------------------------------------

    // A vertical line stored at index 5 with the time of candle 7: placed by its time whenever
    // there are candles, by its index until then.
    void verticalLineFollowsItsTime() {
        // Index and time disagree on purpose: the resulting position, 5 or 7, tells which of the
        // two placed the line.
        const QByteArray doc = R"({"vLines":[{"xIndex":5,"t":)" +
                               QByteArray::number(T + 7 * minute) + R"(,"color":4294967295}]})";
        const QList<CandleX> candles = candlesFrom(10);
        QCOMPARE(read(doc, candles).vLines.value(0).xIndex, 7.0);

        // This is the other order of events, with the drawings read before any candles exist. It
        // has to end in the same place as reading with the candles at hand.
        DrawingsState early = read(doc);
        QCOMPARE(early.vLines.value(0).xIndex, 5.0);
        // The history arrives: resync after sorting, remap last.
        early.resyncShapesFromTimestamps(candles);
        early.remapTimeAnchoredObjects(candles);
        QCOMPARE(early.vLines.value(0).xIndex, 7.0);
        // Moving the line must leave its stored time alone, since the time is what places it at
        // the next load.
        QCOMPARE(early.vLines.value(0).t.value_or(0), T + 7 * minute);
    }

    // Past the last candle an equidistant channel comes to rest on it, while a ray keeps the
    // fractional index of its time.
    void timesBeyondTheLastCandle() {
        // T + 690000 ms, which is index 11.5 on a one-minute scale. The ten candles end at index
        // 9, so clamping and extrapolating give different results.
        const QByteArray beyond = QByteArray::number(T + 11 * minute + minute / 2);
        const QByteArray doc =
            R"({"rays":[{"x1":1,"y1":1,"x2":2,"y2":1,"t1":null,"t2":)" + beyond +
            R"(,"color":0}],"eqChannels":[{"x1":1,"y1":1,"x2":2,"y2":1,"x3":3,"y3":1,)"
            R"("t1":null,"t2":null,"t3":)" +
            beyond + R"(,"color":0}]})";
        DrawingsState d = read(doc);
        const QList<CandleX> candles = candlesFrom(10);
        d.resyncShapesFromTimestamps(candles);
        d.remapTimeAnchoredObjects(candles);
        // The ray's x2 is extrapolated to 11.5, while x3 of the channel below takes the nearest
        // candle, the last one at 9. The ends with a null time stay at index 1.
        QCOMPARE(d.rays.value(0).x2, 11.5);
        QCOMPARE(d.rays.value(0).x1, 1.0);
        QCOMPARE(d.eqChannels.value(0).x3, 9.0);
        QCOMPARE(d.eqChannels.value(0).x1, 1.0);
    }

    // A document without times: the kinds that belong on a candle take the candle at the floor
    // of their index, the others keep their indices, and the next save gives every one times.
    void documentWithoutTimes() {
        const QByteArray doc =
            R"({"hLines":[{"price":1,"color":0}],"vLines":[{"xIndex":2.7,"color":0}],)"
            R"("trendLines":[{"x1":1.2,"y1":1,"x2":3.9,"y2":1,"color":0}],)"
            R"("boxes":[{"x1":-2,"y1":1,"x2":14.5,"y2":1,"color":0}],)"
            R"("fibs":[{"x1":1.25,"y1":1,"x2":2.75,"y2":1,"color":0}],)"
            R"("rays":[{"x1":0.5,"y1":1,"x2":1.5,"y2":1,"color":0}],)"
            R"("channels":[{"x1":0.4,"y1":1,"x2":12.6,"y2":1,"color":0}],)"
            R"("ellipses":[{"x1":4.99,"y1":1,"x2":5,"y2":1,"color":0}],)"
            R"("textLabels":[{"xIndex":6.5,"price":1,"color":0}],)"
            R"("arrows":[{"x1":7.1,"y1":1,"x2":8.8,"y2":1,"color":0}],)"
            R"("eqChannels":[{"x1":0.9,"y1":1,"x2":1.1,"y2":1,"x3":9.99,"y3":1,"color":0}]})";
        // Read without candles, so that the moves checked below come from the resync and remap
        // calls alone.
        DrawingsState d = read(doc);
        const QList<CandleX> candles = candlesFrom(10);
        d.resyncShapesFromTimestamps(candles);
        d.remapTimeAnchoredObjects(candles);

        // The floor of 2.7 is 2, where rounding would give 3. The line also receives the time of
        // that candle, so from here on it is anchored by time.
        QCOMPARE(d.vLines[0].xIndex, 2.0);
        QCOMPARE(d.vLines[0].t.value_or(0), T + 2 * minute);
        QCOMPARE(d.trendLines[0].x1, 1.0);
        QCOMPARE(d.trendLines[0].x2, 3.0);
        QCOMPARE(d.boxes[0].x1, 0.0); // clamped into the loaded candles
        QCOMPARE(d.boxes[0].x2, 9.0);
        QCOMPARE(d.boxes[0].t2.value_or(0), T + 9 * minute);
        // 4.99 goes to 4 and the whole number 5 stays, which tells a floor from a rounding.
        QCOMPARE(d.ellipses[0].x1, 4.0);
        QCOMPARE(d.ellipses[0].x2, 5.0);
        QCOMPARE(d.textLabels[0].xIndex, 6.0);
        QCOMPARE(d.arrows[0].x2, 8.0);
        QCOMPARE(d.eqChannels[0].x3, 9.0);
        // Fibonacci objects, rays and channels keep their indices and stay without times.
        QCOMPARE(d.fibs[0].x1, 1.25);
        QCOMPARE(d.fibs[0].x2, 2.75);
        QCOMPARE(d.rays[0].x1, 0.5);
        QCOMPARE(d.channels[0].x2, 12.6);
        QVERIFY(!d.fibs[0].t1 && !d.rays[0].t2 && !d.channels[0].t1);

        // The next save writes times for every object that has an x coordinate.
        d.setTimesFromIndices(candles);
        // The writer puts null for a missing time, so a document without that word proves that
        // every time was filled in. Here the index is rounded, not floored; the objects already
        // moved onto a candle have whole indices, for which both agree.
        const QByteArray saved = drawingsDocument(d);
        QVERIFY2(!saved.contains("null"), saved.constData());
        QCOMPARE(d.fibs[0].t1.value_or(0), T + minute);          // 1.25 rounds to 1
        QCOMPARE(d.fibs[0].t2.value_or(0), T + 3 * minute);      // 2.75 rounds to 3
        QCOMPARE(d.channels[0].t2.value_or(0), T + 13 * minute); // past the last candle
    }

    // Without candles a save keeps the times as they are: an object placed then stays timeless.
    void saveWithoutCandlesKeepsTimes() {
        // The fixture holds both real times and nulls, so the comparison of bytes shows that
        // neither kind is touched. Clearing the times here would cost stored objects their
        // anchors.
        DrawingsState d = read(fixture);
        d.setTimesFromIndices({});
        QCOMPARE(drawingsDocument(d), fixture);
    }

    // --- The document --------------------------------------------------------------------------

    // Members and keys in their fixed order, byte for byte, and back to the same document.
    void writesAndReadsBack() {
        // Read without candles, since anchoring could move indices and the bytes would then
        // differ. Colours are stored as the decimal form of their ARGB number: 4283215696 is
        // 0xFF4CAF50.
        const DrawingsState d = read(fixture);
        QCOMPARE(counts(d), "1 1 1 1 1 1 1 1 1 1 1");
        QCOMPARE(drawingsDocument(d), fixture);
        // A few values the writer could drop unnoticed.
        QCOMPARE(d.vLines[0].color, QColor(0xFF4CAF50u));
        QVERIFY(d.vLines[0].locked);
        QCOMPARE(d.textLabels[0].text, "Target \"A\"");
        QCOMPARE(d.channels[0].yOffset, -0.004);
        QCOMPARE(d.fibs[0].levels.size(), 2);
        QVERIFY(!d.fibs[0].levels[1].enabled);
        QVERIFY(!d.boxes[0].fill);
    }

    // Every member is written even when its list is empty, so the document has the same members in
    // the same order whatever the page holds.
    void emptyListsAreWritten() {
        QCOMPARE(drawingsDocument(DrawingsState{}),
                 R"({"hLines":[],"vLines":[],"trendLines":[],"boxes":[],"fibs":[],"rays":[],)"
                 R"("channels":[],"ellipses":[],"textLabels":[],"arrows":[],"eqChannels":[]})");
    }

    // What the reader makes of absent and odd values.
    void readerDefaults() {
        const DrawingsState d = read(
            R"({"hLines":[{"price":1,"color":0,"locked":1}],)"
            R"("trendLines":[{"x1":0,"y1":1,"x2":1,"y2":1,"t1":1.9,"t2":-1.9,"color":-1}],)"
            R"("boxes":[{"x1":0,"y1":1,"x2":1,"y2":1,"color":0,"strokePx":5,"fill":0}],)"
            R"("fibs":[{"x1":0,"y1":1,"x2":1,"y2":1,"color":0,"levels":[]},)"
            R"({"x1":0,"y1":1,"x2":1,"y2":1,"color":0},)"
            R"({"x1":0,"y1":1,"x2":1,"y2":1,"color":0,"levels":"none"}],)"
            R"("channels":[{"x1":0,"y1":1,"x2":1,"y2":1,"color":0,"yOffset":null}],)"
            R"("ellipses":[{"x1":0,"y1":1,"x2":1,"y2":1,"color":0,"fill":false}],)"
            R"("textLabels":[{"xIndex":0,"price":1,"color":0},{"xIndex":0,"price":1,"color":0,)"
            R"("text":5,"fontSize":null},{"xIndex":0,"price":1,"color":0,"text":[1,"a"]}],)"
            R"("arrows":[{"x1":0,"y1":1,"x2":1,"y2":1,"color":0,"locked":true}],)"
            R"("eqChannels":[{"x1":0,"y1":1,"x2":1,"y2":1,"x3":2,"y3":1,"color":4278190080}]})");
        // The zeros are the vertical lines and the rays, which this document does not mention. Odd
        // optional values cost no object: all three Fibonacci objects and all three labels are
        // there.
        QCOMPARE(counts(d), "1 0 1 1 3 0 1 1 3 1 1");
        // The number 1 does not count as true, so locked falls back to false. In the same way the
        // rectangle's fill of 0 falls back to its default, which is true.
        QVERIFY(!d.hLines[0].locked);
        QCOMPARE(d.hLines[0].strokePx, 1.2);
        // Fractional times are cut toward zero: 1.9 becomes 1 and -1.9 becomes -1, where a floor
        // would give -2.
        QCOMPARE(d.trendLines[0].t1.value_or(0), qint64(1));
        QCOMPARE(d.trendLines[0].t2.value_or(0), qint64(-1));
        QCOMPARE(d.trendLines[0].color, QColor(0xFFFFFFFFu)); // the low 32 bits
        QCOMPARE(d.trendLines[0].strokePx, 1.2);
        QCOMPARE(d.boxes[0].strokePx, 1.2); // not read for rectangles
        QVERIFY(d.boxes[0].fill);
        // An empty list of levels is a valid choice and stays empty. Only a missing list, or a
        // value that is not an array, brings in the seven default levels.
        QVERIFY(d.fibs[0].levels.isEmpty());
        QCOMPARE(d.fibs[1].levels.size(), 7);
        QCOMPARE(d.fibs[1].levels[4].value, 0.618);
        QCOMPARE(d.fibs[2].levels.size(), 7);
        QCOMPARE(d.channels[0].yOffset, 0.0);
        QVERIFY(!d.ellipses[0].fill);
        QCOMPARE(d.textLabels[0].text, "Label");
        QCOMPARE(d.textLabels[0].fontSize, 12.0);
        // A text that is not a string is turned into one, the number 5 into "5" and the array into
        // its compact JSON. Only the label without a text member gets "Label".
        QCOMPARE(d.textLabels[1].text, "5");
        QCOMPARE(d.textLabels[1].fontSize, 12.0);
        QCOMPARE(d.textLabels[2].text, R"([1,"a"])");
        QVERIFY(d.arrows[0].locked);
        // The default width depends on the kind: 1.6 for arrows, 1.2 for the lines and rectangles
        // above.
        QCOMPARE(d.arrows[0].strokePx, 1.6);
        QVERIFY(d.eqChannels[0].fill);
        QVERIFY(!d.eqChannels[0].locked);
    }

    // A rectangle's stroke width lives only as long as the page.
    void rectangleWidthIsNotStored() {
        DrawingsState d;
        // 3.5 differs from the default, so getting 1.2 back shows that the width was lost on the
        // way and not carried over.
        d.boxes.append(BoxObj{0, 1, 1, 1, std::nullopt, std::nullopt, Qt::red, 3.5, false, true});
        QCOMPARE(read(drawingsDocument(d)).boxes.value(0).strokePx, 1.2);
    }

    // Whatever cannot be read is left out on its own, said once; everything else loads.
    void unreadableParts_data() {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<bool>("logged");
        // Readable lists stand before and after the rectangles under test. A reader that gave up
        // at the bad element would show zeros for the ellipses and equidistant channels as well.
        const QByteArray h = R"("hLines":[{"price":1,"color":0}],)";
        const QByteArray v = R"("vLines":[{"xIndex":1,"color":0}],)";
        const QByteArray tl = R"("trendLines":[{"x1":0,"y1":1,"x2":1,"y2":1,"color":0}],)";
        const QByteArray box = R"({"x1":0,"y1":1,"x2":1,"y2":1,"color":0})";
        const QByteArray after = R"("ellipses":[{"x1":0,"y1":1,"x2":1,"y2":1,"color":0}],)"
                                 R"("eqChannels":[{"x1":0,"y1":1,"x2":1,"y2":1,"x3":2,"y3":1,)"
                                 R"("color":0}]})";
        // Only the content of the rectangle list varies, so in these rows only the fourth number
        // of the expected counts can change. All of them expect the warning.
        auto row = [&](const char* name, const QByteArray& boxes, const char* expected) {
            QTest::newRow(name) << "{" + h + v + tl + R"("boxes":[)" + boxes + "]," + after
                                << QString::fromLatin1(expected) << true;
        };
        // The bad rectangle sits between two good ones, and both must load: skipping it may not
        // end the list.
        row("rectangle without a colour", box + R"(,{"x1":0,"y1":1,"x2":1,"y2":1},)" + box,
            "1 1 1 2 0 0 0 1 0 0 1");
        row("a text where a number is due", R"({"x1":"0","y1":1,"x2":1,"y2":1,"color":0},)" + box,
            "1 1 1 1 0 0 0 1 0 0 1");
        row("an element that is not an object", R"(7,null,)" + box, "1 1 1 1 0 0 0 1 0 0 1");
        // 1e19 is above the largest qint64, about 9.22e18. The rectangle is dropped whole rather
        // than loaded with a clamped time or with none.
        row("a time beyond 64 bits", R"({"x1":0,"y1":1,"x2":1,"y2":1,"t1":1e19,"color":0},)" + box,
            "1 1 1 1 0 0 0 1 0 0 1");
        row("a time as a text", R"({"x1":0,"y1":1,"x2":1,"y2":1,"t2":"5","color":0},)" + box,
            "1 1 1 1 0 0 0 1 0 0 1");
        // A colour has to be a whole number, though not a positive one: readerDefaults accepts -1.
        row("a fractional colour", R"({"x1":0,"y1":1,"x2":1,"y2":1,"color":0.5},)" + box,
            "1 1 1 1 0 0 0 1 0 0 1");
        QTest::newRow("a member that is not an array")
            << "{" + h + R"("vLines":{"xIndex":1},)" + tl + R"("boxes":[)" + box + "]," + after
            << "1 0 1 1 0 0 0 1 0 0 1" << true;
        QTest::newRow("not JSON") << QByteArray(R"({"hLines":[)") << "0 0 0 0 0 0 0 0 0 0 0"
                                  << true;
        QTest::newRow("not an object") << QByteArray("[]") << "0 0 0 0 0 0 0 0 0 0 0" << true;
        // Absent, null and unknown members are not errors, so these two rows expect no warning and
        // a reader that returns true.
        QTest::newRow("empty object") << QByteArray("{}") << "0 0 0 0 0 0 0 0 0 0 0" << false;
        QTest::newRow("null members") << QByteArray(R"({"hLines":null,"fibs":null,"unknown":5})")
                                      << "0 0 0 0 0 0 0 0 0 0 0" << false;
    }
    void unreadableParts() {
        QFETCH(QByteArray, doc);
        QFETCH(QString, counts);
        QFETCH(bool, logged);
        // One expected warning is taken out here, and failOnWarning turns any other into a
        // failure. Together they hold the reader to a single message even where two elements are
        // bad, as with 7 and null.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(swallowed));
        QTest::failOnWarning(QRegularExpression(".*"));
        DrawingsState d;
        // This line must be gone afterwards in every row, including those where the text is not
        // JSON at all.
        d.hLines.append(HLineObj{}); // replaced, not added to
        QCOMPARE(readDrawingsDocument(QString::fromUtf8(doc), {}, d), !logged);
        // The fetched variable counts hides the function of that name, hence the qualified call.
        QCOMPARE(drawings_store_suite::counts(d), counts);
    }

    // One level that cannot be read is left out of its object, which loads with the rest.
    void unreadableFibLevel() {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(swallowed));
        const DrawingsState d =
            read(R"({"fibs":[{"x1":0,"y1":1,"x2":1,"y2":1,"color":0,"levels":[)"
                 R"({"value":0.5,"color":0},{"value":"x","color":0},3,{"value":1,"color":0}]}]})");
        QCOMPARE(d.fibs.size(), 1);
        // The level with a text as its value and the bare 3 are dropped; 0.5 and 1 remain in their
        // order, so index 1 now holds 1.
        QCOMPARE(d.fibs[0].levels.size(), 2);
        QCOMPARE(d.fibs[0].levels[1].value, 1.0);
    }

    // --- The key -------------------------------------------------------------------------------

    void key_data() {
        // Whether someone is signed in has its own column, because an empty user object is not the
        // same as no user: key() turns false into an empty optional.
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("key");
        const QJsonObject user42{{"id", 42}, {"email", "a@b.c"}};
        QTest::newRow("signed in") << user42 << true << "EURUSD"
                                   << "chart_shapes_42_EURUSD";
        QTest::newRow("signed out") << QJsonObject() << false << "EURUSD"
                                    << "chart_shapes_guest_EURUSD";
        // Without an id there is nothing to tell this user by, so the drawings go under the same
        // guest key as when signed out.
        QTest::newRow("user without an id") << QJsonObject{{"email", "a@b.c"}} << true << "EURUSD"
                                            << "chart_shapes_guest_EURUSD";
        // A text id gives the same key as the number 42 does, so drawings are found again
        // whichever form the id arrives in.
        QTest::newRow("id as a text") << QJsonObject{{"id", "42"}} << true << "US30"
                                      << "chart_shapes_42_US30";
        QTest::newRow("names with dots and dashes") << user42 << true << "BRK.B-x_1~"
                                                    << "chart_shapes_42_BRK.B-x_1~";
        // Nothing the store reads as structure survives into the key.
        QTest::newRow("slash") << user42 << true << "EUR/USD"
                               << "chart_shapes_42_EUR%2FUSD";
        QTest::newRow("backslash and equals") << user42 << true << "a\\b=c"
                                              << "chart_shapes_42_a%5Cb%3Dc";
        // The percent sign is encoded too, as %25. Otherwise a symbol spelled "EUR%2FUSD" would
        // share a key with "EUR/USD". The letter é becomes its two UTF-8 bytes, C3 and A9.
        QTest::newRow("space, percent and non-ASCII") << user42 << true << "Gold %1 é"
                                                      << "chart_shapes_42_Gold%20%251%20%C3%A9";
        // The id is encoded just like the symbol, so a slash in either part cannot reach the
        // store.
        QTest::newRow("slash in the user id") << QJsonObject{{"id", "7/x"}} << true << "EURUSD"
                                              << "chart_shapes_7%2Fx_EURUSD";
    }
    void key() {
        QFETCH(QJsonObject, user);
        QFETCH(bool, signedIn);
        QFETCH(QString, symbol);
        QFETCH(QString, key);
        QCOMPARE(shapeKey(signedIn ? std::optional(user) : std::nullopt, symbol), key);
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestDrawingsStore)

} // namespace drawings_store_suite

#include "tst_drawings_store.moc"
