// The phone chart's frame: panel division, candles in view, the price range, the pixels of the
// backgrounds, grid, shift triangle and candles, the price-axis badge, the indicator layer's
// opacity and the inputs that must paint like an empty chart instead of crashing.

#include "phone_chart/chart_painter.h"
#include "support/suite_registry.h"

#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <cmath>
#include <limits>

namespace painter_frame_suite {

using namespace phone_chart;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Opaque, far-apart colours so that each layer can be told apart by its pixels.
ChartPalette probePalette() {
    ChartPalette p = ChartPalette::dark();
    p.bgMain = QColor(0, 0, 0);
    p.bgScale = QColor(0, 0, 80);
    p.grid = QColor(255, 0, 0);
    p.text = QColor(255, 255, 255);
    p.bull = QColor(0, 255, 0);
    p.bear = QColor(255, 0, 255);
    return p;
}

QList<CandleX> flatCandles(int n, double price) {
    QList<CandleX> out;
    for (int i = 0; i < n; ++i)
        out.append(CandleX{i * 60000LL, price, price, price, price});
    return out;
}

ChartPainterInputs probeInputs(QList<CandleX> candles) {
    ChartPainterInputs in;
    in.palette = probePalette();
    in.candles = std::move(candles);
    in.barWidth = 10;
    in.scroll = 0;
    in.rightShift = 0;
    in.showGrid = false;
    in.smaOn = false;
    in.showBidAsk = false;
    in.showCrosshair = false;
    in.showGhost = false;
    return in;
}

QImage render(const ChartPainterInputs& in, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ChartPainter(in).paint(p, QSizeF(size));
    return image;
}

bool near(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// `top` at alpha over an opaque `under`.
QColor over(const QColor& top, const QColor& under) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

struct Flags {
    bool rsi = false, stoch = false, macd = false, atr = false, adx = false, willR = false;
};

} // namespace

class TestPainterFrame : public QObject {
    Q_OBJECT
private slots:
    void panelDivision_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<Flags>("flags");
        QTest::addColumn<QList<double>>("edges"); // price top, price bottom, then each sub's bottom
        QTest::newRow("none: price fills the chart area")
            << QSizeF(400, 800) << Flags{} << QList<double>{8, 774};
        QTest::newRow("RSI and MACD, clamped to 160")
            << QSizeF(400, 800) << Flags{true, false, true} << QList<double>{8, 454, 614, 774};
        QTest::newRow("all six run past the canvas")
            << QSizeF(400, 800) << Flags{true, true, true, true, true, true}
            << QList<double>{8, 88, 248, 408, 568, 728, 888, 1048};
        QTest::newRow("short canvas: base 60, both at their minimum")
            << QSizeF(400, 74) << Flags{false, false, false, false, false, true}
            << QList<double>{8, 88, 168};
        QTest::newRow("fraction between the bounds")
            << QSizeF(400, 634) << Flags{false, true} << QList<double>{8, 476, 608};
    }
    void panelDivision() {
        QFETCH(QSizeF, size);
        QFETCH(Flags, flags);
        QFETCH(QList<double>, edges);
        ChartPainterInputs in;
        in.subPanelFraction = 0.22;
        in.rsiOn = flags.rsi;
        in.stochOn = flags.stoch;
        in.macdOn = flags.macd;
        in.atrOn = flags.atr;
        in.adxOn = flags.adx;
        in.willROn = flags.willR;
        const PanelRects r = ChartPainter(in).splitPanels(size);
        QCOMPARE(r.price.left(), 0.0);
        QCOMPARE(r.price.right(), size.width() - 64);
        QCOMPARE(r.price.top(), edges[0]);
        QVERIFY(qFuzzyCompare(r.price.bottom(), edges[1]));

        // Present panels are stacked in the fixed order, each one where the last ended.
        const QList<std::pair<bool, std::optional<QRectF>>> order{
            {flags.rsi, r.rsi}, {flags.stoch, r.stoch}, {flags.macd, r.macd},
            {flags.atr, r.atr}, {flags.adx, r.adx},     {flags.willR, r.willR}};
        double top = r.price.bottom();
        qsizetype next = 2;
        for (const auto& [on, rect] : order) {
            QCOMPARE(rect.has_value(), on);
            if (!rect)
                continue;
            QVERIFY(qFuzzyCompare(rect->top(), top));
            QVERIFY(qFuzzyCompare(rect->bottom(), edges[next++]));
            QCOMPARE(rect->width(), r.price.width());
            top = rect->bottom();
        }
        QCOMPARE(next, edges.size());

        QCOMPARE(ChartPainter::priceScale(size, r.price),
                 QRectF(QPointF(size.width() - 64, r.price.top()),
                        QPointF(size.width(), r.price.bottom())));
        QCOMPARE(ChartPainter(in).timeScale(size),
                 QRectF(0, size.height() - 26, size.width() - 64, 26));
    }

