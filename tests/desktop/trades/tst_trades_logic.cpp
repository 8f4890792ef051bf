// The trades table's logic without widgets: the guard against empty answers, the account
// figures of the summary strip, the texts of the grids, the groups and report of the close-all
// chooser and the checks of the edit dialogs.

#include "app/app_theme.h"
#include "screens/desktop/trades/trades_table_state.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <QtTest>

namespace trades_logic_suite {

using namespace trades_table;

namespace {

// Each apostrophe becomes a double quote, so the test data can be written without escapes but
// cannot contain an apostrophe within a text. Malformed JSON, or an array, gives an empty object
// and no error.
QJsonObject obj(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}
// The counterpart of obj() for lists: an object or malformed JSON comes back as an empty array,
// which looks the same as "[]".
QJsonArray arr(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).array();
}

// Keeps an absent value apart from a 0, which matters for the levels: "none" is left out of a
// request while 0 is sent. QString::number() drops trailing zeros, so 1.0 reads "1".
QString opt(const std::optional<double>& v) {
    return v ? QString::number(*v) : QStringLiteral("none");
}

// Joins the strip into one text, so a single comparison covers the number, the order, the labels
// and the values of the cells. Tones and bold type are not in it and are checked separately.
QString cellsText(const QList<SummaryCell>& cells) {
    QStringList parts;
    for (const SummaryCell& c : cells)
        parts << c.label + '=' + c.value;
    return parts.join(QStringLiteral("; "));
}

// Takes each amount as dollars already, so the expected margins can be worked out by hand without
// any quotes.
std::optional<double> sameDollars(double amount, const QString&, const QuoteMap&) {
    return amount;
}
// Plays the case in which no conversion to dollars is known; marginWithoutARate() uses it.
std::optional<double> noRate(double, const QString&, const QuoteMap&) {
    return std::nullopt;
}

} // namespace

