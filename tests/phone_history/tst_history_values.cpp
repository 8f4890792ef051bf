// The phone history tab's widget-free work: the time reader, normalisation, the periods and
// their bounds, the order, the figures, a card's texts and both clipboard exports.

#include "screens/history/history_values.h"
#include "support/strict_csv.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QtTest>

#include <ctime>

namespace history_values_suite {

using namespace history_tab;

namespace {

// Sets the zone that local times are read and shown in. Without tzset() the C library may go on
// using the zone it read before.
void setTimeZone(const char* tz) {
    qputenv("TZ", tz);
    tzset();
}

// Lets the tests write JSON with single quotes and no escapes. Each single quote is replaced, so a
// text can't contain an apostrophe, and JSON that does not parse gives an empty object.
QJsonObject J(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

// Fills a row directly, without normalise(), so no defaults or bounds are applied to the values. A
// test can therefore hand in figures just as it wants them.
Row row(const QString& id, const QString& symbol, const QString& side, double lots, double open,
        double close, double pnl, double swap, double comm, const QString& closeTime = {}) {
    Row r;
    r.id = id;
    r.symbol = symbol;
    r.side = side;
    r.lots = lots;
    r.openPrice = open;
    r.closePrice = close;
    r.pnl = pnl;
    r.swap = swap;
    r.comm = comm;
    r.closeTime = closeTime;
    // Only a time that reads sets closeMs. Otherwise the field keeps its initial value, whereas
    // normalise() falls back to now.
    if (const auto at = parseIsoTime(closeTime))
        r.closeMs = at->toMSecsSinceEpoch();
    return r;
}

// A time in the zone set at the moment of the call, so expected values have to be built after any
// change of zone.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

QStringList ids(const QList<Row>& rows) {
    QStringList out;
    for (const Row& r : rows)
        out << r.id;
    return out;
}

// A loss, a win of exactly 0 and a ticket of 11 characters.
QList<Row> statementFixture() {
    // Sums behind the statement: gross -12.5 + 0 + 30.5 = 18, swap -1.7, commission -3.7, net
    // 12.6. The 0 counts as a win, so the average win is 30.5 / 2 = 15.25 and the rate 2 of 3. The
    // best trade is the gross 30.5, not its net of 26.3. Symbols are listed from the highest
    // result down, and the long ticket pushes its line wider instead of being cut.
    return {row("1001", "EURUSD", "BUY", 0.1, 1.08512, 1.08712, -12.5, -0.5, -0.7),
            row("1002", "USDJPY", "SELL", 1, 151.234, 151.234, 0, 0, 0),
            row("12345678901", "XAUUSD", "BUY", 0.5, 2350.1, 2360.55, 30.5, -1.2, -3)};
}

// Written out by hand, column by column.
const char* const statementGolden =
    "═══════════════════════════════════\n"
    "  BRENVOX — TRADE STATEMENT\n"
    "═══════════════════════════════════\n"
    "Period: All Time\n"
    "Generated: 2024-06-17 09:05\n"
    "\n"
    "── SUMMARY ─────────────────────\n"
    "Net P&L:       $12.60\n"
    "Gross P&L:     $18.00\n"
    "Swap:          $-1.70\n"
    "Commission:    $-3.70\n"
    "\n"
    "Total Trades:  3\n"
    "Wins / Losses: 2 / 1\n"
    "Win Rate:      66.7%\n"
    "Avg Win:       $15.25\n"
    "Avg Loss:      $-12.50\n"
    "Best Trade:    $30.50\n"
    "Worst Trade:   $-12.50\n"
    "\n"
    "── BY SYMBOL ───────────────────\n"
    "XAUUSD       +$     30.50  (1 trades)\n"
    "USDJPY       +$      0.00  (1 trades)\n"
    "EURUSD       $    -12.50  (1 trades)\n"
    "\n"
    "── TRADE LOG ───────────────────\n"
    "Ticket   | Symbol     | Side | Lots  | Open       | Close      | P&L\n"
    "─────────┼────────────┼──────┼───────┼────────────┼────────────┼──────────\n"
    "1001     | EURUSD     | BUY  | 0.10  | 1.08512    | 1.08712    | $-12.50\n"
    "1002     | USDJPY     | SELL | 1.00  | 151.234    | 151.234    | +$0.00\n"
    "12345678901 | XAUUSD     | BUY  | 0.50  | 2350.10    | 2360.55    | +$30.50\n"
    "\n"
    "═══════════════════════════════════\n";

} // namespace

// Calls the functions behind the tab directly, with no widgets and with now passed in wherever it
// matters, so results do not depend on the wall clock. What they do depend on is the time zone,
// which the tests therefore pin.
class TestHistoryValues : public QObject {
    Q_OBJECT

private slots:
    // POSIX zone strings count westwards, so this is two hours ahead of UTC: 09:05 local is 07:05
    // UTC.
    void initTestCase() { setTimeZone("UTC-2"); }
    // Runs after failed tests too, so the daylight-saving zone set by the custom range test can't
    // leak into the tests that follow.
    void cleanup() { setTimeZone("UTC-2"); }

