/*
 * Builds the fixed instrument catalogue and answers questions about it. fx() and cfd() each fill
 * one row, buildTable() appends the rows in order, and instruments() keeps the result for the life
 * of the process. instrumentIndex() derives its lookup from that same table, so an index it
 * returns fits instruments(). The tier functions then choose between the standard and raw columns
 * of a row.
 */
#include "instruments.h"

#include <QHash>

#include <cmath>

namespace sim {

namespace {

// Derives both currencies and the display name from the symbol, so it must be exactly six letters:
// "EURUSD" gives base "EUR", quote "USD" and "EUR/USD". Fields not set here, such as minLot and
// lotStep, keep their defaults from the struct.
Instrument fx(const char* sym, double price, int spreadStd, int spreadRaw, double swapLong,
              double swapShort) {
    Instrument i;
    i.symbol = QString::fromLatin1(sym);
    i.displayName = i.symbol.left(3) + QLatin1Char('/') + i.symbol.right(3);
    i.category = QStringLiteral("Forex");
    i.baseCurrency = i.symbol.left(3);
    i.quoteCurrency = i.symbol.right(3);
    // Spreads are counted in points, so this choice also scales them: 14 points on USDJPY are
    // 0.014, while 12 points on EURUSD are 0.00012.
    i.digits = i.quoteCurrency == QLatin1String("JPY") ? 3 : 5;
    i.contractSize = 100000;
    i.maxLot = 100;
    i.spreadStd = spreadStd;
    i.spreadRaw = spreadRaw;
    i.commissionRaw = 6;
    i.swapLong = swapLong;
    i.swapShort = swapShort;
    i.tripleSwapDay = 3;
    i.maxLeverage = 500;
    i.startPrice = price;
    i.dailyVolatility = 0.005;
    return i;
}

// Takes name and currencies as arguments, because a symbol such as "US30" cannot be split into two
// currencies. The numeric arguments convert to one another silently, so a swapped pair still
// compiles; check a new row against the parameter order.
Instrument cfd(const char* sym, const char* name, const char* category, const char* base,
               const char* quote, int digits, double contractSize, double price, int spreadStd,
               int spreadRaw, double commissionRaw, double swapLong, double swapShort,
               int tripleDay, int maxLeverage, double maxLot, double vol) {
    Instrument i;
    i.symbol = QString::fromLatin1(sym);
    i.displayName = QString::fromLatin1(name);
    i.category = QString::fromLatin1(category);
    i.baseCurrency = QString::fromLatin1(base);
    i.quoteCurrency = QString::fromLatin1(quote);
    i.digits = digits;
    i.contractSize = contractSize;
    i.maxLot = maxLot;
    i.spreadStd = spreadStd;
    i.spreadRaw = spreadRaw;
    i.commissionRaw = commissionRaw;
    i.swapLong = swapLong;
    i.swapShort = swapShort;
    i.tripleSwapDay = tripleDay;
    i.maxLeverage = maxLeverage;
    i.startPrice = price;
    i.dailyVolatility = vol;
    return i;
}

// The order of the rows is the catalogue order and fixes each instrument's index, so inserting a
// row shifts the index of every later one.
QVector<Instrument> buildTable() {
    QVector<Instrument> t;
    // Forex: spreads in points (1 pip = 10 points), swaps in USD per lot and night.
    t << fx("AUDCAD", 0.89419, 22, 6, -3.1, -2.4) << fx("AUDCHF", 0.56658, 20, 5, 2.2, -7.9)
      << fx("AUDJPY", 97.595, 18, 5, 6.1, -14.2) << fx("AUDNZD", 1.08264, 25, 7, -4.6, -1.8)
      << fx("AUDUSD", 0.65500, 14, 2, -2.9, -1.6) << fx("CADJPY", 109.157, 20, 6, 7.4, -16.8)
      << fx("EURAUD", 1.65649, 24, 7, -12.8, 4.1) << fx("EURCAD", 1.48103, 24, 6, -9.7, 2.6)
      << fx("EURCHF", 0.93844, 18, 5, 1.4, -8.6) << fx("EURGBP", 0.85433, 16, 4, -6.2, 1.3)
      << fx("EURJPY", 161.665, 18, 5, 4.8, -13.1) << fx("EURUSD", 1.08500, 12, 1, -7.3, 2.2)
      << fx("GBPCAD", 1.73355, 28, 8, -5.4, -2.9) << fx("GBPCHF", 1.09855, 26, 7, 3.9, -11.4)
      << fx("GBPJPY", 189.230, 25, 8, 8.9, -19.6) << fx("GBPUSD", 1.27000, 15, 3, -4.4, -0.9)
      << fx("NZDJPY", 90.145, 22, 6, 5.3, -12.7) << fx("NZDUSD", 0.60500, 18, 4, -2.6, -1.7)
      << fx("USDCAD", 1.36500, 18, 4, 1.1, -6.8) << fx("USDCHF", 0.86500, 16, 3, 4.6, -10.2)
      << fx("USDJPY", 149.000, 14, 2, 9.8, -21.4);
    // name, category, base, quote, digits, contract size, price, spreads (points), raw
    // commission, swaps, triple-swap day, max leverage, max lot, daily volatility
    t << cfd("BTCUSD", "Bitcoin", "Crypto", "BTC", "USD", 2, 1, 65000, 3500, 1500, 0, -18.5, -9.2,
             0, 20, 20, 0.030)
      << cfd("ETHUSD", "Ethereum", "Crypto", "ETH", "USD", 2, 1, 3200, 250, 120, 0, -1.2, -0.6, 0,
             20, 20, 0.040);
    // An index has no base currency, so its own symbol stands in for it. The quote currency
    // differs by row (GBP for UK100, JPY for JP225), so profit is not always in USD. Triple swap
    // falls on Friday here, not on Wednesday as for Forex.
    t << cfd("US30", "Wall St 30", "Indices", "US30", "USD", 2, 1, 39000, 250, 150, 0, -5.9, 1.4, 5,
             100, 50, 0.010)
      << cfd("USTEC", "US Tech 100", "Indices", "USTEC", "USD", 2, 1, 18000, 150, 80, 0, -2.8, 0.6,
             5, 100, 50, 0.013)
      << cfd("UK100", "UK 100", "Indices", "UK100", "GBP", 2, 1, 8100, 150, 90, 0, -1.3, 0.2, 5,
             100, 50, 0.009)
      << cfd("US500", "S&P 500", "Indices", "US500", "USD", 2, 1, 5200, 60, 40, 0, -0.8, 0.2, 5,
             100, 50, 0.010)
      << cfd("JP225", "Nikkei 225", "Indices", "JP225", "JPY", 2, 1, 38500, 1000, 700, 0, -2.1,
             -1.1, 5, 100, 50, 0.012)
      << cfd("DE30", "Germany 30", "Indices", "DE30", "EUR", 2, 1, 18200, 150, 90, 0, -2.7, 0.5, 5,
             100, 50, 0.010);
    // Digits and contract size together set what one point is worth per lot: gold gives 0.01 * 100
    // = 1 USD, silver 0.001 * 5000 = 5 USD. Only the two metals carry a raw commission.
    t << cfd("UKOIL", "Brent Crude", "Commodities", "UKOIL", "USD", 3, 1000, 82.5, 40, 25, 0, -6.4,
             -3.9, 3, 100, 50, 0.020)
      << cfd("USOIL", "WTI Crude", "Commodities", "USOIL", "USD", 3, 1000, 78.5, 40, 25, 0, -6.1,
             -3.7, 3, 100, 50, 0.020)
      << cfd("XAGUSD", "Silver", "Commodities", "XAG", "USD", 3, 5000, 28.5, 30, 15, 6, -4.9, 1.1,
             3, 100, 50, 0.015)
      << cfd("XAUUSD", "Gold", "Commodities", "XAU", "USD", 2, 100, 2350, 30, 12, 6, -28.6, 12.3, 3,
             200, 50, 0.009)
      << cfd("XNGUSD", "Natural Gas", "Commodities", "XNG", "USD", 3, 10000, 2.45, 8, 5, 0, -3.2,
             -1.4, 3, 50, 50, 0.035);
    return t;
}

} // namespace

// The smallest price step, which turns a spread in points into a price distance: 5 digits give
// 0.00001.
double Instrument::point() const {
    return std::pow(10.0, -digits);
}

QString Instrument::marginMode() const {
    return isForex() ? QStringLiteral("Forex") : QStringLiteral("CFD Leverage");
}

// The margin percentage is 100 / maxLeverage rounded to two decimals: 500 gives 0.2 and 20 gives
// 5. It needs a leverage above zero. The triple-swap key is present for every instrument, with
// null where there is no such day. The start price and volatility are left out of the answer.
QJsonObject Instrument::details() const {
    QJsonObject o{
        {"symbol", symbol},
        {"display_name", displayName},
        {"category", category},
        {"base_currency", baseCurrency},
        {"quote_currency", quoteCurrency},
        {"digits", digits},
        {"contract_size", contractSize},
        {"min_lot", minLot},
        {"max_lot", maxLot},
        {"lot_step", lotStep},
        {"spread_std", spreadStd},
        {"spread_raw", spreadRaw},
        {"commission_std", commissionStd},
        {"commission_raw", commissionRaw},
        {"swap_long", swapLong},
        {"swap_short", swapShort},
        {"margin_mode", marginMode()},
        {"margin_percent", std::round(10000.0 / maxLeverage) / 100.0},
        {"max_leverage", maxLeverage},
    };
    // Crypto is charged every night alike; there is no triple day to report.
    o.insert("triple_swap_day", tripleSwapDay > 0 ? QJsonValue(tripleSwapDay) : QJsonValue());
    return o;
}

// The table is built on the first call, and C++ makes that initialisation thread-safe. It is never
// changed afterwards, so references into it stay valid.
const QVector<Instrument>& instruments() {
    static const QVector<Instrument> table = buildTable();
    return table;
}

int instrumentIndex(const QString& symbol) {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto& t = instruments();
        for (int i = 0; i < t.size(); ++i)
            h.insert(t[i].symbol, i);
        return h;
    }();
    // Trimming and upper-casing let " eurusd " find EURUSD, but they apply to the query only, so
    // symbols in the table must be written in upper case. Callers must test for -1 before using
    // the result as an index.
    return index.value(symbol.trimmed().toUpper(), -1);
}

// Only "RAW", in any case and with outer spaces ignored, selects the raw tier; an empty or unknown
// code falls back to standard.
PriceTier tierForAccountType(const QString& typeCode) {
    return typeCode.trimmed().toUpper() == QLatin1String("RAW") ? PriceTier::raw
                                                                : PriceTier::standard;
}

int spreadPoints(const Instrument& ins, PriceTier tier) {
    return tier == PriceTier::raw ? ins.spreadRaw : ins.spreadStd;
}

// No row sets commissionStd, so the standard tier pays the default of 0. The raw tier pays 6 on
// EURUSD but 0 on BTCUSD.
double commissionPerLot(const Instrument& ins, PriceTier tier) {
    return tier == PriceTier::raw ? ins.commissionRaw : ins.commissionStd;
}

} // namespace sim
