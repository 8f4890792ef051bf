#pragma once

// Price maths of the phone chart: decimals, point value and contract size by symbol, and the
// profit a position would make at a price. Pure functions, shared by the page and its parts.

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace chart_screen {

// Decimals of a symbol's prices (5 when no rule matches).
int digitsForSymbol(const QString& symbol);
// One point: 10 to the power of minus the decimals.
double pointValue(const QString& symbol);
// Units per lot (100 000 when no rule matches). Every index of the catalogue counts 1.
double contractSize(const QString& symbol);
// The profit of `lots` lots opened at `open` if the price were `price`; 0 when any of the three
// is not above 0. Any side other than "BUY" (in any case) is a sell.
double calcPnL(const QString& side, const QString& symbol, double price, double open, double lots);

// A profit written with its sign before the dollar: "+$12.34", "-$5.00"; 0 (and a loss that
// rounds to nothing) keeps its own sign.
QString formatPnL(double amount);

// An amount in the symbol's quote currency in US dollars at the live quotes; nothing while no
// rate is known.
std::optional<double> inUsd(double amount, const QString& symbol,
                            const QMap<QString, QJsonObject>& quotes);
// calcPnL turned from the symbol's quote currency into US dollars at the live quotes; nothing
// while no rate is known, so that no yen amount is ever written as dollars.
std::optional<double> calcPnLUsd(const QString& side, const QString& symbol, double price,
                                 double open, double lots,
                                 const QMap<QString, QJsonObject>& quotes);
// formatPnL of a dollar amount, "—" while it is unknown.
QString formatPnLUsd(const std::optional<double>& amount);

// The spread in pips: one pip is ten points for symbols written with 4 or more decimals, else
// one tenth of a unit.
double spreadPips(const QString& symbol, double bid, double ask);

} // namespace chart_screen
