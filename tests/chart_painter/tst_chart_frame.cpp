// The frame layers of the desktop chart painter (background, grid, scales, live price lines,
// crosshair and tooltip), its repaint test, the frame cache and frames of absurd prices.

#include "chart/chart_frame_cache.h"
#include "chart/chart_paint_kit.h"
#include "chart/desktop_chart_painter.h"
#include "support/chart_fixture.h"
#include "support/suite_registry.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>
#include <utility>

namespace chart_frame_suite {

using namespace chart;
using testing::near;
using testing::over;

namespace {

const QColor kBlack(0xFF000000u), kBlue(0xFF0000FFu), kWhite(0xFFFFFFFFu);
// Translucent layers are compared by the colour they give on the black background: 89 of 255 is
// about 35 % blue.
const QColor kGridColor = over(QColor(0, 0, 255, 89), kBlack);
const QColor kTagFill = over(QColor(255, 255, 255, 217), kBlack);

// Eight low candles (1.05, y 190), out of the way of the layers under test.
Candles lowCandles() {
    QList<std::array<double, 4>> ohlc;
    for (int i = 0; i < 8; ++i)
        ohlc.append({1.05, 1.05, 1.05, 1.05});
    return testing::probeCandles(ohlc);
}

// The last close of 1.5 is far from the candles at 1.05, so the live line, at y 100, does not
// touch them.
ChartPaintInputs frame() {
    ChartPaintInputs in = testing::probeInputs(lowCandles());
    in.lastClose = 1.5;
    return in;
}

QImage paintDirect(const DesktopChartPainter& painter, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Clearing it makes images comparable and leaves a
    // translucent background something defined to lie on.
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter.paint(p, QSizeF(size));
    return image;
}

// Sets up its image exactly as paintDirect() does, so any difference between the two results comes
// from the cache.
QImage paintCached(ChartFrameCache& cache, const DesktopChartPainter& painter, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    cache.paint(p, painter, QSizeF(size));
    return image;
}

QImage canvasImage(QSize size, qreal dpr) {
    // The size is in logical pixels and rounded up in device pixels, so no part of the canvas is
    // cut off: 640 x 400 at a ratio of 1.25 gives 800 x 500.
    QImage image(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    // With the ratio set on the image, a painter on it works in logical coordinates, so the same
    // painter code serves each ratio.
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

QImage paintDirectAt(const DesktopChartPainter& painter, QSize size, qreal dpr) {
    QImage image = canvasImage(size, dpr);
    QPainter p(&image);
    painter.paint(p, QSizeF(size));
    return image;
}

QImage paintCachedAt(ChartFrameCache& cache, const DesktopChartPainter& painter, QSize size,
                     qreal dpr) {
    QImage image = canvasImage(size, dpr);
    QPainter p(&image);
    cache.paint(p, painter, QSizeF(size));
    return image;
}

// A quote as the canvas folds it in: the newest candle's close moves to `close` (stretching its
// high or low), the indicators follow, the bid and ask move with it and the newest revision
// counts it.
void applyQuote(ChartPaintInputs& in, double close) {
    DCandle& newest = in.candles.last();
    // The candle changes first because the indicators below are computed from in.candles. Writing
    // through last() detaches a shared list, so a copy of the inputs taken earlier keeps its old
    // candle and can serve as the "before" state.
    newest = newest.copyWith(close, std::max(newest.high, close), std::min(newest.low, close));
    for (QList<IndicatorSeries>* list : {&in.overlaySeries, &in.panelSeries}) {
        for (IndicatorSeries& s : *list)
            s = IndicatorSeries::from(s.config, in.candles);
    }
    in.lastClose = close;
    in.livePrice = close + 0.00002;
    in.ask = in.livePrice + 0.00012;
    // The revisions must be set by the caller, since the optional is dereferenced here. Only the
    // newest counter moves; the history counter would announce a reload.
    ++in.revisions->newest;
}

// Drawings of every kind, trade lines and an alert through and beside the newest candle and the
// live prices, in a view of candles `candleWidth` wide: what a quote repaints reaches into all
// of them, and each must come out as painting the frame at once gives it.
void crowdRoundTheNewest(ChartPaintInputs& in, QSize size, double candleWidth) {
    // The view is set first, because the price span and the places of everything below derive from
    // it. The ask must hold a value.
    in.coords = testing::viewCoords(in.candles, size, int(in.panelSeries.size()), candleWidth, 64,
                                    in.livePrice, *in.ask);
    const ChartCoords& c = in.coords;
    const Candles& k = in.candles;
    const int last = int(k.size()) - 1;
    // Counts back from the newest candle and stops at the first one, so time(25) stays valid in a
    // short history.
    const auto time = [&](int back) { return k[std::max(last - back, 0)].time; };
    // Offsets are shares of the visible price span, so 0.05 is a twentieth of the plot's height
    // whatever the prices are.
    const double bid = in.livePrice, span = c.maxPrice - c.minPrice;
    const auto style = [](const char* id, QRgb color) {
        return DrawingStyle{QString::fromLatin1(id), color, 1.6, false};
    };
    in.drawings.append(std::make_shared<HorizontalLineDrawing>(style("c-h", 0xFFFFD54F), bid));
    // Stands exactly on the newest candle's time, so its whole height lies in the column that a
    // quote repaints.
    in.drawings.append(std::make_shared<VerticalLineDrawing>(style("c-v", 0xFF80CBC4), time(0)));
    in.drawings.append(std::make_shared<TrendlineDrawing>(style("c-t", 0xFF42A5F5), time(12),
                                                          bid - span * 0.2, time(0), bid));
    in.drawings.append(std::make_shared<RectangleDrawing>(
        style("c-r", 0xFF7C5CFF), time(3), bid + span * 0.05, time(0), bid - span * 0.05));
    in.drawings.append(std::make_shared<EllipseDrawing>(style("c-e", 0xFFFF8A65), time(2),
                                                        bid + span * 0.1, time(0), bid));
    in.drawings.append(std::make_shared<FibonacciDrawing>(style("c-f", 0xFF80CBC4), time(25),
                                                          bid - span * 0.3, time(1), bid));
    in.drawings.append(std::make_shared<RayDrawing>(style("c-ray", 0xFFE0E0E0), time(8),
                                                    bid + span * 0.2, time(4), bid + span * 0.1));
    in.drawings.append(std::make_shared<ChannelDrawing>(style("c-ch", 0xFF00D1A7), time(20),
                                                        bid - span * 0.1, time(0), bid, time(10),
                                                        bid + span * 0.05));
    in.drawings.append(std::make_shared<ArrowDrawing>(style("c-a", 0xFFFF5252), time(6),
                                                      bid + span * 0.15, time(0), bid));
    in.drawings.append(std::make_shared<TextLabelDrawing>(
        style("c-l", 0xFF7C5CFF), time(1), bid + span * 0.02, QStringLiteral("Breakout")));
    // Replaces any selection made before, so the marks of a selected drawing also end at the
    // newest candle.
    in.selectedDrawingId = QStringLiteral("c-ch");
    in.tradeLines.append(TradeLine{bid + span * 0.01, TradeLineKind::entryBuy,
                                   TradeLine::entryLabel(true, 1), QStringLiteral("t-9"), false});
    // Has exactly the price of the ask at this moment, so the two lines and their tags lie on top
    // of each other until the next quote moves the ask away.
    in.tradeLines.append(
        TradeLine{*in.ask, TradeLineKind::tp, QStringLiteral("TP"), QStringLiteral("t-9"), false});
    in.alertLines.append(AlertLine{7, bid - span * 0.01, QStringLiteral("BELOW")});
}

// Where the pixels of two images of one size differ, for a failure message.
QString firstDifference(const QImage& a, const QImage& b) {
    // Reading a pixel outside an image is not allowed, so sizes are settled before the loop uses
    // the bounds of the first image for both.
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Scans row by row, so the reported point is the topmost difference and the leftmost
            // in its row. The colours are printed as hexadecimal ARGB.
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first at (%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
        }
    }
    return QString();
}

} // namespace

class TestChartFrame : public QObject {
    Q_OBJECT
private slots:
    void backgroundFillsTheCanvas() {
        const testing::Probe p = testing::renderProbe(frame());
        QVERIFY(near(p.at(300, 20), kBlack));
        // This point is right of the plot and below it, in the corner between the two scales.
        QVERIFY(near(p.at(470, 224), kBlack));
        QCOMPARE(p.image.pixelColor(0, 0).alpha(), 255);
    }

