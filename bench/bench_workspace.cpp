// The workspace frame's own work at 1440 x 900 (offscreen), each to the painted frame:
// - activating another tab with ten open charts in one-chart layout: <= 8 ms median;
// - the layout going from one chart to four with four open charts (windows moved, none made
//   anew): <= 30 ms median;
// - one drag update of the markets sidebar's handle with four charts in the grid, with the
//   frame of the pane's animation it starts: <= 16 ms median.

#include "platform/preferences.h"
#include "screens/desktop/chart/desktop_chart_canvas.h"
#include "screens/desktop/desktop_chart_screen.h"
#include "screens/desktop/desktop_shell.h"
#include "state/poll_clock.h"
#include "state/provider_scope.h"

#include "bench_fixture.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using platform::Preferences;

namespace {

constexpr qint64 kStartSeconds = 1710144000;

// An animation clock moved by hand, so that one frame of a pane's animation is one step.
class SteppedAnimationClock : public QAnimationDriver {
public:
    SteppedAnimationClock() { install(); }
    ~SteppedAnimationClock() override { uninstall(); }
    qint64 elapsed() const override { return now_; }
    void step(int ms) {
        now_ += ms;
        advance();
    }

private:
    qint64 now_ = 0;
};

// A workspace with the given tabs and split in a 1440 x 900 window, each chart with 600
// candles, the polling loops held still.
struct Workspace {
    state::ManualPollClock clock;
    std::unique_ptr<state::ProviderScope> scope;
    std::unique_ptr<QWidget> window;
    DesktopShell* shell = nullptr;

    Workspace(const QStringList& symbols, int split) {
        QStandardPaths::setTestModeEnabled(true);
        Preferences::resetInstance();
        Preferences::instance().clear();
        Preferences::instance().setStringList("desktop_open_charts", symbols);
        Preferences::instance().setInt("desktop_chart_split", split);
        QJsonArray rows;
        bench::randomWalk(600, 1.085, 1,
                          [&rows](int i, double open, double high, double low, double close) {
                              rows.append(QJsonObject{{"t", double(kStartSeconds + i * 60)},
                                                      {"open", open},
                                                      {"high", high},
                                                      {"low", low},
                                                      {"close", close}});
                          });
        chart::DesktopChartCanvas::setHistorySource(
            [rows](QString, QString) -> QCoro::Task<QJsonArray> { co_return rows; });
        state::PollClock::setCurrent(&clock);
        scope = std::make_unique<state::ProviderScope>();
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        shell = new DesktopShell;
        column->addWidget(shell);
        window->resize(1440, 900);
        window->show();
        settle();
    }
    ~Workspace() {
        window.reset();
        scope.reset();
        state::PollClock::setCurrent(nullptr);
        chart::DesktopChartCanvas::setHistorySource(nullptr);
    }

    // Lays out what is pending and paints the window now.
    void paint() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window->repaint();
    }
    void settle() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        paint();
    }
};

QStringList symbols(int n) {
    static const QStringList all{"EURUSD", "GBPUSD", "XAUUSD", "BTCUSD", "USDJPY",
                                 "US30",   "USTEC",  "US500",  "JP225",  "DE30"};
    return all.mid(0, n);
}

void BM_ActivateTab(benchmark::State& state) {
    Workspace w(symbols(10), 1);
    if (w.shell->chartWindowCount() != 10) {
        state.SkipWithError("windows missing");
        return;
    }
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % 10;
        w.shell->state().activateChart(next);
        w.paint();
    }
}
BENCHMARK(BM_ActivateTab)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_LayoutOneToFour(benchmark::State& state) {
    Workspace w(symbols(4), 1);
    QList<DesktopChartScreen*> windows;
    for (const QString& s : symbols(4))
        windows << w.shell->chartWindow(s);
    for (auto _ : state) {
        w.shell->state().setSplit(4);
        w.paint();
        state.PauseTiming();
        w.shell->state().setSplit(1);
        w.paint();
        state.ResumeTiming();
    }
    for (int i = 0; i < 4; ++i) {
        if (w.shell->chartWindow(symbols(4)[i]) != windows[i])
            state.SkipWithError("a window was made anew");
    }
}
BENCHMARK(BM_LayoutOneToFour)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_DragSidebarHandle(benchmark::State& state) {
    SteppedAnimationClock animations;
    Workspace w(symbols(4), 4);
    workspace::ResizeHandle* handle = w.shell->watchlistHandle();
    QPoint at = handle->mapToGlobal(handle->rect().center());
    const auto send = [&](QEvent::Type type) {
        const QPointF local = handle->mapFromGlobal(QPointF(at));
        QMouseEvent e(type, local, local, QPointF(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress);
    int n = 0;
    for (auto _ : state) {
        // Back and forth inside the sidebar's range.
        at += QPoint((++n / 20) % 2 ? -2 : 2, 0);
        send(QEvent::MouseMove);
        animations.step(16);
        w.paint();
    }
    send(QEvent::MouseButtonRelease);
}

BENCHMARK(BM_DragSidebarHandle)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
