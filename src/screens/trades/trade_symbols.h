#pragma once

// The trades tab's own symbol tables and order maths: price decimals, the step of its price
// steppers, the contract size of one lot, a position's profit, and what the new-order sheet
// derives from the typed symbol (the quote to show, its spread, the suggestions). The tables
// follow the tab's own rows, which differ in places from the chart's and the desktop ticket's;
// money is turned into dollars with the desktop ticket's quote-currency conversion.
//
// Each table upper-cases the symbol and takes the first row whose text occurs anywhere in it.

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace trade_symbols {

using QuoteMap = QMap<QString, QJsonObject>;

// Decimals with which the tab writes prices of the symbol (5 when no row matches).
int digits(const QString& symbol);
// The amount one press of the tab's price steppers moves a price (0.0001 when no row matches).
double stepFor(const QString& symbol);
// Units of the instrument in one lot (100000 when no row matches). Every index of the catalogue
// counts 1, whatever its name.
double contractSize(const QString& symbol);

// Profit (positive) or loss of a position valued at `price`, opened at `openPrice`, of `lots`,
// in the symbol's quote currency. A side that upper-cases to "BUY" is a buy, any other a sell.
// 0 when any of price, open price or lots is 0 or below.
double calcPnL(const QString& side, const QString& symbol, double price, double openPrice,
               double lots);

// An amount in the symbol's quote currency in US dollars at the live quotes; nothing while no
// rate is known.
std::optional<double> inUsd(double amount, const QString& symbol, const QuoteMap& quotes);

// The quote the new-order sheet shows for a typed symbol: under the upper-cased text, then with
// "m" and "M" after it, then US500 and SPX500 for each other. Nothing for an empty text.
std::optional<QJsonObject> quoteFor(const QString& typed, const QuoteMap& quotes);

// The spread written as the quote box writes it: 5 decimals for symbols written with 3 or more,
// else 2.
QString spreadText(double bid, double ask, int digits);

// The order types of the new-order sheet, in the order offered.
inline constexpr const char* marketExecution = "Market Execution";
QStringList orderTypes();
// The side of a pending type ("BUY" when its name holds "Buy", else "SELL") and the order type
// the back end is sent ("LIMIT" or "STOP"; nothing for market execution).
QString pendingSide(const QString& typeName);
std::optional<QString> pendingOrderType(const QString& typeName);

// The quick volumes and the labels of their chips.
struct QuickVolume {
    double lots;
    const char* label;
};
inline constexpr QuickVolume quickVolumes[] = {{0.01, "0.01"}, {0.05, "0.05"}, {0.1, "0.10"},
                                               {0.5, "0.50"},  {1, "1.0"},     {5, "5.0"}};

// The instruments' symbols, sorted by character code; records without a symbol are skipped.
QStringList instrumentSymbols(const QJsonArray& instruments);
// The list the sheet suggests from when the instruments cannot be read at all.
QStringList fallbackInstruments();
// The first `limit` symbols that hold `typed` (both lower-cased), in list order; none for an
// empty text.
QStringList suggestions(const QStringList& instruments, const QString& typed, int limit = 6);

} // namespace trade_symbols