    void gridFollowsTheTicksWhenOn() {
        ChartPaintInputs in = frame();
        in.gridOn = true;
        const testing::Probe p = testing::renderProbe(in);
        // Ticks 1.0 .. 2.0 by 0.2 (y 200, 160 ...); time ticks every 5th candle (x 10, 110).
        QVERIFY(near(p.at(300, 160), kGridColor));
        QVERIFY(near(p.at(300, 120), kGridColor));
        // y 140 is price 1.3, halfway between two ticks, and x 60 further down lies between the
        // time ticks at 10 and 110. They show that lines appear only at ticks.
        QVERIFY(near(p.at(300, 140), kBlack));
        QVERIFY(near(p.at(110, 30), kGridColor));
        QVERIFY(near(p.at(60, 30), kBlack));
        in.gridOn = false;
        QVERIFY(near(testing::renderProbe(in).at(300, 160), kBlack));
    }

    void priceScaleMarksAndLabelsTheTicks() {
        const testing::Probe p = testing::renderProbe(frame());
        // 1.2 lies at y 160. The mark reaches five pixels past the plot's edge, so 402 is on it
        // and 407 is beyond it but still left of the label.
        QVERIFY(near(p.at(402, 160), kBlue)); // tick mark 400 .. 405
        QVERIFY(near(p.at(407, 160), kBlack));
        QVERIFY(p.contains(QRectF(409, 154, 50, 12), kWhite));      // "1.20000"
        QVERIFY(!p.contains(QRectF(409, 134, 50, 12), kWhite, 60)); // no tick at 1.3
        QVERIFY(near(p.at(400, 60), kBlue));                        // the axis line
    }

    // The plot ends at y 200, where the band begins. Candle 0 at x 10 has a mark and x 60 has
    // none, as with the grid.
    void timeScaleMarksTheTicksUnderThePlot() {
        const testing::Probe p = testing::renderProbe(frame());
        QVERIFY(near(p.at(60, 200), kBlue));   // the band's top line
        QVERIFY(near(p.at(10, 202.5), kBlue)); // tick mark at candle 0
        QVERIFY(near(p.at(60, 202.5), kBlack));
        QVERIFY(p.contains(QRectF(0, 207, 30, 13), kWhite));  // its date label
        QVERIFY(p.contains(QRectF(95, 207, 30, 13), kWhite)); // candle 5's time
        // Right of the plot the band stays empty: time labels do not run into the corner under the
        // price scale.
        QVERIFY(near(p.at(470, 212), kBlack));
    }

    void livePriceLinesAndTags() {
        ChartPaintInputs in = frame();
        in.bidAskLine = true;
        in.livePrice = 0; // no live bid: the line sits at the last close, 1.5
        in.ask = 1.75;
        const testing::Probe p = testing::renderProbe(in);
        const QColor bid(0xFF00E676u), ask(0xFFFFB74Du);
        // Dashes start at the left edge, so x 1 falls in the first one (0 to 4) and x 5 in the gap
        // after it (4 to 8). The expected colour is the line's at alpha 140 over black.
        QVERIFY(near(p.at(1, 100), over(QColor(0, 230, 118, 140), kBlack))); // 4 px dashes
        QVERIFY(near(p.at(5, 100), kBlack));                                 // 4 px gaps
        // Past x 400 the tag is filled with the opaque colour, unlike the translucent line that
        // leads to it.
        QVERIFY(near(p.at(403, 100), bid)); // the tag, its price dark on the bright fill
        QVERIFY(p.contains(QRectF(407, 94, 50, 12), kBlack));
        QVERIFY(near(p.at(1, 50), over(QColor(255, 183, 77, 140), kBlack)));
        QVERIFY(near(p.at(403, 50), ask));

        // Without an ask neither line nor tag is drawn for it. The bid does not need the ask and
        // goes only with the setting, as the last check shows.
        in.ask = std::nullopt;
        QVERIFY(near(testing::renderProbe(in).at(403, 50), kBlack));
        in.bidAskLine = false;
        QVERIFY(near(testing::renderProbe(in).at(403, 100), kBlack));
    }

    void crosshairFollowsThePointerAndTheHoveredCandle() {
        ChartPaintInputs in = frame();
        in.crosshair = true;
        // The pointer is deliberately off the centre of the hovered candle, 57 against 50, so the
        // vertical line shows which of the two it follows.
        in.crosshairPosition = QPointF(57, 101.5);
        in.hoverIndex = 2; // centred at 50
        const testing::Probe p = testing::renderProbe(in);
        const QColor line = over(QColor(255, 255, 255, 115), kBlack);
        QVERIFY(near(p.at(50, 1), line, 16)); // vertical dashes at the candle's centre
        // The crosshair's pattern is 4 on and 3 off, unlike the live price lines, so pixel 5 lies
        // in the gap from 4 to 7.
        QVERIFY(near(p.at(50, 5), kBlack));   // 4 px dashes, 3 px gaps
        QVERIFY(near(p.at(57, 1), kBlack));
        QVERIFY(near(p.at(1, 101.5), line, 16)); // horizontal at the pointer's y
        QVERIFY(near(p.at(5, 101.5), kBlack));

        // The price tag on the axis, in the text colour with the figures in the background's.
        const double h = paint::ChartText("1.49250", kBlack, 700, 11).height();
        // The pointer's y of 101.5 reads back as 1 + (200 - 101.5) / 200 = 1.4925, hence the text
        // measured above. The rectangle comes from the paint kit's own function, so the probe
        // moves along if the tag's size changes.
        const QRectF tag = paint::axisTagRect(400, 101.5, h);
        QVERIFY(near(p.at(402, 101.5), kTagFill));
        QVERIFY(p.contains(tag.adjusted(6, 3, -6, -3), kBlack));

        // The time tag hangs below the plot, centred on the candle.
        const QString time = DesktopChartPainter::crosshairTimeText(in.candles[2].time);
        // The 14 is the padding of both sides together, 7 each. The two probes below lie 2 pixels
        // inside and 2 pixels outside the left edge, which pins the width and the centring at
        // once.
        const double w = paint::ChartText(time, kBlack, 700, 11).width() + 14;
        QVERIFY(near(p.at(50 - w / 2 + 2, 204), kTagFill));
        QVERIFY(near(p.at(50 - w / 2 - 2, 204), kBlack));

        // The OHLC tooltip box in the top-left corner.
        QVERIFY(near(p.at(20, 7), over(QColor(0x30, 0x30, 0x30, 235), kBlack), 3));
    }

