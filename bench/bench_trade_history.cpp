// The phone history tab with 2 000 closed trades: one answer normalised, filtered, sorted and
// summed; the card list taking the rows and painting what shows at 390 x 844; and each clipboard
// export.

#include "screens/history/history_cards.h"
#include "screens/history/history_values.h"

#include "bench_fixture.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

namespace {

const QStringList symbols{"EURUSD", "USDJPY", "XAUUSD", "US500", "BTCUSD", "GBPUSD", "USOIL"};

QJsonArray answer(int count) {
    QJsonArray records;
    // Times count from the present, so the records have the same age on whatever day this runs. At
    // 5000 s apart, 2000 of them span about 115.7 days, and the last closes some 4.3 days ago, not
    // in the future.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-120);
    for (int i = 0; i < count; ++i) {
        const QDateTime closed = start.addSecs(qint64(i) * 5000);
        // The pnl is not derived from the prices. It cycles through 17 values from -25 to 31, so a
        // sort by it meets many ties.
        records.append(QJsonObject{
            {"id", 100000 + i},
            {"symbol", symbols.at(i % symbols.size())},
            {"side", i % 3 ? "BUY" : "SELL"},
            {"volume_lots", 0.1 * (1 + i % 7)},
            {"open_price", 1.08 + (i % 100) * 0.0001},
            {"close_price", 1.081 + (i % 90) * 0.0001},
            {"open_time", closed.addSecs(-3600).toString(Qt::ISODate)},
            {"close_time", closed.toString(Qt::ISODate)},
            {"pnl", (i % 17) * 3.5 - 25},
            {"swap", -(i % 4) * 0.25},
            {"commission", -0.7},
        });
    }
    return records;
}

QList<history_tab::Row> rows(int count) {
    const QDateTime now = QDateTime::currentDateTime();
    return history_tab::normaliseAll(answer(count), now);
}

void BM_HistoryPipeline(benchmark::State& state) {
    const QJsonArray records = answer(2000);
    for (auto _ : state) {
        // Read in each pass, so normalising and filtering share one moment.
        const QDateTime now = QDateTime::currentDateTime();
        QList<history_tab::Row> shown = history_tab::filterRows(
            history_tab::normaliseAll(records, now),
            history_tab::periodBounds(history_tab::periodQuarter, std::nullopt, now));
        // Sorts in place. The list is built anew in each pass, so the sort never starts from its
        // own earlier result.
        history_tab::sortRows(shown, QStringLiteral("pnl"), false);
        benchmark::DoNotOptimize(history_tab::computeStats(shown));
    }
}
BENCHMARK(BM_HistoryPipeline)->Unit(benchmark::kMicrosecond);

void BM_HistoryListUpdate(benchmark::State& state) {
    const QList<history_tab::Row> shown = rows(2000);
    history_tab::CardList list;
    list.resize(390, 600);
    list.show();
    // Delivers the events that showing the list has posted, before the viewport's size is taken
    // for the image.
    QCoreApplication::processEvents();
    QImage image(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    bool expandFirst = false;
    for (auto _ : state) {
        expandFirst = !expandFirst;
        // The rows stay the same while the first card's expansion alternates: open in the first
        // pass, closed in the second. No two successive updates are therefore identical.
        list.setRows(shown, expandFirst ? std::optional<QString>(shown.at(0).id) : std::nullopt);
        // Clears the last pass's pixels, since render draws over what the image holds.
        image.fill(Qt::black);
        list.viewport()->render(&image);
    }
}
BENCHMARK(BM_HistoryListUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HistoryCsv(benchmark::State& state) {
    const QList<history_tab::Row> shown = rows(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(history_tab::csvText(shown));
}
BENCHMARK(BM_HistoryCsv)->Unit(benchmark::kMicrosecond);

void BM_HistoryStatement(benchmark::State& state) {
    const QList<history_tab::Row> shown = rows(2000);
    // Fixed before the loop, so each pass formats the same statement. The period label is only
    // passed in; nothing is filtered here.
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            history_tab::statementText(shown, QStringLiteral("All Time"), now));
}
BENCHMARK(BM_HistoryStatement)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
