// The desktop history without widgets: reading the server's records, dates, periods, search,
// sort, statistics, the CSV export and the texts of the table. The suite runs two hours ahead
// of UTC (no daylight saving) so that local times are known.

#include "history_fixture.h"
#include "support/suite_registry.h"

#include "app/app_theme.h"
#include "screens/desktop/history/closed_trades.h"
#include "screens/desktop/history/desktop_history_table.h"
#include "services/csv_field.h"
#include "support/strict_csv.h"

#include <QtTest>

#include <cmath>

namespace closed_trades_suite {

using namespace closed_trades;
using history_testing::tradeList;

namespace {

// The initialiser is there for its side effect: it sets TZ while statics are being initialised,
// ahead of the test functions, so the local times below are two hours ahead of UTC. The stored
// value itself is always true.
const bool zoneFixed = history_testing::fixTimeZone();

// Expected instants are written in UTC, so the text has to end in Z: Qt reads an ISO text without
// a zone as local time, which here would come out two hours earlier.
qint64 utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// Goes through rowFrom rather than setting fields, so the close time is interpreted just as it is
// for a server record. An unreadable close time is passed on as it stands, which the period and
// sort cases rely on.
ClosedTradeRow row(const QString& symbol, const QString& closeTime, double pnl = 0) {
    QJsonObject o{{"id", symbol + closeTime}, {"symbol", symbol}, {"close_time", closeTime}};
    o.insert("pnl", pnl);
    return rowFrom(o);
}

// Keeps the order of the rows, so one comparison checks both which rows were let through and how
// they were sorted.
QStringList symbolsOf(const QList<ClosedTradeRow>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << r.symbol;
    return out;
}

} // namespace

// Qt Test runs each private slot as a test function, except that a slot named with the ending
// _data fills the table for its namesake, which then runs once per table row. QFETCH finds a
// column by name and type, so both slots of a pair must change together. The class has no fields:
// the tests share only the fixed time zone and the helpers above, and none depends on another
// having run.
class TestClosedTrades : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot before the test functions, so the zone is known to be set before a
    // local time is checked.
    void initTestCase() { QVERIFY(zoneFixed); }

    // ---- records to rows -------------------------------------------------------------------

