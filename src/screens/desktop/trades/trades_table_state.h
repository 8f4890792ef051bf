#pragma once

// The logic of the desktop trades table that needs no widget: how its records are read and
// written for reading, the guard against empty answers, the account figures of the summary
// strip, the groups of the close-all chooser and the checks of the edit dialogs.
//
// Records are read under one key each (no alternatives): the pane shows exactly what the back
// end's position and order lists carry.

#include "providers/market_providers.h"
#include "screens/desktop/trades/live_pnl.h"
#include "screens/desktop/trades/symbol_specs.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace trades_table {

// --- Lenient readers ------------------------------------------------------------------------

// A number or a numeric text; 0 for anything else.
double number(const QJsonValue& value);
// A record's figure under `key`, read within the bound of its kind (json::bounds: the price keys
// as prices, the volume keys as lots, the money keys as amounts); 0 for anything else.
double number(const QJsonObject& record, const QString& key);
std::optional<double> figure(const QJsonObject& record, const QString& key);
// A whole number or its text; 0 for anything else.
qint64 integer(const QJsonValue& value);
// A number or a numeric text; nothing for anything else.
std::optional<double> numberOrNone(const QJsonValue& value);
// A text under one key; numbers in their text form; empty when absent.
QString text(const QJsonObject& record, const QString& key);
// The text form of a record's "id"; empty when absent.
QString idOf(const QJsonObject& record);

// A stop-loss or take-profit level; none when absent, unreadable or 0 (0 means no level).
std::optional<double> level(const QJsonObject& record, const QString& key);
// "BUY" or "SELL" as stored, upper-cased; empty when absent.
QString sideOf(const QJsonObject& record);
// A pending order's type as stored: "type", else "order_type", else empty.
QString pendingType(const QJsonObject& order);
// A pending order's entry: the first present of "entry_price", "entryPrice", "price",
// "open_price"; 0 when none is present or the first present does not read.
double pendingEntry(const QJsonObject& order);

// --- Texts ----------------------------------------------------------------------------------

// "$" and the amount with 2 decimals; a negative amount keeps its minus after the "$". Each text
// below is "—" for a value beyond its bound (json::bounds), which is how an absent price or
// volume, read as 0, shows too.
QString money(double amount);
// "+$12.00" for 0 and above, "$-3.00" below.
QString signedMoney(double amount);
// A price with `digits` decimals.
QString price(double value, int digits);
// A volume with 2 decimals.
QString lots(double value);
// "buy_limit" -> "BUY LIMIT".
QString orderTypeText(const QString& type);
// An ISO 8601 time as local "MM/dd HH:mm"; "—" for an empty text; an unparsable text of at most
// 16 characters as it is, a longer one its characters 6 to 16.
QString shortDate(const QString& text);

inline const QString kDash = QStringLiteral("—");

// --- Rows ---------------------------------------------------------------------------------

// One open position or pending order, read once from its record with the readers above, so that
// painting, sums and quotes never go back to the JSON. Each figure is what the reader of its key
// gives (0 or none when absent or beyond its bound).
struct TradeRow {
    QJsonObject record; // as the back end sent it: the edit dialogs and the close-all chooser
    QString id;
    QString symbol;
    QString side;         // upper-cased
    int symbolIndex = -1; // into the list's symbols
    int digits = 5;
    double volume = 0;
    std::optional<double> sl;
    std::optional<double> tp;
    // Positions
    double openPrice = 0;
    double swap = 0; // "swap"
    double swaps = 0;
    double commission = 0; // "commission"
    double comm = 0;
    double profit = 0;
    bool outOfRange = false; // a figure was sent that cannot be read
    // Pending orders
    QString type; // "type", else "order_type"
    double entry = 0;
    QString createdAt;
};

TradeRow readPosition(const QJsonObject& record);
TradeRow readOrder(const QJsonObject& record);

// What the account figures need of the positions in one symbol.
struct SymbolTotals {
    QString symbol;
    SymbolSpec spec;
    // The sum of volume x open price over the symbol's positions that have both.
    double lotsTimesOpen = 0;
    bool anyMargin = false;
};