    // With no candle to snap to, the vertical line stands at the pointer's own x, 57, and whatever
    // needs a candle, the tooltip and the time tag, is left out.
    void crosshairWithoutAHoveredCandle() {
        ChartPaintInputs in = frame();
        in.crosshair = true;
        in.crosshairPosition = QPointF(57, 101.5);
        const testing::Probe p = testing::renderProbe(in);
        QVERIFY(near(p.at(57, 1), over(QColor(255, 255, 255, 115), kBlack), 16));
        QVERIFY(near(p.at(20, 7), kBlack));   // no tooltip
        QVERIFY(near(p.at(57, 204), kBlack)); // no time tag
    }

    void crosshairReachesThePlotEdgesOnly_data() {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<bool>("drawn");
        // Both edges belong to the plot: x 400 and y 200 still draw the crosshair, one pixel
        // further does not.
        QTest::newRow("on the right edge") << QPointF(400, 100.5) << true;
        QTest::newRow("on the bottom edge") << QPointF(200, 200) << true;
        QTest::newRow("a pixel right of the plot") << QPointF(401, 100.5) << false;
        QTest::newRow("a pixel below the plot") << QPointF(200, 201) << false;
    }
    void crosshairReachesThePlotEdgesOnly() {
        QFETCH(QPointF, pointer);
        QFETCH(bool, drawn);
        ChartPaintInputs in = frame();
        in.crosshair = true;
        in.crosshairPosition = pointer;
        const testing::Probe p = testing::renderProbe(in);
        // The price tag tells whether the crosshair was drawn. For a pointer at y 201 the clamp
        // gives 199, so the probe looks where the tag would be if the crosshair were held at the
        // edge.
        const double y = std::min(pointer.y(), 200.0) - 1; // inside the tag, right of its text
        QCOMPARE(near(p.at(468, y), kTagFill, 20), drawn);
        // And nothing at all with the setting off.
        in.crosshair = false;
        QVERIFY(!near(testing::renderProbe(in).at(468, y), kTagFill, 20));
    }

    void tooltipChangeFigure_data() {
        QTest::addColumn<double>("open");
        QTest::addColumn<double>("close");
        QTest::addColumn<QString>("text");
        // 0.0025 / 1.1 is 0.2273 %, shown as 0.23. The percentage is taken from the open, so the
        // fall in the next row divides by 1.1025 and rounds to the same figure.
        QTest::newRow("a rise") << 1.1 << 1.1025 << "+0.00250 (+0.23%)";
        QTest::newRow("a fall") << 1.1025 << 1.1 << "-0.00250 (-0.23%)";
        QTest::newRow("unchanged") << 1.1 << 1.1 << "+0.00000 (+0.00%)";
        // Dividing by an open of 0 has no result, so the percentage is given as zero while the
        // difference itself is still shown.
        QTest::newRow("an open of 0 gives plus zero percent") << 0.0 << 1.1 << "+1.10000 (+0.00%)";
    }
    void tooltipChangeFigure() {
        QFETCH(double, open);
        QFETCH(double, close);
        QFETCH(QString, text);
        QCOMPARE(DesktopChartPainter::changeText(DCandle{0, open, close, open, close}, 5), text);
    }

    void repaintTest_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("repaints");
        // The numbers are the cases of the switch in repaintTest(), and 0 reaches its default. A
        // new row needs a new case, or it tests an unchanged frame.
        QTest::newRow("nothing changed") << 0 << false;
        QTest::newRow("timeframe length alone") << 1 << true;
        QTest::newRow("a trade line's price") << 2 << true;
        QTest::newRow("a trade line's id") << 3 << false;
        QTest::newRow("a ghost handle alone") << 4 << false;
        QTest::newRow("an alert's direction") << 5 << true;
        // For this test a list is the same only if it is the same shared data; equal contents in a
        // new buffer count as a change. That avoids comparing long lists and at worst costs one
        // repaint.
        QTest::newRow("an equal overlay list built anew") << 6 << true;
        QTest::newRow("the pointer") << 7 << true;
        QTest::newRow("another palette object with equal colours") << 8 << true;
        QTest::newRow("the hovered candle") << 9 << true;
        QTest::newRow("the selected drawing") << 10 << true;
        QTest::newRow("the ask") << 11 << true;
        QTest::newRow("the candle list itself") << 12 << true;
        QTest::newRow("the same lists handed on") << 13 << false;
    }
    void repaintTest() {
        QFETCH(int, change);
        QFETCH(bool, repaints);
        ChartPaintInputs base = frame();
        base.tradeLines = {TradeLine{1.5, TradeLineKind::tp, "TP", "t-1", false}};
        base.alertLines = {AlertLine{3, 1.4, "ABOVE"}};
        base.overlaySeries = {IndicatorSeries{}};
        // The copy shares its lists and palette with base, which is what "unchanged" means here.
        // Each case then changes one thing only.
        ChartPaintInputs next = base;
        switch (change) {
        case 1:
            next.tfSeconds = 300;
            break;
        case 2:
            // Writing through the index detaches the list first, so base keeps the old price and
            // the two inputs really differ.
            next.tradeLines[0].price = 1.6;
            break;
        case 3:
            next.tradeLines[0].tradeId = QStringLiteral("t-9");
            break;
        case 4:
            next.ghostHandles = {GhostHandle{"t-1", GhostKind::sl, 1.5, false}};
            break;
        case 5:
            next.alertLines[0].direction = QStringLiteral("BELOW");
            break;
        case 6:
            next.overlaySeries = QList<IndicatorSeries>{IndicatorSeries{}};
            break;
        case 7:
            next.crosshairPosition = QPointF(3, 4);
            break;
        case 8:
            // The colours are equal but the object is new, so this row shows that palettes are
            // compared by pointer.
            next.palette = std::make_shared<DesktopChartPalette>(*base.palette);
            break;
        case 9:
            next.hoverIndex = 1;
            break;
        case 10:
            next.selectedDrawingId = QStringLiteral("d");
            break;
        case 11:
            next.ask = 1.7;
            break;
        case 12:
            next.candles = lowCandles();
            break;
        case 13:
            // Assigning a list shares its data again, so handing the same lists on is not taken
            // for a change. This is the counterpart to the two rows with rebuilt lists.
            next.candles = base.candles;
            next.drawings = base.drawings;
            break;
        default:
            break;
        }
        // The new painter is asked about the old one, in the order in which a canvas would replace
        // its painter.
        QCOMPARE(DesktopChartPainter(next).shouldRepaint(DesktopChartPainter(base)), repaints);
    }

