#pragma once

// What the desktop trading panels derive from a symbol's name alone: price decimals, the step of
// a price stepper, the contract size of one lot, a position's profit or loss, and the currency
// its prices are quoted in; and the margin the back end charges, from the instrument's details
// record when the caller has one. Nothing here reads from the back end.
//
// Each table upper-cases the symbol and takes the first row whose text occurs anywhere in it, so
// a broker suffix ("EURUSDm") or lower case ("usdjpy") reads like the plain symbol. The tables
// are independent: a symbol holding texts of two rows may get its decimals from one and its
// contract size from another.

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <initializer_list>
#include <optional>

// One row of a symbol table: the value of every symbol whose upper-cased name holds `text`.
struct SymbolRow {
    const char* text;
    double value;
};

// The value of the first row whose text occurs in the upper-cased symbol; `fallback` when none
// does. Every symbol table reads through this, so all of them match names alike.
double matchSymbolRow(const QString& symbol, std::initializer_list<SymbolRow> rows,
                      double fallback);

// Decimals with which prices of the symbol are written (5 when no row matches).
int digitsForSymbol(const QString& symbol);

// The amount one press of a price stepper moves a price. A symbol without a row of its own moves
// by one unit of its last written decimal when that is coarser than 0.0001 (US500 0.01, USOIL
// 0.001), so that the written price always changes; every other symbol moves by 0.0001.
double stepForSymbol(const QString& symbol);

// The step of the symbol's row of the stepper table; `fallback` for a symbol without one.
double stepRowForSymbol(const QString& symbol, double fallback);

// Units of the instrument in one lot (100000 when no row matches).
double contractSizeForSymbol(const QString& symbol);

// Profit (positive) or loss of a position valued at `price`, opened at `entry`, of `lots`, in the
// symbol's quote currency. A side that upper-cases to "BUY" is a buy, any other a sell. 0 when
// any of price, entry or lots is 0 or below.
double calcPnL(const QString& side, const QString& symbol, double price, double entry, double lots);

// The three-letter currency the symbol's prices are quoted in: for a currency pair its last
// three letters ("EURGBP" GBP), for an index the currency of its market (UK100 GBP, DE30 EUR,
// JP225 JPY, the others USD), for commodities and crypto USD.
QString quoteCurrencyForSymbol(const QString& symbol);

// US dollars per unit of `currency` from the live quote map (symbol -> record with "bid" and
// "ask"), through the mid of "USD"+currency (divided) or currency+"USD" (multiplied). 1 for USD;
// nothing while neither pair has a bid and an ask above 0.
std::optional<double> usdPerUnit(const QString& currency, const QMap<QString, QJsonObject>& quotes);

// An amount in the symbol's quote currency (a margin, a P&L) converted to US dollars; nothing
// while no rate is known, so that callers show "—" rather than an unconverted figure.
std::optional<double> toUsd(double amount, const QString& symbol,
                            const QMap<QString, QJsonObject>& quotes);

// What the tables above give one symbol, worked out once: a pane that meets the same symbol on
// every row of a long list looks it up in a SymbolSpecTable instead of matching its name again.
struct SymbolSpec {
    int digits = 5;
    double contractSize = 100000;
    QString quoteCurrency;
};
SymbolSpec specForSymbol(const QString& symbol);

// Symbol -> SymbolSpec, filled as symbols are met. Symbols come from the back end's lists, so the
// table stays as small as the set of instruments traded.
class SymbolSpecTable {
public:
    const SymbolSpec& of(const QString& symbol);

private:
    QHash<QString, SymbolSpec> specs_;
};

// ---- Margin ----------------------------------------------------------------------------------

// What the back end needs of an instrument to charge its margin. Read from the instrument's
// details record; a figure the record lacks (or that is no positive number) comes from the
// symbol tables instead: the contract size from contractSizeForSymbol, and no leverage cap.
struct MarginTerms {
    double contractSize = 0;
    qint64 maxLeverage = 0; // 0: the instrument does not cap the account's leverage
};
MarginTerms marginTerms(const QString& symbol, const std::optional<QJsonObject>& details);

// The leverage the back end applies: the account's, capped by the instrument's maximum. 0 when
// the account has none (no margin can be estimated then).
qint64 effectiveLeverage(qint64 accountLeverage, const MarginTerms& terms);

// US dollars per unit of `currency` at the rate the back end charges margin with: the bid of
// currency+"USD", or one over the bid of "USD"+currency. 1 for USD; nothing while neither pair
// has a bid above 0.
std::optional<double> marginUsdPerUnit(const QString& currency,
                                       const QMap<QString, QJsonObject>& quotes);

// The margin `lots` of the symbol take at `price`, in US dollars: lots × contract size × price ÷
// the effective leverage, converted from the quote currency, to the cent. Nothing when the
// account has no leverage, the price or volume is not above 0, or no rate to the dollar is known.
std::optional<double> estimateMarginUsd(const QString& symbol, double lots, double price,
                                        qint64 accountLeverage, const MarginTerms& terms,
                                        const QMap<QString, QJsonObject>& quotes);

// ---- Volume ----------------------------------------------------------------------------------

// The volumes the back end takes for an instrument: from `min` to `max` lots, in whole steps of
// `step`. Read from the instrument's details record ("min_lot", "max_lot", "lot_step"); a figure
// the record lacks, or that is no positive number, is the ticket's own: 0.01 to 100 by 0.01.
struct VolumeLimits {
    double min = 0.01;
    double max = 100;
    double step = 0.01;
};
VolumeLimits volumeLimits(const std::optional<QJsonObject>& details);

// Why `lots` cannot be sent within `limits`, with the limits in the message; nothing when it can.
std::optional<QString> volumeRefusal(double lots, const VolumeLimits& limits);

// `percent` of `volume`, rounded down to whole steps and at least one step: a share of a
// position never closes more than was asked for.
double shareOfVolume(double volume, int percent, double step = 0.01);
