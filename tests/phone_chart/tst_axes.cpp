// The phone chart's axes: the tick step and the time text, price labels and their bounded loop,
// time labels along the candles in view, the bid and ask lines and the crosshair.

#include "phone_probe.h"
#include "support/suite_registry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QtTest>

#include <ctime>
#include <limits>

namespace axes_suite {

using namespace phone_probe;
using testing::near;

namespace {

// The C library keeps the zone it last worked out, so changing TZ alone may not reach later time
// conversions; tzset makes it take up the new value. The setting belongs to the whole process and
// outlasts the case that made it.
void setTimeZone(const char* tz) {
    qputenv("TZ", tz);
    tzset();
}

// Row by row down the column, the number of separate runs of pixels that differ from `bg`.
int runsInColumn(const QImage& image, int x, int top, int bottom, const QColor& bg) {
    // Counts the places where a marked pixel follows an unmarked one, so a tick smeared over two
    // rows by antialiasing is still one tick: unmarked, marked, marked, unmarked, marked gives 2.
    // The bottom row is included, and a run already under way at the top row counts too.
    int runs = 0;
    bool inRun = false;
    for (int y = top; y <= bottom; ++y) {
        const bool marked = !near(image.pixelColor(x, y), bg, 3);
        // The bool adds 1 on the first marked pixel of a run and 0 on the ones after it.
        runs += marked && !inRun;
        inRun = marked;
    }
    return runs;
}

// A one pixel line centred on a whole x covers half of two columns, so both neighbours are looked
// at: x 125 probes columns 124 and 125, x 5.5 probes 5 and 6. Columns outside the image are
// skipped, since a pixel can't be read there.
bool columnMarked(const QImage& image, double x, int y, const QColor& bg) {
    for (int xx = int(std::floor(x - 0.5)); xx <= int(std::floor(x + 0.5)); ++xx)
        if (image.rect().contains(xx, y) && !near(image.pixelColor(xx, y), bg, 3))
            return true;
    return false;
}

// The advance width of the text in the default font at 12 px. It serves as the expected width of a
// label, so it holds as long as the painter writes its labels at that size in the same family.
double labelWidth(const QString& text) {
    QFont f;
    f.setPixelSize(12);
    return QFontMetricsF(f).horizontalAdvance(text);
}

// The rightmost pixel of the price label centred on y, counted from where labels begin.
int labelExtent(const QImage& image, const QRectF& A, double y, const QColor& bg) {
    // Looks through eleven rows around y and keeps the rightmost column that differs clearly from
    // the background; a difference of up to 20 passes as a faint glyph edge. With nothing drawn,
    // right stays -1 and the result is far below zero, which no caller's tolerance accepts.
    int right = -1;
    for (int yy = int(y) - 5; yy <= int(y) + 5; ++yy)
        for (int x = int(A.left()) + 8; x < int(A.right()); ++x)
            if (!near(image.pixelColor(x, yy), bg, 20))
                right = std::max(right, x);
    // Both ends count, hence the + 1: with the axis starting at 336, labels begin at 344, and ink
    // up to column 390 is 47 px wide.
    return right - int(A.left()) - 8 + 1;
}

} // namespace

// The niceStep and fmtTime cases call the painter's static functions directly. The others render a
// bare chart, work out from the same inputs' frame where something should be, and read the pixels
// there; they skip when the painter gives no usable frame.
class TestAxes : public QObject {
    Q_OBJECT

private slots:
    // Fixes the zone so that nothing here depends on the one the machine is set to.
    void initTestCase() { setTimeZone("UTC"); }
    // The fmtTime rows change the zone of the process, so it is put back to a known one at the
    // end.
    void cleanupTestCase() { setTimeZone("UTC"); }