    void frameCacheRepaintsOnlyTheCrosshairWhileThePointerMoves() {
        const QSize size(640, 400);
        ChartPaintInputs in = testing::sampleChartInputs(true, size);
        ChartFrameCache cache;
        // The first paint has nothing to reuse. It fills the cache, which the next step then draws
        // from.
        paintCached(cache, DesktopChartPainter(in), size);
        QVERIFY(!cache.lastPaintWasCached());

        // Only the pointer and the hovered candle change, and both belong to the crosshair, which
        // lies above the kept image.
        in.crosshairPosition = QPointF(200, 120);
        in.hoverIndex = in.coords.firstIndex + 20;
        const DesktopChartPainter moved(in);
        const QImage cached = paintCached(cache, moved, size);
        QVERIFY(cache.lastPaintWasCached());
        // Being served from the cache is only half the claim: the picture must also equal one
        // painted without it.
        QCOMPARE(cached, paintDirect(moved, size));

        // Lists rebuilt with equal contents still match the kept image.
        ChartPaintInputs rebuilt = in;
        // Copying through iterators makes new buffers with the same contents. The repaint test
        // calls such lists changed, but the cache compares further and still keeps its image.
        rebuilt.overlaySeries =
            QList<IndicatorSeries>(in.overlaySeries.cbegin(), in.overlaySeries.cend());
        rebuilt.candles = Candles(in.candles.cbegin(), in.candles.cend());
        paintCached(cache, DesktopChartPainter(rebuilt), size);
        QVERIFY(cache.lastPaintWasCached());
    }

    void frameCacheRepaintsWhatLiesBelowTheCrosshair_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("a ghost handle") << 0;
        QTest::newRow("the live price") << 1;
        QTest::newRow("a selection") << 2;
        QTest::newRow("the canvas size") << 3;
    }
    // Each change touches something beneath the crosshair, so the kept image must not be shown as
    // it is. The sample has to contain a ghost handle and a selected trade, otherwise clearing
    // them would change nothing.
    void frameCacheRepaintsWhatLiesBelowTheCrosshair() {
        QFETCH(int, change);
        QSize size(640, 400);
        ChartPaintInputs in = testing::sampleChartInputs(false, size);
        ChartFrameCache cache;
        paintCached(cache, DesktopChartPainter(in), size);
        switch (change) {
        case 0:
            in.ghostHandles.clear();
            break;
        case 1:
            in.livePrice += 0.0001;
            break;
        case 2:
            in.selectedTradeId.reset();
            break;
        case 3:
            // The inputs stay as they are and only the canvas shrinks, so the size has to be part
            // of what the cache compares.
            size = QSize(600, 400);
            break;
        }
        const DesktopChartPainter next(in);
        const QImage cached = paintCached(cache, next, size);
        QVERIFY(!cache.lastPaintWasCached());
        QCOMPARE(cached, paintDirect(next, size));
    }

    // Frame images outlive what they showed: a reset cache and a new cache of the same size
    // paint into images that held another chart, and nothing of it may show, not even through
    // a translucent background.
    void reusedFrameImagesShowNothingOfTheirPast() {
        const QSize size(640, 400);
        const ChartPaintInputs light = testing::sampleChartInputs(false, size);
        ChartPaintInputs dark = testing::sampleChartInputs(true, size);
        // The palette is copied before its background is made half transparent, so the one the
        // sample came with is not altered.
        auto palette = std::make_shared<DesktopChartPalette>(dark.colors());
        palette->bg.setAlpha(128);
        dark.palette = palette;
        // Revisions are needed for the quote at the end: without them the cache cannot tell a
        // quote from a reload and would paint the whole frame.
        dark.revisions = ChartDataRevisions{1, 1};
        {
            ChartFrameCache cache;
            paintCached(cache, DesktopChartPainter(light), size);
            cache.clear();
            const DesktopChartPainter next(dark);
            QCOMPARE(paintCached(cache, next, size), paintDirect(next, size));
            // The light frame is painted last, so the images hold it when this cache goes out of
            // scope. The next cache asks for images of the same size, and light pixels would shine
            // through its translucent background.
            paintCached(cache, DesktopChartPainter(light), size);
        }
        ChartFrameCache taken;
        const DesktopChartPainter first(dark);
        QCOMPARE(paintCached(taken, first, size), paintDirect(first, size));
        // A quote brings the kept layers in: they too start clean.
        const DCandle newest = dark.candles.last();
        // The middle of the newest candle's range lies inside the view and leaves high and low as
        // they are, so the frame stays one that a quote can update.
        applyQuote(dark, (newest.low + newest.high) / 2);
        const DesktopChartPainter quoted(dark);
        QCOMPARE(paintCached(taken, quoted, size), paintDirect(quoted, size));
        QCOMPARE(taken.lastReuse(), ChartFrameCache::Reuse::partial);
    }

