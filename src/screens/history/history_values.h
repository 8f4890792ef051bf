#pragma once

// What the phone history tab derives from the closed trades the back end answers, apart from
// any widget: the normalised rows, the period filter, the order, the figures, the texts of a
// card and the two clipboard exports. The time reader here is the one every page of the
// account side uses for the back end's time texts.

#include "widgets/phone_labels.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace history_tab {

// The back end's ISO-8601 times: a date alone, or a date and a time joined by "T" or a space,
// with optional seconds and fraction of a second, and an optional "Z" or numeric offset. With a
// zone the text is that instant; without one it is local time. Nothing when the text is no such
// time. The answer is in local time.
std::optional<QDateTime> parseIsoTime(const QString& text);
// The same, or `now` for a text that does not read (such a trade filters and sorts as now).
QDateTime parseDate(const QString& text, const QDateTime& now);

// One closed trade as the tab shows it. The figures are read by their kind's bound: one that is
// absent, does not read or lies beyond the bound is unknown (shown "—", left out of every sum).
// A swap or commission the record does not carry at all is 0: none was charged.
struct Row {
    QString id;     // "null" when the back end sent none
    QString symbol; // "UNKNOWN" when absent
    QString side;   // upper case, "BUY" when absent
    std::optional<double> lots;
    std::optional<double> openPrice;
    std::optional<double> closePrice;
    QString openTime;          // "" when absent
    QString closeTime;         // the normalisation's local time when absent
    std::optional<double> pnl; // gross
    std::optional<double> swap;
    std::optional<double> comm;
    qint64 closeMs = 0; // the instant of closeTime (now when it does not read), for filter and sort

    // Gross, swap and commission; unknown when any of them is.
    std::optional<double> net() const;
};

Row normalise(const QJsonObject& record, const QDateTime& now);
QList<Row> normaliseAll(const QJsonArray& records, const QDateTime& now);

// The custom period: its first and last picked day.
struct DayRange {
    QDate first;
    QDate last;
    bool operator==(const DayRange&) const = default;
};

// The period chips, in order.
enum Period { periodAll = 0, periodToday, periodWeek, periodMonth, periodQuarter, periodCustom };
QString periodLabel(int index);

// A period's bounds: rows closed after `after` and before `before`, both strict.
struct Bounds {
    QDateTime after;
    QDateTime before;
};
// None for "All" (and for "Custom" without a range). The preset periods start a whole number of
// 24-hour spans before today's local midnight and end 24 hours after now; the custom range
// starts a second before its first day's midnight and ends at the local midnight after its
// last day, whatever the length of that day.
std::optional<Bounds> periodBounds(int index, const std::optional<DayRange>& custom,
                                   const QDateTime& now);
QList<Row> filterRows(QList<Row> rows, const std::optional<Bounds>& bounds);

// "time" (close time), "pnl" (gross) or "symbol" (by character code); largest first unless
// `ascending`. An unknown gross sorts below every known one.
void sortRows(QList<Row>& rows, const QString& key, bool ascending);

// The totals skip unknown figures; a total is unknown only when the sum leaves the money bound.
// Wins and losses count the trades of a known gross, and the win rate is taken over them.
struct Stats {
    int count = 0;
    int wins = 0; // gross of 0 or more
    int losses = 0;
    std::optional<double> gross = 0.0;
    std::optional<double> swap = 0.0;
    std::optional<double> comm = 0.0;
    std::optional<double> net = 0.0;
    double winRate = 0; // percent, 0 without trades of a known gross
};
Stats computeStats(const QList<Row>& rows);

// Fixed notation without thousands separators; "—" when unknown.
QString fixed(double value, int decimals);
QString fixed(std::optional<double> value, int decimals);
// "+$12.50" for 0 and more, "$-3.20" below, "—" when unknown.
QString moneyText(std::optional<double> value);
// "$-1.00", "$0.40": no sign for gains; "—" when unknown.
QString plainMoney(std::optional<double> value);

// The decimals of a symbol's prices.
int priceDecimals(const QString& symbol);
// "—" when unknown.
QString priceText(std::optional<double> price, const QString& symbol);
// "03/07 11:05" in local time; "—" for an empty text; a text that does not read, unchanged.
QString formatTime(const QString& text);

// The texts of a trade card, with the tone of each coloured one.
using ui_kit::Tone;
struct Chip {
    QString label;
    QString value;
    Tone tone = Tone::secondary;
};
struct CardTexts {
    QString lots; // "0.10 lot", "— lot" when unknown
    QString net;  // money text of gross + swap + commission
    Tone netTone = Tone::positive;
    QString open; // prices in the symbol's decimals
    QString close;
    QString closeTime;
    QList<Chip> chips; // the expanded card's details, in order
};
// `swapLabel` is the translated "Swap".
CardTexts cardTexts(const Row& row, const QString& swapLabel);
inline Tone toneOf(double value) {
    return value >= 0 ? Tone::positive : Tone::negative;
}
// An unknown figure has no colour of gain or loss.
inline Tone toneOf(std::optional<double> value) {
    return value ? toneOf(*value) : Tone::secondary;
}

// The "Custom" chip's text: "3/5 - 17/6".
QString customChipText(const DayRange& range);
// The statement's period: "All Time", "Today", ..., "3/5/2024 - 17/6/2024", "Custom".
QString statementPeriod(int index, const std::optional<DayRange>& custom);

// The clipboard exports; every line ends with a line feed. The CSV writes the server's texts
// through csv::textField and its own numbers as formatted; an unknown figure is an empty field
// in the CSV and "—" in the statement.
QString csvText(const QList<Row>& rows);
QString statementText(const QList<Row>& rows, const QString& period, const QDateTime& generated);

} // namespace history_tab
