/*
 * Turns the server's JSON trade records into rows, then filters, sorts, totals and formats them
 * for a table and for a CSV text. The JSON is converted to CBOR, and a reader collects references
 * to the wanted values of each record, from which the numbers, the shared texts and the close time
 * are taken. A row keeps its record's map, so the id and time texts are looked up there on
 * request. Filtering and sorting work on the numbers already in the rows and take the current time
 * as an argument, so one call judges its rows against a single instant.
 */
#include "screens/desktop/history/closed_trades.h"

#include "screens/desktop/trades/symbol_specs.h"
#include "services/csv_field.h"
#include "services/json_util.h"
#include "services/record_fields.h"
#include "widgets/money_text.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace closed_trades {

namespace {

constexpr qint64 dayMs = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(qint64 y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of its year.
    y -= m <= 2 ? 1 : 0;
    // Integer division truncates toward zero, so negative years are shifted to round down: year -1
    // gives (-1 - 399) / 400 = -1, where a plain division would give 0.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // Day within the March-based year, 0 for 1 March. The fraction 153 / 5 spreads the 30 and 31
    // day months, so 1 January gives (153 * 10 + 2) / 5 = 306.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the days in 400 years and 719468 the days from 1 March of year 0 to the epoch. For
    // 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468
    // gives 0.
    return era * 146097 + doe - 719468;
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table unchecked and must be 1 to 12; parseDateMs tests that to the
    // left of its call.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Reads exactly `count` digits at `pos`.
bool digitsAt(const QString& s, qsizetype& pos, int count, int& out) {
    if (pos + count > s.size())
        return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // The comparison is with the ASCII digits alone, so digits of other scripts end the read.
        const char16_t c = s.at(pos + i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    // Both results are written after all digits have passed. A failed read leaves the position and
    // the earlier value untouched, which the optional minutes and seconds in parseDateMs rely on.
    out = value;
    pos += count;
    return true;
}

bool at(const QString& s, qsizetype pos, char16_t c) {
    // A position past the end is simply no match, so callers can probe for optional characters
    // without a length check of their own.
    return pos < s.size() && s.at(pos).unicode() == c;
}

QString localText(qint64 ms, bool full) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    const QDate d = local.date();
    const QTime t = local.time();
    // Pads with a zero to two digits, 5 becoming "05".
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (full) {
        return QString::number(d.year()) + QLatin1Char('-') + two(d.month()) + QLatin1Char('-') +
               two(d.day()) + QLatin1Char(' ') + two(t.hour()) + QLatin1Char(':') +
               two(t.minute()) + QLatin1Char(':') + two(t.second());
    }
    return two(d.month()) + QLatin1Char('/') + two(d.day()) + QLatin1Char(' ') + two(t.hour()) +
           QLatin1Char(':') + two(t.minute());
}

// Dart-like ordering of doubles: not-a-number above everything, so that a sort stays a strict
// weak ordering whatever the values.
int compareDouble(double a, double b) {
    const bool na = std::isnan(a);
    const bool nb = std::isnan(b);
    if (na || nb)
        return na == nb ? 0 : (na ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

QString toStr(const QJsonValue& value, const QString& fallback) {
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (value.isString())
        return value.toString();
    // Whole numbers (most ids) the short way.
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The limit keeps the cast within qint64 and below 2^53, where a double still holds whole
        // numbers exactly. Infinity equals its own floor and is turned away by the limit.
        if (d == std::floor(d) && std::abs(d) < 9e15)
            return QString::number(qint64(d));
    }
    if (const auto text = json::toText(value))
        return *text;
    // A value for which toText has no text is written as its JSON encoding, so a present value
    // does not yield the fallback.
    return QString::fromUtf8(json::encodeValue(value));
}

double toDouble(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return 0;
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = toStr(value).toDouble(&ok);
    return ok ? parsed : 0;
}

std::optional<qint64> parseDateMs(const QString& s) {
    qsizetype pos = 0;
    int year = 0, month = 0, day = 0;
    // One position moves from left to right, and each part either advances it or ends the read.
    // The year must have four digits.
    if (!digitsAt(s, pos, 4, year))
        return std::nullopt;
    // A dash after the year selects the form in which the day needs its dash too: "2024-03-05" and
    // "20240305" are read, "2024-0305" is not.
    const bool extended = at(s, pos, u'-');
    if (extended)
        ++pos;
    if (!digitsAt(s, pos, 2, month))
        return std::nullopt;
    // The position steps over the second dash through the right side of the condition, which is
    // evaluated in the dashed form alone.
    if (extended && !at(s, pos++, u'-'))
        return std::nullopt;
    if (!digitsAt(s, pos, 2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, ms = 0;
    bool zoned = false;
    int offsetMinutes = 0;
    // A date without a time skips this block and stands for local midnight.
    if (pos < s.size()) {
        const char16_t sep = s.at(pos).unicode();
        if (sep != u'T' && sep != u't' && sep != u' ')
            return std::nullopt;
        ++pos;
        if (!digitsAt(s, pos, 2, hour))
            return std::nullopt;
        // Reads an optional two-digit minute or second, with or without its colon. When neither is
        // there it succeeds without moving the position, and the code below takes an unmoved
        // position as "absent". The copy p keeps a colon from being consumed before its digits are
        // known to follow.
        const auto field = [&](int& out) {
            const bool colon = at(s, pos, u':');
            qsizetype p = pos + (colon ? 1 : 0);
            if (!digitsAt(s, p, 2, out))
                return !colon; // a colon must be followed by two digits
            pos = p;
            return true;
        };
        const qsizetype beforeMinute = pos;
        if (!field(minute))
            return std::nullopt;
        // Seconds are looked for after a minute, and a fraction after seconds, so "2024-03-05 16"
        // is read as 16:00:00.
        if (pos != beforeMinute) {
            const qsizetype beforeSecond = pos;
            if (!field(second))
                return std::nullopt;
            if (pos != beforeSecond && (at(s, pos, u'.') || at(s, pos, u','))) {
                ++pos;
                int count = 0;
                // Digits beyond the third are consumed but dropped, so ".123987" gives 123 ms, cut
                // and not rounded. isDigit accepts other scripts as well, hence the ASCII bound.
                while (pos < s.size() && s.at(pos).isDigit() && s.at(pos).unicode() < 128) {
                    if (count < 3)
                        ms = ms * 10 + (s.at(pos).unicode() - u'0');
                    ++count;
                    ++pos;
                }
                if (count == 0)
                    return std::nullopt;
                // Scales a short fraction to milliseconds: ".5" leaves ms at 5 with a count of 1
                // and is multiplied twice, giving 500.
                for (int i = count; i < 3; ++i)
                    ms *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        if (at(s, pos, u'Z') || at(s, pos, u'z')) {
            zoned = true;
            ++pos;
        } else if (at(s, pos, u'+') || at(s, pos, u'-')) {
            const int sign = at(s, pos, u'-') ? -1 : 1;
            ++pos;
            int oh = 0, om = 0;
            if (!digitsAt(s, pos, 2, oh))
                return std::nullopt;
            if (at(s, pos, u':'))
                ++pos;
            // The offset's minutes may be missing: "+05", "+0530" and "+05:30" are all read.
            if (pos < s.size() && !digitsAt(s, pos, 2, om))
                return std::nullopt;
            if (oh > 23 || om > 59)
                return std::nullopt;
            zoned = true;
            // Minutes east of UTC: "+05:30" gives 330 and "-03:00" gives -180.
            offsetMinutes = sign * (oh * 60 + om);
        }
        // Leftover characters, even a trailing blank, make the whole text unreadable.
        if (pos != s.size())
            return std::nullopt;
    }

    if (zoned) {
        const qint64 days = daysFromCivil(year, month, day);
        // The offset is subtracted to reach UTC. For 16:07:09+02:00 that is 967 - 120 = 847
        // minutes, so 50829 seconds or 14:07:09. A negative or over-long time of day carries into
        // the neighbouring date by itself.
        return days * dayMs + ((hour * 60 + minute - offsetMinutes) * 60 + second) * 1000LL + ms;
    }
    const QDateTime local(QDate(year, month, day), QTime(hour, minute, second, ms));
    // QDate knows no year 0, so a zoneless text with year "0000" is refused here.
    if (!local.isValid())
        return std::nullopt;
    return local.toMSecsSinceEpoch();
}

QDateTime parseDate(const QString& text) {
    if (const auto ms = parseDateMs(text))
        return QDateTime::fromMSecsSinceEpoch(*ms);
    return QDateTime::currentDateTime();
}

namespace {

// Unscoped so that a member can index the arrays directly. The order must match fieldKeys, and
// fieldCount must stay last because it sizes both arrays.
enum Field {
    id,
    symbol,
    side,
    lots,
    openPrice,
    closePrice,
    openTime,
    closeTime,
    pnl,
    profit,
    swap,
    commission,
    fieldCount
};

// The position of a key is its Field value. The compiler does not notice a missing entry, since an
// array filled short is completed with empty keys.
constexpr std::array<QLatin1StringView, fieldCount> fieldKeys{
    QLatin1StringView("id"),         QLatin1StringView("symbol"),
    QLatin1StringView("side"),       QLatin1StringView("volume_lots"),
    QLatin1StringView("open_price"), QLatin1StringView("close_price"),
    QLatin1StringView("open_time"),  QLatin1StringView("close_time"),
    QLatin1StringView("pnl"),        QLatin1StringView("profit"),
    QLatin1StringView("swap"),       QLatin1StringView("commission")};

// A plain decimal ("0.25", "-12", "1.0850") read without the general number reader, which costs
// ten times as much; both round to the nearest double, so they agree. None for anything else
// (blanks, exponents, signs but a leading minus, words), which the general reader takes.
std::optional<double> plainDecimal(const QString& text) {
    // Bounds the stack buffer below; a longer text is left to the general reader.
    constexpr qsizetype kLongest = 40;
    const qsizetype n = text.size();
    if (n == 0 || n > kLongest)
        return std::nullopt;
    char chars[kLongest];
    // A digit must have come since the start, and again since the point. "-0.25" passes, while
    // "-", ".5" and "5." are refused.
    bool digits = false, point = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            digits = true;
        } else if (c == u'.' && !point && digits) {
            point = true;
            digits = false; // a digit must follow the point
        } else if (!(c == u'-' && i == 0)) {
            return std::nullopt;
        }
        // The character is a digit, a point or a minus here, so narrowing it loses nothing.
        chars[i] = char(c);
    }
    if (!digits)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(chars, chars + n, value);
    // A value out of range or a text not wholly consumed goes back to the general reader.
    if (error != std::errc() || end != chars + n)
        return std::nullopt;
    return value;
}

// The record's fields where the record holds them; read in place, as a copy of each value would
// cost a reference count and its release. Plain numbers and texts, nearly all of a history, are
// read as they are; anything else goes through the JSON value the readers take.
class RecordValues {
public:
    // Stores a reference and not a value, so the map it points into must outlive this object.
    void set(int field, QCborValueConstRef value) { values_[field].emplace(value); }

    // An absent field has the type Undefined, so it needs the second test. A present 0 counts as
    // present.
    bool absentOrNull(Field f) const { return typeOf(f) == QCborValue::Null || !values_[f]; }

    QString text(Field f, const QString& fallback = {}) const {
        switch (typeOf(f)) {
        case QCborValue::String:
            return values_[f]->toString();
        case QCborValue::Integer: {
            // Whole numbers (most ids) the short way.
            const qint64 n = values_[f]->toInteger();
            if (n > -kWhole && n < kWhole)
                return QString::number(n);
            break;
        }
        case QCborValue::Double: {
            const double d = values_[f]->toDouble();
            if (d == std::floor(d) && std::abs(d) < kWhole)
                return QString::number(qint64(d));
            break;
        }
        default:
            break;
        }
        // Absent and null fields arrive here too, and toStr answers them with the fallback.
        return toStr(json(f), fallback);
    }

    double number(Field f) const {
        switch (typeOf(f)) {
        case QCborValue::Undefined:
        case QCborValue::Null:
            return 0;
        case QCborValue::Integer:
            return double(values_[f]->toInteger());
        case QCborValue::Double:
            return values_[f]->toDouble();
        case QCborValue::String: {
            const QString text = values_[f]->toString();
            if (const auto plain = plainDecimal(text))
                return *plain;
            // Takes what plainDecimal left, such as "1e3" or "+2"; words give 0. The text "nan"
            // does parse, to a value that compareDouble and fixed treat apart.
            bool ok = false;
            const double parsed = text.toDouble(&ok);
            return ok ? parsed : 0;
        }
        default:
            return toDouble(json(f));
        }
    }

private:
    // The same limit as in toStr, so both ways of reading change to the general text form at the
    // same size.
    static constexpr qint64 kWhole = 9'000'000'000'000'000;

    QCborValue::Type typeOf(Field f) const {
        // Reporting an absent field as Undefined lets the switches above run without touching an
        // empty optional.
        return values_[f] ? values_[f]->type() : QCborValue::Undefined;
    }
    QJsonValue json(Field f) const {
        return values_[f] ? values_[f]->toJsonValue() : QJsonValue(QJsonValue::Undefined);
    }

    std::array<std::optional<QCborValueConstRef>, fieldCount> values_;
};

// The texts a long history repeats (its few symbols, its two sides), kept once each and shared
// by every row.
using SharedTexts = TextTable<QString>;

ClosedTradeRow rowFromValues(const RecordValues& r, SharedTexts* shared) {
    static const QString unknown = QStringLiteral("UNKNOWN");
    static const QString buy = QStringLiteral("BUY");
    const auto upper = [](const QString& text) { return text.toUpper(); };
    ClosedTradeRow row;
    row.symbol = r.text(symbol, unknown);
    row.side = r.text(side, buy);
    // With a table, rows having the same text share one string buffer. The side is stored under
    // its raw text, so "buy" is upper-cased on its first appearance and later found as "BUY".
    if (shared) {
        row.symbol = shared->get(row.symbol, [](const QString& text) { return text; });
        row.side = shared->get(row.side, upper);
    } else {
        row.side = upper(row.side);
    }
    row.lots = r.number(lots);
    row.openPrice = r.number(openPrice);
    row.closePrice = r.number(closePrice);
    // The choice rests on presence, not on value: a "pnl" of 0 is kept, while a null "pnl" with a
    // "profit" of 12.5 gives 12.5.
    row.pnl = r.number(r.absentOrNull(pnl) ? profit : pnl);
    row.swap = r.number(swap);
    row.comm = r.number(commission);
    // An absent close time reads as an empty text, which fails at the year and leaves closeMs
    // empty.
    row.closeMs = parseDateMs(r.text(closeTime));
    return row;
}

class RecordReader {
public:
    ClosedTradeRow rowOf(const QCborValueConstRef& record, SharedTexts* shared) {
        // A record that is not an object keeps its place with every default.
        RecordValues values;
        if (!record.isMap())
            return rowFromValues(values, shared);
        // The values are read where this map holds them, and the row keeps it for its texts.
        const QCborMap map = record.toMap();
        fields_.read(map,
                     [&values](int field, QCborValueConstRef value) { values.set(field, value); });
        ClosedTradeRow row = rowFromValues(values, shared);
        row.record = map;
        return row;
    }

private:
    // A member, so that one reader built by rowsFrom serves a whole list of records.
    json::RecordFields<fieldCount> fields_{fieldKeys};
};

// One text of a record, read as the whole record is read.
QString recordText(const QCborMap& record, Field field) {
    RecordValues values;
    // Searches the map at each call. The empty map of a record that was not an object finds
    // nothing and gives an empty text.
    const auto it = record.constFind(fieldKeys[field]);
    if (it != record.constEnd())
        values.set(field, it.value());
    return values.text(field);
}

} // namespace

ClosedTradeRow rowFrom(const QJsonValue& record) {
    // The reader takes a reference to an array element, so the single record is wrapped in an
    // array that lives through the call.
    const QCborArray one = QCborArray::fromJsonArray(QJsonArray{record});
    return RecordReader().rowOf(*one.constBegin(), nullptr);
}

QList<ClosedTradeRow> rowsFrom(const QJsonArray& records) {
    QList<ClosedTradeRow> rows;
    rows.reserve(records.size());
    // Lives for one conversion; the rows hold their own references to the texts and outlast it.
    SharedTexts shared;
    RecordReader reader;
    const QCborArray list = QCborArray::fromJsonArray(records);
    for (auto it = list.constBegin(), end = list.constEnd(); it != end; ++it)
        rows.append(reader.rowOf(*it, &shared));
    return rows;
}

std::optional<std::pair<qint64, qint64>>
activeRange(Period period, const std::optional<DateRange>& custom, qint64 nowMs) {
    if (period == Period::all)
        return std::nullopt;
    if (period == Period::custom) {
        if (!custom)
            return std::nullopt;
        // Both ends are midnights; shown adds a day to the end, which brings in the whole last
        // date.
        return std::pair{QDateTime(custom->first, QTime(0, 0)).toMSecsSinceEpoch(),
                         QDateTime(custom->second, QTime(0, 0)).toMSecsSinceEpoch()};
    }
    // Exact seconds back from today's midnight, not calendar days.
    const qint64 midnight =
        QDateTime(QDateTime::fromMSecsSinceEpoch(nowMs).date(), QTime(0, 0)).toMSecsSinceEpoch();
    // Stays 0 for today, whose range runs from midnight to now. A week seen on 5 March 2024 starts
    // 604,800,000 ms before that midnight, which is 27 February 00:00 unless the clocks changed
    // between.
    qint64 back = 0;
    switch (period) {
    case Period::week:
        back = 7 * dayMs;
        break;
    case Period::month:
        back = 30 * dayMs;
        break;
    case Period::threeMonths:
        back = 90 * dayMs;
        break;
    default:
        break;
    }
    return std::pair{midnight - back, nowMs};
}

QList<ClosedTradeRow> shown(const QList<ClosedTradeRow>& rows, const View& view, qint64 nowMs) {
    const auto range = activeRange(view.period, view.custom, nowMs);
    // Upper-cased once here and compared with each upper-cased symbol, so "eur" finds "EURUSD".
    const QString query = view.query.toUpper();
    // The rows that pass are ordered by their keys alone, and each is copied once, in its place.
    struct Key {
        qint64 time; // the close time, "now" when unreadable
        double pnl;
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ClosedTradeRow& row = rows[i];
        const qint64 at = row.closeMs.value_or(nowMs);
        // Both bounds are exclusive, so the second taken off the start admits a close at the start
        // itself. A custom range of 1 to 3 March takes a close on 3 March at 23:59 and leaves out
        // 4 March at 00:00.
        if (range && !(at > range->first - 1000 && at < range->second + dayMs))
            continue;
        if (!query.isEmpty() && !row.symbol.toUpper().contains(query))
            continue;
        keys.push_back({at, row.pnl, i});
    }
    const auto compare = [&](const Key& a, const Key& b) {
        switch (view.sortKey) {
        case SortKey::time:
            return a.time < b.time ? -1 : (a.time > b.time ? 1 : 0);
        case SortKey::symbol:
            return rows[a.index].symbol.compare(rows[b.index].symbol);
        case SortKey::pnl:
            return compareDouble(a.pnl, b.pnl);
        }
        return 0;
    };
    // Descending order swaps the arguments and does not negate the test. Rows with equal keys thus
    // keep their incoming order both ways, and the comparison stays the strict one
    // std::stable_sort requires.
    if (view.sortAsc)
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const Key& a, const Key& b) { return compare(a, b) < 0; });
    else
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const Key& a, const Key& b) { return compare(b, a) < 0; });
    QList<ClosedTradeRow> out;
    out.reserve(qsizetype(keys.size()));
    for (const Key& key : keys)
        out.append(rows[key.index]);
    return out;
}

Stats stats(const QList<ClosedTradeRow>& rows) {
    Stats s;
    for (const ClosedTradeRow& row : rows) {
        s.pnl += row.pnl;
        s.swap += row.swap;
        s.comm += row.comm;
        // A result of exactly 0 counts as a win.
        if (row.pnl >= 0)
            ++s.wins;
        else
            ++s.losses;
    }
    // Swap is added with its sign and commission subtracted: 10 with a swap of -1 and a commission
    // of 2 nets 7.
    s.net = s.pnl + s.swap - s.comm;
    s.winRate = rows.isEmpty() ? 0 : double(s.wins) / double(rows.size()) * 100;
    return s;
}

QString fixed(double value, int decimals) {
    // QString::number has its own lower-case words for these values, so they are spelled out
    // before it is called.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return QString::number(value, 'f', decimals);
}

QString money(double value) {
    return ui_kit::moneyText(value, ui_kit::MoneySign::plusFromZero);
}

QString plainMoney(double value) {
    return ui_kit::moneyText(value);
}

QString exportCsv(const QList<ClosedTradeRow>& rows) {
    QString out;
    out.reserve(100 + rows.size() * 120);
    out += QLatin1String("id,symbol,side,lots,open_price,close_price,open_time,close_time,pnl,swap,"
                         "commission,net\n");
    // Asks for the decimals once per distinct symbol. The result is copied to an int, as the
    // table's reference lasts just until the next get.
    TextTable<int> digitsOf;
    const QLatin1Char comma(',');
    for (const ClosedTradeRow& row : rows) {
        const int d = digitsOf.get(row.symbol, digits);
        // The columns must follow the order of the header line above.
        out += csv::textField(row.id());
        out += comma;
        out += csv::textField(row.symbol);
        out += comma;
        out += csv::textField(row.side);
        out += comma;
        out += fixed(row.lots, 2);
        out += comma;
        out += fixed(row.openPrice, d);
        out += comma;
        out += fixed(row.closePrice, d);
        out += comma;
        out += csv::textField(row.openTime());
        out += comma;
        out += csv::textField(row.closeTime());
        out += comma;
        out += fixed(row.pnl, 2);
        out += comma;
        out += fixed(row.swap, 2);
        out += comma;
        out += fixed(row.comm, 2);
        out += comma;
        out += fixed(row.net(), 2);
        out += QLatin1Char('\n');
    }
    return out;
}

QString shortDate(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("—");
    if (const auto ms = parseDateMs(text))
        return localText(*ms, false);
    // For "2024-13-05 16:07:09", unreadable because of its month, this gives "13-05 16:07".
    return text.size() > 16 ? text.mid(5, 11) : text;
}

QString fullDate(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("—");
    if (const auto ms = parseDateMs(text))
        return localText(*ms, true);
    return text;
}

QString summary(const ClosedTradeRow& row) {
    // The plus stands before the dollar sign, while a minus comes with the number and stands after
    // it.
    return QStringLiteral("Trade #") + row.id() + QLatin1Char(' ') + row.symbol + QLatin1Char(' ') +
           fixed(row.lots, 2) + QStringLiteral(" lot — ") +
           (row.pnl >= 0 ? QStringLiteral("+") : QString()) + QLatin1Char('$') + fixed(row.pnl, 2);
}

int digits(const QString& symbol) {
    return digitsForSymbol(symbol);
}

} // namespace closed_trades

QString ClosedTradeRow::id() const {
    // Read from the record at each call and not cached, so code that needs the text repeatedly
    // should hold on to it.
    return closed_trades::recordText(record, closed_trades::Field::id);
}

QString ClosedTradeRow::openTime() const {
    return closed_trades::recordText(record, closed_trades::Field::openTime);
}

QString ClosedTradeRow::closeTime() const {
    return closed_trades::recordText(record, closed_trades::Field::closeTime);
}