    // --- The time reader ----------------------------------------------------------------------

    void isoTimes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("utc"); // invalid: does not read
        const auto utc = [](int h, int mi, int s, int ms) {
            return QDateTime(QDate(2024, 3, 7), QTime(h, mi, s, ms), Qt::UTC);
        };
        // Local midnight of 7 March is 22:00 UTC on 6 March. QTime takes no negative hour, so -2
        // is written as 22 and the date moved back a day.
        QTest::newRow("date alone, local") << "2024-03-07" << utc(-2 + 24, 0, 0, 0).addDays(-1);
        QTest::newRow("T, minutes only, local") << "2024-03-07T09:05" << utc(7, 5, 0, 0);
        QTest::newRow("space, seconds, local") << "2024-03-07 09:05:30" << utc(7, 5, 30, 0);
        QTest::newRow("fraction, Z") << "2024-03-07T09:05:30.5Z" << utc(9, 5, 30, 500);
        // Digits past the milliseconds are dropped, so .123456 becomes 123 ms.
        QTest::newRow("microseconds, Z") << "2024-03-07T09:05:30.123456Z" << utc(9, 5, 30, 123);
        // An offset in the text overrides the local zone: 09:05 at +05:30 is 03:35 UTC, and at
        // -0100 in the next row it is 10:05 UTC.
        QTest::newRow("offset with colon") << "2024-03-07T09:05:00+05:30" << utc(3, 35, 0, 0);
        QTest::newRow("offset without colon") << "2024-03-07T09:05:00-0100" << utc(10, 5, 0, 0);
        QTest::newRow("hours-only offset") << "2024-03-07 09:05+01" << utc(8, 5, 0, 0);
        QTest::newRow("no date") << "yesterday" << QDateTime();
        // Out-of-range parts make the whole text unreadable. 30 February is not rolled over to 1
        // March.
        QTest::newRow("impossible day") << "2024-02-30T10:00:00Z" << QDateTime();
        QTest::newRow("impossible hour") << "2024-03-07T25:00:00Z" << QDateTime();
        QTest::newRow("trailing text") << "2024-03-07T09:05:00Zabc" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void isoTimes() {
        QFETCH(QString, text);
        QFETCH(QDateTime, utc);
        const std::optional<QDateTime> at = parseIsoTime(text);
        QCOMPARE(at.has_value(), utc.isValid());
        // Compares the instants as milliseconds, so it does not matter whether the parsed value is
        // held as local time, UTC or an offset.
        if (at)
            QCOMPARE(at->toMSecsSinceEpoch(), utc.toMSecsSinceEpoch());
        // A date far from those in the table, so a result that fell back to now can't be mistaken
        // for a parsed one.
        const QDateTime now = local(2030, 1, 1, 0, 0);
        QCOMPARE(parseDate(text, now), at.value_or(now));
    }

    // --- Normalisation -------------------------------------------------------------------------

