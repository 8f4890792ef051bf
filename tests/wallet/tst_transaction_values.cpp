// What the wallet's transaction history derives from transaction records: the type pills, the
// range of days (in a zone with summer time, so that days of 23 and 25 hours occur), and the
// title, icon, subtitle, date, amount and status of a card.

#include "screens/wallet/wallet_history_values.h"
#include "support/suite_registry.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QtTest>

#include <ctime>

namespace transaction_values_suite {

using wallet::DaySpan;
using wallet::TxIcon;
using wallet::TxTone;

namespace {

// JSON written with ' for " so that the rows stay readable.
QJsonObject J(const char* text) {
    // Replaces each single quote, so a text cannot hold an apostrophe. A quote inside a nested
    // JSON string is written \\' in the source, which reaches the parser as an escaped double
    // quote. Text that does not parse gives an empty object without any complaint, so a typing
    // error in a row looks like a record with no fields.
    return QJsonDocument::fromJson(QString::fromUtf8(text).replace('\'', '"').toUtf8()).object();
}

// Passes the text on unchecked, so rows can also supply times that cannot be read. The type is
// there to make a plausible record; the range and the date do not depend on it.
QJsonObject createdAt(const QString& iso) {
    return QJsonObject{{"type", "DEPOSIT"}, {"created_at", iso}};
}

} // namespace

// Feeds single records, or a small array, to the functions in the wallet namespace and compares
// the plain values they return; no widget, server or sign-in takes part. Most tests are a table of
// rows and a short body that runs once per row.
class TestTransactionValues : public QObject {
    Q_OBJECT
public:
    // The zone is fixed before anything reads local time: London has a day of 23 hours in March
    // and one of 25 hours in October.
    static void initMain() {
        qputenv("TZ", "Europe/London");
        // Makes the C library take up the changed TZ at once.
        tzset();
    }

private slots:
    // Which pill lists which type.
    void pills_data() {
        QTest::addColumn<QJsonObject>("transaction");
        // Lists the pills that must accept the row; the test also demands that the remaining ones
        // refuse it. An empty list means that the transaction appears under All and nowhere else.
        QTest::addColumn<QList<int>>("tabs"); // the pills besides All that list it
        using wallet::txCommission;
        using wallet::txDeposits;
        using wallet::txTransfers;
        using wallet::txWithdrawals;
        QTest::newRow("DEPOSIT") << J("{'type':'DEPOSIT'}") << QList<int>{txDeposits};
        QTest::newRow("crypto deposit") << J("{'type':'CRYPTO_DEPOSIT'}") << QList<int>{txDeposits};
        // The case of the type makes no difference, and a type that contains more than the bare
        // word still counts as a deposit.
        QTest::newRow("deposit bonus, lower case")
            << J("{'type':'deposit_bonus'}") << QList<int>{txDeposits};
        QTest::newRow("WITHDRAW") << J("{'type':'WITHDRAW'}") << QList<int>{txWithdrawals};
        QTest::newRow("WITHDRAWAL") << J("{'type':'WITHDRAWAL'}") << QList<int>{txWithdrawals};
        QTest::newRow("TRANSFER") << J("{'type':'TRANSFER'}") << QList<int>{txTransfers};
        QTest::newRow("IB_COMMISSION") << J("{'type':'IB_COMMISSION'}") << QList<int>{txCommission};
        // Unlike the deposit types, the commission type has to match as a whole: with something
        // appended it belongs to no pill but All.
        QTest::newRow("other commission") << J("{'type':'IB_COMMISSION_FEE'}") << QList<int>{};
        QTest::newRow("no type") << J("{'amount':5}") << QList<int>{};
        // A type that is not text is treated like a missing one and not converted.
        QTest::newRow("numeric type") << J("{'type':7}") << QList<int>{};
    }
    void pills() {
        QFETCH(QJsonObject, transaction);
        QFETCH(QList<int>, tabs);
        QVERIFY(wallet::passesTab(transaction, wallet::txAll));
        // Relies on the pill constants being consecutive from txDeposits to txCommission. A pill
        // added after txCommission is not tested until this bound is moved.
        for (int tab = wallet::txDeposits; tab <= wallet::txCommission; ++tab)
            QCOMPARE(wallet::passesTab(transaction, tab), tabs.contains(tab));
    }