    void readsTheAcceptanceRecords() {
        // The two records differ on purpose: the first has a numeric id, a lower-case side and its
        // result under "pnl"; the second has a text id, lots as text, its result under "profit",
        // and neither swap nor commission.
        const QList<ClosedTradeRow> rows = rowsFrom(tradeList(history_testing::acceptanceJson));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id(), QString("7"));
        QCOMPARE(rows[0].side, QString("SELL"));
        QCOMPARE(rows[0].pnl, 110.5);
        QCOMPARE(rows[0].comm, 3.0);
        QCOMPARE(rows[1].id(), QString("A1"));
        QCOMPARE(rows[1].lots, 0.1); // a numeric text
        QCOMPARE(rows[1].pnl, 50.0); // "profit" when "pnl" is absent
        QCOMPARE(rows[1].swap, 0.0);
    }

    // Records are written with ' for " and turned into JSON by the test. The expected text joins
    // six fields with |, so a field that is empty shows as nothing between two bars.
    void rowDefaults_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("expected"); // id|symbol|side|lots|pnl|closeTime

        QTest::newRow("empty record") << "{}"
                                      << "|UNKNOWN|BUY|0|0|";
        // A null counts as an absent key, so the outcome is the same as for the empty record.
        QTest::newRow("nulls take the defaults")
            << "{'id':null,'symbol':null,'side':null,'volume_lots':null,'pnl':null}"
            << "|UNKNOWN|BUY|0|0|";
        QTest::newRow("numbers as text") << "{'id':123,'symbol':'X','side':'sell','volume_lots':'"
                                            "0.25','pnl':'-4.5'}"
                                         << "123|X|SELL|0.25|-4.5|";
        // Null counts as absent here too, so the value is taken from "profit".
        QTest::newRow("pnl null takes profit") << "{'pnl':null,'profit':7}"
                                               << "|UNKNOWN|BUY|0|7|";
        // What counts is that "pnl" is there, not that it is non-zero: a trade closed at exactly 0
        // must not pick up the 7 from "profit".
        QTest::newRow("pnl present wins over profit") << "{'pnl':0,'profit':7}"
                                                      << "|UNKNOWN|BUY|0|0|";
        // A boolean is not a number either: true gives 0, not 1.
        QTest::newRow("unreadable numbers are 0") << "{'volume_lots':'lots','pnl':true}"
                                                  << "|UNKNOWN|BUY|0|0|";
        // UNKNOWN stands in only for an absent or null symbol; an empty text is a value and is
        // kept.
        QTest::newRow("empty symbol stays empty") << "{'symbol':''}"
                                                  << "||BUY|0|0|";
        QTest::newRow("no alternative keys") << "{'_id':5,'volume':2,'lots':3}"
                                             << "|UNKNOWN|BUY|0|0|";
        // The side shows the order of the steps: the object first becomes its compact JSON text
        // {"a":1}, and that text is then put in upper case, key included. The symbol stays in
        // lower case as "true".
        QTest::newRow("other kinds read as their text")
            << "{'id':12.5,'symbol':true,'side':{'a':1},'volume_lots':2,'pnl':-3}"
            << "12.5|true|{\"A\":1}|2|-3|";
        // Number fields accept surrounding blanks and an exponent ('1e2' is 100), while the id is
        // only ever text, so '+3' keeps its plus sign.
        QTest::newRow("numbers in other spellings")
            << "{'volume_lots':' 1.5 ','pnl':'1e2','id':'+3'}"
            << "+3|UNKNOWN|BUY|1.5|100|";
        // The text is kept although it cannot be read as a date (see the "slashes" case of
        // parsesDates); the table and the export still show it.
        QTest::newRow("close time kept as sent") << "{'close_time':'2024/03/05 14:07:09'}"
                                                 << "|UNKNOWN|BUY|0|0|2024/03/05 14:07:09";
    }
    void rowDefaults() {
        QFETCH(QString, record);
        QFETCH(QString, expected);
        const auto doc = QJsonDocument::fromJson(record.replace('\'', '"').toUtf8());
        const ClosedTradeRow r = rowFrom(doc.object());
        // QString::number writes a double in its short form, so 0.25 gives "0.25" and 100 gives
        // "100", without trailing zeros.
        const QString got =
            QStringList{
                r.id(),       r.symbol, r.side, QString::number(r.lots), QString::number(r.pnl),
                r.closeTime()}
                .join('|');
        QCOMPARE(got, expected);
    }

    // Dropping the 5 would shift the rows against the list. It becomes a row of defaults instead,
    // so row i still belongs to record i.
    void aRecordThatIsNotAnObjectIsKept() {
        const QJsonArray list{QJsonValue(5), QJsonObject{{"id", 1}}};
        const QList<ClosedTradeRow> rows = rowsFrom(list);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].symbol, QString("UNKNOWN"));
    }

    // A long list read at once reads each record as it reads it alone, whatever keys the
    // records around it have.
    void recordsOfDifferentShapesReadAsAlone() {
        // The first two records have the same keys. The third adds "a", which sorts ahead of the
        // others and moves them along; the fourth lacks a side, the fifth has nothing, and the
        // last returns to the first shape. A reader that carried key positions or values over from
        // a neighbouring record would go wrong on one of these.
        const auto list = QJsonDocument::fromJson(QByteArray(R"([
            {"id": 1, "symbol": "EURUSD", "side": "buy", "pnl": 5, "close_time": "2024-03-05"},
            {"id": 2, "symbol": "GBPUSD", "side": "sell", "pnl": 6, "close_time": "2024-03-06"},
            {"a": 0, "id": 3, "symbol": "XAUUSD", "profit": 7, "swap": "1.5"},
            {"symbol": 4, "id": "x", "pnl": null, "profit": "8"},
            {},
            {"id": 5, "symbol": "US30", "side": "buy", "pnl": 9, "close_time": "2024-03-07"}
        ])"))
                              .array();
        const QList<ClosedTradeRow> rows = rowsFrom(list);
        QCOMPARE(rows.size(), list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            // The single-record reader is the yardstick: reading the whole list must give the same
            // fields, the parsed close time included.
            const ClosedTradeRow alone = rowFrom(list.at(i));
            QCOMPARE(rows[i].id(), alone.id());
            QCOMPARE(rows[i].symbol, alone.symbol);
            QCOMPARE(rows[i].side, alone.side);
            QCOMPARE(rows[i].pnl, alone.pnl);
            QCOMPARE(rows[i].swap, alone.swap);
            QCOMPARE(rows[i].closeMs, alone.closeMs);
        }
        // Fixed values as well, because the comparison above would also pass if both ways of
        // reading made the same mistake.
        QCOMPARE(rows[2].pnl, 7.0);
        QCOMPARE(rows[2].swap, 1.5);
        QCOMPARE(rows[3].symbol, QString("4"));
        QCOMPARE(rows[3].pnl, 8.0);
        QCOMPARE(rows[4].symbol, QString("UNKNOWN"));
        QCOMPARE(rows[5].pnl, 9.0);
    }

    // Symbols and sides repeat through a long answer and are shared between its rows: many
    // distinct ones, in every case, still come back each as its own record holds it.
    void manyDistinctSymbolsAndSidesKeepTheirOwnTexts() {
        // 150 is even, so i and i + 150 get the same prefix and number: SYM0 comes back at 150,
        // sym1 at 151. That makes 150 symbols used twice each. Of the sides, 100 are "sell" and
        // the other 200 are all different, such as Side1.
        QJsonArray list;
        for (int i = 0; i < 300; ++i) {
            const QString symbol =
                (i % 2 ? QStringLiteral("sym") : QStringLiteral("SYM")) + QString::number(i % 150);
            const QString side =
                i % 3 == 0 ? QStringLiteral("sell") : QStringLiteral("Side") + QString::number(i);
            list.append(QJsonObject{{"id", i}, {"symbol", symbol}, {"side", side}});
        }
        const QList<ClosedTradeRow> rows = rowsFrom(list);
        QCOMPARE(rows.size(), list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QJsonObject record = list.at(i).toObject();
            QCOMPARE(rows[i].symbol, record.value("symbol").toString());
            // Only the side changes case ("Side1" becomes "SIDE1"); the symbol must come back
            // exactly as sent.
            QCOMPARE(rows[i].side, record.value("side").toString().toUpper());
            QCOMPARE(rows[i].id(), QString::number(i));
        }
    }

    // ---- dates -----------------------------------------------------------------------------

    void parsesDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected"); // -1: unreadable

        // The common instant of most cases: 14:07:09 UTC, which is 16:07:09 local time.
        const qint64 at = utc("2024-03-05T14:07:09Z");
        QTest::newRow("T and Z") << "2024-03-05T14:07:09Z" << at;
        QTest::newRow("blank and Z") << "2024-03-05 14:07:09Z" << at;
        QTest::newRow("lower-case t and z") << "2024-03-05t14:07:09z" << at;
        QTest::newRow("fractions") << "2024-03-05T14:07:09.5Z" << at + 500;
        QTest::newRow("long fractions") << "2024-03-05T14:07:09.123456Z" << at + 123;
        QTest::newRow("offset with colon") << "2024-03-05T16:07:09+02:00" << at;
        QTest::newRow("offset without colon") << "2024-03-05T09:07:09-0500" << at;
        QTest::newRow("offset hours only") << "2024-03-05T16:07:09+02" << at;
        QTest::newRow("local time without zone") << "2024-03-05T16:07:09" << at;
        // Missing seconds are 0, so this is 14:07:00 UTC, 9 seconds or 9000 ms before the common
        // instant.
        QTest::newRow("minutes only, local") << "2024-03-05 16:07" << at - 9000;
        // Local midnight at the start of 5 March is 22:00 UTC on 4 March. Reading a bare date as
        // UTC would move it by two hours.
        QTest::newRow("date only is local midnight") << "2024-03-05" << utc("2024-03-04T22:00:00Z");
        QTest::newRow("basic format") << "20240305T140709Z" << at;
        QTest::newRow("slashes") << "2024/03/05 14:07:09" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("month 13") << "2024-13-05" << qint64(-1);
        // The shape is right but the day does not exist: it is refused, not rolled over to 1
        // March.
        QTest::newRow("30 February") << "2024-02-30" << qint64(-1);
        QTest::newRow("hour 25") << "2024-03-05T25:00:00Z" << qint64(-1);
        QTest::newRow("trailing text") << "2024-03-05T14:07:09Zx" << qint64(-1);
        QTest::newRow("other separator") << "2024-03-05_14:07:09" << qint64(-1);
        // As long as a bare ISO date, so length alone must not be enough to accept it.
        QTest::newRow("ten characters") << "05.03.2024" << qint64(-1);
    }
    void parsesDates() {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        const auto ms = parseDateMs(text);
        // -1 stands for "no value" in the table. It is also a real instant, one millisecond before
        // 1970, so no readable case may expect it.
        QCOMPARE(ms.value_or(-1), expected);
    }

    // Where parseDateMs gives no value, parseDate falls back to the current time. The exact
    // millisecond cannot be known, so the result is held between two readings of the clock.
    void unreadableDateIsNow() {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 got = parseDate("not a date").toMSecsSinceEpoch();
        QVERIFY(got >= before && got <= QDateTime::currentMSecsSinceEpoch());
    }

    // A readable date is shown in local time; an unreadable one is shown from its own characters,
    // so the user still sees what the server sent.
    void dateTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("fullText");
        QTest::newRow("UTC to local") << "2024-03-05T14:07:09Z"
                                      << "03/05 16:07"
                                      << "2024-03-05 16:07:09";
        QTest::newRow("local stays") << "2024-12-31 23:59:59"
                                     << "12/31 23:59"
                                     << "2024-12-31 23:59:59";
        // The short form is the eleven characters from index 5 on, "03/05 14:07", with no shift of
        // zone; the full form is the text unchanged.
        QTest::newRow("unreadable, long") << "2024/03/05 14:07:09"
                                          << "03/05 14:07"
                                          << "2024/03/05 14:07:09";
        // Too short to cut a day and a time from, so both forms show it whole.
        QTest::newRow("unreadable, ten characters") << "05.03.2024"
                                                    << "05.03.2024"
                                                    << "05.03.2024";
        QTest::newRow("empty") << ""
                               << "—"
                               << "—";
        // Midnight at +02:00 is also local midnight, so the day does not move and only the writing
        // of the year is tested: 999, not 0999.
        QTest::newRow("year without leading zeros") << "0999-01-02T00:00:00+02:00"
                                                    << "01/02 00:00"
                                                    << "999-01-02 00:00:00";
    }
    void dateTexts() {
        QFETCH(QString, text);
        QFETCH(QString, shortText);
        QFETCH(QString, fullText);
        QCOMPARE(shortDate(text), shortText);
        QCOMPARE(fullDate(text), fullText);
    }

    // ---- periods, search and sort ----------------------------------------------------------

    void periods_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("closeTime");
        QTest::addColumn<bool>("shown");
        // Now: 10 March 2024, 15:00 local (13:00 UTC).
        const auto today = int(Period::today);
        const auto week = int(Period::week);
        const auto custom = int(Period::custom);
        QTest::newRow("today: midnight exactly") << today << "2024-03-10T00:00:00" << true;
        // The start has a margin of just under one second: 23:59:59.5 is let in, and 23:59:59, a
        // full second before midnight, is not.
        QTest::newRow("today: half a second before") << today << "2024-03-09T23:59:59.5" << true;
        QTest::newRow("today: one second before") << today << "2024-03-09T23:59:59" << false;
        // The range ends now, at 15:00 on 10 March, but rows are let through for one more day.
        // 14:00 on the 11th is inside; 15:00, exactly a day after the end, is the first moment
        // outside.
        QTest::newRow("today: up to a day after now") << today << "2024-03-11T14:00:00" << true;
        QTest::newRow("today: a day after the end") << today << "2024-03-11T15:00:00" << false;
        // Unreadable times count as the `now` given to the filter, not as the clock of the
        // machine, otherwise this row would fall outside March 2024.
        QTest::newRow("today: unreadable is now") << today << "yesterday" << true;
        // Seven days are counted back from today's midnight, not from 15:00, so the range starts
        // at 00:00 on 3 March.
        QTest::newRow("1W: seven days back") << week << "2024-03-03T00:00:00" << true;
        QTest::newRow("1W: eight days back") << week << "2024-03-02T23:59:58" << false;
        // The end date is included whole: with 3 March as the end, 23:59:59 that day is shown and
        // midnight of the 4th is not.
        QTest::newRow("custom: last second of the end date")
            << custom << "2024-03-03T23:59:59" << true;
        QTest::newRow("custom: the next day") << custom << "2024-03-04T00:00:00" << false;
        QTest::newRow("custom: the start") << custom << "2024-03-01T00:00:00" << true;
        // Taken as now, 10 March, which lies after the custom range of 1 to 3 March.
        QTest::newRow("custom: unreadable is now, outside") << custom << "" << false;
        QTest::newRow("all: anything") << int(Period::all) << "1999-01-01" << true;
    }
    void periods() {
        QFETCH(int, period);
        QFETCH(QString, closeTime);
        QFETCH(bool, shown);
        View view;
        view.period = Period(period);
        // Set for every case, not only the custom ones, so the others also show that a stored
        // custom range has no effect: 2 March 23:59:58 lies inside it and is still hidden under
        // 1W.
        view.custom = DateRange{QDate(2024, 3, 1), QDate(2024, 3, 3)};
        const qint64 now = utc("2024-03-10T13:00:00Z");
        // The qualified name is needed because the local `shown` from QFETCH hides the function.
        QCOMPARE(closed_trades::shown({row("EURUSD", closeTime)}, view, now).size(), shown ? 1 : 0);
    }

    void rangesAreExactSecondsBackFromMidnight() {
        const qint64 now = utc("2024-03-10T13:00:00Z");
        const qint64 midnight = utc("2024-03-09T22:00:00Z");
        // The LL matters: 30 days are 2,592,000,000 ms, more than a 32-bit int can hold.
        QCOMPARE(activeRange(Period::month, {}, now)->first, midnight - 30LL * 86'400'000);
        QCOMPARE(activeRange(Period::threeMonths, {}, now)->first, midnight - 90LL * 86'400'000);
        QCOMPARE(activeRange(Period::today, {}, now)->second, now);
        // No range means no limit by date: that is the answer for a custom period without dates
        // chosen, and for "all".
        QVERIFY(!activeRange(Period::custom, std::nullopt, now));
        QVERIFY(!activeRange(Period::all, {}, now));
    }

    void searchIsUntrimmedAndCaseBlind_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("eur") << "eur" << QStringList{"EURUSD", "eurusd"};
        QTest::newRow("EUR") << "EUR" << QStringList{"EURUSD", "eurusd"};
        // The query is not trimmed: " eur" is looked for with its blank, and no symbol contains
        // that.
        QTest::newRow("leading blank") << " eur" << QStringList{};
        // Character codes: upper case before lower case.
        QTest::newRow("empty") << "" << QStringList{"EURUSD", "XAUUSD", "eurusd"};
        QTest::newRow("usd") << "usd" << QStringList{"EURUSD", "XAUUSD", "eurusd"};
    }
    void searchIsUntrimmedAndCaseBlind() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        View view;
        view.query = query;
        view.sortKey = SortKey::symbol;
        view.sortAsc = true;
        const QList<ClosedTradeRow> rows{row("eurusd", "2024-03-01"), row("XAUUSD", "2024-03-02"),
                                         row("EURUSD", "2024-03-03")};
        // Zero will do as the current time: all three close times are readable, and the default
        // view lets these 2024 rows through whatever the clock says.
        QCOMPARE(symbolsOf(closed_trades::shown(rows, view, 0)), expected);
    }

    void sorts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("expected");
        // a: 1 March pnl 5, B: 3 March pnl -2, c: unreadable (now) pnl 9
        QTest::newRow("time, descending (default)")
            << int(SortKey::time) << false << QStringList{"c", "B", "a"};
        QTest::newRow("time, ascending")
            << int(SortKey::time) << true << QStringList{"a", "B", "c"};
        // Character codes again: B is 66, a is 97 and c is 99, so the capital comes first although
        // the alphabet would put a before B.
        QTest::newRow("symbol by character codes")
            << int(SortKey::symbol) << true << QStringList{"B", "a", "c"};
        QTest::newRow("symbol, descending")
            << int(SortKey::symbol) << false << QStringList{"c", "a", "B"};
        QTest::newRow("P/L, descending")
            << int(SortKey::pnl) << false << QStringList{"c", "a", "B"};
        QTest::newRow("P/L, ascending") << int(SortKey::pnl) << true << QStringList{"B", "a", "c"};
    }
    void sorts() {
        QFETCH(int, key);
        QFETCH(bool, ascending);
        QFETCH(QStringList, expected);
        View view;
        view.sortKey = SortKey(key);
        view.sortAsc = ascending;
        const QList<ClosedTradeRow> rows{row("a", "2024-03-01", 5), row("B", "2024-03-03", -2),
                                         row("c", "garbled", 9)};
        QCOMPARE(symbolsOf(closed_trades::shown(rows, view, utc("2024-03-10T00:00:00Z"))),
                 expected);
    }

    // A NaN compares false with everything, so a plain "less than" is not a valid order for a
    // sort, and std::sort may then do anything. The order expected here puts NaN above every
    // number.
    void sortingNotANumberStaysOrdered() {
        QList<ClosedTradeRow> rows;
        for (int i = 0; i < 200; ++i) {
            ClosedTradeRow r;
            r.symbol = QString::number(i);
            // Every third row is NaN, 67 of 200; the others run from 0 to 16. Row 17 is one of
            // those with 0, the smallest value, which has to end up last.
            r.pnl = i % 3 == 0 ? std::nan("") : double(i % 17);
            rows << r;
        }
        View view;
        // The direction stays at its default, descending, so the NaN rows come first.
        view.sortKey = SortKey::pnl;
        const QList<ClosedTradeRow> out = closed_trades::shown(rows, view, 0);
        QCOMPARE(out.size(), 200);
        QVERIFY(std::isnan(out.first().pnl));
        QCOMPARE(out.last().pnl, 0.0);
    }

    // ---- statistics and texts --------------------------------------------------------------

    void stats_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected"); // net|pnl|swap|comm|winRate|wins|losses
        // Without trades the win rate is 0.0, not the NaN that dividing 0 by 0 would give.
        QTest::newRow("none") << "[]"
                              << "+$0.00|+$0.00|$0.00|$0.00|0.0|0|0";
        // Commission is sent as a positive cost and subtracted, while swap carries its own sign:
        // 10 + (-1) - 2 = 7.
        QTest::newRow("net is pnl + swap - comm") << "[{'pnl':10,'swap':-1,'commission':2}]"
                                                  << "+$7.00|+$10.00|$-1.00|$2.00|100.0|1|0";
        // The first trade is a win by its gross 0, although its net is -5. One win in two trades
        // gives 50.0, and the net is -1 - 5 = -6.
        QTest::newRow("zero counts as a win, gross decides")
            << "[{'pnl':0,'commission':5},{'pnl':-1}]"
            << "$-6.00|$-1.00|$0.00|$5.00|50.0|1|1";
        // Gross 110.5 + 50 = 160.5, then -1.25 swap and 3 commission leave 156.25.
        QTest::newRow("acceptance") << QString(history_testing::acceptanceJson)
                                    << "+$156.25|+$160.50|$-1.25|$3.00|100.0|2|0";
    }
    void stats() {
        QFETCH(QString, list);
        QFETCH(QString, expected);
        // Qualified because inside the class the plain name `stats` means this test slot.
        const Stats s = closed_trades::stats(rowsFrom(tradeList(list)));
        const QString got = QStringList{money(s.net),
                                        money(s.pnl),
                                        plainMoney(s.swap),
                                        plainMoney(s.comm),
                                        fixed(s.winRate, 1),
                                        QString::number(s.wins),
                                        QString::number(s.losses)}
                                .join('|');
        QCOMPARE(got, expected);
    }

    // The minus stands after the dollar sign. Only money() marks zero and gains with a plus;
    // plainMoney() leaves it out.
    void moneyTexts() {
        QCOMPARE(money(-12.5), QString("$-12.50"));
        QCOMPARE(money(0), QString("+$0.00"));
        QCOMPARE(plainMoney(-1.25), QString("$-1.25"));
        QCOMPARE(fixed(std::nan(""), 2), QString("NaN"));
    }

    // With a commission of 10 the net would be -13.50, so the -3.50 in the text can only be the
    // gross figure.
    void summaryCarriesTheGrossPnl() {
        ClosedTradeRow r = rowFrom(QJsonObject{{"id", 42},
                                               {"symbol", "EURUSD"},
                                               {"volume_lots", 0.1},
                                               {"pnl", -3.5},
                                               {"commission", 10}});
        QCOMPARE(summary(r), QString("Trade #42 EURUSD 0.10 lot — $-3.50"));
        r.pnl = 0;
        QCOMPARE(summary(r), QString("Trade #42 EURUSD 0.10 lot — +$0.00"));
    }

    // The last two cells are gross and net: 10 - 1 - 2 = 7 in the first case, -1 - 0.5 = -1.50 in
    // the second. The number of decimals in a price follows the symbol, and an absent open time
    // shows as a dash.
    void tableCells_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("sell in lower case, JPY prices")
            << "{'symbol':'USDJPY','side':'sell','volume_lots':0.5,'open_price':151.2344,"
               "'close_price':150.9,'open_time':'2024-03-05T10:00:00Z','close_time':"
               "'2024-03-05T14:07:09Z','pnl':10,'swap':-1,'commission':2}"
            << QStringList{"USDJPY",      "SELL",        "0.50",    "151.234", "150.900",
                           "03/05 12:00", "03/05 16:07", "+$10.00", "+$7.00"};
        QTest::newRow("losses") << "{'symbol':'XAUUSD','pnl':-1,'swap':0,'commission':0.5,"
                                   "'close_time':'2024/03/05 14:07:09'}"
                                << QStringList{"XAUUSD", "BUY",         "0.00",   "0.00",  "0.00",
                                               "—",      "03/05 14:07", "$-1.00", "$-1.50"};
    }
    void tableCells() {
        QFETCH(QString, record);
        QFETCH(QStringList, cells);
        const ClosedTradeRow r =
            rowFrom(QJsonDocument::fromJson(record.replace('\'', '"').toUtf8()).object());
        QStringList got;
        // Walks the table's own list of columns, so a column added, removed or moved there changes
        // this result too.
        for (const auto column : history_table::columns)
            got << history_table::cellText(r, column);
        QCOMPARE(got, cells);
    }

    // Each column is as wide as its widest text among the rows it is given now: widths kept from
    // an earlier list neither widen nor narrow it.
    void columnWidthsFollowTheRowsGiven() {
        history_table::TradeTable table([](const QString&) {});
        // Has to be the font the table measures the P/L cells with, or the difference in widths
        // below will not match.
        const QFontMetrics bold(AppTheme::font(13, QFont::Bold));
        // Asks the table afresh on each call, so it reports the width for the rows set last.
        const auto pnlNeed = [&table] {
            return table.list()->columnNeeds()[std::size_t(history_table::Column::pnl)];
        };
        // Odd rows get the given P/L and even rows 1, so "+$1.00" is present in every list and the
        // wide text has to win as the widest, not as the first or only one.
        const auto rowsWithPnl = [](double pnl) {
            QList<ClosedTradeRow> rows;
            for (int i = 0; i < 40; ++i)
                rows << row(QStringLiteral("SYM%1").arg(i), "2024-03-05", i % 2 ? pnl : 1);
            return rows;
        };
        table.setData(rowsWithPnl(1), std::nullopt, std::nullopt);
        const int narrow = pnlNeed();
        table.setData(rowsWithPnl(-123456.78), std::nullopt, std::nullopt);
        // Comparing the growth rather than the width itself leaves out whatever padding the column
        // adds around its text.
        QCOMPARE(pnlNeed() - narrow, bold.horizontalAdvance(QStringLiteral("$-123456.78")) -
                                         bold.horizontalAdvance(QStringLiteral("+$1.00")));
        // Back to the first list: a width remembered from the long amounts would keep the column
        // too wide.
        table.setData(rowsWithPnl(1), std::nullopt, std::nullopt);
        QCOMPARE(pnlNeed(), narrow);
    }

    // ---- CSV -------------------------------------------------------------------------------

    void exportsTheAcceptanceRows() {
        // Unlike the table, the export keeps the times as the server sent them and writes amounts
        // without a dollar sign or plus. Prices have three decimals for USDJPY and five for
        // EURUSD, net is 110.50 - 1.25 - 3.00 = 106.25, and the last row ends with a line feed
        // too.
        const QString expected = QStringLiteral(
            "id,symbol,side,lots,open_price,close_price,open_time,close_time,pnl,swap,commission,"
            "net\n7,USDJPY,SELL,0.50,151.234,150.900,2024-03-05T10:00:00Z,2024-03-05T14:07:09Z,"
            "110.50,-1.25,3.00,106.25\nA1,EURUSD,BUY,0.10,1.10000,1.10500,2024-03-04T09:00:00Z,"
            "2024-03-04T10:00:00Z,50.00,0.00,0.00,50.00\n");
        QCOMPARE(exportCsv(rowsFrom(tradeList(history_testing::acceptanceJson))), expected);
    }

    // The one field writer both history exports use, on the server's texts.
    void csvFields_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "EURUSD"
                               << "EURUSD";
        QTest::newRow("comma") << "A,B"
                               << "\"A,B\"";
        QTest::newRow("double quote") << "say \"hi\""
                                      << "\"say \"\"hi\"\"\"";
        // One quote is doubled and the field then gets its own pair around it, which makes four.
        QTest::newRow("lone double quote") << "\""
                                           << "\"\"\"\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        QTest::newRow("carriage return inside") << "a\rb"
                                                << "\"a\rb\"";
        QTest::newRow("CRLF inside") << "a\r\nb"
                                     << "\"a\r\nb\"";
        QTest::newRow("tab inside") << "a\tb"
                                    << "\"a\tb\"";
        // A text starting with =, +, - or @ gets an apostrophe in front, so that a spreadsheet
        // takes it as text and does not calculate it.
        QTest::newRow("formula") << "=1+1"
                                 << "'=1+1";
        QTest::newRow("plus") << "+33"
                              << "'+33";
        QTest::newRow("minus text") << "-2"
                                    << "'-2";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)";
        // The apostrophe goes in first and the quotes around the result, so it ends up inside
        // them; the tab is what calls for the quotes.
        QTest::newRow("leading tab") << "\t=1"
                                     << "\"'\t=1\"";
        QTest::newRow("leading carriage return") << "\r=1"
                                                 << "\"'\r=1\"";
        QTest::newRow("formula with comma") << "=HYPERLINK(\"x\",1)"
                                            << "\"'=HYPERLINK(\"\"x\"\",1)\"";
        // Only the first character decides, so an = further in changes nothing.
        QTest::newRow("formula sign inside") << "EUR=USD"
                                             << "EUR=USD";
        QTest::newRow("empty") << ""
                               << "";
    }
    void csvFields() {
        QFETCH(QString, value);
        QFETCH(QString, field);
        QCOMPARE(csv::textField(value), field);
    }

    // A hostile text as ticket, symbol, side and both times, between two plain rows: read back
    // strictly, every cell holds its own text, guarded, and the numbers keep their minus.
    void hostileTextsStayInTheirCells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        for (const csv_testing::Hostile& h : csv_testing::hostileTexts())
            QTest::newRow(h.name) << h.text << h.cell;
    }
    void hostileTextsStayInTheirCells() {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        const ClosedTradeRow plain = row("EURUSD", "2024-03-05T10:00:00Z", 1);
        ClosedTradeRow hostile = rowFrom(
            QJsonObject{{"id", text}, {"open_time", text}, {"close_time", text}, {"pnl", -2.5}});
        // Set after reading, because rowFrom would put the side in upper case and the cell would
        // no longer equal the expected text.
        hostile.symbol = hostile.side = text;
        const QString csv = exportCsv({plain, hostile, plain});
        const QString problem = csv_testing::hostileExportProblem(
            csv,
            "id,symbol,side,lots,open_price,close_price,open_time,close_time,pnl,swap,"
            "commission,net",
            cell, {0, 1, 2, 6, 7});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The figures the export writes itself keep their sign.
        const auto records = csv_testing::read(csv);
        // Record 0 is the header, so 1 is the plain row before the hostile one and 2 the hostile
        // row itself; cells 8 and 11 are pnl and net.
        QCOMPARE(records->at(1).at(1).text, QString("EURUSD"));
        QCOMPARE(records->at(2).at(8).text, QString("-2.50"));
        QCOMPARE(records->at(2).at(11).text, QString("-2.50"));
    }

    // One row with both kinds of cell: the text "=1+1" gets its apostrophe, while the number -2.00
    // keeps a bare minus. The absent close time is an empty field here, not the dash the table
    // shows.
    void exportQuotesAndDefusesWholeRows() {
        const ClosedTradeRow r = rowFrom(QJsonObject{{"id", "=1+1"},
                                                     {"symbol", "A,B"},
                                                     {"side", "BUY"},
                                                     {"pnl", -2},
                                                     {"open_time", "2024-03-05T10:00:00Z"}});
        const QStringList lines = exportCsv({r}).split('\n');
        // Header, row, and the empty piece that split leaves after the final line feed.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1], QString("'=1+1,\"A,B\",BUY,0.00,0.00000,0.00000,2024-03-05T10:00:00Z,,"
                                   "-2.00,0.00,0.00,-2.00"));
        QCOMPARE(lines[2], QString());
    }
};

BRENVOX_TEST_MAIN(TestClosedTrades)

} // namespace closed_trades_suite

#include "tst_closed_trades.moc"
