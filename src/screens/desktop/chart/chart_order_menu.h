#pragma once

// Orders and alerts from the chart. A click on an empty spot of the plot (or on the price axis
// away from the position lines) opens the order menu at the price under the pointer: "Buy Limit
// at" or "Buy Stop at", and the same for a sell, hand a pending order at that price to the order
// ticket through chartOrderIntentProvider (with one-click trading on, they place it at once
// instead); the kind is the one the back end takes on that side of the market. "Set alert at"
// creates a price alert there. A right click on an alert line opens its menu, which deletes the
// alert. Alerts change on the back end at once and the chart reads its list again.

#include "chart/chart_lines.h"
#include "providers/market_providers.h"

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

// A symbol's live prices from the quote feed; either is nothing while it has not been quoted.
struct LiveQuote {
    std::optional<double> bid;
    std::optional<double> ask;
};
LiveQuote liveQuoteOf(const QuoteMap& quotes, const QString& symbol);
// The feed's current quote of the symbol; nothing of it while no feed runs.
LiveQuote liveQuote(const QString& symbol);

// The price a pending order at a chart price is measured against, as the back end measures it:
// the ask for a buy, the bid for a sell; the last close while the symbol has no live quote.
std::optional<double> orderReference(const TradeLinesLayer& layer, bool buy);
// The pending order the back end takes at `price`: "LIMIT" for a buy below the reference (the
// ask) or a sell above it (the bid), "STOP" otherwise; "LIMIT" without a reference. The menu's
// wording, the ticket's order and the one-click order all come from here.
QString chartOrderType(bool buy, double price, std::optional<double> reference);
// The menu item: "Buy Limit at 1.09800", "Sell Stop at 1.09800".
QString orderChoiceText(bool buy, const QString& type, const QString& priceText);

// One-click trading: the volume of an order placed straight from the chart's menu.
inline constexpr double kOneClickLots = 0.01;
// Places a pending order for the chart's symbol at the price with one click: of `orderType`
// ("LIMIT" or "STOP", the kind the menu named), else of chartOrderType's kind now. One at a time
// per chart: a second order while one is on its way sends nothing.
QCoro::Task<> placeOneClickOrder(QPointer<TradeLinesLayer> layer, bool buy, double price,
                                 std::optional<QString> orderType = std::nullopt);
// True while a one-click order of the chart is on its way.
bool oneClickOrderInFlight(const TradeLinesLayer* layer);

// Creates an alert for the chart's symbol at the price.
QCoro::Task<> createAlertAt(QPointer<TradeLinesLayer> layer, double price);
// Deletes an alert; a refusal or failure changes nothing and says nothing.
QCoro::Task<> deleteAlert(QPointer<TradeLinesLayer> layer, AlertLine alert);

} // namespace chart