    void visibleRange_data() {
        QTest::addColumn<double>("barWidth");
        QTest::addColumn<double>("scroll");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("f");
        QTest::addColumn<int>("l");
        // The panel is 300 px wide.
        QTest::newRow("cut candles at both edges count") << 10.0 << 25.0 << 1000 << 2 << 33;
        QTest::newRow("scrolled beyond the data") << 10.0 << 1e9 << 1000 << 999 << 999;
        QTest::newRow("scrolled before the data") << 10.0 << -100.0 << 1000 << 0 << 20;
        QTest::newRow("fewer candles than slots") << 10.0 << 0.0 << 5 << 0 << 4;
        QTest::newRow("far beyond the int range") << 1e-300 << 1e300 << 3 << 2 << 2;
        QTest::newRow("far before the int range") << 1e-300 << -1e300 << 3 << 0 << 0;
    }
    void visibleRange() {
        QFETCH(double, barWidth);
        QFETCH(double, scroll);
        QFETCH(int, count);
        QFETCH(int, f);
        QFETCH(int, l);
        ChartPainterInputs in = probeInputs(flatCandles(count, 1.1));
        in.barWidth = barWidth;
        in.scroll = scroll;
        const std::optional<PaintFrame> fr = ChartPainter(in).layoutFrame(QSizeF(364, 334));
        QVERIFY(fr);
        QCOMPARE(fr->P, QRectF(0, 8, 300, 300));
        QCOMPARE(fr->f, f);
        QCOMPARE(fr->l, l);
    }

    void slotMapping() {
        ChartPainterInputs in = probeInputs(flatCandles(1000, 1.1));
        in.scroll = 25;
        const std::optional<PaintFrame> fr = ChartPainter(in).layoutFrame(QSizeF(364, 334));
        QVERIFY(fr);
        QCOMPARE(fr->xOfIndex(2), 0.0);   // candle 2's slot spans -5 .. 5
        QCOMPARE(fr->xOfIndex(2.5), 5.0); // fractions land between centres
        QCOMPARE(fr->yOf(fr->hi), fr->P.top());
        QCOMPARE(fr->yOf(fr->lo), fr->P.bottom());
    }