// A list of positions or orders as read once per poll: its rows, and for positions the sums
// that do not move with prices. A quote then costs one step per symbol, whatever the number of
// positions.
struct TradeRows {
    enum class Kind { positions, orders };

    Kind kind = Kind::positions;
    std::vector<TradeRow> rows;
    std::vector<SymbolTotals> symbols; // in order of first appearance
    double floating = 0;               // the sum of the back end's profits
    double swaps = 0;
    double commissions = 0;

    // With `base` and `changed` (per record: it differs from the base's record at its place),
    // a record that has not changed takes over the base's row instead of being read again.
    static std::shared_ptr<TradeRows> read(Kind kind, const QJsonArray& records,
                                           SymbolSpecTable& specs, const TradeRows* base = nullptr,
                                           const std::vector<bool>* changed = nullptr);
};

// A list as a poll answered it, read into rows and compared with the rows on show, so that the
// UI thread only applies what differs. Reading touches no state of the pane, so it may run on
// any thread.
struct ListRead {
    QJsonArray records;
    std::shared_ptr<const TradeRows> rows;
    // The rows it was compared with; the comparison holds only while they are the ones on show.
    std::shared_ptr<const TradeRows> base;
    // Every record equals the base's record at the same place, and there are as many.
    bool same = false;
    // Per row: its record differs from the base's record at the same place (or the base has no
    // row there).
    std::vector<bool> changed;

    static ListRead read(TradeRows::Kind kind, QJsonArray records,
                         std::shared_ptr<const TradeRows> base, SymbolSpecTable specs);
};

// --- Polling --------------------------------------------------------------------------------

// Lets an empty answer replace a shown list only when it is the fifth empty answer in a row, so
// that a hiccup of the back end does not blank the pane.
class EmptyAnswerGuard {
public:
    static constexpr int ignored = 4;

    // Whether `answer` replaces `shown`. `asIs` takes the answer whatever it holds (the first
    // poll after the pane's own close or cancel, whose empty answer is real).
    bool admit(const QJsonArray& shown, const QJsonArray& answer, bool asIs = false);
    int streak() const { return streak_; }

private:
    int streak_ = 0;
};

// The account to select when none is: the non-wallet, non-archived account with the highest
// balance (the first of equals); 0 when there is none.
qint64 accountToSelect(const QJsonArray& accounts);
// The record among `accounts` whose "id" reads as `accountId`.
std::optional<QJsonObject> findAccount(const QJsonArray& accounts, qint64 accountId);

// --- Summary strip --------------------------------------------------------------------------

// A quote-currency amount of `symbol` in US dollars at the live quotes; none while no rate is
// known.
using UsdConverter = std::optional<double> (*)(double amount, const QString& symbol,
                                               const QuoteMap& quotes);

struct AccountFigures {
    // None when the account has no readable balance; the equity then is none too.
    std::optional<double> balance;
    double credit = 0;
    qint64 leverage = 0;
    double floating = 0;
    double swaps = 0;
    double commissions = 0;
    std::optional<double> equity;
    // In dollars; none while a position's rate to the dollar is unknown.
    std::optional<double> margin;
    std::optional<double> freeMargin;
    std::optional<double> marginLevel; // 0 when the margin is 0
};

// The back end's figures moved on with the quotes: equity and free margin by what the positions'
// live P/L has moved since the poll whose profits the back end counted, the margin level with
// them. The next poll brings the back end's figures again.
void followQuotes(AccountFigures& f, double liveFloating, double polledFloating);
AccountFigures accountFigures(const QJsonObject& account, const TradeRows& positions,
                              double floating, const QuoteMap& quotes, UsdConverter toUsd);
AccountFigures accountFigures(const QJsonObject& account, const QJsonArray& trades, double floating,
                              const QuoteMap& quotes, UsdConverter toUsd);