    // The step is the smallest of 1, 2, 5 or 10 times a power of ten that is not below x: 37 is
    // 3.7 tens and goes to 50, 0.00109 is just past 1 thousandth and goes to 0.002. Zero, negative
    // and non-finite input must give 1, a step that a label loop can still advance by.
    void niceStep_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("step");
        QTest::newRow("37") << 37.0 << 50.0;
        QTest::newRow("0.0042") << 0.0042 << 0.005;
        QTest::newRow("0.00109") << 0.00109 << 0.002;
        QTest::newRow("20 is already round") << 20.0 << 20.0;
        QTest::newRow("7 goes to the next power") << 7.0 << 10.0;
        QTest::newRow("0") << 0.0 << 1.0;
        QTest::newRow("-5") << -5.0 << 1.0;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1.0;
    }
    void niceStep() {
        QFETCH(double, x);
        QFETCH(double, step);
        QCOMPARE(ChartPainter::niceStep(x), step);
    }

    // 1'700'000'000 s is 22:13:20 UTC, so the row also shows that seconds are dropped and not
    // rounded. In a POSIX zone string the sign is reversed: "EET-2" lies two hours east of
    // Greenwich, which carries the same instant past midnight to 00:13.
    void fmtTime_data() {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTC") << QByteArray("UTC") << 1'700'000'000'000LL << "22:13";
        QTest::newRow("UTC+2, past midnight")
            << QByteArray("EET-2") << 1'700'000'000'000LL << "00:13";
        QTest::newRow("leading zeros") << QByteArray("UTC") << 1'699'952'700'000LL << "09:05";
    }
    void fmtTime() {
        QFETCH(QByteArray, tz);
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        // Has to come before fmtTime is called, and each row sets its own zone because the
        // previous row's is still in force.
        setTimeZone(tz.constData());
        QCOMPARE(ChartPainter::fmtTime(ms), text);
    }

    // Ticks on the price axis for candles 1.1000 .. 1.1100 (so 1.0990 .. 1.1110 in view): the
    // number of labels follows the panel's height within 8 .. 18.
    void priceLabels_data() {
        // The range in view is 0.012. Divided by n 11 that is 0.00109, by n 8 it is 0.0015, and
        // both round up to 0.002, giving 1.100 to 1.110 in 6 ticks. With n 18 it is 0.00067,
        // rounded to 0.001, and the 13 ticks from 1.099 to 1.111 include both ends of the range.
        QTest::addColumn<double>("panelHeight");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<double>("firstLabel");
        QTest::addColumn<double>("step");
        QTest::newRow("446 px: n 11, by 0.002") << 446.0 << 6 << 1.100 << 0.002;
        QTest::newRow("80 px: n 8, by 0.002") << 80.0 << 6 << 1.100 << 0.002;
        QTest::newRow("1000 px: n 18, by 0.001") << 1000.0 << 13 << 1.099 << 0.001;
    }
    void priceLabels() {
        if (!frameAvailable())
            QSKIP("the painter's frame layout is not built in");
        QFETCH(double, panelHeight);
        QFETCH(int, ticks);
        QFETCH(double, firstLabel);
        QFETCH(double, step);
        // The panel sits between 8 px above and 26 px of time axis below, so adding these to the
        // wanted height yields a canvas with exactly that panel; the height is checked before
        // anything else is measured.
        const QSizeF size(400, panelHeight + 8 + 26);
        const ChartPainterInputs in = bareInputs(1.1000, 1.1100);
        const QImage image = render(in, size);
        const PaintFrame fr = frameOf(in, size);
        const QColor bg = in.palette.bgScale;
        QCOMPARE(fr.P.height(), panelHeight);

        // Column 3 of the axis crosses the tick marks but lies left of the label text, which
        // begins at column 8, so the runs counted are ticks and not digits.
        QCOMPARE(
            runsInColumn(image, int(fr.A.left()) + 3, int(fr.P.top()), int(fr.P.bottom()) - 1, bg),
            ticks);
        // The count alone would pass with ticks in the wrong places, so each one is also looked
        // for at its price. Its y is rarely whole, and the mark may land on the rounded row or the
        // one above: 100.6 allows rows 101 and 100.
        for (int i = 0; i < ticks; ++i) {
            const double y = fr.yOf(firstLabel + i * step);
            QVERIFY2(columnMarked(image, fr.A.left() + 3.5, int(std::round(y)), bg) ||
                         columnMarked(image, fr.A.left() + 3.5, int(std::floor(y)), bg),
                     qPrintable(QStringLiteral("no tick at y %1").arg(y)));
        }
        // Five decimals: "1.10000" is as wide as its label, not one digit less.
        const int mid = ticks / 2;
        // A label in the middle of the run is measured, away from the panel's edges: index 3 of 6
        // is 1.10600, index 6 of 13 is 1.10500.
        const double yMid = fr.yOf(firstLabel + mid * step);
        const QString text = QString::number(firstLabel + mid * step, 'f', 5);
        // Visible ink is a little narrower than the advance width, as glyphs have blank space at
        // their sides. 3 px allows for that and is still less than a digit at this size.
        QVERIFY2(
            std::abs(labelExtent(image, fr.A, yMid, bg) - labelWidth(text)) <= 3,
            qPrintable(QStringLiteral("label %1 px wide").arg(labelExtent(image, fr.A, yMid, bg))));
    }

