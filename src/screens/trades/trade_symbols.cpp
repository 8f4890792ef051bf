/*
 * Answers what an order form needs to know about a symbol. Decimals, step and lot size come from
 * tables searched by name fragment, while profit and dollar conversion go to global helpers. For
 * typed text it finds a matching quote and suggestions, and it splits an order type's name into a
 * side and a back-end type. The functions share no state: quotes and instruments are passed in on
 * each call.
 */
#include "screens/trades/trade_symbols.h"

#include "screens/desktop/trades/symbol_specs.h"
#include "services/json_util.h"

#include <algorithm>
#include <initializer_list>

namespace trade_symbols {

// Row order decides when a name holds two fragments: BTCJPY meets JPY before BTC and gets 3, not
// 2. XAUUSD gets 2, and EURUSD matches nothing and gets 5.
int digits(const QString& symbol) {
    return static_cast<int>(matchSymbolRow(symbol,
                                           {{"JPY", 3},
                                            {"XAU", 2},
                                            {"XAG", 3},
                                            {"BTC", 2},
                                            {"ETH", 2},
                                            {"US30", 1},
                                            {"SPX", 1},
                                            {"NAS", 1},
                                            {"DE30", 1},
                                            {"US100", 1},
                                            {"JP225", 1}},
                                           5));
}

double stepFor(const QString& symbol) {
    // The tab's steppers keep 0.0001 for every symbol without a row, whatever its decimals.
    return stepRowForSymbol(symbol, 0.0001);
}

// The catalogue's indices, US500, USTEC and UK100 among them, trade one unit per lot: the
// desktop ticket's table says the same.
double contractSize(const QString& symbol) {
    return contractSizeForSymbol(symbol);
}

double calcPnL(const QString& side, const QString& symbol, double price, double openPrice,
               double lots) {
    // The leading :: picks the global function; without it this one would call itself without end.
    return ::calcPnL(side, symbol, price, openPrice, lots);
}

std::optional<double> inUsd(double amount, const QString& symbol, const QuoteMap& quotes) {
    return toUsd(amount, symbol, quotes);
}

std::optional<QJsonObject> quoteFor(const QString& typed, const QuoteMap& quotes) {
    const QString s = typed.toUpper();
    if (s.isEmpty())
        return std::nullopt;
    // Keys are tried in this order, so an exact name wins over a suffixed one: "eurusd" looks for
    // EURUSD, then EURUSDm, then EURUSDM.
    QStringList keys{s, s + QLatin1Char('m'), s + QLatin1Char('M')};
    if (s == QLatin1String("US500"))
        keys << QStringLiteral("SPX500");
    else if (s == QLatin1String("SPX500"))
        keys << QStringLiteral("US500");
    for (const QString& key : keys) {
        const auto it = quotes.constFind(key);
        if (it != quotes.constEnd())
            return *it;
    }
    return std::nullopt;
}

QString spreadText(double bid, double ask, int digits) {
    // With 5 digits, 1.10000 and 1.10012 give "0.00012"; with 2 digits, 2400.10 and 2400.35 give
    // "0.25".
    return QString::number(ask - bid, 'f', digits >= 3 ? 5 : 2);
}

QStringList orderTypes() {
    return {QString::fromLatin1(marketExecution), QStringLiteral("Buy Limit"),
            QStringLiteral("Sell Limit"), QStringLiteral("Buy Stop"), QStringLiteral("Sell Stop")};
}

QString pendingSide(const QString& typeName) {
    // The match is case-sensitive and has no "neither" result: "Market Execution" would come back
    // as SELL, so the answer means something only for pending types.
    return typeName.contains(QLatin1String("Buy")) ? QStringLiteral("BUY") : QStringLiteral("SELL");
}

std::optional<QString> pendingOrderType(const QString& typeName) {
    const QString lower = typeName.toLower();
    if (lower.contains(QLatin1String("limit")))
        return QStringLiteral("LIMIT");
    if (lower.contains(QLatin1String("stop")))
        return QStringLiteral("STOP");
    return std::nullopt;
}

QStringList instrumentSymbols(const QJsonArray& instruments) {
    QStringList symbols;
    for (const QJsonValue& v : instruments) {
        // An array entry that is not an object becomes an empty object here, so it needs no check
        // of its own.
        const auto symbol = json::textOf(v.toObject(), {QStringLiteral("symbol")});
        if (symbol && !symbol->isEmpty())
            symbols << *symbol;
    }
    // Character-code order, as the suggestions list them.
    std::sort(symbols.begin(), symbols.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
    return symbols;
}

QStringList fallbackInstruments() {
    return {"EURUSD", "GBPUSD", "XAUUSD", "BTCUSD", "US30",  "USDJPY", "ETHUSD",
            "USDCAD", "AUDUSD", "NAS100", "SPX500", "JP225", "DE30"};
}

QStringList suggestions(const QStringList& instruments, const QString& typed, int limit) {
    QStringList found;
    const QString needle = typed.toLower();
    if (needle.isEmpty())
        return found;
    for (const QString& symbol : instruments) {
        // Checked before adding, so a limit of 0 gives an empty list. With the fallback list,
        // "usd" and a limit of 6, US30 is passed over and the search ends after ETHUSD.
        if (found.size() >= limit)
            break;
        if (symbol.toLower().contains(needle))
            found << symbol;
    }
    return found;
}

} // namespace trade_symbols
