// The drawing layer: anchors, every kind's shape, selection marks and the rubber band.

#include "chart/drawing_painter.h"
#include "support/chart_fixture.h"
#include "support/suite_registry.h"

#include <QtTest>

namespace drawing_painter_suite {

using namespace chart;
using testing::near;
using testing::over;

namespace {

const QColor kBlack(0xFF000000u), kBrand(0xFFFF00FFu);
constexpr QRgb kInk = 0xFFFFCC00;
const QColor kInkColor = QColor::fromRgba(kInk);

constexpr int kCount = 10; // candles one minute apart; slot centres at 10, 30, ... 190

Candles tenCandles() {
    QList<std::array<double, 4>> ohlc;
    for (int i = 0; i < kCount; ++i)
        ohlc.append({1.5, 1.5, 1.5, 1.5});
    return testing::probeCandles(ohlc);
}

qint64 timeOf(int index) {
    return tenCandles()[index].time;
}

DrawingStyle ink(const QString& id = QStringLiteral("d-1"), double width = 1.4) {
    return DrawingStyle{id, kInk, width, false};
}

// Candles in the background's colour, so only the drawings show.
ChartPaintInputs frame(const Drawings& drawings, std::optional<QString> selected = std::nullopt) {
    ChartPaintInputs in = testing::probeInputs(tenCandles());
    auto palette = std::make_shared<DesktopChartPalette>(*testing::probePalette());
    palette->green = palette->bg;
    in.palette = palette;
    in.drawings = drawings;
    in.selectedDrawingId = std::move(selected);
    return in;
}

testing::Probe paint(const Drawings& drawings, std::optional<QString> selected = std::nullopt) {
    return testing::renderProbe(frame(drawings, std::move(selected)));
}

// The contrast ratio of two opaque colours by their relative luminance.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestDrawingPainter : public QObject {
    Q_OBJECT
private slots:
    void timesFallOnCandles_data() {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<int>("index");
        QTest::newRow("exact time") << timeOf(3) << 3;
        QTest::newRow("between two candles: the later one") << timeOf(3) + 1 << 4;
        QTest::newRow("before the first candle") << timeOf(0) - 3600000 << 0;
        QTest::newRow("after the last candle") << timeOf(9) + 3600000 << 9;
    }
    void timesFallOnCandles() {
        QFETCH(qint64, time);
        QFETCH(int, index);
        QCOMPARE(candleIndexAtMs(tenCandles(), time), index);
        const ChartCoords c = testing::probeInputs().coords;
        QCOMPARE(anchorPoint(tenCandles(), c, time, 1.25), QPointF(index * 20 + 10, 150));
    }

    void nothingIsAnchoredWithoutCandles() {
        QCOMPARE(candleIndexAtMs({}, 0), std::nullopt);
        QCOMPARE(anchorPoint({}, testing::probeInputs().coords, 0, 1.5), std::nullopt);
    }

    void fibonacciLabelsReadPercentThenPrice_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0.0 << "0%  1.08000";
        QTest::newRow("23.6") << 0.236 << "23.6%  1.08000";
        QTest::newRow("50.0 keeps its decimal") << 0.5 << "50.0%  1.08000";
        QTest::newRow("78.6") << 0.786 << "78.6%  1.08000";
        QTest::newRow("100") << 1.0 << "100%  1.08000";
    }
    void fibonacciLabelsReadPercentThenPrice() {
        QFETCH(double, level);
        QFETCH(QString, label);
        QCOMPARE(fibLevelLabel(level, 1.08, 5), label);
    }

    void rayRunsToTheEdgeOnItsSide() {
        QCOMPARE(rayLine(QPointF(10, 100), QPointF(30, 90), 400), QLineF(10, 100, 400, -95));
        QCOMPARE(rayLine(QPointF(100, 100), QPointF(80, 90), 400), QLineF(100, 100, 0, 50));
        QCOMPARE(rayLine(QPointF(50, 100), QPointF(50, 20), 400), std::nullopt);
    }

