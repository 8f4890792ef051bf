/*
 * Answers questions about instruments from constant tables alone, without widgets or calls to the
 * back end. Four symbol lists feed the category pages and the full asset list, while three hash
 * tables give names and badge colours. The hash tables are built on first call, and the name table
 * reads the forex list while it is built, so that first call has to come after this file's lists
 * are initialised. Name and badge lookups match the exact, case-sensitive symbol first and then
 * fall back on the symbol's length and characters, so an unknown symbol still gets a usable
 * answer.
 */
#include "screens/markets/market_catalogue.h"

#include "screens/desktop/trades/symbol_specs.h"

#include <QHash>

#include <algorithm>

namespace markets {
namespace {

// Each entry must be a three-letter base followed by a three-letter quote, because names() cuts it
// in the middle to make the display name.
const QStringList forex{"AUDCAD", "AUDCHF", "AUDJPY", "AUDNZD", "AUDUSD", "CADJPY", "EURAUD",
                        "EURCAD", "EURCHF", "EURGBP", "EURJPY", "EURUSD", "GBPCAD", "GBPCHF",
                        "GBPJPY", "GBPUSD", "NZDJPY", "NZDUSD", "USDCAD", "USDCHF", "USDJPY"};
const QStringList crypto{"BTCUSD", "ETHUSD"};
const QStringList indices{"US30", "USTEC", "UK100", "US500", "JP225", "DE30"};
const QStringList commodities{"UKOIL", "USOIL", "XAGUSD", "XAUUSD", "XNGUSD"};

// Besides the listed symbols the table names some that stand in none of the four lists, such as
// XRPUSD, so they get a proper name when one is passed in.
const QHash<QString, QString>& names() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t{
            {"US30", "Wall Street 30"}, {"UK100", "UK 100"},       {"DE30", "Germany 30"},
            {"JP225", "Nikkei 225"},    {"USTEC", "US Tech 100"},  {"US500", "S&P 500"},
            {"BTCUSD", "Bitcoin"},      {"ETHUSD", "Ethereum"},    {"XRPUSD", "Ripple"},
            {"LTCUSD", "Litecoin"},     {"ADAUSD", "Cardano"},     {"DOGEUSD", "Dogecoin"},
            {"BNBUSD", "Binance Coin"}, {"DOTUSD", "Polkadot"},    {"LINKUSD", "Chainlink"},
            {"XAUUSD", "Gold"},         {"XAGUSD", "Silver"},      {"USOIL", "WTI Crude"},
            {"UKOIL", "Brent Crude"},   {"XNGUSD", "Natural Gas"}, {"SOLUSD", "Solana"},
        };
        // Adds the currency pairs by rule, so "EURUSD" is stored as "EUR/USD" and a pair new to
        // the list needs no entry above.
        for (const QString& pair : forex)
            t.insert(pair, pair.left(3) + QLatin1Char('/') + pair.right(3));
        return t;
    }();
    return table;
}

struct SymbolBadge {
    const char* label;
    QRgb background;
    QRgb text;
};

// Colours are 0xAARRGGBB. badgeLook() picks the font size from the label's length, so a longer
// label is drawn smaller.
const QHash<QString, SymbolBadge>& symbolBadges() {
    static const QHash<QString, SymbolBadge> table{
        {"BTCUSD", {"BTC", 0xFFF7931A, 0xFFFFFFFF}},
        {"ETHUSD", {"ETH", 0xFF627EEA, 0xFFFFFFFF}},
        {"XRPUSD", {"XRP", 0xFF23292F, 0xFFFFFFFF}},
        {"LTCUSD", {"LTC", 0xFF345D9D, 0xFFFFFFFF}},
        {"SOLUSD", {"SOL", 0xFF9945FF, 0xFFFFFFFF}},
        {"ADAUSD", {"ADA", 0xFF0033AD, 0xFFFFFFFF}},
        {"DOGEUSD", {"DOGE", 0xFFC2A633, 0xFFFFFFFF}},
        {"BNBUSD", {"BNB", 0xFFF3BA2F, 0xFF1A1A1A}},
        {"DOTUSD", {"DOT", 0xFFE6007A, 0xFFFFFFFF}},
        {"LINKUSD", {"LINK", 0xFF2A5ADA, 0xFFFFFFFF}},
        {"XAUUSD", {"Au", 0xFFB8860B, 0xFFFFFFFF}},
        {"XAGUSD", {"Ag", 0xFF757575, 0xFFFFFFFF}},
        {"USOIL", {"OIL", 0xFF3E2723, 0xFFFFFFFF}},
        {"UKOIL", {"OIL", 0xFF1B5E20, 0xFFFFFFFF}},
        {"XNGUSD", {"GAS", 0xFF0D47A1, 0xFFFFFFFF}},
        {"US30", {"DJI", 0xFF1A237E, 0xFFFFFFFF}},
        {"US500", {"SPX", 0xFF0D47A1, 0xFFFFFFFF}},
        {"USTEC", {"NDQ", 0xFF4A148C, 0xFFFFFFFF}},
        {"UK100", {"FTSE", 0xFF1B5E20, 0xFFFFFFFF}},
        {"JP225", {"NKI", 0xFFB71C1C, 0xFFFFFFFF}},
        {"DE30", {"DAX", 0xFF212121, 0xFFFFD700}},
    };
    return table;
}

