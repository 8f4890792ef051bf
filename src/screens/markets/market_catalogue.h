#pragma once

// What the phone markets tab knows of its instruments without asking the back end: the five
// category pages and their symbols, the display names, the default favourites, the number of
// price decimals of a symbol and the look of its badge. No widgets: the sheets of the tab and
// the tests read the same answers.

#include <QRgb>
#include <QString>
#include <QStringList>

namespace markets {

// The category keys in tab order; "Favorites" is the first and has no fixed list.
const QStringList& categories();
inline const QString favoritesCategory = QStringLiteral("Favorites");

// The fixed list of a category in its stored order; empty for "Favorites" and unknown keys.
QStringList categorySymbols(const QString& category);
// The symbols a category page shows: the favourites in their own order, otherwise a sorted copy
// of the category's list.
QStringList pageSymbols(const QString& category, const QStringList& favorites);

// The seven favourites a new tab starts with.
const QStringList& defaultFavorites();
// The 34 catalogue symbols in ascending order.
QStringList allAssets();

// The display name of a symbol: the table's entry, else "ABC/DEF" for a symbol of exactly six
// characters, else the symbol itself.
QString displayName(const QString& symbol);

// Price decimals, 2 to 5, by what the upper-cased symbol contains.
int digits(const QString& symbol);

// The 32 x 32 badge of a symbol.
struct BadgeSquare {
    QString label;
    QRgb background = 0;
    QRgb text = 0;
};

struct BadgeLook {
    enum class Kind {
        symbol, // a known instrument: its own label on its own colour
        pair,   // six letters: base and quote currency squares, the quote one over the base one
        plain,  // anything else: the first two characters on a dark box
    };
    Kind kind = Kind::plain;
    BadgeSquare box;     // symbol and plain
    BadgeSquare base;    // pair
    BadgeSquare quote;   // pair
    double fontSize = 0; // symbol: by the label's length; pair and plain: 12
};

BadgeLook badgeLook(const QString& symbol);

} // namespace markets
