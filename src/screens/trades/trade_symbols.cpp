#include "screens/trades/trade_symbols.h"

#include "screens/desktop/symbol_specs.h"
#include "services/json_util.h"

#include <algorithm>
#include <initializer_list>

namespace trade_symbols {

namespace {

bool containsAny(const QString& upper, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        if (upper.contains(QLatin1String(text)))
            return true;
    }
    return false;
}

} // namespace

int digits(const QString& symbol) {
    const QString s = symbol.toUpper();
    if (s.contains(QLatin1String("JPY")))
        return 3;
    if (s.contains(QLatin1String("XAU")))
        return 2;
    if (s.contains(QLatin1String("XAG")))
        return 3;
    if (containsAny(s, {"BTC", "ETH"}))
        return 2;
    if (containsAny(s, {"US30", "SPX", "NAS", "DE30", "US100", "JP225"}))
        return 1;
    return 5;
}

double stepFor(const QString& symbol) {
    const QString s = symbol.toUpper();
    if (s.contains(QLatin1String("JPY")))
        return 0.01;
    if (s.contains(QLatin1String("XAU")))
        return 0.1;
    if (s.contains(QLatin1String("XAG")))
        return 0.01;
    if (s.contains(QLatin1String("BTC")))
        return 1;
    if (s.contains(QLatin1String("ETH")))
        return 0.5;
    if (containsAny(s, {"US30", "NAS", "US100"}))
        return 1;
    if (containsAny(s, {"DE30", "SPX", "JP225"}))
        return 0.5;
    return 0.0001;
}

double contractSize(const QString& symbol) {
    const QString s = symbol.toUpper();
    if (s.contains(QLatin1String("XAU")))
        return 100;
    if (s.contains(QLatin1String("XAG")))
        return 5000;
    if (containsAny(s, {"BTC", "ETH"}))
        return 1;
    // The catalogue's indices trade one unit of the index per lot; US500, USTEC and UK100 are
    // indices too, though their names hold none of the older index texts.
    if (containsAny(s, {"US30", "SPX", "NAS", "DE30", "US100", "JP225", "US500", "USTEC", "UK100"}))
        return 1;
    if (containsAny(s, {"CRUDE", "OIL", "WTI", "BRENT"}))
        return 1000;
    return 100000;
}

double calcPnL(const QString& side, const QString& symbol, double price, double openPrice,
               double lots) {
    if (!(openPrice > 0) || !(price > 0) || !(lots > 0))
        return 0;
    const bool buy = side.toUpper() == QLatin1String("BUY");
    const double difference = buy ? price - openPrice : openPrice - price;
    return difference * lots * contractSize(symbol);
}

std::optional<double> inUsd(double amount, const QString& symbol, const QuoteMap& quotes) {
    return toUsd(amount, symbol, quotes);
}

std::optional<QJsonObject> quoteFor(const QString& typed, const QuoteMap& quotes) {
    const QString s = typed.toUpper();
    if (s.isEmpty())
        return std::nullopt;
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
    return QString::number(ask - bid, 'f', digits >= 3 ? 5 : 2);
}

QStringList orderTypes() {
    return {QString::fromLatin1(marketExecution), QStringLiteral("Buy Limit"),
            QStringLiteral("Sell Limit"), QStringLiteral("Buy Stop"), QStringLiteral("Sell Stop")};
}

QString pendingSide(const QString& typeName) {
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
        if (found.size() >= limit)
            break;
        if (symbol.toLower().contains(needle))
            found << symbol;
    }
    return found;
}

} // namespace trade_symbols
