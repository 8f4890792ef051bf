#pragma once

// The arithmetic and texts behind the phone chart's quick trading and its order sheet, without
// widgets: the lot size and its presets, the order types and what they send, the sheet's
// symbol list and suggestions, its quick volumes and the price steppers' step.

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace chart_screen {

// --- Lot size of the quick trades ----------------------------------------------------------

inline constexpr double minLot = 0.01;

// A lot as the drawer keeps it: at least 0.01, rounded to 2 decimals by writing it with 2
// decimals and reading that back.
double normalLot(double lots);
// The lot size a typed text asks for: a finite number of at least 0.01; nothing otherwise, and
// the picker then ignores the text.
std::optional<double> lotFromText(const QString& text);
// A lot with 2 decimals ("0.01").
QString lotText(double lots);

// The picker's presets, in the order offered.
inline constexpr double lotPresets[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10};
// The preset that stands for the current lot (closer than 0.001).
bool presetMarked(double preset, double lots);

// --- Order sheet ---------------------------------------------------------------------------

inline constexpr const char* marketExecution = "Market Execution";
// The five order types, market execution first.
QStringList chartOrderTypes();
// The side PLACE ORDER sends for a type ("BUY" when its name holds "Buy", else "SELL") and the
// order type ("LIMIT", "STOP", else "MARKET").
QString sideOfType(const QString& typeName);
QString orderTypeOfType(const QString& typeName);

// The quick volumes: the chip's label and the text a tap writes into the volume field. A chip
// is marked when the field holds exactly that text.
struct QuickLot {
    double lots;
    const char* label;
    const char* written;
};
inline constexpr QuickLot quickLots[] = {{0.01, "0.01", "0.01"}, {0.05, "0.05", "0.05"},
                                         {0.1, "0.10", "0.1"},   {0.5, "0.50", "0.5"},
                                         {1, "1.0", "1.0"},      {5, "5.0", "5.0"}};

// What the steppers move a level by, whatever the symbol, and the decimals they write.
inline constexpr double levelStep = 0.0001;
inline constexpr int levelDecimals = 4;
// A typed price or volume: a finite number, else nothing.
std::optional<double> typedNumber(const QString& text);
// The text after one press of a stepper's − (-1) or + (+1); a text that is not a number counts
// as 0, and nothing stops a level below 0.
QString steppedLevel(const QString& text, int direction);

// The entry the sheet opens with: the last close with the symbol's decimals, "0.0000" without
// a close above 0.
QString initialEntry(const QString& symbol, std::optional<double> lastClose);

// The symbols the sheet suggests from: the instruments' symbols in character-code order with
// the chart symbol moved (or put) in front. Records without a symbol are left out.
QStringList chartSymbolList(const QJsonArray& instruments, const QString& chartSymbol);
// The list used while none has been loaded, or when the load broke on the way.
QStringList fallbackChartSymbols(const QString& chartSymbol);
// The suggestions for a typed text: none for an empty text or the chart symbol itself, else
// every symbol that holds the text (both lower-cased), in list order.
QStringList chartSuggestions(const QStringList& symbols, const QString& typed,
                             const QString& chartSymbol);

} // namespace chart_screen
