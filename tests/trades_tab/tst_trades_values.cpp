// What the trades tab derives on every build: its readers, the shown account and its label, the
// dashboard's figures, the order of the positions and the compact summary.

#include "screens/trades/trades_values.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QtTest>

namespace trades_values_suite {

using namespace trades_tab;

namespace {

// JSON written with ' for " so that the fixtures stay readable.
QJsonValue J(const char* text) {
    // Every single quote is replaced, so a fixture's texts cannot hold an apostrophe of their own.
    const QByteArray bytes = QByteArray(text).replace('\'', '"');
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // Text that does not parse leaves a null document, and object() of that is an empty object. A
    // typo in a fixture therefore shows up as missing fields, not as a parse error.
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Builds a position with just the fields the order and summary tests read. The default open time
// serves the tests in which time plays no part.
QJsonObject position(const char* symbol, double lots, double open, double profit,
                     const char* openTime = "2024-05-01T10:00:00Z") {
    return {{"symbol", symbol},
            {"volume_lots", lots},
            {"open_price", open},
            {"profit", profit},
            {"open_time", openTime}};
}

// Reduces positions to their symbols, so that an expected order can be written as a plain list and
// a mismatch is easy to read.
QStringList symbols(const QList<QJsonObject>& positions) {
    QStringList out;
    for (const QJsonObject& p : positions)
        out << p["symbol"].toString();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and fills its table first from the slot of the same
// name with _data added. QFETCH and QTEST find a column by its name, and the type must match, so
// rename or retype a column in both places.
class TestTradesValues : public QObject {
    Q_OBJECT

private slots:
    void readers_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<QString>("asText");
        // An undefined value (a missing key) and a JSON null are different in Qt. Both must give
        // zero and the caller's fallback text.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0.0 << qint64(0) << "fb";
        QTest::newRow("null") << QJsonValue() << 0.0 << qint64(0) << "fb";
        QTest::newRow("integer") << QJsonValue(100) << 100.0 << qint64(100) << "100";
        // An integral real is the same integer: a leverage of 100.0 is not 0.
        QTest::newRow("integral real") << QJsonValue(100.0) << 100.0 << qint64(100) << "100";
        // A number with a fraction is not truncated: 1.5 read as an integer gives 0, not 1.
        QTest::newRow("real") << QJsonValue(1.5) << 1.5 << qint64(0) << "1.5";
        QTest::newRow("numeric text") << QJsonValue("250") << 250.0 << qint64(250) << "250";
        // The integer reader is stricter with text than with numbers: the text "100.0" is 0 to it,
        // while the JSON number 100.0 above is 100.
        QTest::newRow("text with a fraction")
            << QJsonValue("100.0") << 100.0 << qint64(0) << "100.0";
        QTest::newRow("other text") << QJsonValue("abc") << 0.0 << qint64(0) << "abc";
        // A boolean counts as no number, so true is 0 and not 1, though it still has a text.
        QTest::newRow("true") << QJsonValue(true) << 0.0 << qint64(0) << "true";
    }
    void readers() {
        QFETCH(QJsonValue, value);
        QFETCH(double, asDouble);
        QFETCH(qint64, asInt);
        QFETCH(QString, asText);
        QCOMPARE(d(value), asDouble);
        QCOMPARE(i(value), asInt);
        // No row holds "fb" as its value, so seeing it proves that the fallback was used.
        QCOMPARE(s(value, "fb"), asText);
    }

    // --- The shown account --------------------------------------------------------------------

    void shownAccount_data() {
        // An id of 0 stands for no account, both in "selected" and in "shown". "choose" is
        // expected true just in the rows where the shown account differs from the selected one.
        QTest::addColumn<QJsonValue>("accounts");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<qint64>("shown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("choose");
        // The wallet (9000) and the archived account (8000) hold the highest balances, so
        // forgetting either exclusion changes the result. Account 3 has its balance as text, which
        // must still compare as the number 2000.
        const QJsonValue three = J("[{'id':1,'type':'wallet','balance':9000},"
                                   "{'id':2,'type':'live','balance':500,'account_no':'700002',"
                                   "'accountTypeName':'Standard'},"
                                   "{'id':3,'type':'live','balance':'2000','account_no':'700003',"
                                   "'accountTypeName':'Raw Spread'},"
                                   "{'id':4,'type':'demo','balance':1000,'account_no':'700004',"
                                   "'accountTypeName':'Demo'},"
                                   "{'id':5,'type':'live','balance':8000,'archived':true}]");
        // The candidates are 500, 2000 and 1000, so account 3 wins. The demo account takes part
        // like a live one.
        QTest::newRow("none selected: highest balance")
            << three << qint64(0) << qint64(3) << "Raw Spread #700003" << true;
        // A valid selection stays even though account 3 has a higher balance, 2000 against 1000.
        QTest::newRow("selected kept")
            << three << qint64(4) << qint64(4) << "Demo #700004" << false;
        QTest::newRow("archived replaced")
            << three << qint64(5) << qint64(3) << "Raw Spread #700003" << true;
        QTest::newRow("wallet replaced")
            << three << qint64(1) << qint64(3) << "Raw Spread #700003" << true;
        // The id is the text '8' and must match the number 8. Being a strategy outranks the type
        // name "Standard" in the label, and the id fills in for the absent account number.
        QTest::newRow("strategy, number from id")
            << J("[{'id':'8','is_strategy':true,'accountTypeName':'Standard'}]") << qint64(8)
            << qint64(8) << "Strategy #8" << false;
        // An account without a type is still eligible, and its numeric account_no is turned into
        // text for the label.
        QTest::newRow("no type name")
            << J("[{'id':9,'account_no':77}]") << qint64(9) << qint64(9) << "Account #77" << false;
        // With no eligible account there is nothing to switch to, so "choose" stays false.
        QTest::newRow("only wallets") << J("[{'id':1,'type':'wallet'}]") << qint64(0) << qint64(0)
                                      << "Select Account" << false;
        QTest::newRow("empty list")
            << J("[]") << qint64(0) << qint64(0) << "Select Account" << false;
    }
    void shownAccount() {
        QFETCH(QJsonValue, accounts);
        QFETCH(qint64, selected);
        QFETCH(qint64, shown);
        QFETCH(QString, label);
        QFETCH(bool, choose);
        const ShownAccount a = resolveAccount(accounts.toArray(), selected, std::nullopt);
        QCOMPARE(a.shownId, shown);
        QCOMPARE(a.label, label);
        QCOMPARE(a.choose, choose);
        // With nothing shown there is no record whose id could be compared.
        if (shown)
            QCOMPARE(i(a.record["id"]), shown);
    }

    // The snapshot's figures are laid over a copy; a snapshot that names another account lays
    // nothing over it; without the list the snapshot alone gives the figures.
    void snapshotOverlay() {
        const QJsonArray accounts =
            J("[{'id':2,'type':'live','balance':500,'equity':500,'accountTypeName':'Standard'}]")
                .toArray();
        OverviewSnapshotRecord snap;
        snap.accountId = 2;
        snap.account = J("{'id':2,'balance':480,'equity':470,'margin':12}").toObject();
        ShownAccount a = resolveAccount(accounts, 2, snap);
        // The overlay works field by field: the balance comes from the snapshot, the margin exists
        // only there, and the type name survives from the list.
        QCOMPARE(d(a.record["balance"]), 480.0);
        QCOMPARE(d(a.record["margin"]), 12.0);
        QCOMPARE(a.record["accountTypeName"].toString(), QString("Standard"));
        // The caller's list must keep its own 500, since the overlay goes onto a copy.
        QCOMPARE(d(accounts[0].toObject()["balance"]), 500.0);

        // Only the id inside the account object changes; snap.accountId is still 2. The inner id
        // alone must be enough to reject the overlay.
        snap.account["id"] = 3;
        a = resolveAccount(accounts, 2, snap);
        QCOMPARE(d(a.record["balance"]), 500.0);

        snap.account["id"] = 2;
        // Without the list there is no type or number to build a label from, yet the equity of 470
        // is still available.
        a = resolveAccount(std::nullopt, 2, snap);
        QCOMPARE(a.label, QString("Select Account"));
        QCOMPARE(d(a.record["equity"]), 470.0);
    }

    // --- Figures -------------------------------------------------------------------------------

    void figures_data() {
        QTest::addColumn<QJsonValue>("account");
        QTest::addColumn<QJsonValue>("positions");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("freeMargin");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("equity");
        const QJsonValue eurusd = J("[{'symbol':'EURUSD','volume_lots':0.1,'open_price':1.2,"
                                    "'profit':0}]");
        // A margin of 0 counts as not given and is estimated: 0.1 lot × 100000 units × 1.2 /
        // leverage 100 = 120. Free margin is 1000 − 120 = 880, and the level is 1000 / 120 = 833%.
        QTest::newRow("margin estimated")
            << J("{'balance':1000,'leverage':100,'margin':0}") << eurusd << "$120.00"
            << "$880.00"
            << "833%"
            << "$1000.00";
        QTest::newRow("leverage as an integral real")
            << J("{'balance':1000,'leverage':100.0}") << eurusd << "$120.00"
            << "$880.00"
            << "833%"
            << "$1000.00";
        // As an integer this text reads as 0, the same as no leverage. The margin is then 0, all
        // the equity is free and the level has no limit.
        QTest::newRow("leverage as a text with a fraction")
            << J("{'balance':1000,'leverage':'100.5'}") << eurusd << "$0.00"
            << "$1000.00"
            << "∞"
            << "$1000.00";
        // The estimates would be 120, 880, 833% and 1000, so each expected text can only come from
        // the account's own fields. A negative free margin is kept as it is.
        QTest::newRow("server figures win")
            << J("{'balance':1000,'leverage':100,'margin':50,'free_margin':-50,"
                 "'margin_level':150,'equity':990}")
            << eurusd << "$50.00"
            << "$-50.00"
            << "150%"
            << "$990.00";
        // 100 + 25 − 5 − 1 − 2 − 3 − 4 = 110. Both spellings of swap and of commission are added,
        // while the bonus of 40 is left out beside a credit. Leverage 0 gives a zero margin, not a
        // division by zero.
        QTest::newRow("equity from credit, profit, swaps and commissions")
            << J("{'balance':100,'credit':25,'bonus':40,'leverage':0}")
            << J("[{'symbol':'EURUSD','profit':-5,'swap':-1,'swaps':-2,'commission':-3,"
                 "'comm':-4}]")
            << "$0.00"
            << "$110.00"
            << "∞"
            << "$110.00";
        // A yen margin without a dollar rate is no figure rather than yen under a "$".
        QTest::newRow("no rate for the quote currency")
            << J("{'balance':1000,'leverage':100}")
            << J("[{'symbol':'USDJPY','volume_lots':0.1,'open_price':150,'profit':0}]") << "—"
            << "—"
            << "—"
            << "$1000.00";
        // 1 lot × 1 unit × 5000 / 100 = 50, so the level is 1000 / 50 = 2000%. The 100000 units of
        // a currency pair would make the margin 5000000.
        QTest::newRow("US500 counts one unit per lot")
            << J("{'balance':1000,'leverage':100}")
            << J("[{'symbol':'US500','volume_lots':1,'open_price':5000,'profit':0}]") << "$50.00"
            << "$950.00"
            << "2000%"
            << "$1000.00";
    }
    void figures() {
        QFETCH(QJsonValue, account);
        QFETCH(QJsonValue, positions);
        QFETCH(QString, margin);
        QFETCH(QString, freeMargin);
        QFETCH(QString, level);
        QFETCH(QString, equity);
        // The empty quote map means no live rate, which is what the yen row depends on.
        const Figures f = computeFigures(account.toObject(), positions.toArray(), {});
        const auto text = [](const std::optional<double>& v) {
            return v ? money(*v) : QStringLiteral("—");
        };
        QCOMPARE(text(f.margin), margin);
        QCOMPARE(text(f.freeMargin), freeMargin);
        // The level goes in as an optional because its formatter has to tell "∞" (no margin used)
        // from "—" (margin unknown).
        QCOMPARE(marginLevelText(f.marginLevel), level);
        QCOMPARE(money(f.equity), equity);
    }

    // With the live yen rate the estimate is in dollars.
    void figuresConvertAtTheLiveRate() {
        // The margin is 0.1 × 100000 × 150 / 100 = 15000 yen, and at 150, midway between bid and
        // ask, that is $100.00. The bid alone would give $100.07 and the ask alone $99.93.
        const QuoteMap quotes{{"USDJPY", QJsonObject{{"bid", 149.9}, {"ask", 150.1}}}};
        const Figures f = computeFigures(
            J("{'balance':1000,'leverage':100}").toObject(),
            J("[{'symbol':'USDJPY','volume_lots':0.1,'open_price':150,'profit':0}]").toArray(),
            quotes);
        QCOMPARE(money(*f.margin), QString("$100.00"));
    }

    // Tones travel as int, so the table needs no metatype for the enum.
    void marginLevelTones_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("tone");
        QTest::newRow("zero") << 0.0 << int(Tone::secondary);
        // The bound belongs to the warning side: exactly 150 is negative, and anything just above
        // it is positive.
        QTest::newRow("150") << 150.0 << int(Tone::negative);
        QTest::newRow("150.01") << 150.01 << int(Tone::positive);
        QTest::newRow("negative") << -20.0 << int(Tone::positive);
    }
    void marginLevelTones() {
        QFETCH(double, level);
        QFETCH(int, tone);
        QCOMPARE(int(marginLevelTone(level)), tone);
        QCOMPARE(int(marginLevelTone(std::nullopt)), int(Tone::secondary));
    }

    void moneyTexts() {
        QCOMPARE(signedMoney(12.5), QString("+$12.50"));
        QCOMPARE(signedMoney(0), QString("+$0.00"));
        // An amount that rounds to zero must take the plus sign and not appear as "$-0.00".
        QCOMPARE(signedMoney(-0.001), QString("+$0.00"));
        // A minus stands after the dollar sign, whereas the plus stands before it.
        QCOMPARE(signedMoney(-5), QString("$-5.00"));
        QCOMPARE(money(-12), QString("$-12.00"));
        QCOMPARE(money(123456.785), QString("$123456.79"));
    }

    // --- Order and summary ----------------------------------------------------------------------

    void order_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("time, latest first")
            << "time" << false << QStringList{"GBPUSD", "EURUSD", "XAUUSD"};
        // The fallback to time still honours the direction, so this is the first row reversed.
        QTest::newRow("unknown key is time")
            << "other" << true << QStringList{"XAUUSD", "EURUSD", "GBPUSD"};
        // Profits are 12.5, 1 and −3.2. This sequence equals the one for names ascending, so the
        // two rows do not tell those keys apart by themselves.
        QTest::newRow("profit") << "profit" << false << QStringList{"EURUSD", "GBPUSD", "XAUUSD"};
        QTest::newRow("name ascending")
            << "name" << true << QStringList{"EURUSD", "GBPUSD", "XAUUSD"};
        QTest::newRow("size") << "size" << false << QStringList{"XAUUSD", "GBPUSD", "EURUSD"};
    }
    void order() {
        QFETCH(QString, key);
        QFETCH(bool, ascending);
        QFETCH(QStringList, expected);
        // The input order matches none of the expected ones, so a sort that does nothing fails
        // every row.
        const QJsonArray positions{position("EURUSD", 0.1, 1.1, 12.5, "2024-05-01T10:00:00Z"),
                                   position("XAUUSD", 2, 2300, -3.2, "2024-04-30T23:00:00Z"),
                                   position("GBPUSD", 1, 1.2, 1, "2024-05-02T08:00:00Z")};
        QCOMPARE(symbols(sortedPositions(positions, key, ascending)), expected);
    }

    void summary() {
        // EURUSD and GBPUSD tie at 12.5 on purpose, with EURUSD first.
        Summary sum =
            summarize({position("EURUSD", 0.1, 1.1, 12.5), position("XAUUSD", 0.25, 1, -3.2),
                       position("GBPUSD", 1, 1, 12.5)});
        QCOMPARE(sum.count, 3);
        // QCOMPARE on doubles allows for rounding, which the sum 0.1 + 0.25 + 1 may need.
        QCOMPARE(sum.lots, 1.35);
        QCOMPARE(sum.bestProfit, 12.5);
        QCOMPARE(sum.bestSymbol, QString("EURUSD")); // ties keep the earlier one
        QCOMPARE(sum.worstProfit, -3.2);
        QCOMPARE(sum.worstSymbol, QString("XAUUSD"));

        // All losing: the best is still the highest, a negative number.
        sum = summarize({position("EURUSD", 1, 1, -7), position("GBPUSD", 1, 1, -2)});
        // A search that started from 0 would report 0 here, with no symbol to go with it.
        QCOMPARE(sum.bestProfit, -2.0);
        QCOMPARE(sum.bestSymbol, QString("GBPUSD"));
        QCOMPARE(sum.worstSymbol, QString("EURUSD"));
    }

    // A figure beyond its kind's bound reads as unknown: the dashboard shows "—" for it and what
    // rests on it, and the totals are those of the good positions.
    void absurdFigures_data() {
        QTest::addColumn<QJsonObject>("account");
        QTest::addColumn<QJsonObject>("other"); // beside a good EURUSD 0.1 lot at +10
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("pnl");
        QTest::addColumn<QString>("equity");
        QTest::addColumn<double>("lots");
        QTest::addColumn<QString>("best");
        const QJsonObject balance100{{"balance", 100}};
        // Only the bad figure drops out, not its position: the profit stays at 10 and the equity
        // at 110, but the 0.2 lots still count, giving 0.3.
        QTest::newRow("profit 1e308")
            << balance100 << J("{'symbol':'GBPUSD','volume_lots':0.2,'profit':1e308}").toObject()
            << "$100.00"
            << "+$10.00"
            << "$110.00" << 0.3 << "EURUSD";
        // The reverse case: the volume is ignored, leaving 0.1 lots, while the profit of 5 still
        // counts, giving 15 and an equity of 115.
        QTest::newRow("volume 1e14")
            << balance100 << J("{'symbol':'GBPUSD','volume_lots':1e14,'profit':5}").toObject()
            << "$100.00"
            << "+$15.00"
            << "$115.00" << 0.1 << "EURUSD";
        QTest::newRow("profit NaN as text")
            << balance100 << J("{'symbol':'GBPUSD','volume_lots':0.1,'profit':'NaN'}").toObject()
            << "$100.00"
            << "+$10.00"
            << "$110.00" << 0.2 << "EURUSD";
        // The equity rests on the balance and goes unknown with it. The floating result does not,
        // so 10 − 4 = 6 is still shown.
        QTest::newRow("balance 1e300 leaves the equity unknown")
            << J("{'balance':1e300}").toObject()
            << J("{'symbol':'GBPUSD','volume_lots':0.1,'profit':-4}").toObject() << "—"
            << "+$6.00"
            << "—" << 0.2 << "EURUSD";
        // An equity that was sent but is out of bounds shows "—" and not the 110 that could be
        // worked out. The absurd swap must not spoil the floating result of 10 either.
        QTest::newRow("server equity 1e14 is not replaced by an estimate")
            << J("{'balance':100,'equity':1e14}").toObject()
            << J("{'symbol':'GBPUSD','volume_lots':0.1,'swap':1e308}").toObject() << "$100.00"
            << "+$10.00"
            << "—" << 0.2 << "EURUSD";
    }
    void absurdFigures() {
        QFETCH(QJsonObject, account);
        QFETCH(QJsonObject, other);
        const QJsonArray positions{position("EURUSD", 0.1, 1.1, 10), other};
        const Figures f = computeFigures(account, positions, {});
        // QTEST compares with the named column directly, so these columns need no QFETCH.
        QTEST(money(f.balance), "balance");
        QTEST(signedMoney(f.floatingPnl), "pnl");
        QTEST(money(f.equity), "equity");
        // Sorting by profit first puts the absurd figure through the comparison as well as through
        // the totals.
        const Summary sum = summarize(sortedPositions(positions, "profit", false));
        QFETCH(double, lots);
        // 0.1 + 0.2 is not exactly 0.3 in binary, so an exact comparison would fail the first row.
        QVERIFY(qFuzzyCompare(sum.lots, lots));
        QTEST(sum.bestSymbol, "best");
        QVERIFY(qIsFinite(sum.bestProfit) && qAbs(sum.bestProfit) < 1e12);
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestTradesValues)

} // namespace trades_values_suite

#include "tst_trades_values.moc"
