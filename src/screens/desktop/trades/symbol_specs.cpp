/*
 * Works out what trading panels need to know of an instrument from its name, and turns prices and
 * lots into dollar amounts. Decimals, steps and contract sizes come from tables read through one
 * matcher; a profit is first found in the quote currency and then converted at a mid rate, while a
 * margin is converted at a bid. Volume limits and margin terms start from defaults that usable
 * figures of a details record replace one by one. The functions keep no state between calls apart
 * from a fixed list of currency codes; SymbolSpecTable alone remembers what it has worked out.
 */
#include "screens/desktop/trades/symbol_specs.h"

#include "services/json_util.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// The search is case-sensitive and the texts are written in capitals, so the caller must pass an
// upper-cased symbol.
bool containsAny(const QString& upper, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        if (upper.contains(QLatin1String(text)))
            return true;
    }
    return false;
}

// Symbols that carry no step row of their own fall back to this step, unless their last written
// decimal is coarser.
constexpr double fallbackStep = 0.0001;

// Currencies a pair may be quoted in; a broker suffix after the pair ("EURUSDm") is looked past.
bool isCurrencyCode(QStringView code) {
    static const QStringList codes{
        QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("JPY"),
        QStringLiteral("CHF"), QStringLiteral("CAD"), QStringLiteral("AUD"), QStringLiteral("NZD"),
        QStringLiteral("SEK"), QStringLiteral("NOK"), QStringLiteral("DKK"), QStringLiteral("PLN"),
        QStringLiteral("HUF"), QStringLiteral("CZK"), QStringLiteral("TRY"), QStringLiteral("ZAR"),
        QStringLiteral("MXN"), QStringLiteral("SGD"), QStringLiteral("HKD"), QStringLiteral("CNH"),
    };
    return codes.contains(code.toString());
}

// Plain A to Z only: a digit, a dot or a lower-case letter fails the test. An empty text passes,
// so callers check the length first.
bool isAllLetters(QStringView text) {
    for (const QChar c : text) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    }
    return true;
}

// The mid price of a pair when both sides are above 0.
std::optional<double> midOf(const QMap<QString, QJsonObject>& quotes, const QString& pair) {
    const auto it = quotes.constFind(pair);
    if (it == quotes.constEnd())
        return std::nullopt;
    // A side the record lacks becomes 0 and is refused below, so one missing side leaves the pair
    // without a mid rather than with half a price.
    const double bid = json::priceOf(*it, {QStringLiteral("bid")}).value_or(0.0);
    const double ask = json::priceOf(*it, {QStringLiteral("ask")}).value_or(0.0);
    if (!(bid > 0) || !(ask > 0))
        return std::nullopt;
    return (bid + ask) / 2.0;
}

} // namespace

// The order of the rows decides when a name holds two texts: "XAUJPY" meets the JPY row before the
// XAU row in the decimals table and gets 3, not 2. An empty symbol matches nothing and gets the
// fallback.
double matchSymbolRow(const QString& symbol, std::initializer_list<SymbolRow> rows,
                      double fallback) {
    const QString s = symbol.toUpper();
    for (const SymbolRow& row : rows) {
        if (s.contains(QLatin1String(row.text)))
            return row.value;
    }
    return fallback;
}

int digitsForSymbol(const QString& symbol) {
    return static_cast<int>(matchSymbolRow(
        symbol, {{"JPY", 3},   {"XAU", 2},   {"XAG", 3}, {"BTC", 2},   {"ETH", 2},   {"US30", 2},
                 {"US500", 2}, {"USTEC", 2}, {"SPX", 2}, {"UK100", 2}, {"JP225", 2}, {"DE30", 2},
                 {"NAS", 2},   {"OIL", 3},   {"XNG", 3}, {"SOL", 4},   {"BNB", 4},   {"DOT", 4},
                 {"LINK", 4},  {"ADA", 4},   {"XRP", 4}, {"DOGE", 4},  {"LTC", 4}},
        5));
}

// A step may be coarser than the last written decimal: USDJPY is written with 3 decimals but moves
// by 0.01.
double stepRowForSymbol(const QString& symbol, double fallback) {
    return matchSymbolRow(symbol,
                          {{"JPY", 0.01},
                           {"XAU", 0.1},
                           {"XAG", 0.01},
                           {"BTC", 1},
                           {"ETH", 0.5},
                           {"US30", 1},
                           {"NAS", 1},
                           {"US100", 1},
                           {"DE30", 0.5},
                           {"SPX", 0.5},
                           {"JP225", 0.5}},
                          fallback);
}

double stepForSymbol(const QString& symbol) {
    // A symbol without a row of its own: a step finer than its last written decimal would write
    // back the same text.
    const int digits = digitsForSymbol(symbol);
    // For LTCUSD, with 4 decimals, and EURUSD, with 5, the fallback step of 0.0001 applies; only a
    // symbol with fewer than 4 decimals takes the power of ten.
    return stepRowForSymbol(symbol, digits < 4 ? std::pow(10.0, -digits) : fallbackStep);
}