    // A step finer than the doubles near the price resolve: the label loop still ends.
    void priceLabelsOfHugePrices() {
        // Near 1e16 neighbouring doubles are 2 apart, so adding a step of 0.5 gives back the same
        // price, and a loop that merely waits to pass the top of the range would not end. The step
        // is checked first to make sure the case really meets that condition; then at least one
        // tick must be drawn and no more than 64.
        if (!frameAvailable())
            QSKIP("the painter's frame layout is not built in");
        const ChartPainterInputs in = bareInputs(1e16, 1e16 + 4);
        const PaintFrame fr = frameOf(in);
        QCOMPARE(ChartPainter::niceStep((fr.hi - fr.lo) / 18), 0.5);
        const QImage image = render(in);
        const int ticks = runsInColumn(image, int(fr.A.left()) + 3, int(fr.P.top()),
                                       int(fr.P.bottom()) - 1, in.palette.bgScale);
        QVERIFY(ticks >= 1);
        QVERIFY(ticks <= 64);
    }

    // Time ticks every round(120 / barWidth) candles, counted from the first one in view.
    void timeLabels_data() {
        // 120 / 10 is 12 and 120 / 7 rounds to 17, while 120 / 300 rounds to 0 and has to be
        // raised to 1. Candle i is centred at (i + 0.5) * barWidth - scroll, so at width 300 and
        // scroll 150 candle 1 stands at x 300. At width 10 and scroll 25 the first candle in view
        // is 2, hence ticks at 14 and 26; the bare 12 and 24 would be ticked if the count began at
        // candle 0.
        QTest::addColumn<double>("barWidth");
        QTest::addColumn<double>("scroll");
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QList<int>>("bare");
        QTest::newRow("width 10: every 12th")
            << 10.0 << 0.0 << QList<int>{0, 12, 24} << QList<int>{1, 6, 11, 13, 23};
        QTest::newRow("width 7: every 17th")
            << 7.0 << 0.0 << QList<int>{0, 17, 34} << QList<int>{1, 12, 16, 18, 33};
        QTest::newRow("width 300: every one") << 300.0 << 150.0 << QList<int>{1} << QList<int>{};
        QTest::newRow("scrolled: from the first in view")
            << 10.0 << 25.0 << QList<int>{14, 26} << QList<int>{12, 24};
    }
    void timeLabels() {
        if (!frameAvailable())
            QSKIP("the painter's frame layout is not built in");
        QFETCH(double, barWidth);
        QFETCH(double, scroll);
        QFETCH(QList<int>, ticked);
        QFETCH(QList<int>, bare);
        ChartPainterInputs in = bareInputs(1.1000, 1.1100, 400);
        in.barWidth = barWidth;
        in.scroll = scroll;
        const QImage image = render(in);
        const PaintFrame fr = frameOf(in);
        const QColor bg = in.palette.bgScale;
        // Two px into the time axis the row crosses the ticks but stays above the times, which are
        // searched for from 8 px down.
        const int row = int(fr.T.top()) + 2;
        for (const int i : ticked) {
            QVERIFY2(columnMarked(image, fr.xOfIndex(i), row, bg),
                     qPrintable(QStringLiteral("no tick at candle %1").arg(i)));
            // Its time below the tick.
            bool text = false;
            // A single column can pass between two glyphs, so a second one 6 px to the left is
            // probed as well; the first marked pixel ends the search.
            for (int y = int(fr.T.top()) + 8; y < int(fr.T.bottom()) && !text; ++y)
                text = columnMarked(image, fr.xOfIndex(i), y, bg) ||
                       columnMarked(image, fr.xOfIndex(i) - 6, y, bg);
            QVERIFY(text);
        }
        // These candles include the direct neighbours of ticked ones, so a step that is off by one
        // shows up here.
        for (const int i : bare)
            QVERIFY2(!columnMarked(image, fr.xOfIndex(i), row, bg),
                     qPrintable(QStringLiteral("a tick at candle %1").arg(i)));
    }

