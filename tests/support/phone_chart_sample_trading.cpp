#include "phone_chart_sample.h"

#include <QJsonObject>

#include <algorithm>

namespace phone_chart_sample {

using namespace phone_chart;

// The trading state of the sample, placed within the range of the newest candles so that it
// lands in view whatever the series: two alerts, a selected buy limit with both levels, a
// selected buy with TP and SL, a sell without levels, bid and ask and a crosshair.
void addTrading(ChartPainterInputs& in) {
    if (in.candles.isEmpty())
        return;
    const qsizetype first = std::max<qsizetype>(0, in.candles.size() - 20);
    double lo = in.candles.last().low, hi = in.candles.last().high;
    for (qsizetype i = first; i < in.candles.size(); ++i) {
        lo = std::min(lo, in.candles[i].low);
        hi = std::max(hi, in.candles[i].high);
    }
    const double span = std::max(hi - lo, 1e-4);
    const auto at = [lo, span](double share) { return lo + share * span; };
    constexpr double contract = 100'000;

    in.alerts = {AlertObj{1, QStringLiteral("EURUSD"), at(0.94), QStringLiteral("ABOVE"), {}},
                 AlertObj{2, QStringLiteral("EURUSD"), at(0.03), QStringLiteral("BELOW"), {}}};

    PendingOrder limit;
    limit.type = PendingType::buyLimit;
    limit.price = at(0.19);
    limit.lots = 0.5;
    limit.id = QStringLiteral("7781");
    limit.tp = at(0.29);
    limit.sl = at(0.1);
    in.pendingOrders = {limit};
    const ChartPalette palette = in.palette;
    in.pendingColorOf = [palette](const PendingOrder& order) {
        return order.isBuy() ? palette.bull : palette.bear;
    };
    in.pendingTpPnl = {(*limit.tp - limit.price) * limit.lots * contract};
    in.pendingSlPnl = {(*limit.sl - limit.price) * limit.lots * contract};
    in.selected = SelectedObject{SelectedKind::pending, 0};

    const double buyOpen = at(0.52), buyTp = at(0.7), buySl = at(0.38);
    in.openTrades = {
        QJsonObject{{"id", 101},
                    {"open_price", buyOpen},
                    {"side", "BUY"},
                    {"tp", buyTp},
                    {"sl", QString::number(buySl, 'f', 5)}, // the server may send texts
                    {"volume_lots", 0.1},
                    {"profit", 12.34}},
        QJsonObject{{"id", "102"},
                    {"open_price", at(0.83)},
                    {"side", "SELL"},
                    {"volume_lots", "0.25"},
                    {"profit", -8.5}},
    };
    in.selectedTradeId = 101;
    in.tradeTpPnl = {{101, (buyTp - buyOpen) * 0.1 * contract}};
    in.tradeSlPnl = {{101, (buySl - buyOpen) * 0.1 * contract}};

    in.bid = in.candles.last().close;
    in.ask = in.bid + 0.00003;
    in.showBidAsk = true;
    in.showGhost = true;
    in.showCrosshair = true;
    in.crossIndex = int(in.candles.size()) - 12;
    in.crossPos = QPointF(250, 330);
}

} // namespace phone_chart_sample
