// Overlay indicators, their badges and the indicator panels.

#include "chart/chart_paint_kit.h"
#include "chart/indicator_painter.h"
#include "support/chart_fixture.h"
#include "support/suite_registry.h"

#include <QtTest>

namespace indicator_painter_suite {

using namespace chart;
using testing::near;
using testing::over;

namespace {

const QColor kBlack(0xFF000000u), kBlue(0xFF0000FFu), kGrey(0xFF808080u), kGreen(0xFF00FF00u),
    kRed(0xFFFF0000u);
constexpr QRgb kLineRgb = 0xFFFFCC00; // a colour no frame element has

constexpr int kCount = 20; // candles; slot centres at 10, 30, ... 390

IndicatorValues constant(double v, int count = kCount) {
    return IndicatorValues(count, v);
}
IndicatorValues none(int count = kCount) {
    return IndicatorValues(count, std::nullopt);
}

IndicatorSeries series(IndicatorKind kind, IndicatorValues main, IndicatorValues second = {},
                       IndicatorValues third = {}, QRgb color = kLineRgb) {
    IndicatorSeries s;
    s.config.kind = kind;
    s.config.color = color;
    s.mainValues = std::move(main);
    s.secondValues = std::move(second);
    s.thirdValues = std::move(third);
    return s;
}

Candles flatCandles() {
    QList<std::array<double, 4>> ohlc;
    for (int i = 0; i < kCount; ++i)
        ohlc.append({1.5, 1.5, 1.5, 1.5});
    return testing::probeCandles(ohlc);
}

// One panel below the 200 px plot: divider at 202, panel 204 .. 314, time axis from 314.
testing::Probe paintPanel(const IndicatorSeries& s) {
    ChartPaintInputs in = testing::probeInputs(flatCandles(), 1);
    in.panelSeries = {s};
    return testing::renderProbe(in);
}

testing::Probe paintOverlays(const QList<IndicatorSeries>& overlays) {
    ChartPaintInputs in = testing::probeInputs(flatCandles());
    in.candles = flatCandles();
    in.overlaySeries = overlays;
    // Candles drawn in the background's colour keep the overlays' pixels clean.
    auto palette = std::make_shared<DesktopChartPalette>(*testing::probePalette());
    palette->green = palette->bg;
    in.palette = palette;
    return testing::renderProbe(in);
}

const QColor kLine = QColor::fromRgba(kLineRgb);

} // namespace

class TestIndicatorPainter : public QObject {
    Q_OBJECT
private slots:
    void panelsSitBelowThePlot() {
        // Two panels on a canvas 400 px high: plot to 146, panels 150 .. 260 and 264 .. 374.
        const ChartCoords c(QSizeF(700, 400), ChartCoords::panelsHeightFor(2), 1, 2, 0, 8);
        QCOMPARE(indicatorPanelRect(c, 0), QRectF(0, 150, 628, 110));
        QCOMPARE(indicatorPanelRect(c, 1), QRectF(0, 264, 628, 110));
        QCOMPARE(indicatorPanelRect(c, 1).bottom() + kTimeAxisHeight, 400.0);
    }

    void fixedScalesPlaceLevels_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("below");
        QTest::newRow("RSI 70 lies 33 px below the top") << int(IndicatorKind::rsi) << 70.0 << 33.0;
        QTest::newRow("RSI above 100 sits on the top edge")
            << int(IndicatorKind::rsi) << 130.0 << 0.0;
        QTest::newRow("RSI below 0 sits on the bottom") << int(IndicatorKind::rsi) << -5.0 << 110.0;
        QTest::newRow("Williams -20 lies 22 px below the top")
            << int(IndicatorKind::williamsR) << -20.0 << 22.0;
        QTest::newRow("ADX 25") << int(IndicatorKind::adx) << 25.0 << 82.5;
    }
    void fixedScalesPlaceLevels() {
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(double, below);
        const QRectF panel(0, 264, 628, 110);
        QCOMPARE(fixedPanelScale(IndicatorKind(kind)).yOf(value, panel), 264 + below);
    }

