// Painting desktop chart frames into a QImage (ARGB32 premultiplied, offscreen):
// - one frame of 1 000 candles at width 2 with three overlays, grid, bid and ask, crosshair and
//   tooltip at 1280 x 720: <= 2 ms;
// - all nine indicators (six panels) at 1920 x 1080: <= 4 ms;
// - 1 000 candles at width 8 with 200 drawings, 10 positions, 5 pending orders and 10 alerts at
//   1920 x 1080: <= 4 ms, and a quote tick on it through the frame cache: <= 1 ms (the canvas
//   repainting only what the quote changed), and a frame of dragging one drawing through it;
// - the first frame of 50 000 candles with five indicator panels, indicators included: <= 8 ms;
// - a hover frame with the frame cache warm: <= 0.5 ms;
// - a chart quarter of the 2x2 grid (900 x 480) with 250 positions opened at five prices, as a
//   trader scaling into a symbol has them: <= 4 ms, and the damage of a quote on it;
// - pathological prices (flat at 1e16, a range of 0 .. 1e308): < 1 ms.

#include "chart/chart_frame_cache.h"
#include "chart/desktop_chart_painter.h"

#include "bench_fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

using namespace chart;

namespace {

constexpr qint64 kStartMs = 1710144000000;

Candles makeCandles(int count, double base = 1.085, double scale = 1) {
    Candles out;
    out.reserve(count);
    bench::randomWalk(count, base, scale,
                      [&out](int i, double open, double high, double low, double close) {
                          out.append(DCandle{kStartMs + qint64(i) * 60000, open, high, low, close});
                      });
    return out;
}

// The canvas's view: scrolled to the live edge with a right gap of 64 px.
ChartCoords view(const Candles& k, QSizeF size, int panels, double candleWidth) {
    const double plotWidth = size.width() - kPriceAxisWidth;
    const int last = int(k.size()) - 1;
    const int first =
        std::clamp(int(std::floor(last + 64 / candleWidth - plotWidth / candleWidth)), 0, last);
    const int lastVisible = std::clamp(first + int(std::ceil(plotWidth / candleWidth)), 0, last);
    double low = k[first].low, high = k[first].high;
    for (int i = first; i <= lastVisible; ++i) {
        low = std::min(low, k[i].low);
        high = std::max(high, k[i].high);
    }
    const double margin = std::max((high - low) * 0.08, 0.000001);
    return ChartCoords(size, ChartCoords::panelsHeightFor(panels), low - margin, high + margin,
                       first, candleWidth);
}

IndicatorConfig config(IndicatorKind kind, int period, QRgb color) {
    IndicatorConfig c;
    c.kind = kind;
    c.period = period;
    c.color = color;
    return c;
}

ChartPaintInputs baseInputs(const Candles& k, QSizeF size, int panels, double candleWidth) {
    ChartPaintInputs in;
    in.candles = k;
    in.palette = DesktopChartPalette::darkPreset();
    in.coords = view(k, size, panels, candleWidth);
    in.digits = 5;
    in.lastClose = k.last().close;
    in.livePrice = k.last().close;
    in.ask = k.last().close + 0.00012;
    in.overlaySeries = {IndicatorSeries::from(config(IndicatorKind::sma, 20, 0xFFFFB74D), k),
                        IndicatorSeries::from(config(IndicatorKind::ema, 50, 0xFF42A5F5), k),
                        IndicatorSeries::from(config(IndicatorKind::bb, 20, 0xFFE0E0E0), k)};
    const int hover = int(k.size()) - 40;
    in.hoverIndex = hover;
    in.crosshairPosition = QPointF(in.coords.candleCenterX(hover), in.coords.plotHeight() / 3);
    return in;
}

void paintLoop(benchmark::State& state, const ChartPaintInputs& in, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const DesktopChartPainter painter(in);
    for (auto _ : state) {
        QPainter p(&image);
        painter.paint(p, QSizeF(size));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void oneFrame1000Candles(benchmark::State& state) {
    const QSize size(1280, 720);
    paintLoop(state, baseInputs(makeCandles(1000), QSizeF(size), 0, 2), size);
}
BENCHMARK(oneFrame1000Candles)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void allNineIndicators(benchmark::State& state) {
    const QSize size(1920, 1080);
    const Candles k = makeCandles(1000);
    ChartPaintInputs in = baseInputs(k, QSizeF(size), 6, 8);
    IndicatorConfig macd = config(IndicatorKind::macd, 14, 0xFF4DD0E1);
    macd.secondaryColor = 0xFFFF8A65;
    in.panelSeries = {IndicatorSeries::from(config(IndicatorKind::rsi, 14, 0xFFCE93D8), k),
                      IndicatorSeries::from(macd, k),
                      IndicatorSeries::from(config(IndicatorKind::stochastic, 14, 0xFF00D1A7), k),
                      IndicatorSeries::from(config(IndicatorKind::williamsR, 14, 0xFFFFCA28), k),
                      IndicatorSeries::from(config(IndicatorKind::atr, 14, 0xFF80CBC4), k),
                      IndicatorSeries::from(config(IndicatorKind::adx, 14, 0xFFFFCA28), k)};
    paintLoop(state, in, size);
}
BENCHMARK(allNineIndicators)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 1 000 candles at width 8 with 200 drawings of every kind, 10 positions with TP and SL, 5
// pending orders and 10 alerts.
ChartPaintInputs drawingsScene(const Candles& k, QSize size) {
    ChartPaintInputs in = baseInputs(k, QSizeF(size), 0, 8);
    const ChartCoords& c = in.coords;
    const auto price = [&](double f) { return c.minPrice + (c.maxPrice - c.minPrice) * f; };
    const auto time = [&](int i) {
        return k[std::clamp(c.firstIndex + i, 0, int(k.size()) - 1)].time;
    };
    for (int i = 0; i < 200; ++i) {
        const DrawingStyle s{QStringLiteral("d-%1").arg(i), 0xFFFFD54F, 1.4, false};
        const double f = 0.05 + (i % 19) * 0.05;
        const int t = (i * 7) % 200;
        switch (i % 10) {
        case 0:
            in.drawings.append(std::make_shared<HorizontalLineDrawing>(s, price(f)));
            break;
        case 1:
            in.drawings.append(std::make_shared<VerticalLineDrawing>(s, time(t)));
            break;
        case 2:
            in.drawings.append(std::make_shared<TrendlineDrawing>(s, time(t), price(f),
                                                                  time(t + 20), price(f + 0.1)));
            break;
        case 3:
            in.drawings.append(std::make_shared<RectangleDrawing>(s, time(t), price(f),
                                                                  time(t + 15), price(f - 0.05)));
            break;
        case 4:
            in.drawings.append(std::make_shared<FibonacciDrawing>(s, time(t), price(f),
                                                                  time(t + 30), price(f + 0.2)));
            break;
        case 5:
            in.drawings.append(
                std::make_shared<RayDrawing>(s, time(t), price(f), time(t + 5), price(f + 0.01)));
            break;
        case 6:
            in.drawings.append(
                std::make_shared<ArrowDrawing>(s, time(t), price(f), time(t + 8), price(f + 0.04)));
            break;
        case 7:
            in.drawings.append(std::make_shared<EllipseDrawing>(s, time(t), price(f), time(t + 12),
                                                                price(f + 0.06)));
            break;
        case 8:
            in.drawings.append(std::make_shared<ChannelDrawing>(s, time(t), price(f), time(t + 25),
                                                                price(f + 0.05), time(t + 10),
                                                                price(f + 0.12)));
            break;
        default:
            in.drawings.append(std::make_shared<TextLabelDrawing>(
                s, time(t), price(f), QStringLiteral("Note %1").arg(i)));
            break;
        }
    }
    in.selectedDrawingId = QStringLiteral("d-2");
    for (int i = 0; i < 10; ++i) {
        const QString id = QStringLiteral("t-%1").arg(i);
        const bool buy = i % 2 == 0;
        in.tradeLines.append({price(0.3 + i * 0.04),
                              buy ? TradeLineKind::entryBuy : TradeLineKind::entrySell,
                              TradeLine::entryLabel(buy, 0.1 * (i + 1)), id, false});
        in.tradeLines.append(
            {price(0.5 + i * 0.04), TradeLineKind::tp, QStringLiteral("TP"), id, false});
        in.tradeLines.append(
            {price(0.1 + i * 0.02), TradeLineKind::sl, QStringLiteral("SL"), id, false});
    }
    for (int i = 0; i < 5; ++i) {
        const QString id = QStringLiteral("p-%1").arg(i);
        in.tradeLines.append({price(0.62 + i * 0.05), TradeLineKind::entrySell,
                              TradeLine::entryLabel(false, 0.5, QStringLiteral("LIMIT")), id,
                              true});
        in.tradeLines.append(
            {price(0.45 + i * 0.05), TradeLineKind::tp, QStringLiteral("TP"), id, true});
        in.tradeLines.append(
            {price(0.9 - i * 0.01), TradeLineKind::sl, QStringLiteral("SL"), id, true});
    }
    in.selectedTradeId = QStringLiteral("t-3");
    in.ghostHandles = {GhostHandle{QStringLiteral("t-3"), GhostKind::tp, price(0.42), false}};
    for (int i = 0; i < 10; ++i)
        in.alertLines.append({i, price(0.07 + i * 0.09), QStringLiteral("ABOVE")});
    return in;
}

void drawingsAndLines(benchmark::State& state) {
    const QSize size(1920, 1080);
    paintLoop(state, drawingsScene(makeCandles(1000), size), size);
}
BENCHMARK(drawingsAndLines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

ChartPaintInputs positionsScene(QSize size) {
    ChartPaintInputs in = baseInputs(makeCandles(1000), QSizeF(size), 0, 8);
    const ChartCoords& c = in.coords;
    for (int i = 0; i < 250; ++i) {
        const bool buy = i % 2 == 0;
        in.tradeLines.append({c.minPrice + (c.maxPrice - c.minPrice) * (0.45 + (i % 5) * 0.01),
                              buy ? TradeLineKind::entryBuy : TradeLineKind::entrySell,
                              TradeLine::entryLabel(buy, 0.01), QStringLiteral("t-%1").arg(i),
                              false});
    }
    return in;
}

void positionsAtAFewPrices(benchmark::State& state) {
    const QSize size(900, 480);
    paintLoop(state, positionsScene(size), size);
}
BENCHMARK(positionsAtAFewPrices)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What a quote on that chart damages, as the canvas asks before it repaints: the bid and ask
// take turns between two places among the positions' prices, each time a fraction of a pixel
// off the last visit, so that no frame's label places were worked out before.
void quoteDamageAmongPositions(benchmark::State& state) {
    const QSize size(900, 480);
    const ChartPaintInputs base = positionsScene(size);
    const ChartCoords& c = base.coords;
    const double span = c.maxPrice - c.minPrice;
    const auto quote = [&](int step) {
        ChartPaintInputs in = base;
        const double at = step % 2 == 0 ? 0.455 : 0.475;
        in.lastClose = in.livePrice = c.minPrice + span * (at + (step % 64) * 1e-5);
        in.ask = in.livePrice + span * 0.004;
        return in;
    };
    int step = 0;
    ChartPaintInputs was = quote(step);
    for (auto _ : state) {
        ChartPaintInputs now = quote(++step);
        benchmark::DoNotOptimize(ChartFrameCache::quoteDamage(was, now, c, QSizeF(size)));
        was = std::move(now);
    }
}
BENCHMARK(quoteDamageAmongPositions)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same scene on a quote: the bid moves the newest candle's close (and the live line) while
// the view stays put, painted through the frame cache. With `damageOnly` the target is clipped to
// what the cache says the quote changed, as the canvas's paint event is when it repaints only
// that; without, the whole kept frame is copied to the target.
void quoteTick(benchmark::State& state, bool damageOnly) {
    const QSize size(1920, 1080);
    Candles k = makeCandles(1000);
    ChartPaintInputs in = drawingsScene(k, size);
    in.crosshairPosition.reset();
    in.hoverIndex.reset();
    in.revisions = ChartDataRevisions{1, 1};
    const DCandle newest = k.constLast();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    ChartFrameCache cache;
    {
        QPainter p(&image);
        cache.paint(p, DesktopChartPainter(in), QSizeF(size));
    }
    int step = 0;
    for (auto _ : state) {
        // Inside the candle's own range, so the view's price range stays as it is.
        const double close = newest.low + (newest.high - newest.low) * ((++step % 7) / 7.0);
        in.candles.last().close = close;
        in.lastClose = in.livePrice = close;
        in.ask = close + 0.00012;
        ++in.revisions->newest;
        const DesktopChartPainter painter(in);
        QPainter p(&image);
        if (damageOnly) {
            const std::optional<QRegion> damage = cache.damageFor(painter, QSizeF(size), 1);
            if (!damage)
                state.SkipWithError("the quote damaged the whole frame");
            else
                p.setClipRegion(*damage);
        }
        cache.paint(p, painter, QSizeF(size));
        p.end();
        if (cache.lastReuse() != ChartFrameCache::Reuse::partial)
            state.SkipWithError("the quote repainted the whole frame");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void quoteTickWithDrawings(benchmark::State& state) {
    quoteTick(state, false);
}
BENCHMARK(quoteTickWithDrawings)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void quoteTickRepaintingTheDamage(benchmark::State& state) {
    quoteTick(state, true);
}
BENCHMARK(quoteTickRepaintingTheDamage)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same scene while one trend line is dragged: each frame moves it a little, and the frame
// cache repaints where it was and where it is.
void dragOneDrawing(benchmark::State& state) {
    const QSize size(1920, 1080);
    const Candles k = makeCandles(1000);
    ChartPaintInputs in = drawingsScene(k, size);
    in.revisions = ChartDataRevisions{1, 1};
    const ChartCoords& c = in.coords;
    const DrawingPtr original = in.drawings[2];
    const auto& line = static_cast<const TwoPointDrawing&>(*original);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    ChartFrameCache cache;
    {
        QPainter p(&image);
        cache.paint(p, DesktopChartPainter(in), QSizeF(size));
    }
    int step = 0;
    for (auto _ : state) {
        const double dy = (++step % 20) * 2.0;
        in.drawings[2] = std::make_shared<TrendlineDrawing>(
            DrawingStyle{original->id(), original->color(), original->strokeWidth(), false},
            line.time1, c.yToPrice(c.priceToY(line.price1) + dy), line.time2,
            c.yToPrice(c.priceToY(line.price2) + dy));
        QPainter p(&image);
        cache.paint(p, DesktopChartPainter(in), QSizeF(size));
        p.end();
        if (step > 1 && cache.lastReuse() != ChartFrameCache::Reuse::partial)
            state.SkipWithError("the drag repainted the whole frame");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(dragOneDrawing)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The first frame of a long history: 50 000 candles with five indicator panels (RSI, MACD,
// stochastic, Williams %R, ATR) computed from scratch and painted at 1920 x 1080.
void firstFrame50000FivePanes(benchmark::State& state) {
    const QSize size(1920, 1080);
    const Candles k = makeCandles(50000);
    const QList<IndicatorConfig> panes{config(IndicatorKind::rsi, 14, 0xFFCE93D8),
                                       config(IndicatorKind::macd, 14, 0xFF4DD0E1),
                                       config(IndicatorKind::stochastic, 14, 0xFF00D1A7),
                                       config(IndicatorKind::williamsR, 14, 0xFFFFCA28),
                                       config(IndicatorKind::atr, 14, 0xFF80CBC4)};
    ChartPaintInputs base = baseInputs(k, QSizeF(size), int(panes.size()), 8);
    base.overlaySeries.clear();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        ChartPaintInputs in = base;
        for (const IndicatorConfig& c : panes)
            in.panelSeries.append(IndicatorRun(c, k).series());
        QPainter p(&image);
        DesktopChartPainter(in).paint(p, QSizeF(size));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(firstFrame50000FivePanes)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void hoverWithWarmCache(benchmark::State& state) {
    const QSize size(1280, 720);
    const ChartPaintInputs base = baseInputs(makeCandles(1000), QSizeF(size), 0, 2);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    ChartFrameCache cache;
    {
        QPainter p(&image);
        cache.paint(p, DesktopChartPainter(base), QSizeF(size));
    }
    int step = 0;
    for (auto _ : state) {
        // The canvas builds a new painter for every pointer move; only the pointer differs.
        ChartPaintInputs in = base;
        const int hover = int(in.candles.size()) - 40 - (step++ % 300);
        in.hoverIndex = hover;
        in.crosshairPosition = QPointF(in.coords.candleCenterX(hover), 100 + step % 200);
        QPainter p(&image);
        cache.paint(p, DesktopChartPainter(in), QSizeF(size));
        p.end();
        if (!cache.lastPaintWasCached())
            state.SkipWithError("the frame cache missed");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(hoverWithWarmCache)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void pathologicalFlat1e16(benchmark::State& state) {
    const QSize size(1280, 720);
    Candles k;
    for (int i = 0; i < 1000; ++i)
        k.append(DCandle{kStartMs + i * 60000LL, 1e16, 1e16, 1e16, 1e16});
    ChartPaintInputs in = baseInputs(k, QSizeF(size), 0, 2);
    in.coords.minPrice = 1e16 - 2;
    in.coords.maxPrice = 1e16 + 2;
    in.ask = 1e16 + 2;
    paintLoop(state, in, size);
}
BENCHMARK(pathologicalFlat1e16)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void pathologicalRange0To1e308(benchmark::State& state) {
    // A last candle spiking to 1e308 stretches the view to 0 .. 1e308: every other candle is
    // squashed onto the plot's bottom edge.
    const QSize size(1280, 720);
    Candles k = makeCandles(1000);
    k.last().high = 1e308;
    k.last().close = 1e308;
    ChartPaintInputs in = baseInputs(k, QSizeF(size), 0, 2);
    in.coords.minPrice = 0;
    in.coords.maxPrice = 1e308;
    in.lastClose = in.livePrice = 1e308;
    in.ask = std::nullopt;
    paintLoop(state, in, size);
}
BENCHMARK(pathologicalRange0To1e308)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QGuiApplication>(argc, argv);
}
