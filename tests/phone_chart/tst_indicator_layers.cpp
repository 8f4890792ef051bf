// The phone chart's indicator overlays over the price panel and its oscillator sub-panels,
// painted into a QImage. Candles are painted in the background colour so that only the
// indicators leave ink in the price panel.

#include "phone_chart/chart_painter.h"
#include "phone_chart/phone_indicators.h"
#include "support/suite_registry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <functional>

namespace indicator_layers_suite {

using namespace phone_chart;

using Modify = std::function<void(ChartPainterInputs&)>;
struct Tick {
    double y;
    QString label;
};
// The labels a panel's axis should show, from the panel's rectangle.
using ExpectTicks = std::function<QList<Tick>(const QRectF&)>;
using PanelOf = std::function<std::optional<QRectF>(const PanelRects&)>;
using LevelOf = std::function<double(const PanelRects&)>;

namespace {

const QSize kCanvas(400, 800);
const QColor kBlack(0xFF000000u);
const QColor kWhite(0xFFFFFFFFu);
const QColor kGreen(0xFF00FF00u);

QList<CandleX> wavy(int count) {
    QList<CandleX> out;
    for (int i = 0; i < count; ++i) {
        const double c = 100 + 5 * std::sin(i * 0.3) + 0.1 * i;
        out.append({qint64(i) * 60000, c - 0.2, c + 0.7 + 0.1 * (i % 3), c - 0.6, c});
    }
    return out;
}

QList<CandleX> rising(int count) {
    QList<CandleX> out;
    for (int i = 0; i < count; ++i)
        out.append({qint64(i) * 60000, 100.0 + i, 101.0 + i, 99.0 + i, 100.5 + i});
    return out;
}

// Every true range 2: a constant ATR.
QList<CandleX> steady(int count) {
    QList<CandleX> out;
    for (int i = 0; i < count; ++i)
        out.append({qint64(i) * 60000, 9.0 + i, 10.0 + i, 8.0 + i, 9.0 + i});
    return out;
}

// Two up, one down: a climb whose MACD never settles on one value.
QList<CandleX> zigzag(int count) {
    QList<CandleX> out;
    for (int i = 0; i < count; ++i) {
        const double c = 100 + 2 * i + (i % 2);
        out.append({qint64(i) * 60000, c, c + 1, c - 1, c});
    }
    return out;
}

QList<CandleX> flat(int count) {
    return QList<CandleX>(count, CandleX{0, 5, 5, 5, 5});
}

// Black canvas, candles in the background colour, no grid or price lines; each indicator in a
// colour of its own.
ChartPainterInputs quietInputs(QList<CandleX> candles) {
    ChartPainterInputs in;
    ChartPalette& pal = in.palette;
    pal.bgMain = pal.bgScale = pal.bull = pal.bear = kBlack;
    pal.grid = QColor(0x0FFFFFFFu);
    pal.text2 = kWhite;
    in.candles = std::move(candles);
    in.barWidth = 4;
    in.showGrid = false;
    in.showBidAsk = false;
    in.showCrosshair = false;
    in.smaOn = false;
    in.indicatorOpacity = 1;
    in.smaColor = in.emaColor = in.bbColor = in.vwapColor = kWhite;
    in.tenkanColor = in.kijunColor = in.senkouAColor = in.senkouBColor = kWhite;
    in.rsiColor = in.stochKColor = in.stochDColor = in.macdColor = in.macdSignalColor = kWhite;
    in.atrColor = in.adxColor = in.plusDiColor = in.minusDiColor = in.willRColor = kGreen;
    return in;
}

QImage render(const ChartPainterInputs& in) {
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    ChartPainter(in).paint(painter, QSizeF(kCanvas));
    return image;
}

PaintFrame frameOf(const ChartPainterInputs& in) {
    const std::optional<PaintFrame> fr = ChartPainter(in).layoutFrame(QSizeF(kCanvas));
    if (!fr)
        qFatal("no frame for inputs that have one");
    return *fr;
}

bool inked(const QImage& image, int x, int y) {
    return (image.pixel(x, y) & 0x00FFFFFF) != 0;
}

// The bounding box of every non-black pixel inside `area`.
QRect inkBox(const QImage& image, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (inked(image, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Whole pixels inside the rectangle, away from its antialiased edges.
QRect innerPixels(const QRectF& rect) {
    // Two columns short of the right edge: the axis divider's hairline on that edge is
    // antialiased into the column left of it.
    return QRect(QPoint(int(std::ceil(rect.left())), int(std::ceil(rect.top())) + 1),
                 QPoint(int(std::floor(rect.right())) - 2, int(std::floor(rect.bottom())) - 2));
}

// What a sub-panel's value axis should look like: the box, its divider and exactly these labels.
QImage axisReference(const QRectF& panel, const ChartPalette& pal, const QList<Tick>& ticks) {
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBlack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double left = kCanvas.width() - 64;
    painter.fillRect(QRectF(left, panel.top(), 64, panel.height()), pal.bgScale);
    painter.setPen(QPen(QColor(0x1FFFFFFFu), 0));
    painter.drawLine(QPointF(left, panel.top()), QPointF(left, panel.bottom()));
    QFont font;
    font.setPixelSize(12);
    painter.setFont(font);
    QColor colour = pal.text2;
    colour.setAlpha(115);
    painter.setPen(colour);
    const double lineHeight = QFontMetricsF(font).height();
    for (const Tick& tick : ticks)
        painter.drawText(QRectF(left + 4, tick.y - lineHeight / 2, 58, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tick.label);
    return image;
}

QRect axisPixels(const QRectF& panel) {
    return innerPixels(QRectF(kCanvas.width() - 63, panel.top(), 63, panel.height()));
}

void compareRegion(const QImage& actual, const QImage& expected, const QRect& region) {
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(actual.pixel(x, y), 8, 16)
                                     .arg(expected.pixel(x, y), 8, 16)));
}

double fromBottom(const QRectF& r, double share) {
    return r.bottom() - share * r.height();
}

} // namespace

class TestIndicatorLayers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void smaStartsAtItsPeriod();
    void opacityFadesOverlaysOnly();
    void overlayDrawn_data();
    void overlayDrawn();
    void ichimokuReachesPastTheNewestCandle();
    void axisLabels_data();
    void axisLabels();
    void atrFlatLineLiesOnTheBottomEdge();
    void atrWithoutValuesDrawsNoLine();
    void levelDashes_data();
    void levelDashes();
    void subPanelsIgnoreIndicatorOpacity();
};

void TestIndicatorLayers::initTestCase() {
    // The price panel's frame (visible candles, price range) and the indicator layer come from
    // the painter's core; without them nothing here is painted.
    if (!ChartPainter(quietInputs(wavy(10))).layoutFrame(QSizeF(kCanvas)))
        QSKIP("this build's painter lays out no price panel yet");
}

void TestIndicatorLayers::smaStartsAtItsPeriod() {
    ChartPainterInputs in = quietInputs(wavy(100));
    in.smaOn = true;
    in.smaPeriod = 20;
    in.barWidth = 10;
    in.scroll = 50;
    const PaintFrame fr = frameOf(in);
    QCOMPARE(fr.f, 5);

    const QRect ink = inkBox(render(in), innerPixels(fr.P));
    const double start = fr.xOfIndex(19);
    // The glow's blur may reach a little left of the first point, nothing more.
    QVERIFY2(ink.left() >= start - 16 && ink.left() <= start + 1,
             qPrintable(
                 QStringLiteral("ink from x %1, the SMA starts at %2").arg(ink.left()).arg(start)));
}

void TestIndicatorLayers::opacityFadesOverlaysOnly() {
    // Flat closes: the SMA is a horizontal line at the close; the wicks stand above it.
    QList<CandleX> candles(60, CandleX{0, 1.0, 1.02, 0.98, 1.0});
    ChartPainterInputs in = quietInputs(candles);
    in.palette.bull = kGreen;
    in.smaOn = true;
    in.smaPeriod = 5;
    in.barWidth = 10;
    const PaintFrame fr = frameOf(in);
    const int x = int(fr.xOfIndex(30) + 5); // between two wicks
    const int y = int(std::floor(fr.yOf(1.0)));
    const QPoint wick(int(fr.xOfIndex(30)), int(fr.yOf(1.015)));

    const QImage full = render(in);
    in.indicatorOpacity = 0.5;
    const QImage half = render(in);

    const int fullRed = qRed(full.pixel(x, y));
    const int halfRed = qRed(half.pixel(x, y));
    QVERIFY2(fullRed > 100, qPrintable(QString::number(fullRed)));
    QVERIFY2(std::abs(2 * halfRed - fullRed) <= 4,
             qPrintable(QStringLiteral("%1 at opacity 1, %2 at 0.5").arg(fullRed).arg(halfRed)));
    QVERIFY(inked(full, wick.x(), wick.y()));
    QCOMPARE(half.pixel(wick), full.pixel(wick));
}

// Each overlay against the same chart without it: some inputs must leave no trace at all.
void TestIndicatorLayers::overlayDrawn_data() {
    QTest::addColumn<int>("candles");
    QTest::addColumn<Modify>("turnOn");
    QTest::addColumn<bool>("drawn");

    const Modify vwap = [](ChartPainterInputs& in) { in.vwapOn = true; };
    const Modify ichimoku = [](ChartPainterInputs& in) { in.ichimokuOn = true; };
    auto bands = [](int period) {
        return Modify([=](ChartPainterInputs& in) {
            in.bbOn = true;
            in.bbPeriod = period;
        });
    };
    auto average = [](bool exponential, int period) {
        return Modify([=](ChartPainterInputs& in) {
            (exponential ? in.emaOn : in.smaOn) = true;
            (exponential ? in.emaPeriod : in.smaPeriod) = period;
        });
    };
    QTest::newRow("vwap, one candle") << 1 << vwap << false;
    QTest::newRow("vwap, two candles") << 2 << vwap << true;
    // Not even the caption while there are no more candles than the base period.
    QTest::newRow("ichimoku, 26 candles") << 26 << ichimoku << false;
    QTest::newRow("ichimoku, 27 candles") << 27 << ichimoku << true;
    QTest::newRow("bollinger, period 1") << 60 << bands(1) << false;
    QTest::newRow("bollinger, period 20") << 60 << bands(20) << true;
    QTest::newRow("sma, period 0") << 60 << average(false, 0) << false;
    QTest::newRow("sma, period 20") << 60 << average(false, 20) << true;
    QTest::newRow("ema, period -5") << 60 << average(true, -5) << false;
    QTest::newRow("ema, period 50") << 60 << average(true, 50) << true;
}

void TestIndicatorLayers::overlayDrawn() {
    QFETCH(int, candles);
    QFETCH(Modify, turnOn);
    QFETCH(bool, drawn);
    ChartPainterInputs in = quietInputs(wavy(candles));
    const QImage without = render(in);
    turnOn(in);
    QCOMPARE(render(in) != without, drawn);
}

void TestIndicatorLayers::ichimokuReachesPastTheNewestCandle() {
    ChartPainterInputs in = quietInputs(rising(120));
    in.ichimokuOn = true;
    in.barWidth = 2;
    in.senkouAColor = in.senkouBColor = kBlack; // the cloud alone, beyond the newest candle
    const PaintFrame fr = frameOf(in);
    QCOMPARE(fr.l, 119);
    const QImage image = render(in);

    // The spans and the cloud end 26 slots right of the newest candle.
    const QRect ink = inkBox(image, innerPixels(fr.P));
    const double end = fr.xOfIndex(119 + 26);
    QVERIFY2(std::abs(ink.right() - end) <= 2,
             qPrintable(QStringLiteral("ink to x %1, expected %2").arg(ink.right()).arg(end)));

    // A rising market: span A above span B, so the cloud is green there.
    const IchimokuLines lines = ichimoku(in.candles, 9, 26, 52);
    QVERIFY(lines.senkouA[135] && lines.senkouB[135]);
    QVERIFY(*lines.senkouA[135] > *lines.senkouB[135] + 2);
    const QRgb cloud = image.pixel(int(fr.xOfIndex(135)),
                                   int(fr.yOf((*lines.senkouA[135] + *lines.senkouB[135]) / 2)));
    QVERIFY2(qGreen(cloud) > qRed(cloud) && qGreen(cloud) > qBlue(cloud),
             qPrintable(QString::number(cloud, 16)));

    // Its caption, at the panel's top left.
    QVERIFY(!inkBox(image, QRect(int(fr.P.left()) + 6, int(fr.P.top()) + 22, 60, 12)).isEmpty());
}

void TestIndicatorLayers::axisLabels_data() {
    QTest::addColumn<Modify>("turnOn");
    QTest::addColumn<PanelOf>("panel");
    QTest::addColumn<ExpectTicks>("ticks");

    // 0 and 100 lie on the panel's edges and are never labelled.
    QTest::newRow("rsi") << Modify([](ChartPainterInputs& in) { in.rsiOn = true; })
                         << PanelOf([](const PanelRects& p) { return p.rsi; })
                         << ExpectTicks([](const QRectF& r) {
                                QList<Tick> out;
                                for (int v : {20, 30, 50, 70, 80})
                                    out.append({fromBottom(r, v / 100.0), QString::number(v)});
                                return out;
                            });
    QTest::newRow("stochastic") << Modify([](ChartPainterInputs& in) { in.stochOn = true; })
                                << PanelOf([](const PanelRects& p) { return p.stoch; })
                                << ExpectTicks([](const QRectF& r) {
                                       return QList<Tick>{{fromBottom(r, 0.2), "20"},
                                                          {fromBottom(r, 0.5), "50"},
                                                          {fromBottom(r, 0.8), "80"}};
                                   });
    // 92 % of the height: ADX 100 would lie 8 % below the top.
    QTest::newRow("adx") << Modify([](ChartPainterInputs& in) { in.adxOn = true; })
                         << PanelOf([](const PanelRects& p) { return p.adx; })
                         << ExpectTicks([](const QRectF& r) {
                                return QList<Tick>{{fromBottom(r, 0.75 * 0.92), "75"},
                                                   {fromBottom(r, 0.5 * 0.92), "50"},
                                                   {fromBottom(r, 0.25 * 0.92), "25"}};
                            });
    // 0 at the top, -100 at 92 % of the height.
    QTest::newRow("williams") << Modify([](ChartPainterInputs& in) { in.willROn = true; })
                              << PanelOf([](const PanelRects& p) { return p.willR; })
                              << ExpectTicks([](const QRectF& r) {
                                     const double h = r.height() * 0.92;
                                     return QList<Tick>{{r.top() + 0.2 * h, "-20"},
                                                        {r.top() + 0.5 * h, "-50"},
                                                        {r.top() + 0.8 * h, "-80"}};
                                 });
    // Flat closes: every MACD value 0, widened to +-0.0001, then a fifth of that range (now
    // 0.0002) added on each side; the data fill the middle five sevenths.
    QTest::newRow("macd, one value") << Modify([](ChartPainterInputs& in) {
        in.candles = flat(80);
        in.macdOn = true;
    }) << PanelOf([](const PanelRects& p) { return p.macd; })
                                     << ExpectTicks([](const QRectF& r) {
                                            return QList<Tick>{{fromBottom(r, 6.0 / 7), "0.0001"},
                                                               {fromBottom(r, 1.0 / 7), "-0.0001"},
                                                               {fromBottom(r, 0.5), "0"}};
                                        });
    // A fast period of 1 and a signal of 1: no value at all, the range -1 to 1.
    QTest::newRow("macd, no value") << Modify([](ChartPainterInputs& in) {
        in.macdOn = true;
        in.macdFast = 1;
        in.macdSignal = 1;
    }) << PanelOf([](const PanelRects& p) { return p.macd; })
                                    << ExpectTicks([](const QRectF& r) {
                                           return QList<Tick>{{fromBottom(r, 6.0 / 7), "1.0000"},
                                                              {fromBottom(r, 1.0 / 7), "-1.0000"},
                                                              {fromBottom(r, 0.5), "0"}};
                                       });
    // A steady zigzag climb seen late: MACD stays well above 0, whose tick falls below the panel.
    QTest::newRow("macd, zero off the panel")
        << Modify([](ChartPainterInputs& in) {
               in.candles = zigzag(400);
               in.scroll = 1200;
               in.macdOn = true;
           })
        << PanelOf([](const PanelRects& p) { return p.macd; }) << ExpectTicks([](const QRectF& r) {
               QList<double> closes;
               for (const CandleX& c : zigzag(400))
                   closes.append(c.close);
               const MacdLines lines = macd(closes, 12, 26, 9);
               // In view: 1200 / 4 = 300 to (336 + 1200) / 4.
               double lo = 1e9;
               double hi = -1e9;
               for (int k = 300; k <= 384; ++k) {
                   for (const IndicatorLine* line : {&lines.macd, &lines.signal}) {
                       lo = std::min(lo, *(*line)[k]);
                       hi = std::max(hi, *(*line)[k]);
                   }
               }
               return QList<Tick>{{fromBottom(r, 6.0 / 7), QString::number(hi, 'f', 4)},
                                  {fromBottom(r, 1.0 / 7), QString::number(lo, 'f', 4)}};
           });
    // A constant ATR: the line on the bottom edge, whose tick stays unlabelled.
    QTest::newRow("atr, constant") << Modify([](ChartPainterInputs& in) {
        in.candles = steady(60);
        in.scroll = 100;
        in.atrOn = true;
    }) << PanelOf([](const PanelRects& p) {
        return p.atr;
    }) << ExpectTicks([](const QRectF& r) {
        return QList<Tick>{{fromBottom(r, 0.85), "2.0001"},
                           {fromBottom(r, 0.425), QString::number((2 + (2 + 0.0001)) / 2, 'f', 4)}};
    });
    // No ATR value in view: no labels.
    QTest::newRow("atr, none in view") << Modify([](ChartPainterInputs& in) {
        in.candles = steady(10);
        in.atrOn = true;
    }) << PanelOf([](const PanelRects& p) { return p.atr; })
                                       << ExpectTicks([](const QRectF&) { return QList<Tick>{}; });
}

void TestIndicatorLayers::axisLabels() {
    QFETCH(Modify, turnOn);
    QFETCH(PanelOf, panel);
    QFETCH(ExpectTicks, ticks);
    ChartPainterInputs in = quietInputs(wavy(120));
    turnOn(in);
    const PaintFrame fr = frameOf(in);
    const std::optional<QRectF> rect = panel(fr.panels);
    QVERIFY(rect);
    compareRegion(render(in), axisReference(*rect, in.palette, ticks(*rect)), axisPixels(*rect));
}

void TestIndicatorLayers::atrFlatLineLiesOnTheBottomEdge() {
    ChartPainterInputs in = quietInputs(steady(60));
    in.scroll = 100;
    in.atrOn = true;
    const PaintFrame fr = frameOf(in);
    const QRectF panel = *fr.panels.atr;
    const QImage image = render(in);
    const int x = int(fr.xOfIndex(40));
    const int bottomRow = int(std::ceil(panel.bottom())) - 1;
    QVERIFY2(qGreen(image.pixel(x, bottomRow)) > 60,
             qPrintable(QString::number(image.pixel(x, bottomRow), 16)));
    // Nothing of the line above the glow's reach.
    const QRect above(x - 5, int(panel.top()) + 30, 10, int(panel.height()) - 30 - 12);
    QVERIFY(inkBox(image, above).isEmpty());
}

void TestIndicatorLayers::atrWithoutValuesDrawsNoLine() {
    ChartPainterInputs in = quietInputs(steady(10));
    in.atrOn = true;
    const PaintFrame fr = frameOf(in);
    const QRectF panel = *fr.panels.atr;
    const QImage image = render(in);
    // Below the caption the panel stays empty.
    const QRect body(int(panel.left()) + 1, int(panel.top()) + 24, int(panel.width()) - 2,
                     int(panel.height()) - 26);
    QVERIFY(inkBox(image, body).isEmpty());
}

// Dashes of 4 px with gaps of 3 px from the panel's left edge.
void TestIndicatorLayers::levelDashes_data() {
    QTest::addColumn<Modify>("turnOn");
    QTest::addColumn<LevelOf>("levelY");

    QTest::newRow("adx 25") << Modify([](ChartPainterInputs& in) {
        in.adxOn = true;
    }) << LevelOf([](const PanelRects& p) { return fromBottom(*p.adx, 0.25 * 0.92); });
    QTest::newRow("williams -20") << Modify([](ChartPainterInputs& in) { in.willROn = true; })
                                  << LevelOf([](const PanelRects& p) {
                                         return p.willR->top() + 0.2 * 0.92 * p.willR->height();
                                     });
    QTest::newRow("williams -80") << Modify([](ChartPainterInputs& in) { in.willROn = true; })
                                  << LevelOf([](const PanelRects& p) {
                                         return p.willR->top() + 0.8 * 0.92 * p.willR->height();
                                     });
}

void TestIndicatorLayers::levelDashes() {
    QFETCH(Modify, turnOn);
    QFETCH(LevelOf, levelY);
    // Flat candles: no ADX or Williams %R value, so the dashes are alone in the panel.
    ChartPainterInputs in = quietInputs(flat(60));
    turnOn(in);
    const PaintFrame fr = frameOf(in);
    const int y = int(std::floor(levelY(fr.panels)));
    const QImage image = render(in);
    for (const int x : {1, 2, 8, 9, 15, 22, 302})
        QVERIFY2(inked(image, x, y), qPrintable(QStringLiteral("dash missing at x %1").arg(x)));
    for (const int x : {5, 12, 19, 26, 306})
        QVERIFY2(!inked(image, x, y), qPrintable(QStringLiteral("gap filled at x %1").arg(x)));
}

void TestIndicatorLayers::subPanelsIgnoreIndicatorOpacity() {
    ChartPainterInputs in = quietInputs(wavy(300));
    in.scroll = 300 * 4 - 336;
    in.subPanelFraction = 0.1; // six panels of 80 px
    in.rsiOn = in.stochOn = in.macdOn = in.atrOn = in.adxOn = in.willROn = true;
    in.smaOn = true;
    const PaintFrame fr = frameOf(in);
    const QImage full = render(in);
    in.indicatorOpacity = 0.3;
    const QImage faded = render(in);
    QVERIFY(full != faded); // the SMA in the price panel fades
    const int top = int(std::ceil(fr.P.bottom())) + 1;
    QVERIFY(!inkBox(full, QRect(0, top, kCanvas.width(), 80)).isEmpty());
    compareRegion(faded, full, QRect(0, top, kCanvas.width(), kCanvas.height() - top));
}

BRENVOX_TEST_MAIN(TestIndicatorLayers)

} // namespace indicator_layers_suite

#include "tst_indicator_layers.moc"
