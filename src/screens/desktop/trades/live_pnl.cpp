/*
 * Works out the profit or loss of open positions at the quotes on show. Each symbol of a list
 * becomes one mark (bid, ask, dollars per lot) and each row a basis; the two together give the
 * row's figure, which is added up per symbol and over the list. Without a usable quote or rate a
 * row keeps the profit it was read with, and a row with an unreadable figure counts in no sum.
 */
#include "screens/desktop/trades/live_pnl.h"

#include "screens/desktop/trades/trades_table_state.h"
#include "services/json_util.h"

#include <cmath>
#include <limits>

namespace trades_table {

namespace {

// A figure was given (not absent, not null) that its reader cannot take.
bool unreadableFigure(const QJsonValue& value, bool read) {
    return !read && !value.isUndefined() && !value.isNull();
}

} // namespace

// Adding 0.0 turns a negative zero into plain zero: -0.004 rounds to -0.0 and would otherwise
// print with a minus sign.
double toCent(double amount) {
    return std::round(amount * 100.0) / 100.0 + 0.0;
}

SymbolMark markOf(const QString& symbol, const SymbolSpec& spec, const QuoteMap& quotes) {
    SymbolMark mark;
    const auto quote = quotes.constFind(symbol);
    if (quote == quotes.constEnd())
        return mark;
    // A missing price becomes 0, which livePnlAt takes as no price.
    mark.bid = json::priceOf(*quote, {QStringLiteral("bid")}).value_or(0.0);
    mark.ask = json::priceOf(*quote, {QStringLiteral("ask")}).value_or(0.0);
    if (const auto rate = marginUsdPerUnit(spec.quoteCurrency, quotes))
        mark.dollarsPerLot = spec.contractSize * *rate;
    return mark;
}

PnlBasis pnlBasis(const std::optional<QString>& side, const QJsonValue& open,
                  const QJsonValue& volume, const QJsonValue& profit) {
    const auto openPrice = json::toPrice(open);
    const auto lots = json::toVolume(volume);
    const auto polled = json::toMoney(profit);
    PnlBasis basis;
    basis.buy = side && side->toUpper() == QLatin1String("BUY");
    basis.open = openPrice.value_or(0.0);
    basis.volume = lots.value_or(0.0);
    basis.polled = polled.value_or(0.0);
    // An absent or null figure is not unreadable; it stays 0, and livePnlAt then falls back on the
    // polled profit.
    basis.unreadable = unreadableFigure(profit, polled.has_value()) ||
                       unreadableFigure(open, openPrice.has_value()) ||
                       unreadableFigure(volume, lots.has_value());
    return basis;
}

PnlBasis pnlBasis(const TradeRow& row) {
    return {row.side == QLatin1String("BUY"), row.openPrice, row.volume, row.profit,
            row.outOfRange};
}

std::optional<double> livePnlAt(const PnlBasis& basis, const SymbolMark& mark) {
    if (basis.unreadable)
        return std::nullopt;
    // A buy is closed at the bid, a sell at the ask.
    const double current = basis.buy ? mark.bid : mark.ask;
    // Written as !(x > 0) so that NaN is turned away along with zero and negatives.
    if (!(current > 0) || !mark.dollarsPerLot || !(basis.open > 0) || !(basis.volume > 0))
        return basis.polled;
    const double move = basis.buy ? current - basis.open : basis.open - current;
    // Buying 0.5 lots at 1.1000 with the bid at 1.1020 and 100000 dollars per lot gives 0.0020 *
    // 0.5 * 100000 = 100.00.
    return toCent(move * basis.volume * *mark.dollarsPerLot);
}

bool LivePnl::isFor(const std::shared_ptr<const TradeRows>& list) const {
    // An expired list locks to null and so matches no list passed in.
    return list && rows.lock() == list;
}

std::optional<double> LivePnl::of(std::size_t row) const {
    if (row >= perRow.size() || std::isnan(perRow[row]))
        return std::nullopt;
    return perRow[row];
}

std::shared_ptr<const LivePnl> LivePnl::compute(const std::shared_ptr<const TradeRows>& rows,
                                                const QuoteMap& quotes) {
    auto out = std::make_shared<LivePnl>();
    if (!rows)
        return out;
    out->rows = rows;
    out->perSymbol.assign(rows->symbols.size(), 0.0);
    // With perRow left empty, of() has no figure for such a list's rows.
    if (rows->kind != TradeRows::Kind::positions)
        return out;
    std::vector<SymbolMark> marks;
    marks.reserve(rows->symbols.size());
    for (const SymbolTotals& s : rows->symbols)
        marks.push_back(markOf(s.symbol, s.spec, quotes));
    // NaN marks a row without a figure, keeping it apart from a true 0.
    out->perRow.resize(rows->rows.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < rows->rows.size(); ++i) {
        const TradeRow& row = rows->rows[i];
        // Indexes both marks and perSymbol, which follow the order of rows->symbols.
        const auto symbol = std::size_t(row.symbolIndex);
        const auto pnl = livePnlAt(pnlBasis(row), marks[symbol]);
        if (!pnl)
            continue;
        out->perRow[i] = *pnl;
        out->perSymbol[symbol] += *pnl;
        out->total += *pnl;
    }
    // Rounded only after adding, to drop the binary residue of summed cents.
    for (double& sum : out->perSymbol)
        sum = toCent(sum);
    out->total = toCent(out->total);
    return out;
}

} // namespace trades_table