    void channelShiftReachesTheThirdPoint() {
        const auto shift = channelShift(QPointF(0, 100), QPointF(100, 100), QPointF(40, 60));
        QVERIFY(shift);
        QVERIFY(qFuzzyIsNull(shift->x()));
        QCOMPARE(shift->y(), -40.0);
        const auto onLine = channelShift(QPointF(0, 0), QPointF(100, 100), QPointF(50, 50));
        QVERIFY(onLine && qFuzzyIsNull(onLine->x()) && qFuzzyIsNull(onLine->y()));
        QCOMPARE(channelShift(QPointF(5, 5), QPointF(5, 5), QPointF(9, 9)), std::nullopt);
    }

    void arrowHeadIsSizedByTheStroke() {
        // s = 2 * 1.5 + 10 = 13: the tip on the head, the base 13 px back and 13 px wide.
        const auto head = arrowHead(QPointF(0, 50), QPointF(100, 50), 1.5);
        QVERIFY(head);
        QCOMPARE(head->at(0), QPointF(100, 50));
        QCOMPARE(QLineF(head->at(1), head->at(2)).length(), 13.0);
        QCOMPARE((head->at(1) + head->at(2)) / 2, QPointF(87, 50));
        QCOMPARE(arrowHead(QPointF(3, 3), QPointF(3, 3), 1.4), std::nullopt);
    }

    void horizontalLineLiesAtItsPrice() {
        const testing::Probe p =
            paint({std::make_shared<HorizontalLineDrawing>(ink(), 1.25)}, QStringLiteral("d-1"));
        QVERIFY(near(p.at(300, 150), kInkColor));
        QVERIFY(near(p.at(300, 152), kBlack));
        QVERIFY(near(p.at(7, 150), kInkColor)); // the price tag at the left edge, from x 6
        QVERIFY(p.contains(QRectF(11, 144, 40, 12), kBlack)); // its text, dark on the yellow
        QVERIFY(!near(p.at(420, 150), kInkColor, 40));        // the line stops at the price axis
        // A selected horizontal line looks the same as an unselected one.
        QCOMPARE(paint({std::make_shared<HorizontalLineDrawing>(ink(), 1.25)}).image, p.image);
    }

    void drawingsOutsideTheViewDrawNothing() {
        const QRectF plot(0, 0, 400, 200);
        QVERIFY(!paint({std::make_shared<HorizontalLineDrawing>(ink(), 2.5)})
                     .contains(plot, kInkColor, 60));
        // A vertical line of candle 9 scrolled out of view.
        ChartPaintInputs in = frame({std::make_shared<VerticalLineDrawing>(ink(), timeOf(9))});
        in.coords.firstIndex = 0;
        in.coords.candleWidth = 60; // candle 9 centred at 570, right of the plot
        QVERIFY(!testing::renderProbe(in).contains(QRectF(0, 0, 472, 226), kInkColor, 60));
    }

    void verticalLineFallsOnItsCandle() {
        const testing::Probe p = paint({std::make_shared<VerticalLineDrawing>(ink(), timeOf(3))});
        QVERIFY(near(p.at(70, 5), kInkColor));
        QVERIFY(near(p.at(70, 195), kInkColor));
        QVERIFY(near(p.at(72, 100), kBlack));
        // A time after the newest candle is drawn at the newest candle.
        const testing::Probe late =
            paint({std::make_shared<VerticalLineDrawing>(ink(), timeOf(9) + 86400000)});
        QVERIFY(near(late.at(190, 100), kInkColor));
    }

    void trendLineIsClippedToThePlot() {
        // From candle 1 at 1.5 (30, 100) towards a price far above the view.
        const testing::Probe p =
            paint({std::make_shared<TrendlineDrawing>(ink(), timeOf(1), 1.5, timeOf(9), 1000.0)});
        QVERIFY(near(p.at(30, 100), kInkColor));
        QVERIFY(near(p.at(30, 50), kInkColor)); // almost vertical on its way up
        QVERIFY(!p.contains(QRectF(401, 0, 71, 226), kInkColor, 60)); // not on the price axis
    }

