#pragma once

// The menu of an open position on the chart, opened by a right click on one of its lines or a
// click on the price axis at their height: a header naming the position, "Modify TP / SL..."
// (the edit dialog) and "Close trade" (at once, without asking).

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>

namespace chart {

class TradeLinesLayer;
namespace trading {
class ChartPopupMenu;
}

// The first record whose "id", as text, equals the id.
std::optional<QJsonObject> findTradeById(const QJsonArray& trades, const QString& tradeId);

// "BUY EURUSD 0.10": the side upper-cased, the chart's symbol and the volume unless it is 0.
QString positionMenuHeader(const QJsonObject& trade, const QString& symbol);

// Opens the menu of the position with this id at a global position; nothing (and a null
// result) when the position is not in the open-trades list.
trading::ChartPopupMenu* showTradeContextMenu(TradeLinesLayer& layer, const QPoint& globalPos,
                                              const QString& tradeId);

// The menu's "Close trade": closes the position, refreshes the positions and says so.
QCoro::Task<> closeTradeFromChart(QPointer<TradeLinesLayer> layer, QString tradeId);

} // namespace chart
