// The updater's installer download from the stand-in back end: a 100 MB file streamed to disk.
// Reported: wall time per download, the growth of resident memory over the download (target
// <= 20 MB, the file must never sit in memory) and the longest stretch the UI thread's event loop
// went without running a 1 ms timer (target <= 16 ms). The second case keeps the UI thread busy
// 40 ms at a time, as a heavy screen would: the memory bound must hold all the same.

#include "platform/backend_settings.h"
#include "platform/installer_launcher.h"
#include "providers/desktop_update.h"
#include "state/provider_scope.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// `busyMs` > 0: the UI thread spends that long in one piece of work, again and again.
void download100Mb(benchmark::State& state, int busyMs) {
    testing::SimBackend sim(7);
    testing::useBackend(sim);
    platform::InstallerLauncher::install(std::make_unique<platform::RecordingInstallerLauncher>());
    const QString sha =
        sim.control("POST", "/update", {{"size", 100 * 1024 * 1024}, {"chunk", 256 * 1024}})
            .toObject()["sha256"]
            .toString();
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(sim.port());
    sim.control("POST", "/update",
                {{"manifest", QJsonObject{{"version", "99.0.0"},
                                          {"url", root + "/win/Brenvox-Setup.exe"},
                                          {"sha256", sha}}}});
    double growth = 0;
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        state::ProviderScope scope;
        auto& updater = scope.notifier(desktopUpdateProvider);
        testing::await(updater.triggerStartupCheck(true));
        const double before = residentMb();
        double peak = before;
        qint64 longest = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
            peak = std::max(peak, residentMb());
        });
        probe.start(1);
        QTimer busy;
        QObject::connect(&busy, &QTimer::timeout, [&] {
            QElapsedTimer spent;
            spent.start();
            while (spent.elapsed() < busyMs) {
            }
            peak = std::max(peak, residentMb());
        });
        if (busyMs > 0)
            busy.start(5);
        state.ResumeTiming();
        testing::await(updater.startDownload(), 300000);
        state.PauseTiming();
        probe.stop();
        busy.stop();
        if (scope.read(desktopUpdateProvider).downloadStatus != DownloadStatus::ready)
            state.SkipWithError("download did not finish");
        growth = std::max(growth, peak - before);
        stall = std::max(stall, double(longest));
        state.ResumeTiming();
    }
    state.counters["rss_growth_MB"] = growth;
    if (busyMs == 0)
        state.counters["longest_stall_ms"] = stall;
    platform::BackendSettings::setCurrent(std::nullopt);
}
BENCHMARK_CAPTURE(download100Mb, idleUi, 0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(download100Mb, busyUi, 40)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