    // Bid and ask closer than 3 px are pushed 3 px apart around their midpoint, with the band
    // between; farther apart they stay where they are.
    void bidAsk_data() {
        // 300.5 and 300.0 have their midpoint at 300.25; 1.5 px to each side puts the bid at
        // 301.75 and the ask at 298.75, in rows 301 and 298. Two equal prices at 300.25 share that
        // midpoint and end in the same rows. At 40 px apart nothing moves.
        QTest::addColumn<double>("bidY");
        QTest::addColumn<double>("askY");
        QTest::addColumn<int>("bidRow"); // fully covered rows of each line and of the band
        QTest::addColumn<int>("askRow");
        QTest::addColumn<int>("bandRow");
        QTest::newRow("0.5 px apart") << 300.5 << 300.0 << 301 << 298 << 300;
        QTest::newRow("equal") << 300.25 << 300.25 << 301 << 298 << 300;
        QTest::newRow("40 px apart") << 240.5 << 200.5 << 240 << 200 << 220;
    }
    void bidAsk() {
        if (!frameAvailable())
            QSKIP("the painter's frame layout is not built in");
        QFETCH(double, bidY);
        QFETCH(double, askY);
        QFETCH(int, bidRow);
        QFETCH(int, askRow);
        QFETCH(int, bandRow);
        ChartPainterInputs in = bareInputs(1.1000, 1.1100);
        // Shifts the single candle right to x 205, so that its wick stays out of column 100, where
        // the pixels are read.
        in.scroll = -200;
        // The frame is laid out before the prices are set because they are derived from its range.
        // This relies on bid and ask leaving that range alone; otherwise the expected rows would
        // move.
        const PaintFrame fr = frameOf(in);
        in.bid = priceAt(fr, bidY);
        in.ask = priceAt(fr, askY);
        in.showBidAsk = true;
        in.showGhost = false;
        const QImage image = render(in);
        const QColor bg = in.palette.bgMain;
        const ChartPalette& pal = in.palette;
        QVERIFY(near(px(image, 100, bidRow), blend(pal.bid, 0.95, bg), 6));
        QVERIFY(near(px(image, 100, askRow), blend(pal.ask, 0.95, bg), 6));
        QVERIFY(near(px(image, 100, bandRow), blend(pal.bid, 0.1, bg), 3));
        // Two rows beyond each line the background must be untouched, with no tolerance: the band
        // fills the space between the lines and doesn't reach past them.
        QVERIFY(near(px(image, 100, askRow - 2), bg, 0));
        QVERIFY(near(px(image, 100, bidRow + 2), bg, 0));
    }