    void normaliseReadsLeniently() {
        const QDateTime now = local(2024, 6, 17, 9, 5, 7, 250);
        // Mixes numbers and numbers sent as text, which must read alike. The id becomes text, the
        // side is put in upper case, and a time is kept as it was sent instead of being
        // reformatted.
        const Row full =
            normalise(J("{'id':42,'symbol':'EURUSD','side':'sell','volume_lots':'0.25',"
                        "'open_price':1.1,'close_price':'1.2','open_time':'2024-06-01',"
                        "'close_time':'2024-06-02T10:00:00Z','pnl':'-3.5','swap':-1,"
                        "'commission':'x','profit':99}"),
                      now);
        QCOMPARE(full.id, "42");
        QCOMPARE(full.side, "SELL");
        QCOMPARE(full.lots, 0.25);
        QCOMPARE(full.closePrice, 1.2);
        QCOMPARE(full.openTime, "2024-06-01");
        QCOMPARE(full.pnl, -3.5); // never "profit"
        QCOMPARE(full.swap, -1.0);
        QVERIFY(!full.comm); // sent but unreadable: unknown, not 0
        // The text of the time stays as sent, and beside it the instant is kept in milliseconds,
        // which is what a missing or unreadable time replaces with now further down.
        QCOMPARE(full.closeMs,
                 QDateTime(QDate(2024, 6, 2), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());

        // Even an empty record gives a usable row. The missing id becomes the text "null", and the
        // missing close time is written as now in local time, with milliseconds and without an
        // offset.
        const Row bare = normalise(QJsonObject(), now);
        QCOMPARE(bare.id, "null");
        QCOMPARE(bare.symbol, "UNKNOWN");
        QCOMPARE(bare.side, "BUY");
        QCOMPARE(bare.openTime, "");
        QCOMPARE(bare.closeTime, "2024-06-17T09:05:07.250");
        QCOMPARE(bare.closeMs, now.toMSecsSinceEpoch());
        QCOMPARE(bare.swap, 0.0); // costs left out were not charged
        QCOMPARE(bare.comm, 0.0);
        // A missing result stays unknown, unlike missing costs, which are 0. The net needs the
        // result, so it is unknown as well.
        QVERIFY(!bare.pnl);
        QVERIFY(!bare.net());

        // A time that does not read filters and sorts as now, and is kept as sent.
        const Row odd = normalise(J("{'close_time':'soon'}"), now);
        QCOMPARE(odd.closeTime, "soon");
        QCOMPARE(odd.closeMs, now.toMSecsSinceEpoch());
    }

    // --- Periods -------------------------------------------------------------------------------

    void todayKeepsTheLastSecondBeforeMidnight() {
        // Now is 30 s past midnight. The lower bound lies one second before midnight, so
        // 23:59:59.5 of the day before still counts as today and 23:59:58 does not.
        const QDateTime now = local(2024, 6, 17, 0, 0, 30);
        const QList<Row> rows = {row("in", "A", "BUY", 0, 0, 0, 0, 0, 0, "2024-06-16T23:59:59.5"),
                                 row("out", "A", "BUY", 0, 0, 0, 0, 0, 0, "2024-06-16T23:59:58"),
                                 row("now", "A", "BUY", 0, 0, 0, 0, 0, 0, "2024-06-17T00:00:30")};
        QCOMPARE(ids(filterRows(rows, periodBounds(periodToday, std::nullopt, now))),
                 QStringList({"in", "now"}));
        QCOMPARE(ids(filterRows(rows, periodBounds(periodAll, std::nullopt, now))).size(), 3);
    }

    void presetsCountWholeDaySpans() {
        const QDateTime now = local(2024, 6, 17, 15, 0);
        const QDateTime today = local(2024, 6, 17, 0, 0);
        for (const auto& [index, days] :
             {std::pair{periodWeek, 7}, std::pair{periodMonth, 30}, std::pair{periodQuarter, 90}}) {
            const auto bounds = periodBounds(index, std::nullopt, now);
            QVERIFY(bounds);
            // Counted back from local midnight and one second more. For the week that is 17 June
            // less 7 days, so 10 June 00:00, less a second: 9 June 23:59:59.
            QCOMPARE(bounds->after, today.addSecs(-qint64(days) * 86400 - 1));
            // The upper bound is a full day after now, 18 June 15:00 here, so a trade stamped
            // slightly ahead of the local clock is not lost.
            QCOMPARE(bounds->before, now.addSecs(86400));
        }
        QVERIFY(!periodBounds(periodCustom, std::nullopt, now)); // no range picked yet
    }

    void customRangeEndsAtTheNextLocalMidnight() {
        // Both picked days belong to the range in full: midnight at the start of 3 May is kept, as
        // is 23:59 on 17 June, while midnight on 18 June is already out.
        const DayRange mayJune{QDate(2024, 5, 3), QDate(2024, 6, 17)};
        const QList<Row> rows = {
            row("first", "A", "BUY", 0, 0, 0, 0, 0, 0, "2024-05-03T00:00:00"),
            row("last", "A", "BUY", 0, 0, 0, 0, 0, 0, "2024-06-17T23:59:00"),
            row("after", "A", "BUY", 0, 0, 0, 0, 0, 0, "2024-06-18T00:00:00"),
            row("before", "A", "BUY", 0, 0, 0, 0, 0, 0, "2024-05-02T23:59:58")};
        const QDateTime now = local(2024, 7, 1, 12, 0);
        QCOMPARE(ids(filterRows(rows, periodBounds(periodCustom, mayJune, now))),
                 QStringList({"first", "last"}));
        // Day before month, without leading zeros. The chip leaves the year out for want of need
        // within its short text, and the statement writes it for both days.
        QCOMPARE(customChipText(mayJune), "3/5 - 17/6");
        QCOMPARE(statementPeriod(periodCustom, mayJune), "3/5/2024 - 17/6/2024");
        QCOMPARE(statementPeriod(periodCustom, std::nullopt), "Custom");
        QCOMPARE(statementPeriod(periodAll, std::nullopt), "All Time");
        QCOMPARE(statementPeriod(periodWeek, std::nullopt), "1W");

        // Days of 25 and 23 hours: the range's last day is a calendar day.
        setTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
        const QList<Row> dst = {
            row("late autumn", "A", "BUY", 0, 0, 0, 0, 0, 0, "2024-10-27T23:30:00"),
            row("next spring day", "A", "BUY", 0, 0, 0, 0, 0, 0, "2024-04-01T00:30:00")};
        // 27 October lasts 25 hours. Adding 24 hours to its midnight would end the range at 23:00
        // and lose the trade of 23:30.
        QCOMPARE(ids(filterRows(dst, periodBounds(periodCustom,
                                                  DayRange{QDate(2024, 10, 1), QDate(2024, 10, 27)},
                                                  now))),
                 QStringList({"late autumn"}));
        // 31 March lasts 23 hours. Adding 24 hours to its midnight would end the range at 01:00 on
        // 1 April and let in the trade of 00:30.
        QCOMPARE(ids(filterRows(dst, periodBounds(periodCustom,
                                                  DayRange{QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                                  now))),
                 QStringList());
    }

    // --- Order and figures ---------------------------------------------------------------------

    void sorting() {
        // Time, result and symbol each put these rows in a different order, so sorting by the
        // wrong key can't pass by chance. The same list is sorted again each time, starting from
        // the last order.
        QList<Row> rows = {row("a", "eurusd", "BUY", 0, 0, 0, 5, 0, 0, "2024-06-02T10:00:00Z"),
                           row("b", "EURUSD", "BUY", 0, 0, 0, -7, 0, 0, "2024-06-03T10:00:00Z"),
                           row("c", "GBPUSD", "BUY", 0, 0, 0, 12, 0, 0, "2024-06-01T10:00:00Z")};
        sortRows(rows, "time", false);
        QCOMPARE(ids(rows), QStringList({"b", "a", "c"}));
        sortRows(rows, "pnl", false);
        QCOMPARE(ids(rows), QStringList({"c", "a", "b"}));
        sortRows(rows, "pnl", true);
        QCOMPARE(ids(rows), QStringList({"b", "a", "c"}));
        sortRows(rows, "symbol", true); // by character code: upper case first
        QCOMPARE(ids(rows), QStringList({"b", "c", "a"}));
    }

    void statistics_data() {
        QTest::addColumn<QList<double>>("gross");
        QTest::addColumn<int>("wins");
        QTest::addColumn<double>("winRate");
        QTest::newRow("none") << QList<double>() << 0 << 0.0;
        // The trade at 0 is a win, so 0, 1 and 2 make three wins and the rate is 300 / 7.
        QTest::newRow("3 of 7, one at 0")
            << QList<double>{0, 1, 2, -1, -2, -3, -4} << 3 << 300.0 / 7;
        QTest::newRow("half") << QList<double>{-1, 1} << 1 << 50.0;
    }
    void statistics() {
        QFETCH(QList<double>, gross);
        QFETCH(int, wins);
        QFETCH(double, winRate);
        QList<Row> rows;
        for (double g : gross)
            rows << row("x", "A", "BUY", 0, 0, 0, g, -0.5, -1);
        const Stats stats = computeStats(rows);
        QCOMPARE(stats.count, int(gross.size()));
        QCOMPARE(stats.wins, wins);
        QCOMPARE(stats.losses, int(gross.size()) - wins);
        QCOMPARE(stats.winRate, winRate);
        // Totals can be unknown, so both are checked before they are read. An empty list has known
        // totals of 0.
        QVERIFY(stats.net && stats.gross);
        // For the seven trades the gross is -7 and the costs are 10.5, so the net is -17.5.
        QCOMPARE(*stats.net, *stats.gross - 1.5 * gross.size());
    }

    void moneyAndPercentTexts() {
        // This form marks zero and gains with a plus and puts the minus after the dollar sign.
        // plainMoney() differs in leaving out the plus.
        QCOMPARE(moneyText(12.5), "+$12.50");
        QCOMPARE(moneyText(0), "+$0.00");
        QCOMPARE(moneyText(-3.2), "$-3.20");
        QCOMPARE(plainMoney(0.4), "$0.40");
        QCOMPARE(fixed(300.0 / 7, 0), "43");
        QCOMPARE(fixed(300.0 / 7, 1), "42.9");
    }

    // --- A card's texts ------------------------------------------------------------------------

    void priceDecimals_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("decimals");
        // The letter case of the symbol does not matter, and a symbol that matches no rule, such
        // as SOLUSD, gets 5. XAUJPY matches two rules and takes the 3 of JPY, so that check has to
        // win over the one for XAU.
        for (const auto& [symbol, decimals] :
             std::initializer_list<std::pair<const char*, int>>{{"USDJPY", 3},
                                                                {"xauusd", 2},
                                                                {"XAGUSD", 3},
                                                                {"BTCUSD", 2},
                                                                {"ETHUSD", 2},
                                                                {"US500", 2},
                                                                {"NAS100", 2},
                                                                {"DE30", 2},
                                                                {"USOIL", 3},
                                                                {"XNGUSD", 3},
                                                                {"EURUSD", 5},
                                                                {"SOLUSD", 5},
                                                                {"XAUJPY", 3}})
            QTest::newRow(symbol) << QString(symbol) << decimals;
    }
    void priceDecimals() {
        QFETCH(QString, symbol);
        QFETCH(int, decimals);
        // The slot has the same name as the function and hides it inside the class, hence the
        // qualified call.
        QCOMPARE(history_tab::priceDecimals(symbol), decimals);
    }

    void cardTexts_data() {
        QTest::addColumn<double>("swap");
        QTest::addColumn<double>("comm");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QStringList>("chips"); // label=value:tone
        // Net is 5 - 1 - 7 = -3. The gross chip keeps its own positive tone, and each cost that is
        // not zero gets a chip.
        QTest::newRow("costs") << -1.0 << -7.0 << "$-3.00"
                               << QStringList{"Open=—:s", "Gross=+$5.00:p", "Swap=$-1.00:n",
                                              "Comm=$-7.00:n", "Ticket=#77:s"};
        // The credit raises the net to 5.40, yet its chip has the negative tone and no plus sign.
        // The commission of 0 gets no chip.
        QTest::newRow("a swap credit still reads as a cost")
            << 0.4 << 0.0 << "+$5.40"
            << QStringList{"Open=—:s", "Gross=+$5.00:p", "Swap=$0.40:n", "Ticket=#77:s"};
        QTest::newRow("no costs") << 0.0 << 0.0 << "+$5.00"
                                  << QStringList{"Open=—:s", "Gross=+$5.00:p", "Ticket=#77:s"};
    }
    void cardTexts() {
        QFETCH(double, swap);
        QFETCH(double, comm);
        QFETCH(QString, net);
        QFETCH(QStringList, chips);
        // The open time is left unset, which is why each expected list starts with a dash for
        // Open. The prices test both rounding and padding to three decimals: 151.2344 becomes
        // 151.234 and 150.9 becomes 150.900.
        const Row r = row("77", "USDJPY", "SELL", 0.1, 151.2344, 150.9, 5, swap, comm,
                          "2024-03-07T09:05:00Z");
        // The label of the swap chip is passed in by the caller and not fixed in the function.
        const CardTexts t = history_tab::cardTexts(r, "Swap");
        QCOMPARE(t.net, net);
        QCOMPARE(t.netTone, toneOf(5 + swap + comm));
        QCOMPARE(t.lots, "0.10 lot");
        QCOMPARE(t.open, "151.234");
        QCOMPARE(t.close, "150.900");
        QCOMPARE(t.closeTime, "03/07 11:05");
        QStringList shown;
        // Folds each chip into one string, so a single comparison covers labels, values, tones,
        // order and the absence of further chips.
        for (const Chip& chip : t.chips)
            shown << chip.label + "=" + chip.value + ":" +
                         (chip.tone == Tone::positive   ? "p"
                          : chip.tone == Tone::negative ? "n"
                                                        : "s");
        QCOMPARE(shown, chips);
    }

    void timeDisplay() {
        // A time with an offset is moved to the local zone, 09:05 UTC to 11:05, while one without
        // is taken as local and keeps its hour.
        QCOMPARE(formatTime("2024-03-07T09:05:00Z"), "03/07 11:05");
        QCOMPARE(formatTime("2024-03-07 09:05"), "03/07 09:05");
        QCOMPARE(formatTime(""), "—");
        // Text that does not read as a time is shown as it came, so the user still sees what was
        // sent.
        QCOMPARE(formatTime("not a date"), "not a date");
    }

    // --- Exports -------------------------------------------------------------------------------

    void csvOfTheExampleTrade() {
        Row r = row("501", "EURUSD", "BUY", 0.1, 1.08512, 1.08712, 20, -0.5, -0.7);
        // The export writes both times as they were sent, with no change to local time. The net
        // column is worked out: 20 - 0.5 - 0.7 = 18.80.
        r.openTime = "2024-06-17T08:00:00Z";
        r.closeTime = "2024-06-17T09:00:00Z";
        QCOMPARE(csvText({r}),
                 "Ticket,Symbol,Side,Lots,Open Price,Close Price,Open Time,Close Time,Gross P&L,"
                 "Swap,Commission,Net P&L\n"
                 "501,EURUSD,BUY,0.10,1.08512,1.08712,2024-06-17T08:00:00Z,2024-06-17T09:00:00Z,"
                 "20.00,-0.50,-0.70,18.80\n");
        // Without trades the header is still written, with its line feed.
        QCOMPARE(csvText({}), "Ticket,Symbol,Side,Lots,Open Price,Close Price,Open Time,"
                              "Close Time,Gross P&L,Swap,Commission,Net P&L\n");
    }

    void csvKeepsServerTextInItsCell() {
        Row r = row("=1+1", "EUR,USD", "SE\"LL", 1, 1, 1, -1, 0, 0);
        r.openTime = "@now";
        r.closeTime = "line\nbreak";
        // Text that starts with =, +, - or @ gets an apostrophe in front, so that a spreadsheet
        // reads it as text and not as a formula. Commas, quotes and line breaks put the cell in
        // quotes, with inner quotes doubled. The header is cut off by section(), and the break
        // inside the cell stays.
        QCOMPARE(csvText({r}).section('\n', 1),
                 "'=1+1,\"EUR,USD\",\"SE\"\"LL\",1.00,1.00000,1.00000,'@now,\"line\nbreak\","
                 "-1.00,0.00,0.00,-1.00\n");
        r = row("-7", "+X", "BUY", 1, 1, 1, 0, 0, 0);
        // The first 8 characters are exactly the first two cells with their commas. A ticket of -7
        // is text and gets the apostrophe, unlike the negative amounts in the number columns.
        QCOMPARE(csvText({r}).section('\n', 1, 1).left(8), "'-7,'+X,");
    }

    // A hostile text as ticket, symbol, side and both times, between two plain rows: read back
    // strictly, every cell holds its own text, guarded, and the numbers keep their minus.
    void csvHostileTextsStayInTheirCells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        for (const csv_testing::Hostile& h : csv_testing::hostileTexts())
            QTest::newRow(h.name) << h.text << h.cell;
    }
    void csvHostileTextsStayInTheirCells() {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        // The same plain row stands before and after the hostile one, so a text that ran out of
        // its cell would upset the record that follows it.
        const Row plain = row("501", "EURUSD", "BUY", 0.1, 1.08512, 1.08712, 20, -0.5, -0.7,
                              "2024-06-17T09:00:00Z");
        Row hostile = row(text, text, text, 1, 1, 1, -2.5, 0, 0, text);
        hostile.openTime = text;
        const QString csv = csvText({plain, hostile, plain});
        // Columns 0, 1, 2, 6 and 7 are the ticket, symbol, side, open time and close time: the
        // ones that hold text from the server and so must equal the expected cell.
        const QString problem = csv_testing::hostileExportProblem(
            csv,
            "Ticket,Symbol,Side,Lots,Open Price,Close Price,Open Time,Close Time,Gross P&L,Swap,"
            "Commission,Net P&L",
            cell, {0, 1, 2, 6, 7});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The figures the export writes itself keep their sign.
        const auto records = csv_testing::read(csv);
        // Record 0 is the header, so 1 is the first plain row and 2 the hostile one. Column 8 is
        // the gross result and column 9 the swap.
        QCOMPARE(records->at(1).at(1).text, QString("EURUSD"));
        QCOMPARE(records->at(2).at(8).text, QString("-2.50"));
        QCOMPARE(records->at(1).at(9).text, QString("-0.50"));
    }