    // A window of equal ATR values used to be scaled as 0 .. 1, which put any ATR of 1.1 or more
    // above its panel, out of sight. It is now centred on its value.
    void flatAtrWindowIsCentredOnItsValue_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("0.0005") << 0.0005;
        QTest::newRow("1.5, beyond the old 0 .. 1 scale") << 1.5;
        QTest::newRow("2500 on an index") << 2500.0;
        QTest::newRow("zero") << 0.0;
    }
    void flatAtrWindowIsCentredOnItsValue() {
        QFETCH(double, value);
        const QRectF panel(0, 204, 400, 110);
        QCOMPARE(atrScale(constant(value), 0, kCount).yOf(value, panel), 259.0);
        QVERIFY(
            near(paintPanel(series(IndicatorKind::atr, constant(value))).at(100, 259), kLine, 12));
    }

    void atrScalePadsTheVisibleRange() {
        IndicatorValues values = none();
        values[3] = 1.0;
        values[5] = 3.0;
        values[15] = 100.0; // outside the window [0, 10)
        const PanelScale s = atrScale(values, 0, 10);
        QCOMPARE(s.top, 3.2);
        QCOMPARE(s.bottom, 0.8);
        QVERIFY(!s.clamped);
        const PanelScale empty = atrScale(none(), 0, kCount);
        QCOMPARE(empty.top, 1.1);
        QCOMPARE(empty.bottom, -0.1);
    }

    void macdScaleIsSymmetricAboutZero_data() {
        QTest::addColumn<IndicatorValues>("macd");
        QTest::addColumn<IndicatorValues>("hist");
        QTest::addColumn<double>("top");
        IndicatorValues mixed = none();
        mixed[0] = -0.002;
        mixed[1] = 0.001;
        QTest::newRow("-0.002 .. 0.001 gives 0.00232") << mixed << none() << 0.00232;
        QTest::newRow("no values gives 1.16") << none() << none() << 1.16;
        QTest::newRow("all zero gives 1.16") << constant(0) << constant(0) << 1.16;
        // Equal values used to fall back to -1 .. 1, drawing a MACD of 5 far above its panel.
        QTest::newRow("flat 5 scales to its magnitude") << constant(5) << none() << 5.8;
        QTest::newRow("flat -0.3") << constant(-0.3) << none() << 0.348;
    }
    void macdScaleIsSymmetricAboutZero() {
        QFETCH(IndicatorValues, macd);
        QFETCH(IndicatorValues, hist);
        QFETCH(double, top);
        const PanelScale s = macdScale(series(IndicatorKind::macd, macd, none(), hist), 0, kCount);
        QVERIFY(qFuzzyCompare(s.top, top));
        QVERIFY(qFuzzyCompare(s.bottom, -top));
    }

    void rsiPanelDrawsDividerLevelsTitleAndLine() {
        const testing::Probe p = paintPanel(series(IndicatorKind::rsi, constant(50)));
        QVERIFY(near(p.at(100, 202), kBlue));                 // divider above the panel
        QVERIFY(near(p.at(440, 202), kBlue));                 // ... reaching under the price axis
        QVERIFY(near(p.at(1, 237), kBlue));                   // level 70, a dash at x 0 .. 4
        QVERIFY(near(p.at(5, 237), kBlack));                  // ... and a gap at 4 .. 7
        QVERIFY(near(p.at(1, 281), kBlue));                   // level 30
        QVERIFY(p.contains(QRectF(406, 230, 20, 14), kGrey)); // its label beside the panel
        QVERIFY(near(p.at(100, 259), kLine, 12));             // RSI 50 in the middle
        QVERIFY(p.contains(QRectF(8, 208, 50, 12), kLine));   // the title
        QVERIFY(near(p.at(100, 314), kBlue));                 // time axis begins under the panel
        QVERIFY(near(p.at(100, 320), kBlack));
    }

    void panelValuesAreClampedToTheScale() {
        const testing::Probe p = paintPanel(series(IndicatorKind::rsi, constant(130)));
        QVERIFY(near(p.at(100, 204.25), kLine, 12)); // on the top edge, half clipped
        QVERIFY(near(p.at(100, 203.5), kBlack));     // nothing above the panel but the divider
    }

    void williamsLevelsAreNegative() {
        const testing::Probe p = paintPanel(series(IndicatorKind::williamsR, constant(-50)));
        QVERIFY(near(p.at(1, 226), kBlue)); // -20, 22 px below the top
        QVERIFY(near(p.at(1, 292), kBlue)); // -80
        QVERIFY(near(p.at(100, 259), kLine, 12));
    }

    void adxDrawsPlusAndMinusDiThenAdxOnTop() {
        const QColor plusDi(0xFF00E676u), minusDi(0xFFFF5252u);
        IndicatorSeries s = series(IndicatorKind::adx, constant(50), constant(50), constant(50));
        QVERIFY(near(paintPanel(s).at(100, 259), kLine, 12));
        s.mainValues = none();
        QVERIFY(near(paintPanel(s).at(100, 259), minusDi, 12));
        s.thirdValues = none();
        QVERIFY(near(paintPanel(s).at(100, 259), plusDi, 12));
        s.config.secondaryColor = 0xFF00FFFF;
        QVERIFY(near(paintPanel(s).at(100, 259), QColor(0xFF00FFFFu), 12));
    }

    void stochasticSignalTakesItsDefaultColour() {
        const IndicatorSeries s = series(IndicatorKind::stochastic, none(), constant(50));
        QVERIFY(near(paintPanel(s).at(100, 259), QColor(0xFFFF2D55u), 12));
    }

    void macdPanelDrawsHistogramAroundTheMiddle() {
        IndicatorValues hist = none();
        for (int i = 0; i < kCount; ++i)
            hist[i] = i < 10 ? 0.001 : -0.001;
        hist[5] = 0.0;
        const testing::Probe p = paintPanel(series(IndicatorKind::macd, none(), none(), hist));
        const QColor up = over(QColor(0, 255, 0, 140), kBlack);
        const QColor down = over(QColor(255, 0, 0, 140), kBlack);
        QVERIFY(near(p.at(10, 240), up)); // from the zero line at 259 up to 211.6
        QVERIFY(near(p.at(10, 210), kBlack));
        QVERIFY(near(p.at(390, 280), down));   // below zero
        QVERIFY(near(p.at(110, 250), kBlack)); // a value of 0 has no height
        QVERIFY(near(p.at(20, 259), kBlue));   // the zero line between the bars
    }

    void flatMacdStaysInsideItsPanel() {
        const testing::Probe p = paintPanel(series(IndicatorKind::macd, constant(5)));
        QVERIFY(near(p.at(100, 211.6), kLine, 12)); // 5 on a scale of +-5.8
    }

    void overlaysFollowPrices() {
        const testing::Probe sma = paintOverlays({series(IndicatorKind::sma, constant(1.5))});
        QVERIFY(near(sma.at(100, 100), kLine, 12));

        const testing::Probe bb = paintOverlays(
            {series(IndicatorKind::bb, constant(1.5), constant(1.75), constant(1.25))});
        QVERIFY(near(bb.at(100, 75), over(QColor(255, 204, 0, 20), kBlack), 4));   // envelope 0.08
        QVERIFY(near(bb.at(100, 50), over(QColor(255, 204, 0, 179), kBlack), 20)); // band 0.7
        QVERIFY(near(bb.at(100, 100), kLine, 12));                                 // middle band
        QVERIFY(near(bb.at(100, 175), kBlack)); // nothing outside the bands
    }

    void overlaysWithoutValuesDrawNothing() {
        const testing::Probe empty = paintOverlays({series(IndicatorKind::ema, none())});
        QVERIFY(!empty.contains(QRectF(60, 0, 340, 200), kLine, 60));
        // Bands without an upper value get no envelope, only the lower band.
        const testing::Probe bb =
            paintOverlays({series(IndicatorKind::bb, none(), none(), constant(1.25))});
        QVERIFY(near(bb.at(100, 75), kBlack));
        QVERIFY(!near(bb.at(100, 150), kBlack));
    }

    void badgesStackInTheTopLeftCorner() {
        const QColor second(0xFF42A5F5u);
        const testing::Probe p =
            paintOverlays({series(IndicatorKind::sma, none()),
                           series(IndicatorKind::ema, none(), {}, {}, second.rgba())});
        const double h = paint::ChartText(QStringLiteral("SMA(14)"), kLine, 700, 11).height();
        QVERIFY(p.contains(QRectF(10, 8, 50, h), kLine));
        QVERIFY(!p.contains(QRectF(10, 8, 50, h), second));
        QVERIFY(p.contains(QRectF(10, 8 + h + 2, 50, h), second));
        QVERIFY(near(p.at(5, 12), kBlack)); // they start 10 px in
    }

    void legendsReadOnEitherTheme_data() {
        QTest::addColumn<bool>("light");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<bool>("ownInk"); // written in the indicator's own colour
        QTest::newRow("orange SMA on dark") << false << QRgb(0xFFFFB74D) << true;
        QTest::newRow("blue EMA on dark") << false << QRgb(0xFF42A5F5) << true;
        QTest::newRow("orange SMA on light") << true << QRgb(0xFFFFB74D) << false;
        QTest::newRow("blue EMA on light") << true << QRgb(0xFF42A5F5) << false;
        QTest::newRow("dark blue on light") << true << QRgb(0xFF1565C0) << true;
    }
    void legendsReadOnEitherTheme() {
        // The badge over the plot and the title of a panel below it, over candles that run
        // under the badge.
        QFETCH(bool, light);
        QFETCH(QRgb, color);
        QFETCH(bool, ownInk);
        QList<std::array<double, 4>> ohlc;
        for (int i = 0; i < kCount; ++i)
            ohlc.append({1.96, 1.99, 1.9, 1.97});
        ChartPaintInputs in = testing::probeInputs(testing::probeCandles(ohlc), 1);
        in.palette = light ? DesktopChartPalette::lightPreset() : DesktopChartPalette::darkPreset();
        in.overlaySeries = {series(IndicatorKind::sma, none(), {}, {}, color)};
        in.panelSeries = {series(IndicatorKind::rsi, none(), {}, {}, color)};
        const testing::Probe p = testing::renderProbe(in, 2);
        const double h = paint::ChartText(QStringLiteral("SMA(14)"), kLine, 700, 11).height();
        const QColor bg = in.palette->bg;
        for (const QRectF text : {QRectF(10, 8, 40, h), QRectF(8, 208, 40, h)}) {
            QVERIFY(p.contains(text, QColor::fromRgba(color), 4) == ownInk);
            // The most legible pixel against the background, which lies round the text
            // wherever candles run under it.
            double best = 1;
            const QRect device(int(text.left() * 2), int(text.top() * 2), int(text.width() * 2),
                               int(text.height() * 2));
            for (int y = device.top(); y <= device.bottom(); ++y) {
                for (int x = device.left(); x <= device.right(); ++x)
                    best = std::max(best, paint::contrastRatio(p.image.pixelColor(x, y), bg));
            }
            QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
            if (!ownInk)
                QVERIFY(near(p.at(text.left() - 1, text.center().y()), bg, 2));
        }
    }
};

BRENVOX_TEST_MAIN(TestIndicatorPainter)

} // namespace indicator_painter_suite

#include "tst_indicator_painter.moc"
