#pragma once

// Price maths of the phone chart: decimals, point value and contract size by symbol, and the
// profit a position would make at a price. Pure functions, shared by the page and its parts.

#include <QString>

namespace chart_screen {

// Decimals of a symbol's prices (5 when no rule matches).
int digitsForSymbol(const QString& symbol);
// One point: 10 to the power of minus the decimals.
double pointValue(const QString& symbol);
// Units per lot (100 000 when no rule matches).
double contractSize(const QString& symbol);
// The profit of `lots` lots opened at `open` if the price were `price`; 0 when any of the three
// is not above 0. Any side other than "BUY" (in any case) is a sell.
double calcPnL(const QString& side, const QString& symbol, double price, double open, double lots);

} // namespace chart_screen