    void priceRange_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::newRow("margin") << 1.1 << 1.11 << 1.0 << 1.099 << 1.111;
        QTest::newRow("zoom 2 narrows") << 1.1 << 1.11 << 2.0 << 1.102 << 1.108;
        QTest::newRow("zoom 10 counts as 6") << 1.1 << 1.11 << 10.0 << 1.104 << 1.106;
        QTest::newRow("zoom 0.1 counts as 0.25") << 1.1 << 1.11 << 0.1 << 1.081 << 1.129;
        QTest::newRow("flat price is padded") << 100.0 << 100.0 << 1.0 << 99.99988 << 100.00012;
    }
    void priceRange() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, zoom);
        QFETCH(double, lo);
        QFETCH(double, hi);
        // The extremes sit on different candles in view; a candle out of view is ignored.
        QList<CandleX> candles = flatCandles(40, (low + high) / 2);
        candles[3].low = low;
        candles[7].high = high;
        candles[39].low = low - 1;
        ChartPainterInputs in = probeInputs(candles);
        in.priceZoom = zoom;
        const std::optional<PaintFrame> fr = ChartPainter(in).layoutFrame(QSizeF(364, 334));
        QVERIFY(fr);
        QCOMPARE(fr->l, 30);
        QVERIFY2(std::abs(fr->lo - lo) < 1e-9, qPrintable(QString::number(fr->lo, 'g', 17)));
        QVERIFY2(std::abs(fr->hi - hi) < 1e-9, qPrintable(QString::number(fr->hi, 'g', 17)));
    }

    // Inputs that would reach an integer conversion of a non-finite value, a division by zero or
    // a range without height paint the backgrounds only, exactly as an empty chart does.
    void guardedInputsPaintBackgroundsOnly_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::newRow("barWidth 0") << "barWidth" << 0.0;
        QTest::newRow("barWidth negative") << "barWidth" << -8.0;
        QTest::newRow("barWidth NaN") << "barWidth" << kNaN;
        QTest::newRow("barWidth infinite") << "barWidth" << kInf;
        QTest::newRow("scroll NaN") << "scroll" << kNaN;
        QTest::newRow("scroll infinite") << "scroll" << -kInf;
        QTest::newRow("priceZoom NaN") << "priceZoom" << kNaN;
        QTest::newRow("priceZoom infinite") << "priceZoom" << kInf;
        QTest::newRow("a high in view is infinite") << "high" << kInf;
        QTest::newRow("a low in view is NaN") << "low" << kNaN;
        QTest::newRow("flat at 1e20: padding does not move it") << "flat" << 1e20;
        QTest::newRow("range overflows") << "spread" << 1.7e308;
        QTest::newRow("no candles") << "empty" << 0.0;
    }
    void guardedInputsPaintBackgroundsOnly() {
        QFETCH(QString, field);
        QFETCH(double, value);
        ChartPainterInputs in = probeInputs(flatCandles(50, 1.1));
        in.showGrid = true;
        in.rightShift = 100;
        in.rsiOn = true;
        if (field == "barWidth")
            in.barWidth = value;
        else if (field == "scroll")
            in.scroll = value;
        else if (field == "priceZoom")
            in.priceZoom = value;
        else if (field == "high")
            in.candles[5].high = value;
        else if (field == "low")
            in.candles[5].low = value;
        else if (field == "flat")
            in.candles = flatCandles(50, value);
        else if (field == "spread") {
            in.candles[5].high = value;
            in.candles[6].low = -value;
        } else if (field == "empty")
            in.candles.clear();

        const QSize size(400, 500);
        QVERIFY(!ChartPainter(in).layoutFrame(QSizeF(size)));
        const QImage image = render(in, size);
        ChartPainterInputs empty = in;
        empty.candles.clear();
        QCOMPARE(image, render(empty, size));

        // What an empty chart shows: the canvas, panel, both axes and the sub-panel's fill.
        const ChartPalette pal = probePalette();
        const QRectF P = ChartPainter(in).splitPanels(QSizeF(size)).price;
        QCOMPARE(image.pixelColor(100, 100), pal.bgMain);       // price panel, no grid line
        QCOMPARE(image.pixelColor(0, 8), pal.bgMain);           // where the grid would start
        QCOMPARE(image.pixelColor(380, 100), pal.bgScale);      // price axis
        QCOMPARE(image.pixelColor(236, 500 - 12), pal.bgScale); // time axis, under the triangle
        QCOMPARE(image.pixelColor(380, 500 - 5), pal.bgMain);   // the corner right of it
        QCOMPARE(image.pixelColor(100, int(P.bottom()) + 20), pal.bgMain); // RSI panel
        QCOMPARE(image.pixelColor(380, int(P.bottom()) + 20), pal.bgMain); // no value axis yet
    }

    void narrowCanvasPaintsBackgroundsOnly() {
        ChartPainterInputs in = probeInputs(flatCandles(50, 1.1));
        in.showGrid = true;
        QVERIFY(!ChartPainter(in).layoutFrame(QSizeF(64, 300)));
        const QImage image = render(in, QSize(64, 300));
        ChartPainterInputs empty = in;
        empty.candles.clear();
        QCOMPARE(image, render(empty, QSize(64, 300)));
        QCOMPARE(image.pixelColor(30, 100), probePalette().bgScale);
    }

    void outsizedCanvasesStayBounded() {
        // A canvas size far beyond the device: only what lands on the image is made, so the
        // grid loop and the translucent layer stay small; a size that is not finite paints
        // nothing at all.
        ChartPainterInputs in = probeInputs(flatCandles(500, 1.1));
        in.showGrid = true;
        in.indicatorOpacity = 0.5;
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            ChartPainter(in).paint(p, QSizeF(1e12, 1e12));
        }
        QVERIFY(image.pixelColor(120, 150).red() > 100); // a grid line, drawn
        for (const QSizeF& size : {QSizeF(kInf, 300), QSizeF(300, kNaN)}) {
            image.fill(Qt::transparent);
            QPainter p(&image);
            ChartPainter(in).paint(p, size);
            p.end();
            QCOMPARE(image.pixelColor(10, 10), QColor(Qt::transparent));
        }
    }

    void gridIsFixedToThePanel() {
        // P is 400 x 300 from (0, 8); the candles are painted in the background colour.
        ChartPainterInputs in = probeInputs(flatCandles(100, 1.1));
        in.palette.bull = in.palette.bear = in.palette.bgMain;
        in.showGrid = true;
        in.scroll = 137; // the grid does not scroll
        const QImage image = render(in, QSize(464, 334));
        const ChartPalette pal = probePalette();
        const int midRow = 8 + 45;
        // A 1 px line on a whole x straddles two pixel columns: x - 1 and x.
        for (int x : {120, 240, 360})
            QVERIFY2(image.pixelColor(x - 1, midRow).red() > 100 &&
                         image.pixelColor(x, midRow).red() > 100,
                     qPrintable(QString::number(x)));
        QVERIFY(image.pixelColor(0, midRow).red() > 100);
        // (The price axis's divider sits on P.right, so the last probe stays clear of it.)
        for (int x : {60, 180, 300, 397})
            QCOMPARE(image.pixelColor(x, midRow), pal.bgMain);
        const int midColumn = 60;
        for (int y : {98, 188, 278})
            QVERIFY2(image.pixelColor(midColumn, y - 1).red() > 100 &&
                         image.pixelColor(midColumn, y).red() > 100,
                     qPrintable(QString::number(y)));
        for (int y : {50, 140, 230, 300})
            QCOMPARE(image.pixelColor(midColumn, y), pal.bgMain);
        // No line at P.bottom (308) or past the panel, into the price axis.
        QCOMPARE(image.pixelColor(midColumn, 310), pal.bgScale);
        QCOMPARE(image.pixelColor(420, midRow), pal.bgScale);
    }

    void translucentGridBlendsWithThePanel() {
        // The palette's grid colour is translucent: each of the two pixel rows a line
        // straddles shows it at half coverage over the panel's background.
        ChartPainterInputs in = probeInputs(flatCandles(100, 1.1));
        in.palette = ChartPalette::blue();
        in.palette.grid = withOpacity(QColor(255, 200, 0), 0.6);
        in.palette.bull = in.palette.bear = in.palette.bgMain;
        in.showGrid = true;
        const QImage image = render(in, QSize(464, 334));
        QColor half = in.palette.grid;
        half.setAlphaF(in.palette.grid.alphaF() * 0.5f);
        const QColor expected = over(half, in.palette.bgMain);
        QVERIFY(near(image.pixelColor(60, 97), expected));
        QVERIFY(near(image.pixelColor(60, 98), expected));
        QVERIFY(near(image.pixelColor(119, 50), expected));
        QCOMPARE(image.pixelColor(60, 96), in.palette.bgMain);
    }

    void shiftTriangleMarksTheRightShift() {
        ChartPainterInputs in = probeInputs(flatCandles(10, 1.1));
        in.rightShift = 140;
        const QImage image = render(in, QSize(400, 400));
        const int axisTop = 400 - 26;
        const QColor fill = over(withOpacity(Qt::white, 0.7), probePalette().bgScale);
        // Tip at x 196 (P.right 336 - 140), 4 px below the axis top, base 16 px below it.
        QVERIFY(near(image.pixelColor(196, axisTop + 12), fill, 3));
        QCOMPARE(image.pixelColor(196, axisTop + 2), probePalette().bgScale);
        QCOMPARE(image.pixelColor(196, axisTop + 18), probePalette().bgScale);
        QCOMPARE(image.pixelColor(196 - 10, axisTop + 14), probePalette().bgScale);
        QCOMPARE(image.pixelColor(196 + 10, axisTop + 14), probePalette().bgScale);
    }

    void candles_data() {
        QTest::addColumn<double>("open");
        QTest::addColumn<double>("close");
        QTest::addColumn<bool>("rising");
        QTest::newRow("rising") << 1.10 << 1.12 << true;
        QTest::newRow("falling") << 1.12 << 1.10 << false;
        QTest::newRow("open equals close counts as rising") << 1.11 << 1.11 << true;
    }
    void candles() {
        QFETCH(double, open);
        QFETCH(double, close);
        QFETCH(bool, rising);
        // One candle in a 400 x 300 panel at (0, 8); its range is fixed by a second one.
        QList<CandleX> candles{CandleX{0, open, 1.13, 1.09, close},
                               CandleX{60000, 1.11, 1.14, 1.08, 1.11}};
        ChartPainterInputs in = probeInputs(candles);
        in.barWidth = 21; // slot 0 .. 21, centre 10.5: the wick covers column 10 exactly
        in.palette.bull = rising ? QColor(0, 255, 0) : QColor(0, 0, 0);
        in.palette.bear = rising ? QColor(0, 0, 0) : QColor(255, 0, 255);
        const QImage image = render(in, QSize(464, 334));
        const std::optional<PaintFrame> fr = ChartPainter(in).layoutFrame(QSizeF(464, 334));
        QVERIFY(fr);
        const QColor colour = rising ? QColor(0, 255, 0) : QColor(255, 0, 255);
        const QColor bg = probePalette().bgMain;

        const double yOpen = fr->yOf(open);
        const double yClose = fr->yOf(close);
        const double top = std::min(yOpen, yClose);
        const double bottom = std::max(std::max(yOpen, yClose), top + 1);
        const int bodyRow = int(std::floor((top + bottom) / 2));
        // The body runs from 10% to 90% of the slot: 2.1 .. 18.9.
        QVERIFY(near(image.pixelColor(5, bodyRow), colour, 3));
        QVERIFY(near(image.pixelColor(16, bodyRow), colour, 3));
        QCOMPARE(image.pixelColor(1, bodyRow), bg);
        QCOMPARE(image.pixelColor(20, bodyRow), bg);
        if (open == close) { // at least 1 px, even without height
            QCOMPARE(image.pixelColor(5, bodyRow + 2), bg);
            QCOMPARE(image.pixelColor(5, bodyRow - 2), bg);
        }
        // The wick at 0.7 opacity between the high and the body; nothing above the high.
        const int wickRow = int(std::round((fr->yOf(1.13) + top) / 2));
        QVERIFY(near(image.pixelColor(10, wickRow), over(withOpacity(colour, 0.7), bg)));
        QCOMPARE(image.pixelColor(10, int(fr->yOf(1.13)) - 3), bg);
        QCOMPARE(image.pixelColor(5, wickRow), bg);
    }

    void axisBadge_data() {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("top");
        QTest::newRow("centred on y") << 150.0 << 140.0;
        QTest::newRow("held below the axis top") << 20.0 << 22.0;
        QTest::newRow("held above the axis bottom") << 320.0 << 298.0;
    }
    void axisBadge() {
        QFETCH(double, y);
        QFETCH(double, top);
        const QRectF axis(336, 20, 64, 300);
        QImage image(400, 340, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        ChartPainterInputs in;
        in.palette = probePalette();
        const QString text = QStringLiteral("1.08");
        {
            QPainter p(&image);
            ChartPainter(in).drawAxisBadge(axis, p, QColor(255, 0, 0), text, y);
        }
        QFont font;
        font.setPixelSize(12);
        font.setWeight(QFont::Bold);
        const double width = std::min(56.0, QFontMetricsF(font).horizontalAdvance(text) + 14);
        const double left = 336 + (64 - width) / 2;

        // The body is the fill at 0.92 over the shadow; the shadow alone stays below 0.35.
        const auto isBody = [&](int x, int row) { return image.pixelColor(x, row).red() > 200; };
        const int mid = int(top) + 10;
        int first = -1, last = -1;
        for (int x = 330; x < 400; ++x) {
            if (isBody(x, mid)) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        QVERIFY2(std::abs(first - left) <= 1 && std::abs(last + 1 - (left + width)) <= 1,
                 qPrintable(QStringLiteral("%1..%2, expected %3..%4")
                                .arg(first)
                                .arg(last + 1)
                                .arg(left)
                                .arg(left + width)));
        const int cx = int(left) + 3;
        QVERIFY(isBody(cx, int(top) + 1) && isBody(cx, int(top) + 18));
        QVERIFY(!isBody(cx, int(top) - 2) && !isBody(cx, int(top) + 21));
        // A soft shadow, moved down, reaches below the badge and fades out.
        const int below = image.pixelColor(cx, int(top) + 24).red();
        QVERIFY2(below > 4 && below < 90, qPrintable(QString::number(below)));
        QCOMPARE(image.pixelColor(cx, int(top) > 100 ? int(top) - 50 : int(top) + 70),
                 QColor(Qt::black));
        QCOMPARE(image.pixelColor(250, mid), QColor(Qt::black));
    }

    void badgeTextWidthGivesTheBadgeWidth() {
        // A text 30 px wide: 44 px from A.left + 10; a wide one is held at 56 px.
        QFont font;
        font.setPixelSize(12);
        font.setWeight(QFont::Bold);
        const QFontMetricsF metrics(font);
        const double narrow = metrics.horizontalAdvance(QStringLiteral("1.0"));
        const double wide = metrics.horizontalAdvance(QStringLiteral("1234567.12345"));
        QVERIFY(narrow + 14 < 56 && wide + 14 > 56);
        for (const auto& [text, expectWidth] : {std::pair{QStringLiteral("1.0"), narrow + 14},
                                                std::pair{QStringLiteral("1234567.12345"), 56.0}}) {
            QImage image(400, 340, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            ChartPainterInputs in;
            in.palette = probePalette();
            {
                QPainter p(&image);
                ChartPainter(in).drawAxisBadge(QRectF(336, 20, 64, 300), p, Qt::red, text, 100);
            }
            int first = -1, last = -1;
            for (int x = 330; x < 400; ++x) {
                if (image.pixelColor(x, 100).red() > 200) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
            QVERIFY(std::abs((last + 1 - first) - expectWidth) <= 1.5);
            QVERIFY(std::abs(first - (336 + (64 - expectWidth) / 2)) <= 1);
        }
    }

    void badgeWidthFollowsTheCanvasFont() {
        // Measured texts are kept across badges; a badge in another font (here 4 px of letter
        // spacing on the canvas) is measured in that font, and the first font's width comes back
        // with it.
        const auto bodyWidth = [](const QFont& canvasFont) {
            QImage image(400, 340, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            ChartPainterInputs in;
            in.palette = probePalette();
            {
                QPainter p(&image);
                p.setFont(canvasFont);
                ChartPainter(in).drawAxisBadge(QRectF(336, 20, 64, 300), p, Qt::red,
                                               QStringLiteral("1.0"), 100);
            }
            int first = -1, last = -1;
            for (int x = 330; x < 400; ++x) {
                if (image.pixelColor(x, 100).red() > 200) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
            return last + 1 - first;
        };
        QFont spaced;
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        const int plain = bodyWidth(QFont());
        const int wider = bodyWidth(spaced);
        QVERIFY2(std::abs(wider - (plain + 12)) <= 1,
                 qPrintable(QStringLiteral("%1 then %2").arg(plain).arg(wider)));
        QCOMPARE(bodyWidth(QFont()), plain);
    }

    void bigHandle() {
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter p(&image);
            ChartPainter::drawBigHandle(p, QPointF(30, 30), QColor(0, 0, 255));
        }
        QCOMPARE(image.pixelColor(30, 30), QColor(0, 0, 255)); // the disc
        QVERIFY(
            near(image.pixelColor(30, 20), over(withOpacity(Qt::blue, 0.18), Qt::black))); // halo
        QVERIFY(image.pixelColor(36, 30).red() > 120); // the white ring at radius 6.5
        QCOMPARE(image.pixelColor(30, 15), QColor(Qt::black));
    }

    void indicatorLayerCompositesOnce() {
        // Two opaque shapes overlap inside a layer at 0.5: the overlap shows the top one at 0.5
        // (one composite), not both stacked, and nothing leaves the panel.
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        const QRectF panel(10, 10, 60, 60);
        {
            QPainter canvas(&image);
            canvas.setClipRect(panel);
            IndicatorLayer layer(canvas, panel, 0.5);
            QPainter& p = layer.painter();
            p.fillRect(QRectF(0, 0, 40, 100), Qt::red);
            p.fillRect(QRectF(30, 0, 70, 100), Qt::blue);
        }
        QVERIFY(near(image.pixelColor(20, 40), QColor(128, 0, 0)));
        QVERIFY(near(image.pixelColor(35, 40), QColor(0, 0, 128)));
        QCOMPARE(image.pixelColor(5, 40), QColor(Qt::black));
        QCOMPARE(image.pixelColor(80, 40), QColor(Qt::black));
        QCOMPARE(image.pixelColor(35, 80), QColor(Qt::black));
    }

    void indicatorLayerFollowsTheCanvasTransform() {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter canvas(&image);
            canvas.translate(20, 30);
            IndicatorLayer layer(canvas, QRectF(0, 0, 50, 50), 0.25);
            layer.painter().fillRect(QRectF(10, 10, 10, 10), Qt::white);
        }
        QVERIFY(near(image.pixelColor(35, 45), QColor(64, 64, 64)));
        QCOMPARE(image.pixelColor(15, 15), QColor(Qt::black));
    }

    void indicatorLayerOpacityEnds_data() {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("level");
        QTest::newRow("full paints straight through") << 1.0 << 255;
        QTest::newRow("above one counts as one") << 3.0 << 255;
        QTest::newRow("zero hides the layer") << 0.0 << 0;
        QTest::newRow("not a number hides it") << kNaN << 0;
    }
    void indicatorLayerOpacityEnds() {
        QFETCH(double, opacity);
        QFETCH(int, level);
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter canvas(&image);
            IndicatorLayer layer(canvas, QRectF(0, 0, 40, 40), opacity);
            layer.painter().fillRect(QRectF(0, 0, 40, 40), Qt::white);
        }
        QCOMPARE(image.pixelColor(20, 20), QColor(level, level, level));
    }

    void blurSpreadsAndKeepsItsColour() {
        QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainterPath square;
        square.addRect(40, 40, 40, 40);
        {
            QPainter p(&image);
            paintBlurred(p, square, Qt::NoPen, QColor(0, 255, 0), 4);
        }
        // Inside, far from the edges: full colour; at the edge about half; 3 sigma out: nothing.
        QVERIFY(near(image.pixelColor(60, 60), QColor(0, 255, 0), 6));
        const int edge = image.pixelColor(40, 60).green();
        QVERIFY2(edge > 90 && edge < 165, qPrintable(QString::number(edge)));
        QVERIFY(image.pixelColor(34, 60).green() > 0);
        QCOMPARE(image.pixelColor(20, 60), QColor(Qt::black));
        QCOMPARE(image.pixelColor(60, 60).red(), 0);
        // Symmetric about the shape's centre.
        QVERIFY(std::abs(image.pixelColor(37, 60).green() - image.pixelColor(82, 60).green()) <= 3);
    }

    void blurredShapeIsReusedOnlyForTheSameLook() {
        // The same shape moved by whole pixels comes out the same; another colour, size or
        // spread does not reuse what was rendered for the first.
        const auto blurred = [](const QPointF& at, const QColor& colour, double side,
                                double sigma) {
            QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainterPath square;
            square.addRoundedRect(QRectF(at, QSizeF(side, 20)), 6, 6);
            QPainter p(&image);
            paintBlurred(p, square, Qt::NoPen, colour, sigma);
            return image;
        };
        const QImage first = blurred(QPointF(30, 30), QColor(0, 255, 0), 40, 4);
        const QImage moved = blurred(QPointF(70, 60), QColor(0, 255, 0), 40, 4);
        for (int y = 10; y < 70; ++y)
            for (int x = 10; x < 90; ++x)
                QVERIFY2(near(moved.pixelColor(x + 40, y + 30), first.pixelColor(x, y), 2),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));

        const QImage red = blurred(QPointF(30, 30), QColor(255, 0, 0), 40, 4);
        QCOMPARE(red.pixelColor(50, 40).green(), 0);
        QVERIFY(red.pixelColor(50, 40).red() > 200);
        const QImage wider = blurred(QPointF(30, 30), QColor(0, 255, 0), 80, 4);
        QVERIFY(wider.pixelColor(100, 40).green() > 200);
        QCOMPARE(first.pixelColor(100, 40), QColor(Qt::black));
        const QImage softer = blurred(QPointF(30, 30), QColor(0, 255, 0), 40, 8);
        QVERIFY(softer.pixelColor(22, 40).green() > first.pixelColor(22, 40).green() + 10);
    }

    void keptBlurLandsAsDrawnInPlace_data() {
        QTest::addColumn<double>("dpr");
        QTest::addColumn<QPointF>("at");
        QTest::newRow("whole pixels") << 1.0 << QPointF(40, 30);
        QTest::newRow("between pixels") << 1.0 << QPointF(40.37, 30.81);
        QTest::newRow("pixel ratio 2") << 2.0 << QPointF(40.37, 30.81);
        QTest::newRow("pixel ratio 1.5") << 1.5 << QPointF(40.6, 30.2);
        QTest::newRow("pixel ratio 3") << 3.0 << QPointF(40.37, 30.81);
    }

    void keptBlurLandsAsDrawnInPlace() {
        // A blurred shape is kept as it lands on an image at its place; repainted there, on any
        // pixel ratio and after another colour took the same place, it is the very pixels of
        // drawing it in place, which a pixmap canvas (never served from what is kept) shows.
        QFETCH(double, dpr);
        QFETCH(QPointF, at);
        const QSize logical(200, 120);
        const auto shape = [&at] {
            QPainterPath badge;
            badge.addRoundedRect(QRectF(at, QSizeF(60, 20)), 6, 6);
            return badge;
        };
        const auto onImage = [&](const QColor& colour) {
            QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(QColor(20, 30, 40));
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            paintBlurred(p, shape(), Qt::NoPen, colour, 10);
            p.end();
            return image;
        };
        const auto inPlace = [&](const QColor& colour) {
            QPixmap pixmap(logical * dpr);
            pixmap.setDevicePixelRatio(dpr);
            pixmap.fill(QColor(20, 30, 40));
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            paintBlurred(p, shape(), Qt::NoPen, colour, 10);
            p.end();
            return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        for (const QColor& colour : {QColor(33, 150, 243, 89), QColor(255, 152, 0, 89)}) {
            const QImage expected = inPlace(colour);
            QCOMPARE(onImage(colour), expected); // kept
            QCOMPARE(onImage(colour), expected); // from what was kept
        }
    }

    void blurOfAHugeShapeStaysBounded() {
        // A shape far larger than the canvas only renders what can reach the canvas.
        QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainterPath line;
        line.moveTo(-1e7, 25);
        line.lineTo(1e7, 25);
        {
            QPainter p(&image);
            paintBlurred(p, line, QPen(Qt::white, 4), Qt::NoBrush, 3);
        }
        QVERIFY(image.pixelColor(25, 25).red() > 60);
        QCOMPARE(image.pixelColor(25, 2), QColor(Qt::black));
    }
};

BRENVOX_TEST_MAIN(TestPainterFrame)

} // namespace painter_frame_suite

#include "tst_painter_frame.moc"