const QHash<QString, SymbolBadge>& currencyBadges() {
    static const QHash<QString, SymbolBadge> table{
        {"USD", {"US", 0xFF1A237E, 0xFFFFFFFF}}, {"EUR", {"EU", 0xFF0D47A1, 0xFFFFFFFF}},
        {"GBP", {"GB", 0xFF1B5E20, 0xFFFFFFFF}}, {"JPY", {"JP", 0xFFB71C1C, 0xFFFFFFFF}},
        {"CAD", {"CA", 0xFF880E4F, 0xFFFFFFFF}}, {"AUD", {"AU", 0xFF00695C, 0xFFFFFFFF}},
        {"NZD", {"NZ", 0xFF283593, 0xFFFFFFFF}}, {"CHF", {"CH", 0xFF424242, 0xFFFFFFFF}},
    };
    return table;
}

BadgeSquare currencySquare(const QString& code) {
    // A code without an entry still gets a square: "SEK" becomes "SE" in white on dark grey.
    const auto it = currencyBadges().constFind(code);
    if (it == currencyBadges().cend())
        return {code.left(2), 0xFF424242, 0xFFFFFFFF};
    return {QString::fromLatin1(it->label), it->background, it->text};
}

} // namespace

const QStringList& categories() {
    // Apart from the favourites key, these texts must equal the ones categorySymbols() compares
    // with, or the page comes up empty.
    static const QStringList keys{favoritesCategory, "Forex", "Crypto", "Indices", "Commodities"};
    return keys;
}

QStringList categorySymbols(const QString& category) {
    if (category == QLatin1String("Forex"))
        return forex;
    if (category == QLatin1String("Crypto"))
        return crypto;
    if (category == QLatin1String("Indices"))
        return indices;
    if (category == QLatin1String("Commodities"))
        return commodities;
    return {};
}

QStringList pageSymbols(const QString& category, const QStringList& favorites) {
    if (category == favoritesCategory)
        return favorites;
    // The sort works on a detached copy, so the stored list keeps its order. The comparison goes
    // by character code, which puts digits before letters: US30, US500, USTEC.
    QStringList sorted = categorySymbols(category);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

const QStringList& defaultFavorites() {
    static const QStringList list{"EURUSD", "GBPUSD", "XAUUSD", "BTCUSD",
                                  "USDJPY", "USDCAD", "AUDUSD"};
    return list;
}

QStringList allAssets() {
    QStringList all = forex + crypto + indices + commodities;
    std::sort(all.begin(), all.end());
    // The four lists share no symbol now; this keeps the result unique should one be put in two
    // categories.
    all.removeDuplicates();
    return all;
}

QString displayName(const QString& symbol) {
    // The table has to be asked before the length rule, otherwise the six characters of "BTCUSD"
    // would give "BTC/USD" instead of "Bitcoin".
    const auto it = names().constFind(symbol);
    if (it != names().cend())
        return *it;
    if (symbol.size() == 6)
        return symbol.left(3) + QLatin1Char('/') + symbol.right(3);
    return symbol;
}

int digits(const QString& symbol) {
    return digitsForSymbol(symbol);
}

BadgeLook badgeLook(const QString& symbol) {
    BadgeLook look;
    const auto known = symbolBadges().constFind(symbol);
    if (known != symbolBadges().cend()) {
        look.kind = BadgeLook::Kind::symbol;
        look.box = {QString::fromLatin1(known->label), known->background, known->text};
        const auto length = look.box.label.size();
        // "DOGE" gets 7.5, "BTC" 8.5 and "Au" 10, so that longer labels take less room in the same
        // badge.
        look.fontSize = length >= 4 ? 7.5 : length == 3 ? 8.5 : 10;
        return look;
    }
    const bool hasDigit =
        std::any_of(symbol.cbegin(), symbol.cend(), [](QChar ch) { return ch.isDigit(); });
    look.fontSize = 12;
    // Known symbols have returned by now, so XAUUSD does not end up as a pair. "EURUSD" gives the
    // squares EU and US, whereas six characters with a digit among them fall through to the plain
    // look.
    if (symbol.size() == 6 && !hasDigit) {
        look.kind = BadgeLook::Kind::pair;
        look.base = currencySquare(symbol.left(3));
        look.quote = currencySquare(symbol.right(3));
        return look;
    }
    // The text takes the theme's secondary colour when painted.
    look.kind = BadgeLook::Kind::plain;
    look.box = {symbol.left(2), 0xFF1A1A1A, 0};
    return look;
}

} // namespace markets