    // A stale feed's bid and ask: the lines, the band and the badges at the given share of
    // their opacity, every one of them, and none at its live strength; the faded badges still
    // cover the axis labels under them.
    void bidAskFadeAsAWhole() {
        if (!frameAvailable())
            QSKIP("the painter's frame layout is not built in");
        ChartPainterInputs in = bareInputs(1.1000, 1.1100);
        in.scroll = -200;
        const PaintFrame fr = frameOf(in);
        in.bid = priceAt(fr, 240.5);
        in.ask = priceAt(fr, 200.5);
        in.showBidAsk = true;
        in.showGhost = true;
        const QImage live = render(in);
        const double faded = 0.4;
        // Expected to multiply every opacity of the pair: the lines go from 0.95 to 0.38, the band
        // from 0.1 to 0.04 and the badges from 0.92 to 0.368.
        in.priceOpacity = faded;
        const QImage image = render(in);
        const ChartPalette& pal = in.palette;
        const QColor bg = pal.bgMain;
        QVERIFY(near(px(image, 100, 240), blend(pal.bid, 0.95 * faded, bg), 6));
        QVERIFY(near(px(image, 100, 200), blend(pal.ask, 0.95 * faded, bg), 6));
        QVERIFY(near(px(image, 100, 220), blend(pal.bid, 0.1 * faded, bg), 3));
        // Both directions are needed: the badge's live colour must be gone from the row and its
        // faded colour must be there, or a missing badge would pass the first check.
        QVERIFY(!rowHas(image, 240.5, fr.A.left() + 5, fr.A.right() - 5,
                        blend(pal.bid, 0.92, pal.bgScale), 24));
        QVERIFY(rowHas(image, 240.5, fr.A.left() + 5, fr.A.right() - 5,
                       blend(pal.bid, 0.92 * faded, pal.bgScale), 24));
        // Over the axis nothing stands out more than live: the axis labels under the badges
        // stay hidden as they are under live ones.
        const auto standOut = [&](const QImage& picture) {
            // The strongest contrast to the axis background, as the sum of the three channel
            // differences, over rows 185 to 255. These hold both badges, centred at 200.5 and
            // 240.5.
            int most = 0;
            for (int y = 185; y < 256; ++y)
                for (int x = int(fr.A.left()) + 1; x < int(fr.A.right()); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    most = std::max(most, std::abs(c.red() - pal.bgScale.red()) +
                                              std::abs(c.green() - pal.bgScale.green()) +
                                              std::abs(c.blue() - pal.bgScale.blue()));
                }
            return most;
        };
        // At a share of 0.4 the badges should stand out about 0.4 times as much as live ones. The
        // limit of 0.6 leaves room for rounding, yet an axis label showing through at its full
        // strength would push the figure up.
        QVERIFY2(standOut(image) < standOut(live) * 0.6,
                 qPrintable(QStringLiteral("%1 of %2").arg(standOut(image)).arg(standOut(live))));
    }

    // A bid below the visible range stays out of the time axis; its badge sits clamped at the
    // bottom of the price axis.
    void bidOutsideThePanel() {
        if (!frameAvailable())
            QSKIP("the painter's frame layout is not built in");
        ChartPainterInputs in = bareInputs(1.1000, 1.1100);
        in.scroll = -200;
        const PaintFrame fr = frameOf(in);
        // priceAt carries on in a straight line past the panel, so this is a price below the range
        // whose unclipped line would fall in the middle of the time axis.
        in.bid = priceAt(fr, fr.P.bottom() + 13.5);
        in.ask = priceAt(fr, 600.5);
        in.showBidAsk = true;
        in.showGhost = true;
        const QImage image = render(in);
        const ChartPalette& pal = in.palette;
        QVERIFY(near(px(image, 100, fr.P.bottom() + 13.5), pal.bgScale, 0));
        // Row 700 lies between the ask at 600.5 and the panel's bottom at 774: the band is cut off
        // at the panel, not dropped because one of its edges is outside.
        QVERIFY(near(px(image, 100, 700), blend(pal.bid, 0.1, pal.bgMain), 3));
        QVERIFY(rowHas(image, fr.A.bottom() - 20, fr.A.left() + 5, fr.A.right() - 5,
                       blend(pal.bid, 0.92, pal.bgScale), 24));
    }