    void statementMatchesTheGolden() {
        // The time has 59 seconds, but the statement says 09:05: seconds are cut off and do not
        // round the minute up.
        const QString text =
            statementText(statementFixture(), "All Time", local(2024, 6, 17, 9, 5, 59));
        QCOMPARE(text, QString::fromUtf8(statementGolden));
        const QStringList lines = text.split('\n');
        QCOMPARE(lines.at(6).size(), 32);
        QCOMPARE(lines.at(27).size(), 74);
    }

    void statementOfOnlyLossesOrOnlyWins() {
        const QString losses = statementText(
            {row("1", "A", "BUY", 1, 1, 1, -3, 0, 0), row("2", "B", "BUY", 1, 1, 1, -5, 0, 0)},
            "1W", local(2024, 6, 17, 9, 5));
        // The best trade never falls below 0 here: with results of -3 and -5 it reads 0 and not
        // -3. The last case below shows the same for the worst trade when there are only wins.
        QVERIFY(losses.contains("\nBest Trade:    $0.00\n"));
        QVERIFY(losses.contains("\nWorst Trade:   $-5.00\n"));
        QVERIFY(losses.contains("\nAvg Win:       $0.00\n"));
        QVERIFY(losses.contains("\nB            $     -5.00  (1 trades)\n"));
        const QString wins =
            statementText({row("1", "A", "BUY", 1, 1, 1, 4, 0, 0)}, "1W", local(2024, 6, 17, 9, 5));
        QVERIFY(wins.contains("\nAvg Loss:      $0.00\n"));
        QVERIFY(wins.contains("\nWorst Trade:   $0.00\n"));
        QVERIFY(wins.contains("\nWin Rate:      100.0%\n"));
    }

