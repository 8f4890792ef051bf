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

// Open positions with every key the back end's list carries (an account, the live price, the
// position's margin and its opening time besides the figures above); `tick` moves the live
// price and profit, as one poll after another does.
inline QJsonArray backEndPositionRows(int count, int tick = 0,
                                      const QStringList& symbols = kTradeSymbols) {
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        const bool buy = i % 3 != 0;
        const double open = 1.08 + (i % 97) * 0.0001;
        const double current = open + ((i + tick) % 13 - 6) * 0.0001;
        const double lots = 0.01 * (1 + i % 50);
        rows.append(QJsonObject{{"id", 10000 + i},
                                {"account_id", 5002},
                                {"symbol", symbols[i % symbols.size()]},
                                {"side", buy ? "BUY" : "SELL"},
                                {"volume_lots", lots},
                                {"open_price", open},
                                {"current_price", current},
                                {"sl", i % 4 ? 0.0 : open - 0.01},
                                {"tp", i % 5 ? 0.0 : open + 0.02},
                                {"profit", (buy ? current - open : open - current) * lots * 1e5},
                                {"swap", -0.1 * (i % 7)},
                                {"commission", i % 2 ? -0.7 : 0.0},
                                {"margin", lots * 1e5 * open / 100},
                                {"open_time", "2026-12-14T09:31:00.000Z"}});
    }
    return rows;
}

} // namespace bench
