/*
 * Works out the lines of the markets list and the texts of its rows, with no widgets involved. The
 * list comes from a filter, a search text and the favourites: entries() asks isGrouped() first,
 * then either walks the catalogue under headers or wraps the result of filteredSymbols() as flat
 * rows. The row texts come from optional bids and asks, where an absent value leads to a shorter
 * or empty text. The state held here is two static tables, filled on first use and constant
 * afterwards; the rest passes through parameters.
 */
#include "screens/desktop/sidebar/watchlist_model.h"

#include "screens/desktop/chart/desktop_chart_screen.h"
#include "screens/desktop/trades/symbol_specs.h"
#include "services/json_util.h"

#include <cmath>

namespace watchlist {

const QList<Category>& catalogue() {
    static const QList<Category> categories{
        {QStringLiteral("Forex"),
         {"AUDCAD", "AUDCHF", "AUDJPY", "AUDNZD", "AUDUSD", "CADJPY", "EURAUD",
          "EURCAD", "EURCHF", "EURGBP", "EURJPY", "EURUSD", "GBPCAD", "GBPCHF",
          "GBPJPY", "GBPUSD", "NZDJPY", "NZDUSD", "USDCAD", "USDCHF", "USDJPY"}},
        {QStringLiteral("Crypto"), {"BTCUSD", "ETHUSD"}},
        {QStringLiteral("Indices"), {"US30", "USTEC", "UK100", "US500", "JP225", "DE30"}},
        {QStringLiteral("Commodities"), {"UKOIL", "USOIL", "XAGUSD", "XAUUSD", "XNGUSD"}},
    };
    return categories;
}

const QStringList& allSymbols() {
    static const QStringList symbols = [] {
        QStringList all;
        for (const Category& c : catalogue()) {
            for (const QString& s : c.symbols) {
                // Keeps the first place of a symbol should two categories ever list it, so the
                // joined list holds no repeats.
                if (!all.contains(s))
                    all << s;
            }
        }
        return all;
    }();
    return symbols;
}

QString displayName(const QString& symbol) {
    return DesktopChartScreen::displayName(symbol);
}

int digits(const QString& symbol) {
    return digitsForSymbol(symbol);
}

std::optional<double> asDouble(const QJsonValue& value) {
    return json::toNumber(value);
}

QStringList filteredSymbols(AssetFilter filter, const QString& query,
                            const QStringList& favorites) {
    QStringList base;
    switch (filter) {
    case AssetFilter::all:
        base = allSymbols();
        break;
    case AssetFilter::forex:
    case AssetFilter::crypto:
    case AssetFilter::indices:
    case AssetFilter::commodities:
        // The filter's number picks the category: forex is 1 and takes index 0, commodities is 4
        // and takes index 3. The enum and the catalogue therefore have to keep the same order.
        base = catalogue()[int(filter) - 1].symbols;
        break;
    case AssetFilter::favorites:
        // Favourites are taken as stored, including any the catalogue does not hold; the grouped
        // list drops those.
        base = favorites;
        break;
    }
    if (query.trimmed().isEmpty())
        return base;
    const QString q = query.toUpper();
    QStringList out;
    for (const QString& s : base) {
        // The symbol itself is compared as it is, which works because the catalogue's symbols are
        // in capitals.
        if (s.contains(q) || displayName(s).toUpper().contains(q))
            out << s;
    }
    return out;
}

bool isGrouped(AssetFilter filter, const QString& query) {
    // Not trimmed, so a single typed blank already gives the flat list, with all 34 symbols in it.
    return filter == AssetFilter::all && query.isEmpty();
}

QList<Entry> entries(AssetFilter filter, const QString& query, const QStringList& favorites) {
    QList<Entry> out;
    if (!isGrouped(filter, query)) {
        for (const QString& s : filteredSymbols(filter, query, favorites))
            out.append({false, s, 0});
        return out;
    }
    if (!favorites.isEmpty()) {
        QStringList listed;
        for (const QString& s : favorites) {
            // Filtered before the header is written, so that its count equals the rows that
            // follow.
            if (allSymbols().contains(s))
                listed << s;
        }
        out.append({true, QStringLiteral("Favorites"), int(listed.size())});
        for (const QString& s : listed)
            out.append({false, s, 0});
    }
    for (const Category& c : catalogue()) {
        out.append({true, c.name, int(c.symbols.size())});
        for (const QString& s : c.symbols)
            out.append({false, s, 0});
    }
    return out;
}

std::optional<double> changePct(std::optional<double> bid, std::optional<double> reference) {
    // Written as a negated comparison so that a NaN reference is refused along with 0 and negative
    // ones.
    if (!bid || !reference || !(*reference > 0))
        return std::nullopt;
    return (*bid - *reference) / *reference * 100;
}

SubLine subLine(std::optional<double> bid, std::optional<double> ask,
                std::optional<double> reference, int digits) {
    // A change under 0.005 would read 0.00%, so the spread takes its place. A bid of 1.1011
    // against 1.1000 gives 0.10% up.
    if (const auto change = changePct(bid, reference); change && std::abs(*change) >= 0.005) {
        return {*change >= 0 ? SubLine::Kind::up : SubLine::Kind::down,
                QString::number(std::abs(*change), 'f', 2) + QLatin1Char('%')};
    }
    if (bid && ask) {
        // With 5 decimals, 1.10000 and 1.10012 differ by 0.00012, times 10000 gives "sp 1.2"; with
        // 3 decimals a gap of 0.015 gives "sp 1.5".
        const double scale = digits >= 4 ? 10000 : digits == 3 ? 100 : digits == 2 ? 10 : 1;
        return {SubLine::Kind::spread,
                QStringLiteral("sp ") + QString::number(std::abs((*ask - *bid) * scale), 'f', 1)};
    }
    return {};
}

QString priceText(std::optional<double> bid, int digits) {
    return bid ? QString::number(*bid, 'f', digits) : QStringLiteral("—");
}

QString countText(int count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" symbol") : QStringLiteral(" symbols"));
}

EmptyTexts emptyTexts(AssetFilter filter, const QString& query) {
    // The search is looked at first, so an unmatched search among the favourites reads as no
    // matches.
    if (!query.isEmpty())
        return {QStringLiteral("No matches"), QStringLiteral("Try a different search")};
    if (filter == AssetFilter::favorites)
        return {QStringLiteral("No favorites yet"), QStringLiteral("Tap a ☆ star to add")};
    return {QStringLiteral("No instruments"), QStringLiteral("Feed may be down")};
}

QString chipLabel(AssetFilter filter, int favoritesCount) {
    switch (filter) {
    case AssetFilter::all:
        return QStringLiteral("All");
    case AssetFilter::forex:
        return QStringLiteral("FX");
    case AssetFilter::crypto:
        return QStringLiteral("Crypto");
    case AssetFilter::indices:
        return QStringLiteral("Indices");
    case AssetFilter::commodities:
        return QStringLiteral("Comms");
    case AssetFilter::favorites:
        return QStringLiteral("★ ") + QString::number(favoritesCount);
    }
    return {};
}

} // namespace watchlist