    // A quote repaints only the parts of the kept frame it moves, and the result is the frame
    // painted at once, pixel for pixel, whatever else the frame shows.
    void quoteFramesEqualPaintingAtOnce_data() {
        QTest::addColumn<int>("theme"); // dark, light, dark on a translucent background
        QTest::addColumn<int>("chartType");
        QTest::addColumn<bool>("crosshair");
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<bool>("panels");
        QTest::addColumn<bool>("selections");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<double>("crowd"); // candle width of a view crowded round the newest
        QTest::addColumn<bool>("liveLines");
        // The chart type travels through the table as an int and is cast back in the test.
        const int candles = int(ChartType::candles);
        QTest::newRow("dark, panels, drawing and trade selected")
            << 0 << candles << false << false << true << true << qreal(1) << 0.0 << true;
        QTest::newRow("light, nothing selected")
            << 1 << candles << false << false << true << false << qreal(1) << 0.0 << true;
        QTest::newRow("crosshair over the newest candle")
            << 0 << candles << true << false << true << true << qreal(1) << 0.0 << true;
        QTest::newRow("a drawing being dragged")
            << 0 << candles << true << true << true << true << qreal(1) << 0.0 << true;
        QTest::newRow("no panels")
            << 0 << candles << false << false << false << true << qreal(1) << 0.0 << true;
        QTest::newRow("line") << 0 << int(ChartType::line) << false << false << true << true
                              << qreal(1) << 0.0 << true;
        QTest::newRow("area") << 1 << int(ChartType::area) << true << false << true << true
                              << qreal(1) << 0.0 << true;
        QTest::newRow("heikin ashi") << 0 << int(ChartType::heikinAshi) << false << false << true
                                     << true << qreal(1) << 0.0 << true;
        QTest::newRow("device pixel ratio 2")
            << 0 << candles << true << true << true << true << qreal(2) << 0.0 << true;
        QTest::newRow("translucent background")
            << 2 << candles << true << false << true << true << qreal(1) << 0.0 << true;
        // At 1.25 most logical pixel edges fall inside a device pixel, so regions given in logical
        // pixels do not line up with the pixels of the image.
        QTest::newRow("device pixel ratio 1.25") << 1 << int(ChartType::area) << false << false
                                                 << true << true << qreal(1.25) << 0.0 << true;
        QTest::newRow("drawings and lines crowded round the newest candle")
            << 0 << candles << true << false << true << true << qreal(1) << 8.0 << true;
        QTest::newRow("crowded, wide candles, device pixel ratio 1.25")
            << 1 << candles << false << true << false << true << qreal(1.25) << 30.0 << true;
        QTest::newRow("crowded line, narrow candles") << 0 << int(ChartType::line) << false << false
                                                      << true << false << qreal(1) << 2.0 << true;
        // Without panels the column is brought up to date in the kept lower layers, part by part.
        QTest::newRow("crowded without panels")
            << 0 << candles << false << false << false << true << qreal(1) << 8.0 << true;
        QTest::newRow("crowded without panels, translucent, device pixel ratio 2")
            << 2 << candles << true << true << false << true << qreal(2) << 12.0 << true;
        QTest::newRow("crowded area without panels") << 0 << int(ChartType::area) << false << false
                                                     << false << true << qreal(1) << 6.0 << true;
        QTest::newRow("without the live price lines")
            << 0 << candles << false << false << false << true << qreal(1) << 0.0 << false;
    }
    void quoteFramesEqualPaintingAtOnce() {
        QFETCH(int, theme);
        QFETCH(int, chartType);
        QFETCH(bool, crosshair);
        QFETCH(bool, dragging);
        QFETCH(bool, panels);
        QFETCH(bool, selections);
        QFETCH(qreal, dpr);
        QFETCH(double, crowd);
        QFETCH(bool, liveLines);
        const QSize size(640, 400);
        ChartPaintInputs in = testing::sampleChartInputs(theme != 1, size);
        if (theme == 2) {
            auto palette = std::make_shared<DesktopChartPalette>(in.colors());
            palette->bg.setAlpha(128);
            in.palette = palette;
        }
        in.chartType = ChartType(chartType);
        in.revisions = ChartDataRevisions{1, 1};
        if (!panels) {
            in.panelSeries.clear();
            // Without panels the plot gets their height too, so the view has to be worked out
            // again; the old coordinates would leave the space empty.
            in.coords = testing::viewCoords(in.candles, size, 0, 8, 64, in.livePrice, *in.ask);
        }
        if (!selections) {
            // Ghost handles go together with the selections, so this variant shows no selection
            // marks at all.
            in.selectedDrawingId.reset();
            in.selectedTradeId.reset();
            in.ghostHandles.clear();
        }
        if (dragging) {
            // The dragged drawing is shown as its moved copy, over the newest candles.
            const ChartCoords& c = in.coords;
            const int last = int(in.candles.size()) - 1;
            // Slot 2 of the sample's drawings is replaced by a line over the last seven candles,
            // from 0.3 to 0.6 of the plot's height. It crosses the column of the newest candle, so
            // a quote has to repaint a part of it. Its id matches the selection set below.
            in.drawings[2] = std::make_shared<TrendlineDrawing>(
                DrawingStyle{QStringLiteral("tr-1"), 0xFF42A5F5, 1.6, false},
                in.candles[last - 6].time, c.yToPrice(c.plotHeight() * 0.3), in.candles[last].time,
                c.yToPrice(c.plotHeight() * 0.6));
            in.selectedDrawingId = QStringLiteral("tr-1");
        }
        // Comes after the panels were removed, because the crowded view counts the panels that are
        // left. It also replaces the coordinates and the selection, so nothing before this point
        // may rely on them later.
        if (crowd > 0)
            crowdRoundTheNewest(in, size, crowd);
        in.bidAskLine = liveLines;
        // Copied before the first quote, so the range used below stays that of the original candle
        // while in.candles changes.
        const DCandle newest = in.candles.constLast();
        if (crosshair) {
            in.hoverIndex = int(in.candles.size()) - 1;
            // Uses the final coordinates: a crowded view has moved the candles since the sample
            // was made.
            in.crosshairPosition =
                QPointF(in.coords.candleCenterX(*in.hoverIndex), in.coords.plotHeight() / 2);
        }
        ChartFrameCache cache;
        // A canvas that keeps its pixels, as a window does, and gets only what the cache says a
        // quote changed painted again.
        QImage window = paintCachedAt(cache, DesktopChartPainter(in), size, dpr);
        QCOMPARE(cache.lastReuse(), ChartFrameCache::Reuse::none);

        // Quotes inside the view's price range: up to the high, down to the low, back.
        const double range = newest.high - newest.low;
        // The four closes lie between the low and the high, so the candle never stretches and the
        // view stays valid. The second 0.5 repeats the same price: only the revision differs, and
        // the cache must still treat it as a quote.
        for (const double f : {1.0, 0.0, 0.5, 0.5}) {
            applyQuote(in, newest.low + range * f);
            const DesktopChartPainter painter(in);
            // Asked before painting, while the cache still holds the previous frame, because the
            // region describes the way from that frame to this one.
            const std::optional<QRegion> damage = cache.damageFor(painter, QSizeF(size), dpr);
            QVERIFY(damage);
            // Grown by a pixel all round, as the chart canvas asks its window to repaint it, so
            // a device pixel ratio that is not whole rounds none of it away.
            QRegion grown;
            // The rectangles are in logical pixels. At 1.25 an edge at x 101 is 126.25 device
            // pixels, and a clip rounded the wrong way would leave a strip of the old frame
            // standing.
            for (const QRect& r : *damage)
                grown += r.adjusted(-1, -1, 1, 1);
            {
                QPainter p(&window);
                // Outside the clip the window keeps its old pixels. If the reported region were
                // too small, stale pixels would remain there and the comparison below would find
                // them.
                p.setClipRegion(grown);
                // A window clears what it repaints under a translucent background.
                p.setCompositionMode(QPainter::CompositionMode_Source);
                // In Source mode the transparent fill replaces the pixels. Drawn in the normal
                // mode it would change nothing, and a translucent background would grow denser
                // with each quote.
                p.fillRect(grown.boundingRect(), Qt::transparent);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                cache.paint(p, painter, QSizeF(size));
            }
            // Partial reuse shows that the frame was updated and not simply painted afresh, which
            // would pass the pixel comparison as well.
            QCOMPARE(cache.lastReuse(), ChartFrameCache::Reuse::partial);
            const QImage direct = paintDirectAt(painter, size, dpr);
            QVERIFY2(window == direct, qPrintable(firstDifference(window, direct)));
            // The kept frame itself is the whole new frame.
            const QImage cached = paintCachedAt(cache, painter, size, dpr);
            QCOMPARE(cache.lastReuse(), ChartFrameCache::Reuse::full);
            QVERIFY2(cached == direct, qPrintable(firstDifference(cached, direct)));
        }
    }