// Each test calls the functions of trades_table directly with small JSON texts. Where a slot has
// the same name as the function it tests, as with shortDate or closeReport, the call needs the
// trades_table:: prefix, because inside the class the slot hides the function.
class TestTradesLogic : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::instance().apply(AppTheme::darkTheme()); }

    // --- Polling -----------------------------------------------------------------------------

    void emptyAnswerGuard_data() {
        QTest::addColumn<QString>("answers"); // 3 = three rows, 1 = one row, - = empty, a = as-is
        // One digit for each answer: the number of rows in the list after that answer was handled.
        QTest::addColumn<QString>("shown");
        QTest::newRow("four empty answers keep the rows") << "3----"
                                                          << "33333";
        // The first four empty answers leave the three rows in place and the fifth is admitted, so
        // the digits end in 0.
        QTest::newRow("the fifth empties the list") << "3-----"
                                                    << "333330";
        // After three empty answers the single row is admitted and the count goes back to zero.
        // Were it to run on, the second empty answer after that row would be the fifth and would
        // empty the list.
        QTest::newRow("a list in between restarts the count") << "3---1----"
                                                              << "333311111";
        QTest::newRow("empty over empty at once") << "--3"
                                                  << "003";
        // The answer marked a is just as empty as the others, but it passes at once because the
        // caller vouches for it.
        QTest::newRow("after the pane's own close the empty answer is real") << "3a"
                                                                             << "30";
        QTest::newRow("after the as-is answer the count starts again") << "3a3----"
                                                                       << "3033333";
    }
    void emptyAnswerGuard() {
        QFETCH(QString, answers);
        QFETCH(QString, shown);
        // One guard lives through the whole row because it counts the empty answers from call to
        // call. A new guard for each answer would never reach the fifth.
        EmptyAnswerGuard guard;
        QJsonArray list;
        QString got;
        for (const QChar c : answers) {
            // Stays empty for both - and a; those two differ only in the flag given to admit().
            QJsonArray answer;
            if (c == '3')
                answer = arr("[{'id':1},{'id':2},{'id':3}]");
            else if (c == '1')
                answer = arr("[{'id':9}]");
            // The list changes only when the guard agrees, so it stands for what the user sees and
            // is what the next answer is judged against.
            if (guard.admit(list, answer, c == 'a'))
                list = answer;
            got += QString::number(list.size());
        }
        QCOMPARE(got, shown);
    }

    void accountToSelect_data() {
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<qint64>("selected");
        // The wallet holds the most but is passed over. Of the other two, the demo account's 5000
        // beats the 100, which arrives as text and still counts as a number.
        QTest::newRow("highest balance, demo included")
            << "[{'id':1,'type':'wallet','balance':90000},{'id':2,'balance':'100'},"
               "{'id':3,'type':'demo','balance':5000}]"
            << qint64(3);
        QTest::newRow("archived left out")
            << "[{'id':2,'balance':100},{'id':3,'balance':500,'archived':true}]" << qint64(2);
        // The first of two equal accounts wins, so a later one must have strictly more to replace
        // it. The id given as text comes back as the number 7.
        QTest::newRow("equal balances keep the answer's order")
            << "[{'id':'7','balance':100},{'id':8,'balance':100}]" << qint64(7);
        // An answer that holds nothing to select gives 0, the same as an empty one.
        QTest::newRow("only wallets") << "[{'id':1,'type':'wallet','balance':1}]" << qint64(0);
        QTest::newRow("none") << "[]" << qint64(0);
    }
    void accountToSelect() {
        QFETCH(QString, accounts);
        QFETCH(qint64, selected);
        QCOMPARE(trades_table::accountToSelect(arr(accounts.toUtf8().constData())), selected);
    }

    // --- Summary strip -------------------------------------------------------------------------

    void summaryStrip_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("trades");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("levelTone"); // the margin level's colour
        // One lot of EURUSD at 1.2 with leverage 100: a margin of 1200.
        QTest::newRow("leverage 0: no margin, level ∞")
            << "{'balance':1000,'leverage':0}"
            << "[{'symbol':'EURUSD','volume_lots':1,'open_price':1.2,'profit':5}]"
            << "Balance=$1000.00; Equity=$1005.00; Margin=$0.00; Free Margin=$1005.00; "
               "Margin Level=∞"
            << "secondary";
        // 1800 of equity over 1200 of margin is 150%, and the bound itself still belongs to the
        // warning side.
        QTest::newRow("a level of exactly 150 is a warning")
            << "{'balance':1800,'leverage':100}"
            << "[{'symbol':'EURUSD','volume_lots':1,'open_price':1.2}]"
            << "Balance=$1800.00; Equity=$1800.00; Margin=$1200.00; Free Margin=$600.00; "
               "Margin Level=150%"
            << "negative";
        // 1801 / 1200 is about 150.08%, which is written as 150% just like the row before. The
        // tone differs, so it must come from the unrounded level. Balance and leverage given as
        // text are read as numbers.
        QTest::newRow("above 150 is healthy")
            << "{'balance':'1801','leverage':'100'}"
            << "[{'symbol':'EURUSD','volume_lots':1,'open_price':1.2}]"
            << "Balance=$1801.00; Equity=$1801.00; Margin=$1200.00; Free Margin=$601.00; "
               "Margin Level=150%"
            << "positive";
        // The profit of 10 is used up by the four charges 1 + 2 + 3 + 4, so equity is only the
        // balance of 100 plus the credit of 50. The margin is 0.01 × 100000 × 1 / 100 = 10, and
        // 150 / 10 gives 1500%.
        QTest::newRow("credit shows, swaps and commissions under both names")
            << "{'balance':100,'credit':50,'leverage':100}"
            << "[{'symbol':'EURUSD','volume_lots':0.01,'open_price':1,'swap':-1,'swaps':-2,"
               "'commission':-3,'comm':-4,'profit':10}]"
            << "Balance=$100.00; Equity=$150.00; Margin=$10.00; Free Margin=$140.00; "
               "Margin Level=1500%; Credit=$50.00"
            << "positive";
        // The margin is summed per symbol: each symbol's positions with its own contract size.
        QTest::newRow("positions of several symbols, in any order")
            << "{'balance':10000,'leverage':100}"
            << "[{'symbol':'EURUSD','volume_lots':1,'open_price':1.1},"
               "{'symbol':'XAUUSD','volume_lots':1,'open_price':2000},"
               "{'symbol':'EURUSD','volume_lots':0.5,'open_price':1.2},"
               "{'symbol':'EURUSD','volume_lots':'x','open_price':1.3}]"
            << "Balance=$10000.00; Equity=$10000.00; Margin=$3700.00; Free Margin=$6300.00; "
               "Margin Level=270%"
            << "positive";
        // The level keeps its sign: -600 / 1200 is -50%. The free margin is -600 - 1200 = -1800,
        // and the minus is written after the dollar sign.
        QTest::newRow("no equity behind a margin: the level and its sign")
            << "{'balance':-600,'leverage':100}"
            << "[{'symbol':'EURUSD','volume_lots':1,'open_price':1.2}]"
            << "Balance=$-600.00; Equity=$-600.00; Margin=$1200.00; Free Margin=$-1800.00; "
               "Margin Level=-50%"
            << "negative";
    }
    void summaryStrip() {
        QFETCH(QString, account);
        QFETCH(QString, trades);
        QFETCH(QString, cells);
        QFETCH(QString, levelTone);
        // The temporary made by toUtf8() lives until the end of the full statement, so the pointer
        // stays valid while arr() reads it. Storing that pointer for a later line would leave it
        // dangling.
        const QJsonArray list = arr(trades.toUtf8().constData());
        // In the row with several symbols, EURUSD gives 1100 + 600 and XAUUSD 1 × 100 × 2000 / 100
        // = 2000, so the margin is 3700 and 10000 / 3700 reads 270%. The position whose volume is
        // not a number adds nothing.
        const auto figures = accountFigures(obj(account.toUtf8().constData()), list,
                                            sumProfit(list), {}, &sameDollars);
        const QList<SummaryCell> shown = summaryCells(figures);
        QCOMPARE(cellsText(shown), cells);
        const Tone expected = levelTone == "secondary"  ? Tone::secondary
                              : levelTone == "negative" ? Tone::negative
                                                        : Tone::positive;
        // The cells have fixed places: the equity is 1, the free margin 3 and the level 4. Credit
        // comes last, at 5, and only when there is one, hence the size check below.
        QCOMPARE(shown[4].tone, expected);
        QVERIFY(shown[1].bold);
        if (shown.size() > 5)
            QCOMPARE(shown[5].tone, Tone::gold);
        // Reading freeMargin without a check relies on sameDollars() always giving an amount. A
        // free margin of exactly 0 still has the normal tone.
        QCOMPARE(shown[3].tone, *figures.freeMargin < 0 ? Tone::negative : Tone::primary);
    }

    // An unknown margin must not pass for 0, which would read as an account without margin and a
    // level of ∞. The dash therefore carries over to the free margin and the level, while balance
    // and equity need no conversion and stay.
    void marginWithoutARate() {
        const auto figures = accountFigures(
            obj("{'balance':1000,'leverage':100}"),
            arr("[{'symbol':'EURGBP','volume_lots':1,'open_price':0.85}]"), 0, {}, &noRate);
        QCOMPARE(cellsText(summaryCells(figures)),
                 QStringLiteral("Balance=$1000.00; Equity=$1000.00; Margin=—; Free Margin=—; "
                                "Margin Level=—"));
    }

    // --- Grid texts ----------------------------------------------------------------------------

    void texts() {
        QCOMPARE(signedMoney(0), QStringLiteral("+$0.00"));
        // Negative zero equals zero in a comparison but is normally printed with a minus, so it
        // gets a case of its own.
        QCOMPARE(signedMoney(-0.0), QStringLiteral("+$0.00"));
        QCOMPARE(signedMoney(12), QStringLiteral("+$12.00"));
        QCOMPARE(signedMoney(-3), QStringLiteral("$-3.00"));
        QCOMPARE(orderTypeText(QStringLiteral("buy_limit")), QStringLiteral("BUY LIMIT"));
        QCOMPARE(orderTypeText(QStringLiteral("Sell_Stop")), QStringLiteral("SELL STOP"));
        QCOMPARE(pendingType(obj("{'order_type':'buy_limit'}")), QStringLiteral("buy_limit"));
        // When both keys are present, type wins over order_type.
        QCOMPARE(pendingType(obj("{'type':'LIMIT','order_type':'x'}")), QStringLiteral("LIMIT"));
        QCOMPARE(pendingEntry(obj("{'price':1.2}")), 1.2);
        // An entry_price that is present but unreadable gives 0 and does not fall back to price.
        // The next case shows that null counts as absent, so there the value under entryPrice is
        // used.
        QCOMPARE(pendingEntry(obj("{'entry_price':'x','price':1.2}")), 0.0);
        QCOMPARE(pendingEntry(obj("{'entry_price':null,'entryPrice':'1.5'}")), 1.5);
        // A level of 0 means that none is set, so it comes back as absent and not as a price.
        QCOMPARE(opt(level(obj("{'sl':0}"), "sl")), QStringLiteral("none"));
        QCOMPARE(opt(level(obj("{'sl':'1.1'}"), "sl")), QStringLiteral("1.1"));
        QCOMPARE(idOf(obj("{'id':42}")), QStringLiteral("42"));
        QCOMPARE(integer(QJsonValue(QStringLiteral("5002"))), qint64(5002));
        // No price, volume or amount beyond its bound is written out, nor an absent one.
        QCOMPARE(price(1e9, 2), QStringLiteral("1000000000.00"));
        // The bounds themselves are still written out, as the neighbouring cases at 1e9, 1e6 and
        // 1e12 show; a dash begins only beyond them. For prices and lots 0 gives a dash too.
        QCOMPARE(price(1e308, 5), kDash);
        QCOMPARE(price(0, 5), kDash);
        QCOMPARE(lots(1e6), QStringLiteral("1000000.00"));
        QCOMPARE(lots(1e308), kDash);
        QCOMPARE(lots(0), kDash);
        QCOMPARE(money(-1e12), QStringLiteral("$-1000000000000.00"));
        QCOMPARE(money(qInf()), kDash);
        QCOMPARE(signedMoney(1e13), kDash);
        QCOMPARE(signedMoney(qQNaN()), kDash);
        // Each of the three values lies past its own bound, so figure() has to treat it as
        // missing. The key is passed to QVERIFY2 so that a failure tells which one got through.
        const QJsonObject absurd = obj("{'volume_lots':1e308,'open_price':2e9,'profit':-1e13}");
        for (const char* key : {"volume_lots", "open_price", "profit"})
            QVERIFY2(!figure(absurd, key), key);
        // An entry price beyond the bound behaves like an unreadable one: it gives 0 and the price
        // next to it is not used instead.
        QCOMPARE(pendingEntry(obj("{'entry_price':1e308,'price':1.2}")), 0.0);
    }

    void shortDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QDateTime utc(QDate(2024, 3, 5), QTime(14, 7), QTimeZone::utc());
        // The expected text is itself converted to local time, so the row holds in whatever time
        // zone the test runs.
        QTest::newRow("ISO in UTC, shown local")
            << "2024-03-05T14:07:00Z" << utc.toLocalTime().toString("MM/dd HH:mm");
        // Without a zone the time is taken as local and not shifted. The seconds are cut off, not
        // rounded: 09:04:59 stays 09:04.
        QTest::newRow("blank separator, local time") << "2024-03-05 09:04:59"
                                                     << "03/05 09:04";
        QTest::newRow("empty") << ""
                               << "—";
        QTest::newRow("short unparsable as it is") << "yesterday"
                                                   << "yesterday";
        // The first five characters, "xxxx-", are skipped and the next eleven kept, which is where
        // month, day, hour and minute stand in a usual date text.
        QTest::newRow("long unparsable: characters 6 to 16") << "xxxx-03-05 14:07:00 UTC"
                                                             << "03-05 14:07";
    }
    void shortDate() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(trades_table::shortDate(text), shown);
    }

    // --- Close-all chooser ---------------------------------------------------------------------

    void closeSnapshot() {
        // Without quotes the back end's profit counts, also when it is text: 10 + 5 - 3 + 0 = 12.
        // Symbols and sides are matched regardless of case, so the first two records share a
        // group.
        const CloseSnapshot s =
            trades_table::closeSnapshot(arr("[{'id':42,'symbol':'EURUSD','side':'BUY','profit':10},"
                                            "{'id':43,'symbol':'eurusd','side':'buy','profit':'5'},"
                                            "{'id':44,'symbol':'GBPUSD','side':'BUY','profit':-3},"
                                            "{'id':45,'side':'SELL','profit':0}]"));
        QCOMPARE(s.all.positions.size(), 4);
        QCOMPARE(s.all.sum, 12.0);
        // The position with a profit of exactly 0 belongs to neither side, which is why two
        // profitable and one losing do not add up to four.
        QCOMPARE(s.profitable.positions.size(), 2);
        QCOMPARE(s.profitable.sum, 15.0);
        QCOMPARE(s.losing.positions.size(), 1);
        QCOMPARE(s.buys.positions.size(), 3);
        QCOMPARE(s.sells.positions.size(), 1);
        QCOMPARE(s.bySymbol.size(), 3);
        QCOMPARE(s.bySymbol[0].label, QStringLiteral("EURUSD"));
        QCOMPARE(s.bySymbol[0].positions.size(), 2);
        QCOMPARE(s.bySymbol[1].label, QStringLiteral("GBPUSD"));
        // A record without a symbol is still grouped, under "?", so it can be found in the
        // chooser.
        QCOMPARE(s.bySymbol[2].label, QStringLiteral("?"));
    }

    // At the quotes the rows are valued at, the chooser counts each position with the P/L its
    // row shows: the back end's profit of the last poll counts only where no quote is known, and
    // a position that shows $0.00 (a loss below half a cent) is neither profitable nor losing.
    void closeSnapshotAtTheQuotes() {
        // A buy is valued at the bid: id 1 gives (1.10549 - 1.10539) × 100000 = 10, not the 7 of
        // its record, and id 2 gives 0. A sell is valued at the ask: id 3 gives (1.10549 -
        // 1.105494) × 1000 = -0.004, which rounds to zero.
        const QJsonArray records =
            arr("[{'id':1,'symbol':'EURUSD','side':'BUY','volume_lots':1,'open_price':1.10539,"
                "'profit':7},"
                "{'id':2,'symbol':'EURUSD','side':'BUY','volume_lots':0.5,'open_price':1.10549,"
                "'profit':-3},"
                "{'id':3,'symbol':'EURUSD','side':'SELL','volume_lots':0.01,'open_price':1.10549,"
                "'profit':-1},"
                "{'id':4,'symbol':'XAUUSD','side':'SELL','volume_lots':0.1,'open_price':2300,"
                "'profit':-4.5},"
                "{'id':5,'symbol':'EURUSD','side':'BUY','volume_lots':'x','open_price':1.1,"
                "'profit':9}]");
        QuoteMap quotes;
        // Only EURUSD has a quote, so the gold position has to fall back on the back end's -4.5.
        quotes.insert("EURUSD", QJsonObject{{"bid", 1.10549}, {"ask", 1.105494}});
        SymbolSpecTable specs;
        const auto rows = TradeRows::read(TradeRows::Kind::positions, records, specs);
        const auto live = LivePnl::compute(rows, quotes);
        const CloseSnapshot s = trades_table::closeSnapshot(*rows, *live);
        // Writes a group as its ids and its sum, for example "1 +$10.00", so one comparison shows
        // both who is in the group and what it adds up to.
        const auto ids = [](const CloseGroup& g) {
            QStringList out;
            for (const QJsonValue& v : g.positions)
                out << idOf(v.toObject());
            return out.join(',') + ' ' + signedMoney(g.sum);
        };
        // The rows: +$10.00, +$0.00, +$0.00 (0.4 of a cent lost), the back end's $-4.50, none.
        QCOMPARE(live->of(2), std::optional<double>(0.0));
        // of() counts rows from 0, so this is id 5. Its volume cannot be read, so it has no value
        // although its record claims a profit of 9.
        QCOMPARE(live->of(4), std::nullopt);
        // A position without a value still belongs to the group and can be closed with it, but
        // adds nothing: 10 + 0 + 0 - 4.5 = 5.5.
        QCOMPARE(ids(s.all), QStringLiteral("1,2,3,4,5 +$5.50"));
        QCOMPARE(ids(s.profitable), QStringLiteral("1 +$10.00"));
        QCOMPARE(ids(s.losing), QStringLiteral("4 $-4.50"));
        QCOMPARE(ids(s.sells), QStringLiteral("3,4 $-4.50"));
        QCOMPARE(ids(s.bySymbol[0]), QStringLiteral("1,2,3,5 +$10.00"));
        // The chooser has to give the same totals as the live figures, both overall and for the
        // first symbol; otherwise the user would see two sums for the same positions.
        QCOMPARE(s.all.sum, live->total);
        QCOMPARE(s.bySymbol[0].sum, live->perSymbol[0]);
    }

    void closeReport_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("report");
        // The word "Close" is dropped from the label and the rest is put in lower case; "Close
        // All" leaves no word at all.
        QTest::newRow("plural") << "Close Profitable" << 2 << 0 << "Closed 2 profitable positions";
        QTest::newRow("losing") << "Close Losing" << 2 << 0 << "Closed 2 losing positions";
        QTest::newRow("all") << "Close All" << 2 << 0 << "Closed 2 positions";
        // A symbol keeps its capitals, and only a count of exactly 1 takes the singular; 0 closed
        // positions read as a plural.
        QTest::newRow("one symbol") << "EURUSD" << 1 << 0 << "Closed 1 EURUSD position";
        QTest::newRow("buys") << "BUYs" << 3 << 0 << "Closed 3 buy positions";
        QTest::newRow("none closed") << "Close All" << 0 << 0 << "Closed 0 positions";
        // A single failure is enough to switch to the short form, which gives both counts and no
        // longer names the group.
        QTest::newRow("with failures") << "Close All" << 2 << 1 << "Closed 2, failed 1";
    }
    void closeReport() {
        QFETCH(QString, label);
        QFETCH(int, closed);
        QFETCH(int, failed);
        QFETCH(QString, report);
        QCOMPARE(trades_table::closeReport(label, closed, failed), report);
    }

    // --- Edit dialogs --------------------------------------------------------------------------

    void slTp_data() {
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("tp");
        // hadSl and hadTp tell whether the level was set before the edit. They decide what an
        // empty field means: remove the level, or leave it alone.
        QTest::addColumn<bool>("hadSl");
        QTest::addColumn<bool>("hadTp");
        QTest::addColumn<QString>("result"); // error, or "sl/tp" sent
        QTest::newRow("both set") << "1.09"
                                  << "1.2" << false << false << "1.09/1.2";
        QTest::newRow("a lone dot") << "."
                                    << "" << false << false << "Invalid Stop Loss price";
        QTest::newRow("two dots") << "1..2"
                                  << "" << false << false << "Invalid Stop Loss price";
        QTest::newRow("a trailing dot reads") << "1."
                                              << "" << false << false << "1/none";
        // Only one error is reported, and the stop-loss is checked first.
        QTest::newRow("both invalid: the stop-loss speaks")
            << "."
            << "0" << false << false << "Invalid Stop Loss price";
        // A typed 0 is refused although 0 is what gets sent for a removal; the user removes a
        // level by clearing its field.
        QTest::newRow("zero take-profit") << ""
                                          << "0" << false << false << "Invalid Take Profit price";
        QTest::newRow("cleared levels are removed") << ""
                                                    << "" << true << true << "0/0";
        // Nothing was set and nothing was typed, so no value is sent at all, unlike the 0 that a
        // cleared level gives.
        QTest::newRow("never set, still empty: left out") << ""
                                                          << "" << false << false << "none/none";
        QTest::newRow("one removed, one kept") << ""
                                               << "1.3" << true << true << "0/1.3";
    }
    void slTp() {
        QFETCH(QString, sl);
        QFETCH(QString, tp);
        QFETCH(bool, hadSl);
        QFETCH(bool, hadTp);
        QFETCH(QString, result);
        const LevelsCheck c = checkSlTp(sl, tp, hadSl, hadTp);
        // The levels are compared only when there is no error, since an error means that nothing
        // is sent.
        QCOMPARE(c.error.isEmpty() ? opt(c.sl) + '/' + opt(c.tp) : c.error, result);
    }

    void pending_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("result"); // error, or "entry/sl/tp"
        QTest::newRow("an invalid entry first") << "."
                                                << "."
                                                << "Invalid entry price";
        // An empty entry means no change, but the test passes a stop-loss as set before, so its
        // empty field becomes 0. The take-profit was never set and is left out.
        QTest::newRow("an empty entry is left out") << ""
                                                    << ""
                                                    << "none/0/none";
        QTest::newRow("entry and stop-loss") << "1.1"
                                             << "1.05"
                                             << "1.1/1.05/none";
        QTest::newRow("then the stop-loss") << "1.1"
                                            << "0"
                                            << "Invalid Stop Loss price";
    }
    void pending() {
        QFETCH(QString, entry);
        QFETCH(QString, sl);
        QFETCH(QString, result);
        // The flags are fixed here: the order had a stop-loss and no take-profit, and the
        // take-profit field stays empty in every row.
        const LevelsCheck c = checkPending(entry, sl, QString(), true, false);
        QCOMPARE(c.error.isEmpty() ? opt(c.entry) + '/' + opt(c.sl) + '/' + opt(c.tp) : c.error,
                 result);
    }

    void partial_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("result");
        QTest::newRow("half of 0.10") << 0.10 << 50 << "0.05"
                                      << "0.05";
        // A partial close has to leave something open, so the full volume is refused even though
        // the button for 100% writes it.
        QTest::newRow("all of it") << 0.10 << 100 << "0.10"
                                   << "Volume must be less than 0.10";
        // Down to the lot step, never more than asked for, and at least one step.
        QTest::newRow("a quarter of 0.10") << 0.10 << 25 << "0.02"
                                           << "0.02";
        // A quarter of 0.01 is 0.0025, which would round down to nothing, so it is raised to one
        // step of 0.01. That is the whole position, and the check then refuses it.
        QTest::newRow("a quarter of 0.01") << 0.01 << 25 << "0.01"
                                           << "Volume must be less than 0.01";
        QTest::newRow("half of 0.01") << 0.01 << 50 << "0.01"
                                      << "Volume must be less than 0.01";
        QTest::newRow("three quarters of 0.01") << 0.01 << 75 << "0.01"
                                                << "Volume must be less than 0.01";
    }
    void partial() {
        QFETCH(double, volume);
        QFETCH(int, percent);
        QFETCH(QString, written);
        QFETCH(QString, result);
        // The text written by percentVolume() goes straight into checkPartial(), as it would from
        // the field, so the two must agree on format and rounding.
        QCOMPARE(percentVolume(volume, percent), written);
        const VolumeCheck c = checkPartial(written, volume);
        QCOMPARE(c.error.isEmpty() ? QString::number(c.volume) : c.error, result);
        QCOMPARE(checkPartial(QString(), volume).error, QStringLiteral("Invalid volume"));
    }

    void previewTexts() {
        // Here the loss has a real minus sign, U+2212, in front of the dollar sign, while
        // signedMoney() writes "$-3.00". Zero again counts as a gain.
        QCOMPARE(previewText(QStringLiteral("If SL hit"), -500),
                 QStringLiteral("If SL hit: \u2212$500.00"));
        QCOMPARE(previewText(QStringLiteral("If TP hit"), 0), QStringLiteral("If TP hit: +$0.00"));
        // The first value may be absent, and none of the three may be 0. Each line breaks one of
        // these conditions before the last shows the case that passes.
        QVERIFY(!previewComputable(std::nullopt, 1.1, 1));
        QVERIFY(!previewComputable(0.0, 1.1, 1));
        QVERIFY(!previewComputable(1.2, 0, 1));
        QVERIFY(!previewComputable(1.2, 1.1, 0));
        QVERIFY(previewComputable(1.2, 1.1, 1));
    }
};

BRENVOX_TEST_MAIN(TestTradesLogic)

} // namespace trades_logic_suite

#include "tst_trades_logic.moc"
