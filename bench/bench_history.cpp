// The desktop closed-trade history with 10 000 trades: the rows, period filter, search, sort and
// statistics from the server's records; one search keystroke to the painted table; the CSV
// export.

#include "screens/desktop/history/closed_trades.h"
#include "screens/desktop/history/desktop_history_table.h"

#include "bench_fixture.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

using namespace closed_trades;

namespace {

QJsonArray tradeRecords(int count) {
    static const char* symbols[] = {"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "BTCUSD",
                                    "US30",   "USOIL",  "EURJPY", "AUDCAD", "XAGUSD"};
    QJsonArray list;
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        const QDateTime closed = start.addSecs(qint64(i) * 1800);
        list.append(QJsonObject{
            {"id", 100000 + i},
            {"symbol", symbols[i % 10]},
            {"side", i % 3 == 0 ? "sell" : "BUY"},
            {"volume_lots", i % 2 == 0 ? QJsonValue(0.1 * (i % 7 + 1)) : QJsonValue("0.25")},
            {"open_price", 1.08 + (i % 100) * 0.0001},
            {"close_price", 1.081 + (i % 90) * 0.0001},
            {"open_time", closed.addSecs(-3600).toString(Qt::ISODate)},
            {"close_time", closed.toString(Qt::ISODate)},
            {"pnl", (i % 11 - 5) * 12.5},
            {"swap", -0.25 * (i % 4)},
            {"commission", 0.7},
        });
    }
    return list;
}

qint64 benchNow() {
    return QDateTime(QDate(2024, 7, 20), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
}

// Rows from the records, the 3-month period with a search, sorted by P/L, and the statistics.
void BM_RowsFilterSortStats(benchmark::State& state) {
    const QJsonArray records = tradeRecords(10000);
    View view;
    view.period = Period::threeMonths;
    view.query = QStringLiteral("usd");
    view.sortKey = SortKey::pnl;
    for (auto _ : state) {
        const QList<ClosedTradeRow> rows = rowsFrom(records);
        const QList<ClosedTradeRow> shownRows = shown(rows, view, benchNow());
        benchmark::DoNotOptimize(stats(shownRows));
    }
}
BENCHMARK(BM_RowsFilterSortStats)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of the above: reading the records (once per answer on the screen) and the filter,
// sort and statistics (on every build).
void BM_RowsOnly(benchmark::State& state) {
    const QJsonArray records = tradeRecords(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(rowsFrom(records));
}
BENCHMARK(BM_RowsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FilterSortStats(benchmark::State& state) {
    const QList<ClosedTradeRow> rows = rowsFrom(tradeRecords(10000));
    View view;
    view.period = Period::threeMonths;
    view.query = QStringLiteral("usd");
    view.sortKey = SortKey::pnl;
    for (auto _ : state)
        benchmark::DoNotOptimize(stats(shown(rows, view, benchNow())));
}
BENCHMARK(BM_FilterSortStats)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the screen does at a keystroke: the shown rows and statistics from the rows it holds,
// handed to the table, which paints what is in view.
void BM_SearchKeystrokeToPaintedTable(benchmark::State& state) {
    const QList<ClosedTradeRow> rows = rowsFrom(tradeRecords(10000));
    history_table::TradeTable table([](const QString&) {});
    table.resize(1000, 560);
    QImage image(table.size(), QImage::Format_ARGB32_Premultiplied);
    const QString queries[] = {QStringLiteral("e"), QStringLiteral("eu"), QStringLiteral("eur")};
    int i = 0;
    for (auto _ : state) {
        View view;
        view.query = queries[i++ % 3];
        const QList<ClosedTradeRow> shownRows = shown(rows, view, benchNow());
        benchmark::DoNotOptimize(stats(shownRows));
        table.setData(shownRows, std::nullopt, std::nullopt);
        table.render(&image);
    }
}
BENCHMARK(BM_SearchKeystrokeToPaintedTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a row expanded: the table finds the expanded trade among the shown rows by id.
void BM_SearchKeystrokeWithExpandedRow(benchmark::State& state) {
    const QList<ClosedTradeRow> rows = rowsFrom(tradeRecords(10000));
    history_table::TradeTable table([](const QString&) {});
    table.resize(1000, 560);
    QImage image(table.size(), QImage::Format_ARGB32_Premultiplied);
    const QString queries[] = {QStringLiteral("e"), QStringLiteral("eu"), QStringLiteral("eur")};
    const std::optional<QString> expanded = QStringLiteral("100040");
    int i = 0;
    for (auto _ : state) {
        View view;
        view.query = queries[i++ % 3];
        const QList<ClosedTradeRow> shownRows = shown(rows, view, benchNow());
        benchmark::DoNotOptimize(stats(shownRows));
        table.setData(shownRows, expanded, std::nullopt);
        table.render(&image);
    }
}
BENCHMARK(BM_SearchKeystrokeWithExpandedRow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportCsv(benchmark::State& state) {
    const QList<ClosedTradeRow> rows = rowsFrom(tradeRecords(10000));
    for (auto _ : state)
        benchmark::DoNotOptimize(exportCsv(rows));
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
