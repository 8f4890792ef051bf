#pragma once

// Open positions as the back end lists them, over a fixed set of symbols, for the benchmarks of
// the panes that show them.

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace bench {

inline const QStringList kTradeSymbols{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD",
                                       "BTCUSD", "US30",   "AUDUSD"};

inline QJsonArray openPositionRows(int count) {
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"id", 10000 + i},
                                {"symbol", kTradeSymbols[i % kTradeSymbols.size()]},
                                {"side", i % 3 ? "BUY" : "SELL"},
                                {"volume_lots", 0.01 * (1 + i % 50)},
                                {"open_price", 1.08 + i * 0.0001},
                                {"sl", i % 4 ? 0.0 : 1.07},
                                {"tp", i % 5 ? 0.0 : 1.1},
                                {"swap", -0.1 * (i % 7)},
                                {"commission", i % 2 ? -0.7 : 0.0},
                                {"profit", (i % 11) * 1.5 - 7}});
    return rows;
}

} // namespace bench