    // A drag, an edit or a change of selection repaints only where the drawings were and are;
    // every frame comes out as painting it at once, with the layers under the live prices kept
    // from a quote before or not.
    void drawingChangesEqualPaintingAtOnce_data() {
        // After a quote the cache has also kept the layers beneath the live prices, which takes
        // the next drawing change along another path than a fresh frame does.
        QTest::addColumn<bool>("quoteFirst");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<double>("crowd");
        QTest::newRow("fresh frame") << false << qreal(1) << 0.0;
        QTest::newRow("after a quote") << true << qreal(1) << 0.0;
        QTest::newRow("after a quote, device pixel ratio 1.25") << true << qreal(1.25) << 0.0;
        QTest::newRow("crowded round the newest candle, device pixel ratio 2")
            << true << qreal(2) << 8.0;
        QTest::newRow("crowded round the newest candle") << true << qreal(1) << 8.0;
    }
    void drawingChangesEqualPaintingAtOnce() {
        QFETCH(bool, quoteFirst);
        QFETCH(qreal, dpr);
        QFETCH(double, crowd);
        const QSize size(640, 400);
        ChartPaintInputs in = testing::sampleChartInputs(true, size);
        in.revisions = ChartDataRevisions{1, 1};
        if (crowd > 0)
            crowdRoundTheNewest(in, size, crowd);
        in.hoverIndex = int(in.candles.size()) - 3;
        // The crosshair stands on the third candle from the end and does not move, so the drawings
        // are the only difference between the steps.
        in.crosshairPosition = QPointF(in.coords.candleCenterX(*in.hoverIndex), 120);
        ChartFrameCache cache;
        paintCachedAt(cache, DesktopChartPainter(in), size, dpr);
        if (quoteFirst) {
            // A quote at the low stays within the newest candle's range. The check after it makes
            // sure the cache is in the state this variant is about.
            applyQuote(in, in.candles.constLast().low);
            paintCachedAt(cache, DesktopChartPainter(in), size, dpr);
            QCOMPARE(cache.lastReuse(), ChartFrameCache::Reuse::partial);
        }
        const ChartCoords& c = in.coords;
        const int last = int(in.candles.size()) - 1;
        // Takes the two ends as shares of the plot's height, counted from the top, and turns them
        // into prices. The times are fixed, so a drag only tilts and shifts the line within the
        // view.
        const auto dragged = [&](double from, double to) {
            return std::make_shared<TrendlineDrawing>(
                DrawingStyle{QStringLiteral("tr-drag"), 0xFF42A5F5, 1.6, false},
                in.candles[last - 30].time, c.yToPrice(c.plotHeight() * from),
                in.candles[last - 2].time, c.yToPrice(c.plotHeight() * to));
        };
        const QString firstId = in.drawings.constFirst()->id();
        // Each step changes the drawings alone: a drag in three moves (the last one over the
        // newest candles and the live prices), another drawing selected, a drawing recoloured,
        // the selection dropped.
        for (int step = 0; step < 6; ++step) {
            switch (step) {
            case 0:
                // Changes the drawing and the selection in one step, as the start of a drag does:
                // the region must cover the old drawing as well as the new one with its marks.
                in.drawings[2] = dragged(0.3, 0.6);
                in.selectedDrawingId = QStringLiteral("tr-drag");
                break;
            case 1:
                in.drawings[2] = dragged(0.35, 0.7);
                break;
            case 2:
                in.drawings[2] = dragged(0.1, 0.9);
                break;
            case 3:
                // Moves the selection without changing a drawing: one loses its marks and another
                // gains them, so both places need painting.
                in.selectedDrawingId = firstId;
                break;
            case 4:
                // The list holds shared pointers, so the slot gets a recoloured copy. Inputs
                // copied earlier still point to the drawing with its old colour.
                in.drawings[0] = in.drawings[0]->copyWith(DrawingChanges{.color = 0xFFFF5252});
                break;
            default:
                in.selectedDrawingId.reset();
                break;
            }
            const DesktopChartPainter painter(in);
            const std::optional<QRegion> damage = cache.damageFor(painter, QSizeF(size), dpr);
            QVERIFY(damage);
            // An empty region would mean that nothing changed, and the window would go on showing
            // the old drawing.
            QVERIFY(!damage->isEmpty());
            const QImage cached = paintCachedAt(cache, painter, size, dpr);
            QCOMPARE(cache.lastReuse(), ChartFrameCache::Reuse::partial);
            const QImage direct = paintDirectAt(painter, size, dpr);
            // The message starts with the step, since one table row runs through all six.
            QVERIFY2(cached == direct,
                     qPrintable(QString::number(step) + u' ' + firstDifference(cached, direct)));
        }
        // Another drawing added is painted whole.
        in.drawings.append(dragged(0.2, 0.4));
        paintCachedAt(cache, DesktopChartPainter(in), size, dpr);
        QCOMPARE(cache.lastReuse(), ChartFrameCache::Reuse::none);
    }