    // A closed trade's figure beyond its kind's bound shows "—" on its card, the exports leave
    // it out, and the totals are those of the good figures.
    void absurdFigures_data() {
        QTest::addColumn<QString>("record"); // beside a good trade: +10 gross, -1 swap, -0.5 comm
        QTest::addColumn<QString>("lots");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("swap");
        QTest::addColumn<int>("wins");
        // The result is out of bounds, so the card has no net and the trade is no win. Its swap is
        // still good and counts: -1 - 2 = -3.
        QTest::newRow("pnl 1e308") << "{'pnl':1e308,'swap':-2,'volume_lots':0.1,'open_price':1.1}"
                                   << "0.10 lot"
                                   << "1.10000"
                                   << "—"
                                   << "+$10.00"
                                   << "$-3.00" << 1;
        // Only the lots and the price are lost. The result of -4 is kept, so the net shows and the
        // gross is 10 - 4 = 6.
        QTest::newRow("volume and price 1e14") << "{'pnl':-4,'volume_lots':1e14,'open_price':1e14}"
                                               << "— lot"
                                               << "—"
                                               << "$-4.00"
                                               << "+$6.00"
                                               << "$-1.00" << 1;
        QTest::newRow("NaN as text") << "{'pnl':'NaN','swap':'NaN','volume_lots':'NaN'}"
                                     << "— lot"
                                     << "—"
                                     << "—"
                                     << "+$10.00"
                                     << "$-1.00" << 1;
        // An unreadable swap makes this card's net unknown, but its result of 3 still adds to the
        // gross, 13, and counts as a second win.
        QTest::newRow("swap 1e300") << "{'pnl':3,'swap':1e300,'volume_lots':0.2,'open_price':2}"
                                    << "0.20 lot"
                                    << "2.00000"
                                    << "—"
                                    << "+$13.00"
                                    << "$-1.00" << 2;
    }
    void absurdFigures() {
        QFETCH(QString, record);
        const QDateTime now = local(2024, 6, 17, 9, 0);
        const QJsonArray records{
            J("{'id':1,'symbol':'EURUSD','pnl':10,'swap':-1,'commission':-0.5,"
              "'volume_lots':0.1,'open_price':1.1,'close_price':1.2}"),
            QJsonDocument::fromJson(record.toUtf8().replace('\'', '"')).object()};
        const QList<Row> rows = normaliseAll(records, now);
        // Row 1 is the record under test, and row 0 the good trade that keeps the totals from
        // being empty.
        const CardTexts t = history_tab::cardTexts(rows[1], "Swap");
        QTEST(t.lots, "lots");
        QTEST(t.open, "open");
        QTEST(t.net, "net");
        const Stats stats = computeStats(rows);
        QTEST(moneyText(stats.gross), "gross");
        QTEST(plainMoney(stats.swap), "swap");
        QTEST(stats.wins, "wins");
        // The total net is the sum of the three totals, not of the rows' nets. In the swap 1e300
        // case it is 13 - 1 - 0.5 = 11.5, although that row has no net of its own.
        QCOMPARE(*stats.net, *stats.gross + *stats.swap + *stats.comm);
        // An exponent in the text would mean that a huge figure had reached the export.
        QVERIFY(!csvText(rows).contains("e+"));
        QVERIFY(!statementText(rows, "All Time", now).contains("e+"));
        QVERIFY(!csvText(rows).contains("nan", Qt::CaseInsensitive));
    }

    // Totals that leave the money bound are unknown, not a figure nobody could hold.
    void totalBeyondTheBoundIsUnknown() {
        // Each result is accepted alone, but their sum of 1.8e12 is past the bound. So the check
        // has to be made on the totals as well as on the single figures.
        const QList<Row> rows{row("1", "EURUSD", "BUY", 1, 1, 1, 9e11, 0, 0),
                              row("2", "EURUSD", "BUY", 1, 1, 1, 9e11, 0, 0)};
        const Stats stats = computeStats(rows);
        QCOMPARE(moneyText(stats.gross), QString("—"));
        QCOMPARE(moneyText(stats.net), QString("—"));
        // The count of wins does not depend on the totals and stays known.
        QCOMPARE(stats.wins, 2);
        QVERIFY(statementText(rows, "All Time", local(2024, 6, 17, 9, 0))
                    .contains(QStringLiteral("Net P&L:       —")));
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestHistoryValues)

} // namespace history_values_suite

#include "tst_history_values.moc"
