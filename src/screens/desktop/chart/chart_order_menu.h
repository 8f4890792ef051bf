#pragma once

// Orders and alerts from the chart. A click on an empty spot of the plot (or on the price axis
// away from the position lines) opens the order menu at the price under the pointer: "Buy at" and
// "Sell at" hand a limit order at that price to the order ticket through chartOrderIntentProvider
// (with one-click trading on, they place the pending order at once instead), "Set alert at" creates
// a price alert there. A right click on an alert line opens its menu, which deletes the alert.
// Alerts change on the back end at once and the chart reads its list again.

#include "chart/chart_lines.h"

#include <QCoro/QCoroTask>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <optional>

namespace chart {

class TradeLinesLayer;
namespace trading {
class ChartPopupMenu;
}

// "ABOVE" when the price is at or above the reference (the last close, else the price itself),
// else "BELOW".
QString alertDirection(double price, std::optional<double> reference);

// The order menu for a canvas position; nothing when the chart has no coordinates or the
// position lies outside the plot. Its items are disabled at a price of 0 or less.
trading::ChartPopupMenu* showOrderContextMenu(TradeLinesLayer& layer, const QPoint& globalPos,
                                              QPointF pos);

// The menu of an alert line.
trading::ChartPopupMenu* showAlertContextMenu(TradeLinesLayer& layer, const QPoint& globalPos,
                                              const AlertLine& alert);

// One-click trading: the volume of an order placed straight from the chart's menu, and its type:
// "LIMIT" for a buy below or a sell above the market (the last close), "STOP" otherwise.
inline constexpr double kOneClickLots = 0.01;
QString oneClickOrderType(bool buy, double price, std::optional<double> market);
// Places a pending order for the chart's symbol at the price with one click. One at a time per
// chart: a second order while one is on its way sends nothing.
QCoro::Task<> placeOneClickOrder(QPointer<TradeLinesLayer> layer, bool buy, double price);
// True while a one-click order of the chart is on its way.
bool oneClickOrderInFlight(const TradeLinesLayer* layer);

// Creates an alert for the chart's symbol at the price.
QCoro::Task<> createAlertAt(QPointer<TradeLinesLayer> layer, double price);
// Deletes an alert; a refusal or failure changes nothing and says nothing.
QCoro::Task<> deleteAlert(QPointer<TradeLinesLayer> layer, AlertLine alert);

} // namespace chart