    // What a quote repaints stays a small part of the frame, and a frame that differs in
    // anything else is painted whole.
    void quoteDamageIsLocal() {
        const QSize size(1280, 720);
        ChartPaintInputs before = testing::sampleChartInputs(true, size);
        before.revisions = ChartDataRevisions{1, 1};
        // The copy shares its lists with before until applyQuote() writes to them. From then on
        // the two hold the frames on either side of the quote.
        ChartPaintInputs after = before;
        applyQuote(after, before.candles.constLast().low);
        const QRegion damage =
            ChartFrameCache::quoteDamage(before, after, after.coords, QSizeF(size));
        // The rectangles of a QRegion do not overlap, so their areas may simply be added. The
        // limit is half of 1280 x 720, that is 460800 pixels.
        qint64 area = 0;
        for (const QRect& r : damage)
            area += qint64(r.width()) * r.height();
        QVERIFY2(area < qint64(size.width()) * size.height() / 2,
                 qPrintable(QString::number(area)));

        // Of the newest candle's column only the rows its candle and the overlays' last values
        // reached or reach; a Heikin-Ashi bar, which the whole history moves, takes all of it.
        const ChartCoords& c = after.coords;
        const qsizetype last = after.candles.size() - 1;
        const int x = int(c.candleCenterX(int(last)));
        // Collects the rows that the last three candles and the overlay values at them cover,
        // before and after the quote. The region may reach these rows, and a row clearly beyond
        // them serves as the counter-check.
        double top = c.priceToY(after.candles[last].high), bottom = top;
        for (const ChartPaintInputs* in : {&before, &after}) {
            for (qsizetype i = last - 2; i <= last; ++i) {
                const DCandle& k = in->candles[i];
                for (const double price : {k.high, k.low})
                    top = std::min(top, c.priceToY(price)),
                    bottom = std::max(bottom, c.priceToY(price));
                for (const IndicatorSeries& s : in->overlaySeries) {
                    for (const IndicatorValues* v :
                         {&s.mainValues, &s.secondValues, &s.thirdValues}) {
                        // Kinds with fewer lines have empty lists, so the size is tested before
                        // the index is used, and a gap is skipped.
                        if (i < v->size() && v->at(i)) {
                            top = std::min(top, c.priceToY(*v->at(i)));
                            bottom = std::max(bottom, c.priceToY(*v->at(i)));
                        }
                    }
                }
            }
        }
        // Takes row 20 if the covered rows begin below 40, otherwise a row 20 pixels under them.
        // Either way the gap is wide enough for stroke widths and rounding.
        const int outside = top > 40 ? 20 : int(bottom) + 20;
        QVERIFY(outside < c.plotRect().bottom() - 1);
        // A live price line is repainted along its whole row. If it ran within 12 pixels of the
        // chosen row, that row would be in the region for another reason and the check would say
        // nothing, so the test first makes sure it does not.
        const auto liveRows = [&](const ChartPaintInputs& in) {
            for (const double price : {in.livePrice, *in.ask}) {
                if (std::abs(c.priceToY(price) - outside) < 12)
                    return true;
            }
            return false;
        };
        QVERIFY(!liveRows(before) && !liveRows(after));
        QVERIFY(damage.contains(QPoint(x, int((top + bottom) / 2))));
        QVERIFY(!damage.contains(QPoint(x, outside)));
        ChartPaintInputs beforeAshi = before, afterAshi = after;
        beforeAshi.chartType = afterAshi.chartType = ChartType::heikinAshi;
        // The same point that was outside the region for plain candles must lie inside it for
        // Heikin-Ashi bars.
        QVERIFY(ChartFrameCache::quoteDamage(beforeAshi, afterAshi, c, QSizeF(size))
                    .contains(QPoint(x, outside)));

        ChartFrameCache cache;
        paintCached(cache, DesktopChartPainter(before), size);
        ChartPaintInputs reloaded = after;
        // The history counter stands for a change anywhere in the list, so the frame may not be
        // patched, even though the newest candle changed as in a quote.
        ++reloaded.revisions->history;
        const QImage image = paintCached(cache, DesktopChartPainter(reloaded), size);
        QCOMPARE(cache.lastReuse(), ChartFrameCache::Reuse::none);
        QCOMPARE(image, paintDirect(DesktopChartPainter(reloaded), size));

        // A panel at the scale it had changes in the newest candles' column alone; one that
        // rescaled (MACD, when the newest value becomes its largest) over its whole row.
        const QRectF rsi = indicatorPanelRect(c, 0), macd = indicatorPanelRect(c, 1);
        // Lies 40 pixels into the plot, far from the newest column. A panel repainted over its
        // whole row reaches this point, one repainted in the column does not.
        const int farLeft = int(c.plotRect().left()) + 40;
        QVERIFY(damage.contains(QPoint(x, int(rsi.center().y()))));
        QVERIFY(!damage.contains(QPoint(farLeft, int(rsi.center().y()))));
        // Written as an equivalence, so it holds whether or not this quote makes the MACD panel
        // rescale: the far point is left alone exactly if the scale stayed the same.
        QCOMPARE(panelScales(before, c)[1] == panelScales(after, c)[1],
                 !damage.contains(QPoint(farLeft, int(macd.center().y()))));
        ChartPaintInputs plunged = before;
        // A fall of forty times the candle's own range forces a new extreme into the MACD, so here
        // the rescaling is certain. The next check confirms it before the region is examined.
        applyQuote(plunged, before.candles.constLast().low - 40 * (before.candles.constLast().high -
                                                                   before.candles.constLast().low));
        QVERIFY(!(panelScales(before, c)[1] == panelScales(plunged, c)[1]));
        const QRegion rescaled = ChartFrameCache::quoteDamage(before, plunged, c, QSizeF(size));
        QVERIFY(rescaled.contains(QPoint(farLeft, int(macd.center().y()))));
        // One panel's new scale must not drag the other along: the RSI row is still repainted in
        // the column alone.
        QVERIFY(!rescaled.contains(QPoint(farLeft, int(rsi.center().y()))));
        // Checks by painting what the regions claimed, once with a small move and once with a
        // rescaled panel, each from a new cache that holds the frame before the quote.
        for (const ChartPaintInputs* quoted : {&after, &plunged}) {
            ChartFrameCache panelsCache;
            paintCached(panelsCache, DesktopChartPainter(before), size);
            const QImage image = paintCached(panelsCache, DesktopChartPainter(*quoted), size);
            QCOMPARE(panelsCache.lastReuse(), ChartFrameCache::Reuse::partial);
            QCOMPARE(image, paintDirect(DesktopChartPainter(*quoted), size));
        }

        // The damage worked out for one quote is not taken for the next one painted.
        ChartFrameCache asked;
        paintCached(asked, DesktopChartPainter(before), size);
        // Asks for one quote's region but does not paint it. The cache still holds the frame
        // before, while the next paint brings a later quote, so the region has to be worked out
        // again from what is really kept.
        QVERIFY(asked.damageFor(DesktopChartPainter(after), QSizeF(size), 1));
        ChartPaintInputs next = after;
        applyQuote(next, before.candles.constLast().high);
        const QImage nextImage = paintCached(asked, DesktopChartPainter(next), size);
        QCOMPARE(asked.lastReuse(), ChartFrameCache::Reuse::partial);
        QCOMPARE(nextImage, paintDirect(DesktopChartPainter(next), size));

        // The same quote without revisions cannot be told from a reload: painted whole.
        ChartFrameCache listCache;
        ChartPaintInputs plain = before;
        // Without counters the lists themselves are all the cache has to compare, and a changed
        // candle list could be anything.
        plain.revisions.reset();
        paintCached(listCache, DesktopChartPainter(plain), size);
        plain.candles = after.candles;
        plain.livePrice = after.livePrice;
        paintCached(listCache, DesktopChartPainter(plain), size);
        QCOMPARE(listCache.lastReuse(), ChartFrameCache::Reuse::none);
    }

