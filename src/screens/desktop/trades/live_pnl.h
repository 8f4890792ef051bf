#pragma once

// What open positions make at the live quotes. A position is valued at the price its "Current"
// shows (the bid for a BUY, the ask for a SELL): (current − open) × volume × contract size, in
// dollars at the rate the back end converts with, to the cent as the back end writes it. While
// that price or rate is unknown, or the position lacks an open price or a volume, the back end's
// own "profit" of the last poll stands.
//
// Every figure the desktop shows of what positions make — a row's P/L, Total P/L, the strip's
// equity, the chart's positions chip, the close-all chooser's sums and its profitable and losing
// positions — is one of these figures or a sum of them, so that the same positions read the same
// everywhere after a quote, and a poll moves them all together.
//
// A quote map costs one step per symbol (its quote, its rate to the dollar and its contract size
// are looked up once) and a few multiplications per position; no position is read again.

#include "providers/market_providers.h"
#include "screens/desktop/trades/symbol_specs.h"

#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace trades_table {

struct TradeRows;
struct TradeRow;

// What a quote map gives the positions of one symbol.
struct SymbolMark {
    double bid = 0; // 0 when the quote has none
    double ask = 0;
    // Dollars one lot makes per unit of price: the contract size at the rate of the symbol's
    // quote currency to the dollar. None while no rate is known.
    std::optional<double> dollarsPerLot;
};
SymbolMark markOf(const QString& symbol, const SymbolSpec& spec, const QuoteMap& quotes);

// What a position's live P/L is made of, read from its record.
struct PnlBasis {
    bool buy = false;
    double open = 0;   // "open_price", 0 when absent
    double volume = 0; // "volume_lots", 0 when absent
    double polled = 0; // the back end's "profit" of the last poll, 0 when absent
    // A figure of these was sent but cannot be read (not a number, beyond its bound): the
    // position has no P/L and counts in no sum.
    bool unreadable = false;

    bool operator==(const PnlBasis&) const = default;
};
// From the values of a position's "side", "open_price", "volume_lots" and "profit", with the
// readers of the trades table's rows.
PnlBasis pnlBasis(const std::optional<QString>& side, const QJsonValue& open,
                  const QJsonValue& volume, const QJsonValue& profit);
PnlBasis pnlBasis(const TradeRow& row);

// An amount to the cent, as the back end writes each position's profit: a row then reads as the
// sums it is part of, and a row that reads $0.00 is neither profitable nor losing. A loss of less
// than half a cent is 0, not "-0".
double toCent(double amount);

// The position's P/L at `mark`, to the cent; none for an unreadable position.
std::optional<double> livePnlAt(const PnlBasis& basis, const SymbolMark& mark);

// The live P/L of each position of a list at one quote map, with the sums of each symbol and of
// the whole list over the positions that have one (each sum to the cent).
struct LivePnl {
    // The rows these figures are of (held weakly: the rows are freed where their owner says).
    std::weak_ptr<const TradeRows> rows;
    // Per row, in the rows' order; NaN for a row without a figure.
    std::vector<double> perRow;
    // Per symbol of the rows (TradeRows::symbols), in its order.
    std::vector<double> perSymbol;
    double total = 0;

    bool isFor(const std::shared_ptr<const TradeRows>& list) const;
    std::optional<double> of(std::size_t row) const;

    static std::shared_ptr<const LivePnl> compute(const std::shared_ptr<const TradeRows>& rows,
                                                  const QuoteMap& quotes);
};

} // namespace trades_table