    // 3 May to 3 May, local time: the last second of the day stays, the first of the next and
    // the last of the one before go; a transaction without a readable time stays.
    void range_data() {
        QTest::addColumn<QJsonObject>("transaction");
        QTest::addColumn<DaySpan>("span");
        QTest::addColumn<bool>("kept");
        // Both ends are inclusive, so the same date twice means one whole day.
        const DaySpan may3{QDate(2026, 5, 3), QDate(2026, 5, 3)};
        QTest::newRow("23:59:30") << createdAt("2026-05-03T23:59:30") << may3 << true;
        QTest::newRow("midnight it starts") << createdAt("2026-05-03T00:00:00") << may3 << true;
        QTest::newRow("next midnight") << createdAt("2026-05-04T00:00:00") << may3 << false;
        QTest::newRow("day before, last second")
            << createdAt("2026-05-02T23:59:59") << may3 << false;
        // London is an hour ahead of UTC in May, so 22:59:30Z is 23:59:30 local time and still
        // belongs to 3 May. Compared without conversion the row would pass as well; what it
        // secures is that a time with a zone is accepted near the end of the day.
        QTest::newRow("instant with a zone") << createdAt("2026-05-03T22:59:30Z") << may3 << true;
        QTest::newRow("no created_at") << J("{'type':'DEPOSIT'}") << may3 << true;
        QTest::newRow("unreadable") << createdAt("3 May") << may3 << true;
        // A number in created_at is not interpreted as a time, so the record stays, as one without
        // a date does.
        QTest::newRow("not text") << J("{'created_at':1746230400}") << may3 << true;
        // 25 October 2026 has 25 hours in London, 29 March 23.
        const DaySpan longDay{QDate(2026, 10, 25), QDate(2026, 10, 25)};
        // 23:30 comes 24.5 hours after this day began. An end computed as start plus 24 hours
        // would fall at 23:00 and lose the transaction.
        QTest::newRow("last hour of a 25-hour day")
            << createdAt("2026-10-25T23:30:00") << longDay << true;
        QTest::newRow("after a 25-hour day")
            << createdAt("2026-10-26T00:00:00") << longDay << false;
        const DaySpan shortDay{QDate(2026, 3, 29), QDate(2026, 3, 29)};
        // The opposite case: start plus 24 hours would reach 01:00 on 30 March, so the 00:30 of
        // the next row would wrongly be kept.
        QTest::newRow("last minute of a 23-hour day")
            << createdAt("2026-03-29T23:59:00") << shortDay << true;
        QTest::newRow("after a 23-hour day")
            << createdAt("2026-03-30T00:30:00") << shortDay << false;
    }
    void range() {
        QFETCH(QJsonObject, transaction);
        QFETCH(DaySpan, span);
        QFETCH(bool, kept);
        QCOMPARE(wallet::passesRange(transaction, span), kept);
        // Without a range each row passes, whatever its time, including those the span refuses.
        QVERIFY(wallet::passesRange(transaction, std::nullopt));
    }

    void spanBoundsAreLocalDays() {
        const DaySpan longDay{QDate(2026, 10, 25), QDate(2026, 10, 25)};
        QCOMPARE(wallet::spanStart(longDay).toString(Qt::ISODate), QString("2026-10-25T00:00:00"));
        // Qt::ISODate leaves out milliseconds, so this fixes the end of the day to the second and
        // no finer.
        QCOMPARE(wallet::spanEnd(longDay).toString(Qt::ISODate), QString("2026-10-25T23:59:59"));
        // Counts elapsed seconds, not clock time: 25 hours are 90000 seconds, and the last second
        // of the day starts at 89999. A day of 24 hours would give 86399.
        QCOMPARE(wallet::spanStart(longDay).secsTo(wallet::spanEnd(longDay)), 25 * 3600 - 1);
    }