    void selectionDotsMarkTheAnchors() {
        const Drawings trend = {
            std::make_shared<TrendlineDrawing>(ink(), timeOf(1), 1.5, timeOf(6), 1.5)};
        // 3.5 px beside the anchor: inside a dot of radius 4.5, off the 1.4 px line.
        QVERIFY(near(paint(trend, QStringLiteral("d-1")).at(30, 103.5), kInkColor));
        QVERIFY(near(paint(trend, QStringLiteral("d-1")).at(130, 103.5), kInkColor));
        QVERIFY(near(paint(trend).at(30, 103.5), kBlack));
        QVERIFY(near(paint(trend, QStringLiteral("other")).at(30, 103.5), kBlack));
    }

    void rayRunsLeftWhenItsThroughPointIsLeft() {
        const testing::Probe p =
            paint({std::make_shared<RayDrawing>(ink(), timeOf(5), 1.5, timeOf(4), 1.5)});
        QVERIFY(near(p.at(2, 100), kInkColor));
        QVERIFY(near(p.at(150, 100), kBlack)); // nothing right of the origin at 110
    }

    void rayOnOneCandleIsVerticalWithoutDots() {
        // Through-point lower on the screen: straight down from the origin (110, 100).
        const testing::Probe p =
            paint({std::make_shared<RayDrawing>(ink(), timeOf(5), 1.5, timeOf(5), 1.2)},
                  QStringLiteral("d-1"));
        QVERIFY(near(p.at(110, 190), kInkColor));
        QVERIFY(near(p.at(110, 60), kBlack));
        QVERIFY(near(p.at(113.5, 100), kBlack)); // no dot even though selected
    }

    void rectangleAndEllipseAreFilledAndOutlined() {
        const testing::Probe rect =
            paint({std::make_shared<RectangleDrawing>(ink(), timeOf(7), 1.25, timeOf(2), 1.75)});
        QVERIFY(near(rect.at(100, 100), over(QColor(255, 204, 0, 31), kBlack), 3)); // 0.12
        QVERIFY(near(rect.at(50, 100), kInkColor));                                 // left edge
        QVERIFY(near(rect.at(100, 50), kInkColor));                                 // top edge
        QVERIFY(near(rect.at(30, 100), kBlack));

        const testing::Probe ellipse =
            paint({std::make_shared<EllipseDrawing>(ink(), timeOf(2), 1.25, timeOf(7), 1.75)});
        QVERIFY(near(ellipse.at(100, 100), over(QColor(255, 204, 0, 26), kBlack), 3)); // 0.10
        QVERIFY(near(ellipse.at(100, 50), kInkColor));
        QVERIFY(near(ellipse.at(52, 52), kBlack)); // the box's corner is outside the ellipse
    }

    void arrowHasAHeadAtItsHead() {
        const testing::Probe p =
            paint({std::make_shared<ArrowDrawing>(ink(), timeOf(1), 1.5, timeOf(7), 1.5)});
        // Head at (150, 100): its base 12.8 px back, 6.4 px each side; 10 px back it is 5 px wide
        // each side, well beyond the 1.4 px shaft.
        QVERIFY(near(p.at(140, 103), kInkColor));
        QVERIFY(near(p.at(60, 104), kBlack)); // beside the shaft
    }

    void fibonacciDrawsTheLevelsInView() {
        // From 1.5 at candle 1 (level 0) to 2.5 at candle 4 (level 1): 0.5 is at 2.0 (y 0);
        // higher levels lie above the plot and are left out.
        const testing::Probe p =
            paint({std::make_shared<FibonacciDrawing>(ink(), timeOf(1), 1.5, timeOf(4), 2.5)});
        const QColor level = over(QColor(255, 204, 0, 128), kBlack);
        QVERIFY(near(p.at(300, 100), level, 8));  // level 0 at 1.5
        QVERIFY(near(p.at(300, 52.8), level, 8)); // level 0.236 at 1.736
        QVERIFY(near(p.at(25, 100), kBlack));     // levels start at the left anchor (30)
        QVERIFY(p.contains(QRectF(96, 94, 40, 12), QColor(255, 204, 0), 60)); // label at 90 + 6
    }

