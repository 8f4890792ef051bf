#pragma once

// The closed-trade history without widgets: the rows the desktop history derives from the
// server's records, its periods, search, sort and statistics, the CSV export and the texts its
// table shows. Times are read once, as epoch milliseconds, so that filtering and sorting a long
// history stays cheap; a time that cannot be read counts as "now" wherever it is used.

#include <QCborMap>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// One closed trade as the history shows it. No record is ever dropped: missing or unreadable
// values take the defaults below.
//
// What the period, the search, the order, the totals and the column widths need is read once,
// when the answer arrives. The server's own texts (id and times) are read from the record when
// asked: a long history shows a screenful of them at a time, and reading them all at every
// answer cost a third of reading the answer.
struct ClosedTradeRow {
    QString symbol;                // "symbol"; "UNKNOWN" when absent
    QString side;                  // "side" upper-cased; "BUY" when absent
    double lots = 0;               // "volume_lots"
    double openPrice = 0;          // "open_price"
    double closePrice = 0;         // "close_price"
    double pnl = 0;                // "pnl", else "profit"
    double swap = 0;               // "swap"
    double comm = 0;               // "commission"
    std::optional<qint64> closeMs; // "close_time" read as an instant; none when unreadable
    QCborMap record;               // the server's record; empty when it was not an object

    QString id() const;        // "id"; empty when absent
    QString openTime() const;  // "open_time", the server's text
    QString closeTime() const; // "close_time", the server's text
    double net() const { return pnl + swap - comm; }
};

namespace closed_trades {

enum class Period { all, today, week, month, threeMonths, custom };
enum class SortKey { time, symbol, pnl };

// Start and end dates of a confirmed custom range (each taken at 00:00 local time).
using DateRange = std::pair<QDate, QDate>;

struct Stats {
    double comm = 0;
    double net = 0;
    double pnl = 0;
    double swap = 0;
    double winRate = 0;
    int losses = 0;
    int wins = 0;
};

// A present value's text form (a number in its shortest form, 123 for 123); `fallback` only for
// an absent or null value.
QString toStr(const QJsonValue& value, const QString& fallback = {});
// Null gives 0; a number as it is; anything else parsed from its text, 0 when that fails.
double toDouble(const QJsonValue& value);

// An ISO 8601 date or date-time ("T" or a blank between them, optional fractions, optional "Z"
// or numeric offset; without a zone it is local time) as epoch milliseconds; none when the text
// cannot be read.
std::optional<qint64> parseDateMs(const QString& text);
// The same as a date-time; the current time when the text cannot be read.
QDateTime parseDate(const QString& text);

ClosedTradeRow rowFrom(const QJsonValue& record);
QList<ClosedTradeRow> rowsFrom(const QJsonArray& records);

// The period's range as epoch milliseconds (start, end), worked out in local time from `nowMs`;
// none for `all`, and for `custom` without a range.
std::optional<std::pair<qint64, qint64>>
activeRange(Period period, const std::optional<DateRange>& custom, qint64 nowMs);

struct View {
    Period period = Period::all;
    std::optional<DateRange> custom;
    QString query;
    SortKey sortKey = SortKey::time;
    bool sortAsc = false;
};

// The rows as shown: the period (close time after start - 1 s and before end + 1 day), the
// untrimmed symbol search, then the sort.
QList<ClosedTradeRow> shown(const QList<ClosedTradeRow>& rows, const View& view, qint64 nowMs);

Stats stats(const QList<ClosedTradeRow>& rows);

// The CSV text of the rows: the header line and one line per row, each ending with a line feed.
// The server's texts go through csv::textField; the numbers are written as formatted.
QString exportCsv(const QList<ClosedTradeRow>& rows);

// A number with `decimals` decimals, "." as separator; "NaN" when it is not a number.
QString fixed(double value, int decimals);
// "+$12.50" for 12.5 (zero included), "$-12.50" for -12.5.
QString money(double value);
// "$-1.25" / "$3.00": without a plus.
QString plainMoney(double value);

// "03/05 16:07" in local time; "—" for an empty text; an unreadable one keeps its characters
// 5 to 15 when longer than 16, and is shown unchanged otherwise.
QString shortDate(const QString& text);
// "2024-03-05 16:07:09" in local time; "—" for an empty text; an unreadable one unchanged.
QString fullDate(const QString& text);

// A value per text for the texts a long history repeats (symbols, sides, cell texts). Looking
// them up through the general text hash took a fifth of reading a history; these texts are
// short, so a small open table with a plain hash does it.
template <class V> class TextTable {
public:
    // The value kept for `key`; the first time, `make(key)` is kept. The reference lasts until
    // the next call.
    template <class Make> const V& get(const QString& key, Make&& make) {
        if ((count_ + 1) * 2 > table_.size())
            grow();
        Slot& slot = find(table_, key);
        if (!slot.used) {
            slot = Slot{key, V(make(key)), true};
            ++count_;
        }
        return slot.value;
    }
    std::size_t size() const { return count_; }
    void clear() {
        table_.clear();
        count_ = 0;
    }

private:
    struct Slot {
        QString key;
        V value{};
        bool used = false;
    };

    static std::size_t hashOf(QStringView text) {
        std::size_t h = 1469598103934665603ULL; // FNV-1a
        for (const QChar c : text)
            h = (h ^ c.unicode()) * 1099511628211ULL;
        return h;
    }
    static Slot& find(std::vector<Slot>& table, const QString& key) {
        const std::size_t mask = table.size() - 1;
        for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
            if (!table[i].used || table[i].key == key)
                return table[i];
        }
    }
    void grow() {
        std::vector<Slot> bigger(std::max<std::size_t>(16, table_.size() * 2));
        for (Slot& slot : table_) {
            if (slot.used)
                find(bigger, slot.key) = std::move(slot);
        }
        table_ = std::move(bigger);
    }

    std::vector<Slot> table_;
    std::size_t count_ = 0;
};

// "Trade #42 EURUSD 0.10 lot — $-3.50" (the gross P/L).
QString summary(const ClosedTradeRow& row);

// The price decimals of a symbol (the workspace's one table).
int digits(const QString& symbol);

} // namespace closed_trades
