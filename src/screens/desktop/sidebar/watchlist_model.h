#pragma once

// The markets sidebar without widgets: the catalogue of 34 instruments in four categories, the
// asset filters and the search, the grouped or flat list they give, and the texts of a row (the
// price, the change against the first bid seen, the spread) and of the footer.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace watchlist {

enum class AssetFilter { all, forex, crypto, indices, commodities, favorites };

struct Category {
    QString name;
    QStringList symbols;
};

// "Forex", "Crypto", "Indices", "Commodities" with their symbols, in catalogue order.
const QList<Category>& catalogue();
// The four lists joined, 34 symbols.
const QStringList& allSymbols();

QString displayName(const QString& symbol);
int digits(const QString& symbol);
// A number, or a text holding one; anything else counts as absent.
std::optional<double> asDouble(const QJsonValue& value);

// The symbols the filter and the search leave, in the order of the filter's base list. A search
// of blanks only filters nothing; otherwise the query, upper-cased as typed (blanks included),
// must occur in the symbol or its upper-cased display name.
QStringList filteredSymbols(AssetFilter filter, const QString& query, const QStringList& favorites);

// Grouped when the filter is `all` and nothing at all is typed; flat otherwise.
bool isGrouped(AssetFilter filter, const QString& query);

// One line of the list: a category header or a symbol row.
struct Entry {
    bool header = false;
    QString text; // the category's name or the symbol
    int count = 0;
};
// The grouped list: "Favorites" (the catalogue's favourites) whenever there are favourites, then
// the four categories, each header followed by its rows. The flat list: the filtered symbols.
QList<Entry> entries(AssetFilter filter, const QString& query, const QStringList& favorites);

// (bid - reference) / reference * 100, when both are present and the reference is above 0.
std::optional<double> changePct(std::optional<double> bid, std::optional<double> reference);
// The line under the price: the change ("0.12%") from 0.005 % on, else "sp " and the spread,
// else nothing.
struct SubLine {
    enum class Kind { none, up, down, spread } kind = Kind::none;
    QString text;
};
SubLine subLine(std::optional<double> bid, std::optional<double> ask,
                std::optional<double> reference, int digits);
// The bid with the symbol's decimals, "—" without one.
QString priceText(std::optional<double> bid, int digits);

QString countText(int count);

struct EmptyTexts {
    QString title;
    QString hint;
};
EmptyTexts emptyTexts(AssetFilter filter, const QString& query);

// The label of a filter chip ("★ 2" for the favourites).
QString chipLabel(AssetFilter filter, int favoritesCount);

} // namespace watchlist