    // Pill and range together, in the order received.
    void filterKeepsOrder() {
        const QJsonArray all{
            J("{'id':1,'type':'DEPOSIT','created_at':'2026-05-03T10:00:00'}"),
            J("{'id':2,'type':'TRANSFER','created_at':'2026-05-03T11:00:00'}"),
            J("{'id':3,'type':'CRYPTO_DEPOSIT'}"),
            J("{'id':4,'type':'DEPOSIT','created_at':'2026-05-05T10:00:00'}"),
        };
        const DaySpan may3{QDate(2026, 5, 3), QDate(2026, 5, 3)};
        // Reduces a filtered list to its ids, so that one comparison covers both which records are
        // left and their order.
        const auto ids = [](const QJsonArray& list) {
            QList<int> out;
            for (const QJsonValue& t : list)
                out << t["id"].toInt();
            return out;
        };
        // Record 1 passes both filters. 2 fails on the pill and 4 on the date, while 3 stays
        // because it has no created_at to judge it by.
        QCOMPARE(ids(wallet::filterTransactions(all, wallet::txDeposits, may3)),
                 QList<int>({1, 3}));
        QCOMPARE(ids(wallet::filterTransactions(all, wallet::txAll, std::nullopt)),
                 QList<int>({1, 2, 3, 4}));
        QCOMPARE(ids(wallet::filterTransactions(all, wallet::txTransfers, may3)), QList<int>{2});
    }

    // Title, icon and tones of a card.
    void cards_data() {
        QTest::addColumn<QJsonObject>("transaction");
        QTest::addColumn<QString>("title");
        QTest::addColumn<TxIcon>("icon");
        QTest::addColumn<TxTone>("iconTone");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<TxTone>("amountTone");
        QTest::newRow("deposit") << J("{'type':'DEPOSIT','amount':100}") << "Deposit"
                                 << TxIcon::arrowDown << TxTone::positive << "+$100.00"
                                 << TxTone::positive;
        // An amount sent as text is read as a number and filled up to two decimals: '12.5' becomes
        // "+$12.50".
        QTest::newRow("deposit in lower case")
            << J("{'type':'deposit','amount':'12.5'}") << "Deposit" << TxIcon::arrowDown
            << TxTone::positive << "+$12.50" << TxTone::positive;
        // The icon and the amount are toned separately: the arrow is negative, the figure keeps
        // the ordinary text colour and has no sign.
        QTest::newRow("withdraw out")
            << J("{'type':'WITHDRAW','amount':50,'direction':'OUT'}") << "Withdraw"
            << TxIcon::arrowUp << TxTone::negative << "$50.00" << TxTone::textPrimary;
        // The title needs exactly WITHDRAW, while the Withdrawals pill also accepts WITHDRAWAL.
        // Such a record is therefore listed under that pill with the general title and the
        // question icon.
        QTest::newRow("WITHDRAWAL is no withdraw title")
            << J("{'type':'WITHDRAWAL','amount':50,'direction':'OUT'}") << "Transaction"
            << TxIcon::question << TxTone::textSecondary << "$50.00" << TxTone::textPrimary;
        QTest::newRow("transfer out")
            << J("{'type':'TRANSFER','amount':25,'direction':'OUT'}") << "Transfer Out"
            << TxIcon::swap << TxTone::info << "$25.00" << TxTone::textPrimary;
        QTest::newRow("transfer in")
            << J("{'type':'TRANSFER','amount':25,'direction':'IN'}") << "Transfer In"
            << TxIcon::swap << TxTone::info << "+$25.00" << TxTone::positive;
        // The direction, unlike the type, is compared with its case: "out" is not OUT, so the
        // transfer counts as incoming, with a plus and the positive tone.
        QTest::newRow("direction out in lower case is incoming")
            << J("{'type':'INTERNAL_TRANSFER','amount':25,'direction':'out'}") << "Transfer In"
            << TxIcon::swap << TxTone::info << "+$25.00" << TxTone::positive;
        // A negative amount makes the transaction outgoing even when the direction says IN, and
        // the figure is shown without its minus.
        QTest::newRow("negative amount shows no plus")
            << J("{'type':'TRANSFER','amount':-25,'direction':'IN'}") << "Transfer Out"
            << TxIcon::swap << TxTone::info << "$25.00" << TxTone::textPrimary;
        QTest::newRow("IB_COMMISSION")
            << J("{'type':'IB_COMMISSION','amount':3.2}") << "Transaction" << TxIcon::question
            << TxTone::textSecondary << "+$3.20" << TxTone::positive;
        QTest::newRow("CRYPTO_DEPOSIT")
            << J("{'type':'CRYPTO_DEPOSIT','amount':10}") << "Transaction" << TxIcon::question
            << TxTone::textSecondary << "+$10.00" << TxTone::positive;
        // '1,000' is not read as a number because of the comma, so a dash stands in place of the
        // amount. The direction 5 is not OUT, so the tone stays that of incoming money although no
        // plus is shown.
        QTest::newRow("nothing readable")
            << J("{'amount':'1,000','direction':5}") << "Transaction" << TxIcon::question
            << TxTone::textSecondary << "—" << TxTone::positive;
        // Rounded to two decimals, 12345.678 to 12345.68, with no separator between the thousands.
        QTest::newRow("thousands")
            << J("{'type':'DEPOSIT','amount':12345.678}") << "Deposit" << TxIcon::arrowDown
            << TxTone::positive << "+$12345.68" << TxTone::positive;
    }
    void cards() {
        QFETCH(QJsonObject, transaction);
        QFETCH(QString, title);
        QFETCH(TxIcon, icon);
        QFETCH(TxTone, iconTone);
        QFETCH(QString, amount);
        QFETCH(TxTone, amountTone);
        const wallet::TransactionCard card = wallet::transactionCard(transaction);
        QCOMPARE(card.title, title);
        QCOMPARE(card.icon, icon);
        QCOMPARE(card.iconTone, iconTone);
        QCOMPARE(card.amount, amount);
        QCOMPARE(card.amountTone, amountTone);
    }