    void crosshair_data() {
        // The panel spans y 8 to 774, so the two edge rows must read the ends of the range. Over
        // the time axis the vertical line stays, but there is no price to show. Candle 100 would
        // be centred at x 1005.5, far off the panel, and then nothing of the crosshair is drawn.
        // In every row the ghost is on and the bid and ask are off, so the pointer's badge may not
        // depend on their lines.
        QTest::addColumn<double>("pointerY");
        QTest::addColumn<int>("crossIndex");
        QTest::addColumn<bool>("showBidAsk");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QString>("badge"); // "" for none, else which price it reads
        QTest::newRow("ghost without bid and ask")
            << 295.5 << 20 << false << true << true << "price";
        QTest::newRow("at the top edge") << 8.0 << 20 << false << true << true << "hi";
        QTest::newRow("at the bottom edge") << 774.0 << 20 << false << true << true << "lo";
        QTest::newRow("pointer over the time axis") << 787.5 << 20 << false << true << false << "";
        QTest::newRow("candle scrolled out of view")
            << 295.5 << 100 << false << false << false << "";
    }
    void crosshair() {
        if (!frameAvailable())
            QSKIP("the painter's frame layout is not built in");
        QFETCH(double, pointerY);
        QFETCH(int, crossIndex);
        QFETCH(bool, showBidAsk);
        QFETCH(bool, vertical);
        QFETCH(bool, horizontal);
        QFETCH(QString, badge);
        // Slots 10 px wide from x 0.5, so candle i's centre x 10 i + 5.5 fills column 10 i + 5.
        ChartPainterInputs in = bareInputs(1.1000, 1.1100, 40);
        in.scroll = -0.5;
        in.showGhost = true;
        in.showBidAsk = showBidAsk;
        const PaintFrame fr = frameOf(in);
        in.bid = priceAt(fr, 423.5);
        in.ask = priceAt(fr, 420.5);
        // The same chart without the crosshair, so that later differences can come from the
        // crosshair alone.
        const QImage without = render(in);
        in.showCrosshair = true;
        // The pointer's x of 123 is deliberately not the candle's: the vertical line is expected
        // on candle 20 at column 205, taken from crossIndex.
        in.crossPos = QPointF(123, pointerY);
        in.crossIndex = crossIndex;
        const QImage image = render(in);
        const QColor bg = in.palette.bgMain;
        const QColor pen = blend(in.palette.text, 0.35, bg);

        if (!vertical) {
            QCOMPARE(maxDifference(image, without, image.rect()), 0);
            return;
        }
        const int x = 10 * crossIndex + 5;
        // The highs sit a twelfth of the range below the top, near row 72, so row 30 shows the
        // line over plain background.
        QVERIFY(near(px(image, x, 30), pen, 3)); // above the candles' wicks
        QVERIFY(near(px(image, x - 2, 30), bg, 0));
        // 774 is already the first row below the panel, so the last row inside, 773, is read for
        // the bottom edge. A pointer at 787.5 is read there too, where no horizontal line may
        // appear.
        const double row = std::min(pointerY, fr.P.bottom() - 1);
        QCOMPARE(!near(px(image, 100, row), px(without, 100, row), 3), horizontal);
        // This is row 787, exactly where a horizontal line would run if it followed a pointer over
        // the time axis.
        QVERIFY(near(px(image, 100, fr.T.top() + 13), in.palette.bgScale, 0));
        // No bid or ask badge without the lines.
        QVERIFY(!rowHas(image, 423.5, fr.A.left() + 5, fr.A.right() - 5,
                        blend(in.palette.bid, 0.92, in.palette.bgScale), 24));
        if (badge.isEmpty())
            return;
        const double price = badge == "hi" ? fr.hi : badge == "lo" ? fr.lo : priceAt(fr, pointerY);
        const QString text = QString::number(price, 'f', 5);
        // Painted with the painter's own badge routine, so the comparison checks price, fill and
        // position without depending on how the font renders.
        const QImage ref =
            referenceBadge(in, fr.A, withOpacity(in.palette.bgScale, 0.95), text, pointerY);
        // A badge is kept with its centre 12 px inside the axis, so for a pointer at either edge
        // the rows compared move inwards with it.
        const double rowsAt = std::clamp(pointerY, fr.A.top() + 12, fr.A.bottom() - 12);
        // At 0.95 opacity an axis label underneath still shines through by a twentieth, at most
        // about 13 of 255, while the reference has a bare axis below it. The tolerance covers
        // that.
        QVERIFY(maxDifference(image, ref, badgeRows(fr.A, rowsAt)) <= 24);
    }
};

BRENVOX_TEST_MAIN(TestAxes)

} // namespace axes_suite

#include "tst_axes.moc"
