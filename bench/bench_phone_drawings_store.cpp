// The phone chart's drawings store, which runs at every gesture end and history load: saving and
// loading 500 objects of all kinds over 2000 candles (target <= 2 ms each, the preference write
// and read included), and the resync and remap of a history load over those objects (target
// <= 1 ms).

#include "bench_fixture.h"
#include "platform/preferences.h"
#include "screens/chart/chart_drawings_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace chart_screen;
using namespace phone_chart;

namespace {

constexpr int candleCount = 2000;
constexpr int objectCount = 500;
const QString key = QStringLiteral("chart_shapes_42_EURUSD");

QList<CandleX> candles() {
    QList<CandleX> out;
    bench::randomWalk(candleCount, 1.08, 1.0,
                      [&out](int i, double o, double h, double l, double c) {
                          out.append(CandleX{1700000000000 + qint64(i) * 60000, o, h, l, c});
                      });
    return out;
}

// 500 objects, the eleven kinds in turn, spread over the candles at fractional indices, with
// times from a first save.
DrawingsState drawings(const QList<CandleX>& series) {
    DrawingsState d;
    const QColor colour = QColor::fromRgba(0xFF29B6F6);
    for (int k = 0; k < objectCount; ++k) {
        const double x = 3.37 * k + 0.25;
        const double y = 1.07 + 0.00013 * k;
        switch (k % 11) {
        case 0:
            d.hLines.append(HLineObj{y, colour, 1.2, false});
            break;
        case 1:
            d.vLines.append(VLineObj{x, std::nullopt, colour, 1.2, false});
            break;
        case 2:
            d.trendLines.append(
                TrendLineObj{x, y, x + 20.5, y + 0.001, std::nullopt, std::nullopt, colour, 1.2});
            break;
        case 3:
            d.boxes.append(BoxObj{x, y, x + 9, y + 0.002, std::nullopt, std::nullopt, colour, 1.2,
                                  false, true});
            break;
        case 4:
            d.fibs.append(FibObj{x, y, x + 30, y + 0.003, std::nullopt, std::nullopt, colour});
            break;
        case 5:
            d.rays.append(
                RayObj{x, y, x + 4.5, y - 0.001, std::nullopt, std::nullopt, colour, 1.2});
            break;
        case 6:
            d.channels.append(ChannelObj{x, y, x + 12, y + 0.001, -0.0007, std::nullopt,
                                         std::nullopt, colour, 1.2});
            break;
        case 7:
            d.ellipses.append(EllipseObj{x, y, x + 6, y + 0.001, std::nullopt, std::nullopt, colour,
                                         1.2, false, true});
            break;
        case 8:
            d.textLabels.append(TextLabelObj{x, y, std::nullopt, QStringLiteral("Breakout zone"),
                                             colour, 12, false});
            break;
        case 9:
            d.arrows.append(
                ArrowObj{x, y, x + 3, y + 0.0005, std::nullopt, std::nullopt, colour, 1.6});
            break;
        default:
            d.eqChannels.append(EqChannelObj{x, y, x + 10, y + 0.001, x + 5, y - 0.002,
                                             std::nullopt, std::nullopt, std::nullopt, colour, 1.2,
                                             false, true});
            break;
        }
    }
    d.setTimesFromIndices(series);
    return d;
}

// The page's save: times from the indices, the document, and its write to the store.
void saveToStore(benchmark::State& state) {
    QTemporaryDir dir;
    platform::Preferences store(dir.filePath(QStringLiteral("preferences.json")));
    const QList<CandleX> series = candles();
    DrawingsState d = drawings(series);
    for (auto _ : state) {
        d.setTimesFromIndices(series);
        const bool written = store.setString(key, QString::fromUtf8(drawingsDocument(d)));
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(saveToStore)->Unit(benchmark::kMillisecond);

// The same save into a store that also holds the drawings of four other symbols and the usual
// small settings, all of which every write of the file carries along.
void saveBesideOtherSymbols(benchmark::State& state) {
    QTemporaryDir dir;
    platform::Preferences store(dir.filePath(QStringLiteral("preferences.json")));
    const QList<CandleX> series = candles();
    DrawingsState d = drawings(series);
    const QString other = QString::fromUtf8(drawingsDocument(d));
    for (const char* symbol : {"GBPUSD", "USDJPY", "XAUUSD", "BTCUSD"})
        store.setString(QStringLiteral("chart_shapes_42_") + QLatin1String(symbol), other);
    for (int i = 0; i < 40; ++i)
        store.setString(QStringLiteral("setting_%1").arg(i), QStringLiteral("value"));
    for (auto _ : state) {
        d.setTimesFromIndices(series);
        const bool written = store.setString(key, QString::fromUtf8(drawingsDocument(d)));
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(saveBesideOtherSymbols)->Unit(benchmark::kMillisecond);

// The document alone, without the store.
void saveDocument(benchmark::State& state) {
    const QList<CandleX> series = candles();
    DrawingsState d = drawings(series);
    for (auto _ : state) {
        d.setTimesFromIndices(series);
        benchmark::DoNotOptimize(drawingsDocument(d));
    }
}
BENCHMARK(saveDocument)->Unit(benchmark::kMillisecond);

// The page's load: the stored text, read and placed on the candles by its times.
void loadFromStore(benchmark::State& state) {
    QTemporaryDir dir;
    platform::Preferences store(dir.filePath(QStringLiteral("preferences.json")));
    const QList<CandleX> series = candles();
    store.setString(key, QString::fromUtf8(drawingsDocument(drawings(series))));
    DrawingsState d;
    for (auto _ : state) {
        const std::optional<QString> text = store.getString(key);
        const bool complete = readDrawingsDocument(text.value_or(QString()), series, d);
        benchmark::DoNotOptimize(complete);
    }
}
BENCHMARK(loadFromStore)->Unit(benchmark::kMillisecond);

// The two re-anchoring passes of a history load.
void resyncAndRemap(benchmark::State& state) {
    const QList<CandleX> series = candles();
    // Every object has its times after the first save, so each round does the same work.
    DrawingsState d = drawings(series);
    for (auto _ : state) {
        d.resyncShapesFromTimestamps(series);
        d.remapTimeAnchoredObjects(series);
        benchmark::DoNotOptimize(d.vLines.constData());
    }
}
BENCHMARK(resyncAndRemap)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