double contractSizeForSymbol(const QString& symbol) {
    return matchSymbolRow(symbol,
                          {{"XAU", 100},
                           {"XAG", 5000},
                           {"BTC", 1},
                           {"ETH", 1},
                           {"US30", 1},
                           {"US500", 1},
                           {"USTEC", 1},
                           {"UK100", 1},
                           {"SPX", 1},
                           {"NAS", 1},
                           {"DE30", 1},
                           {"US100", 1},
                           {"JP225", 1},
                           {"CRUDE", 1000},
                           {"OIL", 1000},
                           {"WTI", 1000},
                           {"BRENT", 1000}},
                          100000);
}

// A BUY of 0.10 lots of EURUSD from 1.1000 to 1.1050 makes 0.0050 × 0.10 × 100000 = 50 dollars,
// and a SELL loses as much. For USDJPY the result is in yen, so a caller that shows dollars must
// pass it through toUsd.
double calcPnL(const QString& side, const QString& symbol, double price, double entry,
               double lots) {
    // Written as negated comparisons so that a NaN, for which each comparison is false, also ends
    // in 0.
    if (!(entry > 0) || !(price > 0) || !(lots > 0))
        return 0;
    const double size = contractSizeForSymbol(symbol);
    const bool buy = side.toUpper() == QLatin1String("BUY");
    const double difference = buy ? price - entry : entry - price;
    return difference * lots * size;
}

// The index and commodity names are tested before the letters of the name, so "JP225USD" reads as
// JPY although it ends in USD.
QString quoteCurrencyForSymbol(const QString& symbol) {
    const QString s = symbol.toUpper();
    if (s.contains(QLatin1String("UK100")))
        return QStringLiteral("GBP");
    if (s.contains(QLatin1String("DE30")))
        return QStringLiteral("EUR");
    if (s.contains(QLatin1String("JP225")))
        return QStringLiteral("JPY");
    if (containsAny(s, {"US30", "US500", "USTEC", "US100", "SPX", "NAS", "OIL", "WTI", "BRENT",
                        "CRUDE", "XNG"}))
        return QStringLiteral("USD");
    if (s.size() >= 3 && isCurrencyCode(QStringView(s).right(3)))
        return s.right(3);
    // Reached when the last three letters are no known code: "EURUSDM" ends in "SDM", so letters
    // four to six give USD.
    if (s.size() >= 6 && isAllLetters(QStringView(s).left(6)) &&
        isCurrencyCode(QStringView(s).mid(3, 3)))
        return s.mid(3, 3);
    // A six-letter pair of a currency outside the list still names its quote currency; no rate
    // will be found for it, so its amounts show as unknown rather than as dollars.
    if (s.size() == 6 && isAllLetters(s))
        return s.right(3);
    return QStringLiteral("USD");
}

// With a USDJPY mid of 150 one yen is 1/150 of a dollar; with a GBPUSD mid of 1.25 one pound is
// 1.25 dollars. midOf gives only prices above 0, so the division is by a positive number.
std::optional<double> usdPerUnit(const QString& currency,
                                 const QMap<QString, QJsonObject>& quotes) {
    const QString usd = QStringLiteral("USD");
    if (currency == usd)
        return 1.0;
    if (const auto mid = midOf(quotes, usd + currency))
        return 1.0 / *mid;
    if (const auto mid = midOf(quotes, currency + usd))
        return *mid;
    return std::nullopt;
}

// A profit of 5000 yen on USDJPY at a mid of 150 becomes 33.33 dollars, not yet rounded to the
// cent.
std::optional<double> toUsd(double amount, const QString& symbol,
                            const QMap<QString, QJsonObject>& quotes) {
    const auto rate = usdPerUnit(quoteCurrencyForSymbol(symbol), quotes);
    if (!rate)
        return std::nullopt;
    return amount * *rate;
}

SymbolSpec specForSymbol(const QString& symbol) {
    // The values are listed in the order of SymbolSpec's fields; a field added or moved there must
    // be followed here.
    return {digitsForSymbol(symbol), contractSizeForSymbol(symbol), quoteCurrencyForSymbol(symbol)};
}

// The key is the symbol as passed, so "eurusd" and "EURUSD" take an entry each. Use the returned
// reference before asking for another symbol: an insertion may move the entries of the hash.
const SymbolSpec& SymbolSpecTable::of(const QString& symbol) {
    auto it = specs_.constFind(symbol);
    if (it == specs_.constEnd())
        it = specs_.insert(symbol, specForSymbol(symbol));
    return *it;
}

MarginTerms marginTerms(const QString& symbol, const std::optional<QJsonObject>& details) {
    MarginTerms terms;
    terms.contractSize = contractSizeForSymbol(symbol);
    if (!details)
        return terms;
    const auto size = json::numberOf(*details, {QStringLiteral("contract_size")});
    if (size && std::isfinite(*size) && *size > 0)
        terms.contractSize = *size;
    const auto cap = json::numberOf(*details, {QStringLiteral("max_leverage")});
    // The upper bound keeps the conversion to qint64 in range. A cap below 1 or from 1e9 up leaves
    // maxLeverage at 0, which effectiveLeverage reads as no cap; 33.7 becomes 33.
    if (cap && std::isfinite(*cap) && *cap >= 1 && *cap < 1e9)
        terms.maxLeverage = qint64(std::floor(*cap));
    return terms;
}