    // With revisions the cache holds none of the data lists, so the owner's next live tick
    // changes its candles in place instead of copying them.
    void cacheKeepsNoCandlesWithRevisions() {
        const QSize size(640, 400);
        ChartPaintInputs in = testing::sampleChartInputs(true, size);
        in.revisions = ChartDataRevisions{1, 1};
        // Takes the list out of the inputs and leaves an empty one there, so that in holds no
        // share of it during the check below.
        Candles candles = std::exchange(in.candles, {});
        ChartFrameCache cache;
        {
            // The scope ends the life of these inputs and of the painter made from them. After it,
            // a remaining share of the list could only be held by the cache.
            ChartPaintInputs frameInputs = in;
            frameInputs.candles = candles;
            paintCached(cache, DesktopChartPainter(frameInputs), size);
        }
        const DCandle* data = candles.constData();
        // Writing through last() copies the whole list if someone else still shares it. The
        // buffer's address staying the same therefore shows that the cache let go; constData() is
        // used because it never detaches.
        candles.last().close += 0.0001;
        QCOMPARE(candles.constData(), data);
    }

    // The rubber band follows the pointer, so while an anchor is pending a pointer move changes
    // more than the crosshair. The same move that is served from the cache elsewhere has to paint
    // the frame here.
    void rubberBandBypassesTheCache() {
        const QSize size(640, 400);
        ChartPaintInputs in = testing::sampleChartInputs(true, size);
        in.pendingAnchor = QPointF(100, 100);
        ChartFrameCache cache;
        paintCached(cache, DesktopChartPainter(in), size);
        in.crosshairPosition = QPointF(300, 200);
        const DesktopChartPainter moved(in);
        const QImage image = paintCached(cache, moved, size);
        QVERIFY(!cache.lastPaintWasCached());
        QCOMPARE(image, paintDirect(moved, size));
    }

    // Frames of absurd prices finish and keep their background; the sanitisers watch for
    // overflowing conversions on the way.
    void absurdPricesStillPaint_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("flat at 1e16, equal range ends") << 0;
        QTest::newRow("1e16 with a range of 4") << 1;
        QTest::newRow("a range of 0 to 1e308") << 2;
        QTest::newRow("infinite and missing prices") << 3;
        QTest::newRow("drawings and lines far outside the view") << 4;
        QTest::newRow("drawings of absurd stroke widths") << 5;
    }
    void absurdPricesStillPaint() {
        QFETCH(int, kind);
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        ChartPaintInputs in = testing::sampleChartInputs(true, QSize(640, 400));
        in.crosshairPosition = QPointF(100, 100);
        // Points at a candle inside the view, so the tooltip and the time tag are formatted with
        // the extreme values too.
        in.hoverIndex = in.coords.firstIndex + 3;
        switch (kind) {
        case 0:
            for (DCandle& c : in.candles)
                c = DCandle{c.time, 1e16, 1e16, 1e16, 1e16};
            // With both ends of the range equal, the span that prices are divided by is 0.
            in.coords.minPrice = in.coords.maxPrice = 1e16;
            break;
        case 1:
            for (DCandle& c : in.candles)
                c = DCandle{c.time, 1e16, 1e16 + 2, 1e16 - 2, 1e16};
            in.coords.minPrice = 1e16 - 2;
            in.coords.maxPrice = 1e16 + 2;
            break;
        case 2:
            in.candles.last().high = 1e308;
            in.coords.minPrice = 0;
            // 1e308 is close to the largest double, about 1.8e308, so merely doubling it gives
            // infinity.
            in.coords.maxPrice = 1e308;
            in.livePrice = 1e308;
            break;
        case 3:
            // The odd values stand a few candles into the view, so they are actually drawn. NaN
            // makes each ordering comparison false, so it can slip through a minimum or a clamp
            // that would catch infinity.
            in.candles[in.coords.firstIndex + 2].high = inf;
            in.candles[in.coords.firstIndex + 3].low = -inf;
            in.candles[in.coords.firstIndex + 4].close = nan;
            // These entries do have a value, it is just not finite. They are not gaps, so a test
            // for presence alone lets them through to the drawing code.
            in.overlaySeries[0].mainValues[in.coords.firstIndex + 5] = inf;
            in.panelSeries[0].mainValues[in.coords.firstIndex + 6] = nan;
            in.ask = inf;
            break;
        case 4: {
            const DrawingStyle s{QStringLiteral("far"), 0xFFFFD54F, 1.4, false};
            const qint64 t0 = in.candles[in.coords.firstIndex].time;
            const qint64 t1 = in.candles.last().time;
            // Prices this large map to pixel positions far beyond the range of an int, and
            // converting such a double to an int is undefined. Squares, as an ellipse may need,
            // already overflow at 1e200.
            in.drawings = {std::make_shared<TrendlineDrawing>(s, t0, 1.08, t1, 1e300),
                           std::make_shared<RectangleDrawing>(s, t0, -1e300, t1, 1e300),
                           std::make_shared<EllipseDrawing>(s, t0, -1e200, t1, 1e200),
                           std::make_shared<ChannelDrawing>(s, t0, 1.08, t1, 1e250, t0, -1e250),
                           std::make_shared<RayDrawing>(s, t0, 1e300, t1, -1e300),
                           std::make_shared<FibonacciDrawing>(s, t0, -1e300, t1, 1e300)};
            in.tradeLines.append(TradeLine{1e300, TradeLineKind::tp, "TP", "x", false});
            in.alertLines.append(AlertLine{1, -1e300, "BELOW"});
            in.ghostHandles.append(GhostHandle{"x", GhostKind::sl, inf, true});
            break;
        }
        case 5: {
            const qint64 t0 = in.candles[in.coords.firstIndex].time;
            const qint64 t1 = in.candles.last().time;
            // Covers a huge, an infinite, a missing, a negative and a zero width, and finally 30,
            // which is thick but ordinary. Each goes through shapes that are stroked differently:
            // a line, a curve, a box and two full-length lines.
            for (const double w : {1e9, inf, nan, -3.0, 0.0, 30.0}) {
                const DrawingStyle s{QStringLiteral("w"), 0xFFFFD54F, w, false};
                in.drawings.append(std::make_shared<TrendlineDrawing>(s, t0, 1.08, t1, 1.09));
                in.drawings.append(std::make_shared<EllipseDrawing>(s, t0, 1.08, t1, 1.09));
                in.drawings.append(std::make_shared<RectangleDrawing>(s, t0, 1.08, t1, 1.09));
                in.drawings.append(std::make_shared<HorizontalLineDrawing>(s, 1.085));
                in.drawings.append(std::make_shared<VerticalLineDrawing>(s, t1));
            }
            break;
        }
        }
        const QImage image = paintDirect(DesktopChartPainter(in), QSize(640, 400));
        // The point is 4 pixels from the bottom right corner, in the space between the two scales.
        // Its colour must be exactly the background's, so nothing with an absurd position or width
        // may spill over it.
        QCOMPARE(image.pixelColor(636, 396), in.colors().bg);
    }
};

BRENVOX_TEST_MAIN(TestChartFrame)

} // namespace chart_frame_suite

#include "tst_chart_frame.moc"
