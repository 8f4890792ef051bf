/*
 * Turns a symbol's name into its decimals and units per lot by substring rules, and builds the
 * chart's price maths on those two answers. Profit is worked out in the symbol's quote currency
 * first, and only then converted to dollars and formatted. Nothing is cached or shared, so calls
 * may come in any order.
 */
#include "screens/chart/chart_prices.h"

#include "screens/desktop/trades/symbol_specs.h"

#include <QStringList>

#include <cmath>

namespace chart_screen {

namespace {

// The match is case-sensitive, so callers pass the upper-cased symbol.
bool containsAny(const QString& symbol, const QStringList& parts) {
    for (const QString& part : parts) {
        if (symbol.contains(part))
            return true;
    }
    return false;
}

} // namespace

int digitsForSymbol(const QString& symbol) {
    const QString s = symbol.toUpper();
    // The first matching rule wins, so the order of these tests matters: XAUJPY gets 3 decimals
    // here, not the 2 for gold.
    if (s.contains(QLatin1String("JPY")))
        return 3;
    if (s.contains(QLatin1String("XAU")) || s.contains(QLatin1String("XAG")))
        return 2;
    if (containsAny(s, {"US500", "US30", "NAS100", "GER40", "DE30", "JPN225", "UK100", "SPX500",
                        "JP225", "USTEC"}))
        return 1;
    if (containsAny(s, {"BTC", "ETH", "LTC", "SOL", "OIL", "NG"}))
        return 2;
    return 5;
}

double pointValue(const QString& symbol) {
    return std::pow(10.0, -chart_screen::digitsForSymbol(symbol));
}

double contractSize(const QString& symbol) {
    const QString s = symbol.toUpper();
    if (s.contains(QLatin1String("XAU")))
        return 100;
    if (s.contains(QLatin1String("XAG")))
        return 5000;
    // US500 is an index of the catalogue like the others, though no older index text is in it.
    if (containsAny(s, {"BTC", "ETH", "US30", "SPX", "NAS", "DE30", "US100", "JP225", "USTEC",
                        "UK100", "US500"}))
        return 1;
    if (containsAny(s, {"CRUDE", "OIL", "WTI", "BRENT"}))
        return 1000;
    return 100000;
}

double calcPnL(const QString& side, const QString& symbol, double price, double open, double lots) {
    // A missing price would otherwise count as a move of the whole open price.
    if (open <= 0 || price <= 0 || lots <= 0)
        return 0;
    // A BUY of 0.10 XAUUSD from 2000 to 2005 gives 5 × 0.10 × 100 = 50.
    const double move = side.toUpper() == QLatin1String("BUY") ? price - open : open - price;
    return move * lots * contractSize(symbol);
}

QString formatPnL(double amount) {
    if (amount >= 0)
        return QStringLiteral("+$") + QString::number(amount, 'f', 2);
    // Negated so the minus stands before the dollar sign.
    return QStringLiteral("-$") + QString::number(-amount, 'f', 2);
}

std::optional<double> inUsd(double amount, const QString& symbol,
                            const QMap<QString, QJsonObject>& quotes) {
    return ::toUsd(amount, symbol, quotes);
}

std::optional<double> calcPnLUsd(const QString& side, const QString& symbol, double price,
                                 double open, double lots,
                                 const QMap<QString, QJsonObject>& quotes) {
    return ::toUsd(chart_screen::calcPnL(side, symbol, price, open, lots), symbol, quotes);
}

QString formatPnLUsd(const std::optional<double>& amount) {
    return amount ? formatPnL(*amount) : QStringLiteral("—");
}

double spreadPips(const QString& symbol, double bid, double ask) {
    const int digits = chart_screen::digitsForSymbol(symbol);
    // With 5 decimals the exponent is 4, so 1.10000/1.10012 gives 1.2 pips; with 2 it is 1, so
    // 2000.00/2000.30 gives 3.
    const int pipExponent = digits >= 4 ? digits - 1 : 1;
    return (ask - bid) * std::pow(10.0, pipExponent);
}

} // namespace chart_screen
