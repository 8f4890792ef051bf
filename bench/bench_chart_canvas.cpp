// The chart canvas's own work on live data (offscreen):
// - a live tick on a 1 000-candle chart with SMA, EMA and Bollinger bands: fold the bid into the
//   newest candle and repaint the whole canvas at 1280 x 720: <= 2 ms mean;
// - the same on 50 000 candles with all nine indicators at 1920 x 1080, and the quote as a shown
//   window paints it (only what it moved): <= 2 ms;
// - reading a 1 000-row history answer into candles: <= 1 ms; a 50 000-row one (the longest a
//   chart asks for) is measured beside it, as it is the bulk of a long chart's first load.

#include "screens/desktop/chart/desktop_chart_canvas.h"
#include "screens/desktop/chart/indicator_config_store.h"
#include "state/provider_scope.h"

#include "bench_fixture.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace chart;

namespace {

constexpr qint64 kStartSeconds = 1710144000;

// A history answer as the back end sends it: 1 000 one-minute rows of numbers.
QJsonArray historyRows(int count) {
    QJsonArray rows;
    bench::randomWalk(count, 1.085, 1,
                      [&rows](int i, double open, double high, double low, double close) {
                          rows.append(QJsonObject{{"t", double(kStartSeconds + i * 60)},
                                                  {"open", open},
                                                  {"high", high},
                                                  {"low", low},
                                                  {"close", close},
                                                  {"volume", 100}});
                      });
    return rows;
}

void BM_ParseHistory(benchmark::State& state) {
    const QJsonArray rows = historyRows(int(state.range(0)));
    for (auto _ : state) {
        Candles candles = candlesFromHistory(rows);
        benchmark::DoNotOptimize(candles.constData());
    }
}
BENCHMARK(BM_ParseHistory)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A chart of `candleCount` one-minute candles with `kinds` configured, loaded and laid out at
// `size`; nullptr when the history did not load.
std::unique_ptr<DesktopChartCanvas> loadedCanvas(int candleCount, const QList<IndicatorKind>& kinds,
                                                 QSize size) {
    const QJsonArray rows = historyRows(candleCount);
    DesktopChartCanvas::setHistorySource(
        [rows](QString, QString) -> QCoro::Task<QJsonArray> { co_return rows; });
    const qint64 newest = (kStartSeconds + qint64(candleCount - 1) * 60) * 1000LL;
    DesktopChartCanvas::setWallClock([newest] { return newest + 30000; });
    DesktopChartCanvas::Params params;
    params.symbol = QStringLiteral("EURUSD");
    const IndicatorConfigs& configs = defaultIndicatorConfigs();
    for (const IndicatorKind kind : kinds)
        params.indicators.append(configs.value(kind));
    auto canvas = std::make_unique<DesktopChartCanvas>(params);
    canvas->resize(size);
    for (int i = 0; i < 20 && canvas->state().candles.isEmpty(); ++i)
        QCoreApplication::processEvents();
    if (canvas->state().candles.size() != candleCount)
        return nullptr;
    return canvas;
}

// The canvas on a quote: the bid folds into the newest candle of 50 000, all nine indicators
// follow it, and the frame is painted at 1920 x 1080: <= 2 ms from tick to painted frame. With
// `shown` the canvas is a shown window: it marks what the quote moved and the window's backing
// store paints that, as on screen; without, the whole canvas is painted into an image of its own
// on every tick, which the window never does.
void liveTick50000AllNine(benchmark::State& state, bool shown) {
    const QSize size(1920, 1080);
    // The canvas's trading layers read the providers, signed out here.
    state::ProviderScope scope;
    const auto canvas = loadedCanvas(
        50000, QList<IndicatorKind>(kAllIndicatorKinds.begin(), kAllIndicatorKinds.end()), size);
    if (!canvas) {
        state.SkipWithError("history not loaded");
        return;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (shown) {
        canvas->show();
        for (int i = 0; i < 50 && !canvas->windowHandle()->isExposed(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(canvas.get(), QEvent::UpdateRequest);
    } else {
        canvas->render(&image);
    }
    const int before = canvas->rebuildCount();
    const DCandle newest = canvas->state().candles.constLast();
    int n = 0;
    for (auto _ : state) {
        // Inside the candle's range: every tick changes its close, none its high or low.
        canvas->applyLiveTick(newest.low + (newest.high - newest.low) * ((++n % 7) / 7.0));
        if (shown) {
            QCoreApplication::sendPostedEvents(canvas.get(), QEvent::UpdateRequest);
        } else {
            canvas->render(&image);
            benchmark::DoNotOptimize(image.constBits());
        }
    }
    if (canvas->rebuildCount() == before)
        state.SkipWithError("no quote was applied");
    DesktopChartCanvas::setHistorySource(nullptr);
    DesktopChartCanvas::setWallClock(nullptr);
}
BENCHMARK_CAPTURE(liveTick50000AllNine, rendered, false)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(liveTick50000AllNine, shown, true)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LiveTickRepaint(benchmark::State& state) {
    const QJsonArray rows = historyRows(1000);
    DesktopChartCanvas::setHistorySource(
        [rows](QString, QString) -> QCoro::Task<QJsonArray> { co_return rows; });
    const qint64 newest = (kStartSeconds + 999 * 60) * 1000LL;
    DesktopChartCanvas::setWallClock([newest] { return newest + 30000; });

    state::ProviderScope scope;
    DesktopChartCanvas::Params params;
    params.symbol = QStringLiteral("EURUSD");
    const IndicatorConfigs& configs = defaultIndicatorConfigs();
    params.indicators = {configs.value(IndicatorKind::sma), configs.value(IndicatorKind::ema),
                         configs.value(IndicatorKind::bb)};
    DesktopChartCanvas canvas(params);
    canvas.resize(1280, 720);
    for (int i = 0; i < 20 && canvas.state().candles.isEmpty(); ++i)
        QCoreApplication::processEvents();
    if (canvas.state().candles.size() != 1000) {
        state.SkipWithError("history not loaded");
        return;
    }
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    const double close = canvas.state().candles.constLast().close;
    int n = 0;
    for (auto _ : state) {
        // Alternating bids inside the candle's range: every tick changes its close.
        canvas.applyLiveTick(close + ((++n % 2) ? 0.00001 : -0.00001));
        canvas.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    DesktopChartCanvas::setHistorySource(nullptr);
    DesktopChartCanvas::setWallClock(nullptr);
}
BENCHMARK(BM_LiveTickRepaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
