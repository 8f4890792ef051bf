#pragma once

// What the trades tab's position and pending-order cards show, apart from any widget: the
// values read from a record with their fallbacks, the live price looked up in the quotes, the
// order's type label, the items of the long-press copy menu and the side a swipe opens.

#include "screens/trades/trades_values.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace trades_tab {

// The text form of a record's "id" (the key cards are found by across rebuilds).
QString idText(const QJsonObject& record);

// Prices and volumes are 0 when unknown (absent, unreadable or beyond their bound); money figures
// are 0 when the record leaves them out and unknown when it sends one that does not read.
struct PositionFacts {
    QString id;
    QString symbol; // "UNKNOWN" when absent
    QString side;   // "BUY" when absent
    double lots = 0;
    double openPrice = 0;
    std::optional<double> profit = 0.0;
    double sl = 0; // set when above 0
    double tp = 0;
    std::optional<double> commission = 0.0;
    std::optional<double> swap = 0.0;
    double currentPrice = 0;
    int digits = 5;
};
PositionFacts positionFacts(const QJsonObject& position, const QuoteMap& quotes);

struct PendingFacts {
    QString id;
    QString symbol;
    QString side;
    QString typeLabel;
    double lots = 0;
    double entryPrice = 0;
    double sl = 0;
    double tp = 0;
    double currentPrice = 0; // 0 without a quote
    double distance = 0;     // 0 unless both prices are known
    int digits = 5;
};
PendingFacts pendingFacts(const QJsonObject& order, const QuoteMap& quotes);

// The live price of a position: the first positive "bid", "price" or "close" of its quote (found
// under the symbol, then with "m" or "M" after it, then the other name of the S&P 500 index),
// else the server's current price, else the open price.
double positionPrice(const QJsonObject& position, const QuoteMap& quotes);

// "BUY Limit", "SELL Stop", "BUY Pending".
QString orderTypeLabel(const QJsonObject& order);

// Prices with the symbol's digits, lots as "0.10L"; "—" for a price or volume of 0 or less (the
// facts' unknown). A distance between prices is no price: distanceText writes its 0.
QString priceText(double price, int digits);
QString distanceText(double distance, int digits);
QString lotsText(double lots);

struct CopyItem {
    QString label;
    QString text;
};
// The three items of the long-press menu, in order: id, price, symbol.
QList<CopyItem> copyMenuItems(const QJsonObject& record);

enum class SwipeSide { none, left, right };
// The side a horizontal drag ending at `velocity` (logical px per second) opens.
SwipeSide swipeFor(double velocity);
inline constexpr double swipeVelocity = 300;

} // namespace trades_tab
