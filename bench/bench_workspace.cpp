// The workspace frame's own work at 1440 x 900 (offscreen), each to the painted frame:
// - activating another tab with ten open charts in one-chart layout: <= 8 ms median;
// - the layout going from one chart to four with four open charts (windows moved, none made
//   anew): <= 30 ms median;
// - one drag update of the markets sidebar's handle with four charts in the grid, with the
//   frame of the pane's animation it starts: <= 16 ms median;
// - signing in: the home page replacing the login page with four charts in the grid, from the
//   page's construction to its first painted frame, and every frame after it until the work it
//   left for later is done; the longest of those frames counts: <= 16 ms median.

#include "app/main_screen.h"
#include "platform/preferences.h"
#include "screens/desktop/chart/desktop_chart_canvas.h"
#include "screens/desktop/chart/desktop_chart_screen.h"
#include "screens/desktop/shell/desktop_shell.h"
#include "state/poll_clock.h"
#include "state/provider_scope.h"

#include "bench_fixture.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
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

    // With `answerLater` the history answers arrive in a later turn of the event loop, as the
    // network's do; else at once.
    Workspace(const QStringList& symbols, int split, bool answerLater = false) {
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
        if (answerLater) {
            chart::DesktopChartCanvas::setHistorySource(
                [rows](QString, QString) -> QCoro::Task<QJsonArray> {
                    QTimer turn;
                    turn.setSingleShot(true);
                    turn.start(0);
                    co_await turn;
                    co_return rows;
                });
        } else {
            chart::DesktopChartCanvas::setHistorySource(
                [rows](QString, QString) -> QCoro::Task<QJsonArray> { co_return rows; });
        }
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

// What runs on the UI thread when a sign-in completes: the home page is built in place of the
// login page, laid out at 1440 x 900 and painted; what it posts for later (the charts' history
// answers, the stored symbol) runs in the turns after, each ending in a painted frame. The
// longest single turn is what the user feels as a stall.
void BM_SignInTransition(benchmark::State& state) {
    Workspace w(symbols(4), 4, true);
    // The home page replaces the workspace of the fixture, as it replaces the login page.
    QWidget* host = w.window.get();
    delete w.shell;
    w.shell = nullptr;
    w.settle();
    // Beside the longest frame: the first one (the page built and painted) and the longest of
    // those after it (the answers it asked for applied and painted), the longest of each over the
    // run.
    double first = 0, later = 0;
    for (auto _ : state) {
        QElapsedTimer frame;
        frame.start();
        auto* home = new MainScreen(host);
        host->layout()->addWidget(home);
        home->show();
        w.paint();
        const double built = frame.nsecsElapsed() / 1e9;
        double after = 0;
        for (int turn = 0; turn < 20; ++turn) {
            frame.restart();
            // Posted layouts and repaints of what changed included, as the event loop runs them.
            QCoreApplication::processEvents();
            after = std::max(after, frame.nsecsElapsed() / 1e9);
        }
        state.SetIterationTime(std::max(built, after));
        const auto charts = home->findChildren<chart::DesktopChartCanvas*>();
        if (charts.size() != 4 || std::any_of(charts.begin(), charts.end(), [](const auto* c) {
                return c->state().candles.isEmpty();
            }))
            state.SkipWithError("the charts did not load");
        first = std::max(first, built);
        later = std::max(later, after);
        state.PauseTiming();
        delete home;
        w.settle();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = first * 1000;
    state.counters["later_ms"] = later * 1000;
}
BENCHMARK(BM_SignInTransition)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