    void subtitles_data() {
        QTest::addColumn<QJsonObject>("transaction");
        QTest::addColumn<QString>("subtitle");
        // The surrounding spaces survive; a plain description is not trimmed for display.
        QTest::newRow("plain description, as it came")
            << J("{'description':'  Deposit via BTC '}") << "  Deposit via BTC ";
        // After the quotes are replaced, the description is itself the text
        // {"description":"Rebate"}, and its inner description is what gets shown.
        QTest::newRow("JSON description")
            << J("{'description':'{\\'description\\':\\'Rebate\\'}'}") << "Rebate";
        // The space before the brace does not stop the text from being read as JSON. The type
        // serves as the second choice when there is no description inside.
        QTest::newRow("JSON description with only a type")
            << J("{'description':' {\\'type\\':\\'REBATE\\'}'}") << "REBATE";
        QTest::newRow("JSON description with neither")
            << J("{'description':'{\\'note\\':1}'}") << "Transaction";
        QTest::newRow("JSON description not text")
            << J("{'description':'{\\'description\\':5}'}") << "Transaction";
        // Text that starts like JSON but does not parse is replaced by the general word, so the
        // raw braces do not reach the card.
        QTest::newRow("broken JSON description") << J("{'description':'{oops'}") << "Transaction";
        // With the next row this fixes the order of the sources: a plain description comes first,
        // then the description in meta, and after that a description that is JSON.
        QTest::newRow("meta map before a JSON description")
            << J("{'description':'{\\'description\\':\\'inner\\'}','meta':{'description':'From "
                 "meta'}}")
            << "From meta";
        QTest::newRow("plain description before meta")
            << J("{'description':'Plain','meta':{'description':'From meta'}}") << "Plain";
        QTest::newRow("meta as JSON text")
            << J("{'meta':'{\\'description\\':\\'Partner rebate\\'}'}") << "Partner rebate";
        // A meta map without a description ends the search: the type X inside the JSON description
        // is not used, and the general word appears.
        QTest::newRow("meta without description")
            << J("{'meta':{'address':'T...'},'description':'{\\'type\\':\\'X\\'}'}")
            << "Transaction";
        QTest::newRow("meta neither map nor text") << J("{'meta':[1,2]}") << "Transaction";
        // Spaces alone count as no description, although they are kept around real text.
        QTest::newRow("empty description") << J("{'description':'   '}") << "Transaction";
        QTest::newRow("nothing") << J("{}") << "Transaction";
    }
    void subtitles() {
        QFETCH(QJsonObject, transaction);
        QFETCH(QString, subtitle);
        QCOMPARE(wallet::transactionSubtitle(transaction), subtitle);
    }