qint64 effectiveLeverage(qint64 accountLeverage, const MarginTerms& terms) {
    if (accountLeverage < 1)
        return 0;
    // An account at 500 with an instrument capped at 100 gets 100; an account at 50 keeps 50.
    return terms.maxLeverage > 0 ? std::min(accountLeverage, terms.maxLeverage) : accountLeverage;
}

// Differs from usdPerUnit in two ways: it reads the bid alone, and it tries currency+"USD" first.
// At a GBPUSD bid of 1.2500 and ask of 1.2502 it gives 1.2500 where usdPerUnit gives 1.2501, so
// the two are not interchangeable.
std::optional<double> marginUsdPerUnit(const QString& currency,
                                       const QMap<QString, QJsonObject>& quotes) {
    const QString usd = QStringLiteral("USD");
    if (currency == usd)
        return 1.0;
    const auto bidOf = [&quotes](const QString& pair) -> std::optional<double> {
        const auto it = quotes.constFind(pair);
        if (it == quotes.constEnd())
            return std::nullopt;
        const double bid = json::numberOf(*it, {QStringLiteral("bid")}).value_or(0.0);
        return bid > 0 && std::isfinite(bid) ? std::optional<double>(bid) : std::nullopt;
    };
    if (const auto bid = bidOf(currency + usd))
        return *bid;
    if (const auto bid = bidOf(usd + currency))
        return 1.0 / *bid;
    return std::nullopt;
}

std::optional<double> estimateMarginUsd(const QString& symbol, double lots, double price,
                                        qint64 accountLeverage, const MarginTerms& terms,
                                        const QMap<QString, QJsonObject>& quotes) {
    const qint64 leverage = effectiveLeverage(accountLeverage, terms);
    if (leverage < 1 || !(lots > 0) || !(price > 0))
        return std::nullopt;
    const auto rate = marginUsdPerUnit(quoteCurrencyForSymbol(symbol), quotes);
    if (!rate)
        return std::nullopt;
    // In the back end's order of operations and rounded to the cent as it rounds money, so that
    // a figure on a half cent comes out as the charged one.
    const double usd = lots * terms.contractSize * price * *rate / double(leverage);
    return std::round(usd * 100.0) / 100.0;
}

// ---- Volume ----------------------------------------------------------------------------------

namespace {

// Whole steps in `lots`, allowing for the binary error of a decimal volume (0.29 / 0.01).
bool isWholeSteps(double lots, double step) {
    // The step must be above 0, as volumeLimits sees to. 0.015 lots at a step of 0.01 are 1.5
    // steps and fail.
    const double steps = lots / step;
    return std::abs(steps - std::round(steps)) < 1e-6;
}

QString lotFigure(double lots) {
    return QString::number(lots, 'f', 2);
}

} // namespace

VolumeLimits volumeLimits(const std::optional<QJsonObject>& details) {
    VolumeLimits limits;
    if (!details)
        return limits;
    // Each figure is judged alone, so an unusable "max_lot" does not discard a good "min_lot" or
    // "lot_step".
    const auto positive = [&details](const char* key) -> std::optional<double> {
        const auto v = json::numberOf(*details, {QString::fromLatin1(key)});
        return v && std::isfinite(*v) && *v > 0 && *v < 1e9 ? v : std::nullopt;
    };
    const auto min = positive("min_lot");
    const auto max = positive("max_lot");
    const auto step = positive("lot_step");
    if (min)
        limits.min = *min;
    if (max)
        limits.max = *max;
    if (step)
        limits.step = *step;
    return limits;
}

std::optional<QString> volumeRefusal(double lots, const VolumeLimits& limits) {
    // The bounds get a millionth of a step of slack, 0.00000001 lots at a step of 0.01, so that
    // binary error does not refuse a volume equal to a limit.
    const double tolerance = limits.step * 1e-6;
    if (std::isfinite(lots) && lots >= limits.min - tolerance && lots <= limits.max + tolerance &&
        isWholeSteps(lots, limits.step))
        return std::nullopt;
    return QStringLiteral("Volume must be %1 to %2 lots in steps of %3")
        .arg(lotFigure(limits.min), lotFigure(limits.max), lotFigure(limits.step));
}

// Half of 0.03 at a step of 0.01 is 1.5 steps, cut to 1, so 0.01. A quarter of 0.01 is cut to 0
// and raised to one step, which is the whole position.
double shareOfVolume(double volume, int percent, double step) {
    if (!(volume > 0) || !(step > 0))
        return 0;
    // The small allowance keeps a share that is a whole number of steps (50 % of 0.10) from
    // losing a step to the binary error of the product.
    const double steps = std::floor(volume * percent / 100.0 / step + 1e-6);
    return std::max(steps, 1.0) * step;
}
