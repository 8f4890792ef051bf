// One pan step of the phone chart page at 390 x 844 (offscreen): the gesture update moving the
// scroll, the layout pass making the painter inputs anew, and the chart box painted; with 2 000
// candles and 200 drawings of every kind in view. Target: <= 6 ms median, so that a finger
// dragging the chart is followed frame by frame.

#include "platform/preferences.h"
#include "screens/chart/chart_screen.h"
#include "state/poll_clock.h"
#include "state/provider_scope.h"

#include "bench_fixture.h"

#include <QApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The page with a long series and a chart full of drawings near its newest candles.
class PannedChart : public ChartScreen {
public:
    PannedChart()
        : ChartScreen(QStringLiteral("EURUSD")) {
        bench::randomWalk(2000, 1.085, 1,
                          [this](int i, double open, double high, double low, double close) {
                              candles_.candles.append(
                                  {qint64(1710144000 + i * 60) * 1000, open, high, low, close});
                          });
        const QColor colour(0xFF4FC3F7);
        auto& d = drawings_;
        for (int i = 0; i < 200; ++i) {
            // Spread over the last 60 candles and a band of prices around the series.
            const double x1 = 1940 + (i * 7) % 60, x2 = x1 + 4 + i % 9;
            const double y1 = 1.080 + (i % 20) * 0.0005, y2 = y1 + 0.001 * (1 + i % 3);
            switch (i % 11) {
            case 0:
                d.hLines.append({y1, colour, 1.2, false});
                break;
            case 1:
                d.vLines.append({x1, std::nullopt, colour, 1.2, false});
                break;
            case 2:
                d.trendLines.append(
                    {x1, y1, x2, y2, std::nullopt, std::nullopt, colour, 1.2, false});
                break;
            case 3:
                d.boxes.append(
                    {x1, y1, x2, y2, std::nullopt, std::nullopt, colour, 1.2, false, true});
                break;
            case 4:
                d.fibs.append({x1, y1, x2, y2, std::nullopt, std::nullopt, colour, false,
                               phone_chart::FibObj::defaultLevels()});
                break;
            case 5:
                d.rays.append({x1, y1, x2, y2, std::nullopt, std::nullopt, colour, 1.2, false});
                break;
            case 6:
                d.channels.append(
                    {x1, y1, x2, y2, 0.0005, std::nullopt, std::nullopt, colour, 1.2, false});
                break;
            case 7:
                d.ellipses.append(
                    {x1, y1, x2, y2, std::nullopt, std::nullopt, colour, 1.2, false, true});
                break;
            case 8:
                d.textLabels.append(
                    {x1, y1, std::nullopt, QStringLiteral("Level %1").arg(i), colour, 12, false});
                break;
            case 9:
                d.arrows.append({x1, y1, x2, y2, std::nullopt, std::nullopt, colour, 1.6, false});
                break;
            default:
                d.eqChannels.append({x1, y1, x2, y2, x1 + 2, y1 + 0.001, std::nullopt, std::nullopt,
                                     std::nullopt, colour, 1.2, false, true});
                break;
            }
        }
    }

    // A gesture that starts on the time axis, away from every drawing and handle, pans.
    void startPan() {
        viewport_.scroll = viewport_.maxScroll(chartSize(), candles_.candles.size());
        rebuild();
        onScaleStart(QPointF(60, chartSize().height() - 8));
    }
    void panStep(double dx) {
        onScaleUpdate(
            chart_screen::ScaleUpdate{QPointF(60, chartSize().height() - 8), QPointF(dx, 0), 1.0});
    }

protected:
    void loadHistory() override {}
    QCoro::Task<> saveShapesForSymbol() override { co_return; }
};

void BM_PanStep(benchmark::State& state) {
    QStandardPaths::setTestModeEnabled(true);
    platform::Preferences::resetInstance();
    state::ManualPollClock clock;
    state::PollClock::setCurrent(&clock);
    auto scope = std::make_unique<state::ProviderScope>();
    {
        PannedChart page;
        page.resize(390, 844);
        page.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QWidget* box = page.findChild<QWidget*>(QStringLiteral("chartBox"));
        page.startPan();
        // Back and forth over the newest candles, so every step has the drawings in view.
        int step = 0;
        for (auto _ : state) {
            page.panStep((step++ / 20) % 2 ? -4.0 : 4.0);
            box->repaint();
        }
    }
    scope.reset();
    state::PollClock::setCurrent(nullptr);
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