// Puts the back end's own figures of the account (its overview: "balance", "credit", "equity",
// "margin", "free_margin", "margin_level") in place of the terminal's estimate, which knows
// neither the instruments' leverage caps nor the prices the back end values positions at. A
// figure the overview lacks or that is no number keeps the estimate, except that equity then
// comes from the overview's own balance, credit and "profit", and free margin and margin level
// follow from the equity and margin shown.
void applyOverview(AccountFigures& figures, const QJsonObject& overview);

enum class Tone { primary, secondary, positive, negative, gold };
QColor toneColor(Tone tone);

struct SummaryCell {
    QString label;
    QString value;
    Tone tone = Tone::primary;
    bool bold = false;
    // Made from prices the feed no longer confirms: drawn faded.
    bool stale = false;
};

QList<SummaryCell> summaryCells(const AccountFigures& figures);

// --- Close-all chooser ----------------------------------------------------------------------

struct CloseGroup {
    QString label;
    QJsonArray positions;
    // The sum of the positions' P/L as the rows show it.
    double sum = 0;
};

struct CloseSnapshot {
    CloseGroup all;
    CloseGroup profitable;
    CloseGroup losing;
    CloseGroup buys;
    CloseGroup sells;
    QList<CloseGroup> bySymbol; // upper-cased symbols ("?" when absent), in order of appearance
};

// The groups of `positions`, each position counted with the P/L its row shows, `live` (the
// figures of these rows; a position without a figure is neither profitable nor losing, and adds
// nothing to a sum).
CloseSnapshot closeSnapshot(const TradeRows& positions, const LivePnl& live);
// The same at no quotes: the back end's profits.
CloseSnapshot closeSnapshot(const QJsonArray& trades);
// The sum of the back end's profits of the records.
double sumProfit(const QJsonArray& trades);
// "1 trade", "3 trades".
QString tradeCount(int count);
// The report of a close run chosen by the chooser's `label`: "Closed 2 positions" for every
// position, "Closed 1 EURUSD position", "Closed 2, failed 1".
QString closeReport(const QString& label, int closed, int failed);

// --- Edit dialogs ---------------------------------------------------------------------------

// What a field of levels sends: `send` is the value to put into the request (none leaves the
// key out), `error` the refusal (empty when the value may go).
struct LevelsCheck {
    QString error;
    std::optional<double> entry;
    std::optional<double> sl;
    std::optional<double> tp;
};

// "Save SL/TP": a level set at opening and cleared is sent as 0 (its removal).
LevelsCheck checkSlTp(const QString& slText, const QString& tpText, bool hadSl, bool hadTp);
// "Save Changes" of a pending order; an empty entry is left out.
LevelsCheck checkPending(const QString& entryText, const QString& slText, const QString& tpText,
                         bool hadSl, bool hadTp);

struct VolumeCheck {
    QString error;
    double volume = 0;
};
// A partial close's volume: a number, less than the position's volume, and one the instrument
// takes (`limits`, the ticket's check of an order's volume).
VolumeCheck checkPartial(const QString& volumeText, double tradeVolume,
                         const VolumeLimits& limits = {});
// The volume a percentage button writes: the share rounded down to the lot step, at least one.
QString percentVolume(double tradeVolume, int percent, double step = 0.01);

// The price a level is judged against: the position's closing price ("market") or a pending
// order's entry ("entry"), with the decimals it is written with.
struct LevelReference {
    double price = 0;
    QString name;
    int digits = 5;
};
// Why a stop loss (or a take profit) at `level` is on the wrong side of `reference` for `side`:
// a BUY's stop loss below and take profit above, a SELL's the other way round. Nothing when the
// level may stand, or there is no reference price.
std::optional<QString> wrongSide(bool stopLoss, const QString& side, double level,
                                 const LevelReference& reference);

// Whether a P&L preview has a figure to show: a level above 0 and an entry and volume above 0.
bool previewComputable(std::optional<double> price, double entry, double lots);
// "If SL hit: +$12.00" / "If SL hit: −$500.00" (U+2212).
QString previewText(const QString& label, double pnl);

} // namespace trades_table