    // Spelled as received; the colour from the upper-cased text.
    void statuses_data() {
        QTest::addColumn<QJsonObject>("transaction");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<TxTone>("tone");
        QTest::newRow("pending") << J("{'status':'pending'}") << "pending" << TxTone::pending;
        QTest::newRow("Pending") << J("{'status':'Pending'}") << "Pending" << TxTone::pending;
        QTest::newRow("FAILED") << J("{'status':'FAILED'}") << "FAILED" << TxTone::negative;
        QTest::newRow("failed") << J("{'status':'failed'}") << "failed" << TxTone::negative;
        // A status other than pending or failed gets the positive tone here, even one that does
        // not sound like success.
        QTest::newRow("ABANDONED")
            << J("{'status':'ABANDONED'}") << "ABANDONED" << TxTone::positive;
        QTest::newRow("COMPLETED")
            << J("{'status':'COMPLETED'}") << "COMPLETED" << TxTone::positive;
        // A missing status reads "Completed" in mixed case, a default text, while received ones
        // keep their own spelling.
        QTest::newRow("absent") << J("{}") << "Completed" << TxTone::positive;
    }
    void statuses() {
        QFETCH(QJsonObject, transaction);
        QFETCH(QString, shown);
        QFETCH(TxTone, tone);
        const wallet::TransactionCard card = wallet::transactionCard(transaction);
        QCOMPARE(card.status, shown);
        QCOMPARE(card.statusTone, tone);
    }

    // Local time with English month names, whatever the system's language.
    void dates_data() {
        QTest::addColumn<QJsonObject>("transaction");
        QTest::addColumn<QString>("date");
        QTest::newRow("local") << createdAt("2026-03-05T14:30:00") << "Mar 05, 14:30";
        // In July London is an hour ahead of UTC, so 09:05Z is shown as 10:05.
        QTest::newRow("instant in summer time")
            << createdAt("2026-07-01T09:05:00Z") << "Jul 01, 10:05";
        QTest::newRow("absent") << J("{}") << "-";
        QTest::newRow("unreadable") << createdAt("yesterday") << "-";
        QTest::newRow("not text") << J("{'created_at':5}") << "-";
    }
    void dates() {
        QFETCH(QJsonObject, transaction);
        QFETCH(QString, date);
        // Makes German the default locale, so a month name taken from the default would differ for
        // the row in March and fail it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(wallet::transactionCard(transaction).date, date);
        QLocale::setDefault(QLocale::c());
    }

    // An amount beyond the money bound shows "—", with no sign of its own.
    void absurdAmounts_data() {
        // Holds a raw JSON value, so one column can carry both numbers and texts.
        QTest::addColumn<QJsonValue>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("good") << QJsonValue("25.5") << "+$25.50";
        // 1e308 is still a finite double, so a check for infinity alone would let it through; the
        // bound on the amount is what stops it.
        QTest::newRow("1e308") << QJsonValue(1e308) << "—";
        // Text goes through the same bound as a number, also when it is written with an exponent.
        QTest::newRow("1e14 as text") << QJsonValue("1e14") << "—";
        QTest::newRow("NaN as text") << QJsonValue("NaN") << "—";
    }
    void absurdAmounts() {
        QFETCH(QJsonValue, amount);
        const QJsonObject transaction{{"type", "DEPOSIT"}, {"amount", amount}};
        // QTEST compares with the "shown" column of the current row, so that column needs no
        // QFETCH. The type is DEPOSIT, which puts a plus before a readable amount; a bare dash
        // thus shows that the sign is dropped too.
        QTEST(wallet::transactionCard(transaction).amount, "shown");
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestTransactionValues)

} // namespace transaction_values_suite

#include "tst_transaction_values.moc"