    void labelsReadOnTheLightTheme() {
        // The default yellow on the light theme: a horizontal line's price chip, a text label
        // and the Fibonacci labels (0 % at 1.5, y 100; 23.6 % at y 52.8).
        ChartPaintInputs in = frame(
            {std::make_shared<HorizontalLineDrawing>(
                 DrawingStyle{"h", kDefaultDrawingColor, 1.4, false}, 1.25),
             std::make_shared<TextLabelDrawing>(DrawingStyle{"t", kDefaultDrawingColor, 1.4, false},
                                                timeOf(6), 1.85, QStringLiteral("Breakout")),
             std::make_shared<FibonacciDrawing>(DrawingStyle{"f", kDefaultDrawingColor, 1.4, false},
                                                timeOf(1), 1.5, timeOf(4), 2.5)});
        in.palette = DesktopChartPalette::lightPreset();
        const testing::Probe p = testing::renderProbe(in, 1);
        // The most legible pixel of the text against the fill beside it.
        const auto readable = [&p](const QRectF& text, QPointF fillAt) {
            const QColor fill = p.at(fillAt.x(), fillAt.y());
            double best = 1;
            const QRect r = text.toAlignedRect();
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x)
                    best = std::max(best, contrast(p.image.pixelColor(x, y), fill));
            }
            return best;
        };
        const QRectF chip = horizontalLineTagRect(1.25, 5, 150);
        QVERIFY(readable(chip.adjusted(5, 2, -3, -2), QPointF(chip.left() + 2, 150)) >= 4.5);
        const QRectF box = textLabelBox(QStringLiteral("Breakout"), QPointF(130, 30));
        QVERIFY(readable(box.adjusted(6, 3, -6, -3), QPointF(box.left() + 2, box.center().y())) >=
                4.5);
        for (const double y : {100.0, 52.8})
            QVERIFY(readable(QRectF(96, y - 5, 40, 10), QPointF(95, y)) >= 4.5);
    }

    void channelWithItsThirdPointOnTheBaseLineHasNoWidth() {
        const testing::Probe p = paint({std::make_shared<ChannelDrawing>(
            ink(), timeOf(1), 1.5, timeOf(8), 1.5, timeOf(4), 1.5)});
        QVERIFY(near(p.at(100, 100), kInkColor));
        QVERIFY(near(p.at(100, 103), kBlack));

        const testing::Probe wide = paint({std::make_shared<ChannelDrawing>(
            ink(), timeOf(1), 1.5, timeOf(8), 1.5, timeOf(4), 1.75)});
        QVERIFY(near(wide.at(100, 50), kInkColor));                                // parallel
        QVERIFY(near(wide.at(100, 75), over(QColor(255, 204, 0, 18), kBlack), 3)); // 0.07 fill
    }

    void textLabelSitsBesideItsAnchor() {
        const auto label =
            std::make_shared<TextLabelDrawing>(ink(), timeOf(2), 1.5, QStringLiteral("Breakout"));
        const testing::Probe p = paint({label}, QStringLiteral("d-1"));
        const QRectF box = textLabelBox(label->text, QPointF(50, 100));
        QCOMPARE(box.left(), 56.0);
        QVERIFY(near(p.at(box.left() + 3, box.bottom() - 2), over(QColor(255, 204, 0, 217), kBlack),
                     4));
        QVERIFY(p.contains(box.adjusted(6, 3, -6, -3), kBlack)); // the text, dark on the yellow
        QVERIFY(near(p.at(50, 103), kInkColor));                 // selected: a dot at the anchor
        // Off the plot: nothing at all.
        const auto high = std::make_shared<TextLabelDrawing>(ink(), timeOf(2), 2.2, label->text);
        QVERIFY(!paint({high}).contains(QRectF(0, 0, 400, 200), kInkColor, 60));
    }

    void rubberBandNeedsThePointer() {
        ChartPaintInputs in = frame({});
        in.pendingAnchor = QPointF(50, 50);
        QVERIFY(!testing::renderProbe(in).contains(QRectF(0, 0, 400, 200), kBrand, 60));
        in.crosshairPosition = QPointF(150, 150);
        QVERIFY(near(testing::renderProbe(in).at(100, 100), kBrand));
    }
};

BRENVOX_TEST_MAIN(TestDrawingPainter)

} // namespace drawing_painter_suite

#include "tst_drawing_painter.moc"
