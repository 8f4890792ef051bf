// One crosshair move on the phone chart page at 390 x 844 (offscreen): the pointer move handed
// to the chart box, the crosshair placed, the layout pass with new painter inputs, and the chart
// box painted; 2 000 candles with the SMA on. Target: <= 4 ms median.

#include "platform/preferences.h"
#include "screens/chart/chart_screen.h"
#include "state/poll_clock.h"
#include "state/provider_scope.h"

#include "bench_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The page with a series in place of its history load.
class LoadedChart : public ChartScreen {
public:
    LoadedChart()
        : ChartScreen(QStringLiteral("EURUSD")) {
        bench::randomWalk(2000, 1.085, 1,
                          [this](int i, double open, double high, double low, double close) {
                              candles_.candles.append(
                                  {qint64(1710144000 + i * 60) * 1000, open, high, low, close});
                          });
    }

protected:
    void loadHistory() override {}
};

void BM_CrosshairMove(benchmark::State& state) {
    QStandardPaths::setTestModeEnabled(true);
    platform::Preferences::resetInstance();
    state::ManualPollClock clock;
    state::PollClock::setCurrent(&clock);
    auto scope = std::make_unique<state::ProviderScope>();
    {
        LoadedChart page;
        page.resize(390, 844);
        page.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        page.findChild<QAbstractButton*>(QStringLiteral("crosshairButton"))->click();
        QWidget* box = page.findChild<QWidget*>(QStringLiteral("chartBox"));
        int step = 0;
        for (auto _ : state) {
            const QPointF pos(20 + (step * 7) % 300, 60 + (step * 13) % 500);
            ++step;
            QMouseEvent move(QEvent::MouseMove, pos, box->mapToGlobal(pos), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(box, &move);
            box->repaint();
        }
        if (!page.viewport().crossPos)
            state.SkipWithError("the crosshair was never placed");
    }
    scope.reset();
    state::PollClock::setCurrent(nullptr);
}
BENCHMARK(BM_CrosshairMove)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
