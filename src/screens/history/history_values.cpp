/*
 * Turns closed-trade JSON records into typed rows and derives from them the period filter, the
 * sort order, the totals, the card texts and the CSV and statement exports. A row's close time is
 * parsed once into closeMs when the row is built, and the filter and the time sort then compare
 * that number. Unknown figures travel as empty optionals: sums count them as zero, a row's own net
 * becomes unknown with them, and the CSV leaves their cells empty. The current time comes in as an
 * argument and no state is held here between calls; texts without a zone are read in the machine's
 * local time.
 */
#include "screens/history/history_values.h"

#include "screens/desktop/trades/symbol_specs.h"
#include "services/csv_field.h"
#include "services/json_util.h"
#include "services/records.h"
#include "widgets/money_text.h"

#include <QHash>

#include <algorithm>

namespace history_tab {

namespace {

// The parts of an ISO-8601 time text, read by hand: the lists run to thousands of rows and a
// regular expression per text costs more than the rest of a build.
struct IsoParts {
    QDate date;
    QTime time;
    std::optional<int> offsetSeconds; // none: local time
};

// Takes exactly `count` ASCII digits. `pos` and `out` change only once all of them have been read,
// so a failed call leaves the cursor where it was.
bool readDigits(QStringView text, qsizetype& pos, int count, int& out) {
    if (pos + count > text.size())
        return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    pos += count;
    out = value;
    return true;
}

// Moves the cursor only on a match, which lets callers chain alternatives with && and || and use
// it for optional characters by ignoring the result.
bool readChar(QStringView text, qsizetype& pos, char c) {
    if (pos < text.size() && text[pos] == QLatin1Char(c)) {
        ++pos;
        return true;
    }
    return false;
}

// Walks one cursor from left to right: date, then optionally a separator, hours and minutes,
// seconds, a fraction and a zone. Every optional part may be missing, but whatever stands there
// must read completely, so "2024-06-03", "2024-06-03 14:05" and "2024-06-03T14:05:09.25+02:00"
// pass while "2024-06-03T14" does not.
std::optional<IsoParts> readIso(QStringView text) {
    text = text.trimmed();
    qsizetype pos = 0;
    int y = 0, mo = 0, d = 0;
    if (!readDigits(text, pos, 4, y) || !readChar(text, pos, '-') ||
        !readDigits(text, pos, 2, mo) || !readChar(text, pos, '-') || !readDigits(text, pos, 2, d))
        return std::nullopt;
    IsoParts parts;
    parts.date = QDate(y, mo, d);
    // The digits alone do not make a date: 2024-02-30 reads well but is refused here.
    if (!parts.date.isValid())
        return std::nullopt;
    // A date alone stands for midnight, and since offsetSeconds is still empty it is local
    // midnight.
    parts.time = QTime(0, 0);
    if (pos == text.size())
        return parts;
    if (!readChar(text, pos, 'T') && !readChar(text, pos, 't') && !readChar(text, pos, ' '))
        return std::nullopt;
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (!readDigits(text, pos, 2, h) || !readChar(text, pos, ':') || !readDigits(text, pos, 2, mi))
        return std::nullopt;
    if (readChar(text, pos, ':')) {
        if (!readDigits(text, pos, 2, sec))
            return std::nullopt;
        if (readChar(text, pos, '.') || readChar(text, pos, ',')) {
            int digits = 0;
            while (pos < text.size() && text[pos].isDigit()) {
                // The first three digits of the fraction become milliseconds and further ones are
                // consumed but dropped, not rounded: .1239 gives 123. Short fractions are scaled
                // up below, so .5 is read as 5, then 50, then 500.
                if (digits < 3)
                    ms = ms * 10 + (text[pos].unicode() - '0');
                ++digits;
                ++pos;
            }
            if (digits == 0)
                return std::nullopt;
            for (int i = digits; i < 3; ++i)
                ms *= 10;
        }
    }
    parts.time = QTime(h, mi, sec, ms);
    // Refuses values beyond the clock, such as hour 24 or second 60, which two digits alone would
    // let through.
    if (!parts.time.isValid())
        return std::nullopt;
    while (pos < text.size() && text[pos] == QLatin1Char(' '))
        ++pos;
    if (pos == text.size())
        return parts;
    if (readChar(text, pos, 'Z') || readChar(text, pos, 'z')) {
        parts.offsetSeconds = 0;
    } else {
        // Indexing is in range because the end of the text has already returned above.
        const QChar sign = text[pos];
        if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
            return std::nullopt;
        ++pos;
        int oh = 0, om = 0;
        if (!readDigits(text, pos, 2, oh))
            return std::nullopt;
        if (pos < text.size()) {
            // The colon is optional, so +05:30, +0530 and +05 are all accepted. Once anything
            // follows the hours, two digits of minutes are required, and "+05:" fails.
            readChar(text, pos, ':');
            if (!readDigits(text, pos, 2, om))
                return std::nullopt;
        }
        if (oh > 23 || om > 59)
            return std::nullopt;
        // Seconds east of UTC: -03:30 gives (3 * 3600 + 30 * 60) * -1 = -12600.
        parts.offsetSeconds = (oh * 3600 + om * 60) * (sign == QLatin1Char('-') ? -1 : 1);
    }
    // Text left over after the zone makes the whole input unreadable instead of being ignored.
    if (pos != text.size())
        return std::nullopt;
    return parts;
}

std::optional<qint64> isoMsecs(const QString& text) {
    const std::optional<IsoParts> parts = readIso(text);
    if (!parts)
        return std::nullopt;
    // Without an offset the local zone's rules for that date decide the instant, so QDateTime has
    // to do the conversion. With an offset, plain integer arithmetic is enough.
    if (!parts->offsetSeconds)
        return QDateTime(parts->date, parts->time).toMSecsSinceEpoch();
    constexpr qint64 unixEpochDay = 2440588;
    // The offset is subtracted to get from the written clock time to UTC. For
    // 1970-01-02T01:00:00+01:00 that is 1 * 86400000 + 3600000 - 3600000 = 86400000, midnight UTC
    // of the second day.
    return (parts->date.toJulianDay() - unixEpochDay) * 86400000LL +
           parts->time.msecsSinceStartOfDay() - qint64(*parts->offsetSeconds) * 1000;
}

// A cost the record does not carry was not charged; one it carries but that does not read, or
// lies beyond the money bound, is unknown.
std::optional<double> cost(const QJsonObject& record, const char* key,
                           std::optional<double> (*reader)(const QJsonObject&)) {
    if (!json::isPresent(record.value(QLatin1String(key))))
        return 0.0;
    return reader(record);
}

// A sum of figures, unknown when it leaves the money bound.
std::optional<double> boundedMoney(double sum) {
    return json::isMoney(sum) ? std::optional<double>(sum) : std::nullopt;
}

QString fixedOr(std::optional<double> value, int decimals, const QString& unknown) {
    return value ? QString::number(*value, 'f', decimals) : unknown;
}

std::optional<QString> text(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    if (!json::isPresent(value))
        return std::nullopt;
    return json::toText(value);
}

// The substitute close time: local, with milliseconds and no zone.
QString localIsoNow(const QDateTime& now) {
    // normalise parses this text again through isoMsecs, so its layout must stay one that readIso
    // accepts. Having no zone, it is read back as local time, which is what it was written in.
    return now.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString pad(const QString& value, int width) {
    // Pads on the right and never cuts: a value longer than `width` is kept whole and pushes the
    // rest of its line to the right.
    return value.leftJustified(width, QLatin1Char(' '), false);
}

QString repeat(QChar c, int n) {
    return QString(n, c);
}

} // namespace

std::optional<QDateTime> parseIsoTime(const QString& input) {
    const std::optional<qint64> ms = isoMsecs(input);
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms);
}

QDateTime parseDate(const QString& input, const QDateTime& now) {
    return parseIsoTime(input).value_or(now);
}

// One unknown part makes the net unknown. A cost the record does not carry is 0.0 by then, so it
// does not stand in the way.
std::optional<double> Row::net() const {
    if (!pnl || !swap || !comm)
        return std::nullopt;
    return boundedMoney(*pnl + *swap + *comm);
}

// Gives every record a row, filling missing texts with substitutes instead of dropping the trade.
// The side is put in upper case, while the symbol keeps its spelling, which matters for sorting
// and grouping.
Row normalise(const QJsonObject& record, const QDateTime& now) {
    Row row;
    row.id = text(record, "id").value_or(QStringLiteral("null"));
    row.symbol = text(record, "symbol").value_or(QStringLiteral("UNKNOWN"));
    row.side = text(record, "side").value_or(QStringLiteral("BUY")).toUpper();
    row.lots = records::closedTrade::volume(record);
    row.openPrice = records::closedTrade::openPrice(record);
    row.closePrice = records::closedTrade::closePrice(record);
    row.openTime = text(record, "open_time").value_or(QString());
    const std::optional<QString> closeTime = text(record, "close_time");
    row.closeTime = closeTime ? *closeTime : localIsoNow(now);
    row.pnl = records::closedTrade::pnl(record);
    row.swap = cost(record, "swap", &records::closedTrade::swap);
    row.comm = cost(record, "commission", &records::closedTrade::commission);
    const std::optional<qint64> closeMs = isoMsecs(row.closeTime);
    // A close time that is there but does not parse keeps its text in the row for display, while
    // `now` takes its place for filtering and sorting.
    row.closeMs = closeMs ? *closeMs : now.toMSecsSinceEpoch();
    return row;
}

// Keeps the order and number of the records. An element that is not an object becomes an empty
// object, and so a row made of normalise's substitutes.
QList<Row> normaliseAll(const QJsonArray& records, const QDateTime& now) {
    QList<Row> rows;
    rows.reserve(records.size());
    for (const QJsonValue& value : records)
        rows.append(normalise(value.toObject(), now));
    return rows;
}

QString periodLabel(int index) {
    switch (index) {
    case periodAll:
        return QStringLiteral("All");
    case periodToday:
        return QStringLiteral("Today");
    case periodWeek:
        return QStringLiteral("1W");
    case periodMonth:
        return QStringLiteral("1M");
    case periodQuarter:
        return QStringLiteral("3M");
    case periodCustom:
        return QStringLiteral("Custom");
    default:
        return {};
    }
}

// Both bounds are exclusive, and no bounds means no filtering. That is the answer for the whole
// history, for an unknown index, and for the custom period while no range is chosen.
std::optional<Bounds> periodBounds(int index, const std::optional<DayRange>& custom,
                                   const QDateTime& now) {
    constexpr qint64 day = 24 * 3600;
    const QDateTime localNow = now.toLocalTime();
    const QDateTime today = localNow.date().startOfDay();
    int spans = -1;
    switch (index) {
    case periodToday:
        spans = 0;
        break;
    case periodWeek:
        spans = 7;
        break;
    case periodMonth:
        spans = 30;
        break;
    case periodQuarter:
        spans = 90;
        break;
    case periodCustom:
        if (!custom)
            return std::nullopt;
        // Both chosen days count in full. For 3 to 5 June the bounds are 2 June 23:59:59 and 6
        // June 00:00, so a trade closed at midnight opening the 3rd is kept and one at midnight
        // opening the 6th is not.
        return Bounds{custom->first.startOfDay().addSecs(-1), custom->last.addDays(1).startOfDay()};
    default:
        return std::nullopt;
    }
    // The extra second keeps a trade closed exactly at midnight, since the bound itself is
    // excluded. On 15 June a week goes back 7 * 86400 + 1 seconds from midnight, to 7 June
    // 23:59:59 when no clock change lies between. The upper bound lies a day ahead, so rows whose
    // close time was replaced by `now`, or runs somewhat ahead of this clock, still pass.
    return Bounds{today.addSecs(-spans * day - 1), localNow.addSecs(day)};
}

QList<Row> filterRows(QList<Row> rows, const std::optional<Bounds>& bounds) {
    if (!bounds)
        return rows;
    const qint64 after = bounds->after.toMSecsSinceEpoch();
    const qint64 before = bounds->before.toMSecsSinceEpoch();
    // Compares closeMs, so a row with an unreadable close time is judged by the moment it was
    // normalised.
    rows.removeIf(
        [after, before](const Row& row) { return row.closeMs <= after || row.closeMs >= before; });
    return rows;
}

void sortRows(QList<Row>& rows, const QString& key, bool ascending) {
    // Descending order swaps the arguments instead of negating the result. Negation would call
    // equal rows less than each other, which std::stable_sort does not allow; with the swap, equal
    // rows keep their incoming order in both directions.
    auto order = [ascending](auto less) {
        return [less, ascending](const Row& a, const Row& b) {
            return ascending ? less(a, b) : less(b, a);
        };
    };
    if (key == QLatin1String("pnl"))
        std::stable_sort(rows.begin(), rows.end(), order([](const Row& a, const Row& b) {
                             // nullopt compares below every value.
                             return a.pnl < b.pnl;
                         }));
    else if (key == QLatin1String("symbol"))
        std::stable_sort(rows.begin(), rows.end(), order([](const Row& a, const Row& b) {
                             // Upper and lower case are told apart, so symbols starting with a
                             // capital come before those starting with a small letter in ascending
                             // order.
                             return QString::compare(a.symbol, b.symbol, Qt::CaseSensitive) < 0;
                         }));
    else
        std::stable_sort(rows.begin(), rows.end(),
                         order([](const Row& a, const Row& b) { return a.closeMs < b.closeMs; }));
}

// Totals for the rows given, so the caller filters first. Unknown figures add nothing to the sums
// but their rows still count in `count`, which can therefore exceed wins plus losses.
Stats computeStats(const QList<Row>& rows) {
    Stats stats;
    stats.count = int(rows.size());
    double gross = 0, swap = 0, comm = 0;
    for (const Row& row : rows) {
        if (row.pnl) {
            // A trade that closed at exactly zero counts as a win; statementText uses the same
            // rule, and the two should change together.
            if (*row.pnl >= 0)
                ++stats.wins;
            else
                ++stats.losses;
            gross += *row.pnl;
        }
        swap += row.swap.value_or(0);
        comm += row.comm.value_or(0);
    }
    stats.gross = boundedMoney(gross);
    stats.swap = boundedMoney(swap);
    stats.comm = boundedMoney(comm);
    // The net is known only if all three sums stayed within the money bound and their total does
    // too.
    stats.net = stats.gross && stats.swap && stats.comm
                    ? boundedMoney(*stats.gross + *stats.swap + *stats.comm)
                    : std::nullopt;
    // The rate is taken over trades with a known result: 5 rows with 3 wins, 1 loss and 1 unknown
    // give 3 / 4 * 100 = 75. With none judged it is 0, which also avoids a division by zero.
    const int judged = stats.wins + stats.losses;
    stats.winRate = judged ? double(stats.wins) / judged * 100 : 0;
    return stats;
}

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

QString fixed(std::optional<double> value, int decimals) {
    return fixedOr(value, decimals, QStringLiteral("—"));
}

QString moneyText(std::optional<double> value) {
    return ui_kit::moneyText(value, ui_kit::MoneySign::plusFromZero);
}

QString plainMoney(std::optional<double> value) {
    return ui_kit::moneyText(value);
}

int priceDecimals(const QString& symbol) {
    // The desktop table but for its row of the other crypto coins (the only one of 4 decimals):
    // SOLUSD and the like keep 5 here.
    const int digits = digitsForSymbol(symbol);
    return digits == 4 ? 5 : digits;
}

QString priceText(std::optional<double> price, const QString& symbol) {
    return fixedOr(price, priceDecimals(symbol), QStringLiteral("—"));
}

// A text that does not parse is shown as it came, so the user still sees what the record says;
// only an empty one becomes a dash.
QString formatTime(const QString& input) {
    if (input.isEmpty())
        return QStringLiteral("—");
    const std::optional<QDateTime> at = parseIsoTime(input);
    if (!at)
        return input;
    return at->toLocalTime().toString(QStringLiteral("MM/dd HH:mm"));
}

CardTexts cardTexts(const Row& row, const QString& swapLabel) {
    CardTexts t;
    t.lots = fixedOr(row.lots, 2, QStringLiteral("—")) + QStringLiteral(" lot");
    t.net = moneyText(row.net());
    t.netTone = toneOf(row.net());
    t.open = priceText(row.openPrice, row.symbol);
    t.close = priceText(row.closePrice, row.symbol);
    t.closeTime = formatTime(row.closeTime);
    t.chips.append({QStringLiteral("Open"), formatTime(row.openTime), Tone::secondary});
    t.chips.append({QStringLiteral("Gross"), moneyText(row.pnl), toneOf(row.pnl)});
    // Swap and commission are costs to the eye, whatever their sign.
    if (row.swap != 0.0)
        t.chips.append({swapLabel, plainMoney(row.swap), Tone::negative});
    // An empty optional compares unequal to 0.0, so an unknown commission still gets its chip. A
    // commission that is zero, or absent from the record, gets none; the swap test above works the
    // same way.
    if (row.comm != 0.0)
        t.chips.append({QStringLiteral("Comm"), plainMoney(row.comm), Tone::negative});
    t.chips.append({QStringLiteral("Ticket"), QStringLiteral("#") + row.id, Tone::secondary});
    return t;
}

// Day before month and no year, to keep the chip short: 3 to 5 June gives "3/6 - 5/6".
// statementPeriod writes the years out.
QString customChipText(const DayRange& range) {
    return QStringLiteral("%1/%2 - %3/%4")
        .arg(range.first.day())
        .arg(range.first.month())
        .arg(range.last.day())
        .arg(range.last.month());
}

// Differs from the chip labels for the whole history and for a chosen range; the other periods
// share periodLabel's texts.
QString statementPeriod(int index, const std::optional<DayRange>& custom) {
    switch (index) {
    case periodAll:
        return QStringLiteral("All Time");
    case periodCustom:
        if (!custom)
            return QStringLiteral("Custom");
        return QStringLiteral("%1/%2/%3 - %4/%5/%6")
            .arg(custom->first.day())
            .arg(custom->first.month())
            .arg(custom->first.year())
            .arg(custom->last.day())
            .arg(custom->last.month())
            .arg(custom->last.year());
    default:
        return periodLabel(index);
    }
}

// Unknown figures become empty cells, not dashes, so the numeric columns hold nothing but numbers.
// QString::number writes a decimal point whatever the locale, so a figure cannot bring in a stray
// comma; the text columns go through csv::textField.
QString csvText(const QList<Row>& rows) {
    QString out;
    out.reserve(64 + rows.size() * 120);
    // The order of these names must match the order in which the fields are joined in the loop
    // below.
    out += QStringLiteral("Ticket,Symbol,Side,Lots,Open Price,Close Price,Open Time,Close Time,"
                          "Gross P&L,Swap,Commission,Net P&L\n");
    const QChar comma(QLatin1Char(','));
    for (const Row& row : rows) {
        const int decimals = priceDecimals(row.symbol);
        out += csv::textField(row.id) + comma + csv::textField(row.symbol) + comma +
               csv::textField(row.side) + comma + fixedOr(row.lots, 2, {}) + comma +
               fixedOr(row.openPrice, decimals, {}) + comma +
               fixedOr(row.closePrice, decimals, {}) + comma + csv::textField(row.openTime) +
               comma + csv::textField(row.closeTime) + comma + fixedOr(row.pnl, 2, {}) + comma +
               fixedOr(row.swap, 2, {}) + comma + fixedOr(row.comm, 2, {}) + comma +
               fixedOr(row.net(), 2, {}) + QLatin1Char('\n');
    }
    return out;
}

// Makes one pass to gather totals and per-symbol sums, then writes the summary, the symbol table
// and the trade log. The log keeps the order of `rows`, so the statement follows the sorting the
// caller applied.
QString statementText(const QList<Row>& rows, const QString& period, const QDateTime& generated) {
    const QChar dbl(0x2550);
    const QChar line(0x2500);
    const QChar cross(0x253C);
    const QString nl = QStringLiteral("\n");

    int wins = 0;
    int losses = 0;
    double gross = 0, swap = 0, comm = 0, best = 0, worst = 0, winSum = 0, lossSum = 0;
    QList<QString> symbols;
    QHash<QString, double> bySymbol;
    QHash<QString, int> countBySymbol;
    // Unknown figures are left out of every sum, count and average.
    for (const Row& row : rows) {
        const double pnl = row.pnl.value_or(0);
        // row.pnl is tested as well as the value, because an unknown result has become 0 here and
        // would otherwise count as a win.
        if (row.pnl && pnl >= 0) {
            ++wins;
            winSum += pnl;
        } else if (row.pnl) {
            ++losses;
            lossSum += pnl;
        }
        gross += pnl;
        swap += row.swap.value_or(0);
        comm += row.comm.value_or(0);
        best = std::max(best, pnl);
        worst = std::min(worst, pnl);
        // QHash has no useful order, so this list remembers which symbol came first. The check
        // must precede the += below, whose operator[] inserts the key.
        if (!bySymbol.contains(row.symbol))
            symbols.append(row.symbol);
        bySymbol[row.symbol] += pnl;
        ++countBySymbol[row.symbol];
    }
    const std::optional<double> net = boundedMoney(gross + swap + comm);
    // Each average divides by its own count, with 0 when there is none. lossSum adds up negative
    // results, so the average loss comes out negative.
    const double avgWin = wins ? winSum / wins : 0;
    const double avgLoss = losses ? lossSum / losses : 0;
    const double winRate = wins + losses ? double(wins) / (wins + losses) * 100 : 0;
    // Equal sums keep the order in which their symbols first appear.
    std::stable_sort(symbols.begin(), symbols.end(),
                     [&bySymbol](const QString& a, const QString& b) {
                         return bySymbol.value(a) > bySymbol.value(b);
                     });

    // The longest label, "Wins / Losses:", has 14 characters, so 15 leaves at least one space
    // before the value. A longer label would run into its figure.
    auto label = [](const char* text) { return pad(QString::fromUtf8(text), 15); };
    QString out;
    out.reserve(1024 + rows.size() * 90);
    out += repeat(dbl, 35) + nl;
    out += QStringLiteral("  BRENVOX — TRADE STATEMENT") + nl;
    out += repeat(dbl, 35) + nl;
    out += QStringLiteral("Period: ") + period + nl;
    out += QStringLiteral("Generated: ") +
           generated.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + nl;
    out += nl;
    // The rule lengths make up for the titles: 11 characters plus 21 here, and 13 plus 19 for the
    // two later headings, all end at 32.
    out += QStringLiteral("── SUMMARY ") + repeat(line, 21) + nl;
    out += label("Net P&L:") + plainMoney(net) + nl;
    out += label("Gross P&L:") + plainMoney(boundedMoney(gross)) + nl;
    out += label("Swap:") + plainMoney(boundedMoney(swap)) + nl;
    out += label("Commission:") + plainMoney(boundedMoney(comm)) + nl;
    out += nl;
    out += label("Total Trades:") + QString::number(rows.size()) + nl;
    out += label("Wins / Losses:") + QStringLiteral("%1 / %2").arg(wins).arg(losses) + nl;
    out += label("Win Rate:") + fixed(winRate, 1) + QStringLiteral("%") + nl;
    out += label("Avg Win:") + plainMoney(boundedMoney(avgWin)) + nl;
    out += label("Avg Loss:") + plainMoney(boundedMoney(avgLoss)) + nl;
    out += label("Best Trade:") + plainMoney(best) + nl;
    out += label("Worst Trade:") + plainMoney(worst) + nl;
    out += nl;
    out += QStringLiteral("── BY SYMBOL ") + repeat(line, 19) + nl;
    for (const QString& symbol : symbols) {
        const double sum = bySymbol.value(symbol);
        // A sum of 12.5 gives "+$" and then 12.50 padded on the left to ten characters, twelve in
        // total, the width the dash for an out-of-bound sum is padded to.
        const QString sumText = json::isMoney(sum)
                                    ? (sum >= 0 ? QStringLiteral("+$") : QStringLiteral("$")) +
                                          fixed(sum, 2).rightJustified(10, QLatin1Char(' '), false)
                                    : QStringLiteral("—").rightJustified(12, QLatin1Char(' '));
        out += pad(symbol, 12) + QLatin1Char(' ') + sumText + QStringLiteral("  (") +
               QString::number(countBySymbol.value(symbol)) + QStringLiteral(" trades)") + nl;
    }
    out += nl;
    out += QStringLiteral("── TRADE LOG ") + repeat(line, 19) + nl;
    out +=
        QStringLiteral("Ticket   | Symbol     | Side | Lots  | Open       | Close      | P&L") + nl;
    // Each run is a column's width plus the spaces around it, so the crosses fall under the bars:
    // 8 + 1 for the ticket, then 1 + 10 + 1 for the symbol, and so on. The header text, these runs
    // and the pad widths below must change together.
    out += repeat(line, 9) + cross + repeat(line, 12) + cross + repeat(line, 6) + cross +
           repeat(line, 7) + cross + repeat(line, 12) + cross + repeat(line, 12) + cross +
           repeat(line, 10) + nl;
    const QString sep = QStringLiteral(" | ");
    for (const Row& row : rows) {
        // The last column is the gross result without swap and commission, and needs no padding.
        // Prices take their decimals from the row's own symbol, so they can differ from line to
        // line.
        out += pad(row.id, 8) + sep + pad(row.symbol, 10) + sep + pad(row.side, 4) + sep +
               pad(fixedOr(row.lots, 2, QStringLiteral("—")), 5) + sep +
               pad(priceText(row.openPrice, row.symbol), 10) + sep +
               pad(priceText(row.closePrice, row.symbol), 10) + sep + moneyText(row.pnl) + nl;
    }
    out += nl;
    out += repeat(dbl, 35) + nl;
    return out;
}

} // namespace history_tab
