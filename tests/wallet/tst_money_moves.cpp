// What the transfer and the crypto deposit derive from typed amounts, the wallet data, the
// deposit reply and the stored pending deposit.

#include "screens/wallet/money_moves.h"
#include "screens/wallet/typed_amount.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace money_moves_suite {

using Verdict = wallet::MoveCheck::Verdict;

namespace {

// Single quotes become double quotes so that test JSON needs no escapes; a value can therefore
// hold no apostrophe. Text that does not parse, or whose top level is no object, gives an empty
// object instead of a failure, so a typo shows up only as missing keys.
QJsonObject J(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

} // namespace

class TestMoneyMoves : public QObject {
    Q_OBJECT

private slots:
    // Verdicts are paired with whole cents: \"10\" is 1000 cents and just meets the minimum,
    // \"9.99\" is 999 and misses it. Text that is no amount gets the same belowMinimum verdict as
    // too small an amount.
    void depositAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("exactly the minimum") << "10" << Verdict::ok << 1000LL;
        QTest::newRow("blanks around") << "  50.5 " << Verdict::ok << 5050LL;
        QTest::newRow("a cent below") << "9.99" << Verdict::belowMinimum << 999LL;
        QTest::newRow("empty") << "" << Verdict::belowMinimum << 0LL;
        QTest::newRow("letters") << "abc" << Verdict::belowMinimum << 0LL;
        QTest::newRow("exponent") << "1e3" << Verdict::belowMinimum << 0LL;
        // The comma is taken as a decimal separator, so this reads as 1.000, or 100 cents, and
        // misses the minimum. The 0 in this row is not compared.
        QTest::newRow("thousands separator") << "1,000" << Verdict::belowMinimum << 0LL;
        QTest::newRow("negative") << "-50" << Verdict::belowMinimum << 0LL;
        // The amount clears the minimum, so the half cent is what gets refused; the cents reported
        // are 1000, without the part that does not fit.
        QTest::newRow("a fraction of a cent") << "10.005" << Verdict::fractionOfCent << 1000LL;
    }
    void depositAmounts() {
        QFETCH(QString, typed);
        QFETCH(Verdict, verdict);
        QFETCH(qint64, cents);
        const wallet::MoveCheck check = wallet::checkDepositAmount(typed);
        QCOMPARE(check.verdict, verdict);
        // In a belowMinimum row, 0 cents means that the value is left unchecked; \"9.99\" with its
        // 999 is still compared. The cents of unreadable text are pinned down in amountsAsTyped().
        if (verdict != Verdict::belowMinimum || cents)
            QCOMPARE(check.cents, cents);
    }

    // The balance is in cents. Moving all of it is allowed: 50.00 against 5000 passes, while 50.01
    // is 5001 cents and is refused. Zero and unreadable text share the verdict invalid, unlike in
    // the deposit check.
    void transferAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<Verdict>("verdict");
        QTest::newRow("within") << "30" << 5000LL << Verdict::ok;
        QTest::newRow("the whole balance") << "50.00" << 5000LL << Verdict::ok;
        QTest::newRow("a cent more") << "50.01" << 5000LL << Verdict::insufficient;
        QTest::newRow("zero is no amount") << "0" << 5000LL << Verdict::invalid;
        QTest::newRow("zero with decimals is no amount") << "0.00" << 5000LL << Verdict::invalid;
        QTest::newRow("empty is no amount") << "" << 5000LL << Verdict::invalid;
        QTest::newRow("letters are no amount") << "abc" << 5000LL << Verdict::invalid;
        QTest::newRow("negative is no amount") << "-5" << 5000LL << Verdict::invalid;
        QTest::newRow("three decimals") << "1.234" << 5000LL << Verdict::fractionOfCent;
    }
    void transferAmounts() {
        QFETCH(QString, typed);
        QFETCH(qint64, balance);
        QFETCH(Verdict, verdict);
        QCOMPARE(wallet::checkTransferAmount(typed, balance).verdict, verdict);
    }

    // Amounts as keyboards of other languages give them, read alike by deposit and transfer (from
    // a balance of $20): a decimal comma, digits of any script, one separator and no thousands.
    // `cents` is what the reader makes of the text, -1 when it does not read.
    void amountsAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<Verdict>("deposit");
        QTest::addColumn<Verdict>("transfer");
        // QTest wants a streamed value to have exactly the column's type. The parameters turn
        // plain literals such as 1550 into qint64 and string literals into QString, so the rows
        // below need no suffixes or casts.
        const auto row = [](const char* name, const QString& typed, qint64 cents, Verdict deposit,
                            Verdict transfer) {
            QTest::newRow(name) << typed << cents << deposit << transfer;
        };
        row("decimal comma", "15,50", 1550, Verdict::ok, Verdict::ok);
        row("decimal point", "15.50", 1550, Verdict::ok, Verdict::ok);
        row("blanks around", " 15.5 ", 1550, Verdict::ok, Verdict::ok);
        row("Arabic-Indic digits and separator", QString::fromUtf8("١٥٫٥٠"), 1550, Verdict::ok,
            Verdict::ok);
        row("Extended Arabic-Indic digits", QString::fromUtf8("۱۵"), 1500, Verdict::ok,
            Verdict::ok);
        row("full-width digits and full stop", QString::fromUtf8("１５．５"), 1550, Verdict::ok,
            Verdict::ok);
        row("full-width comma", QString::fromUtf8("１５，５"), 1550, Verdict::ok, Verdict::ok);
        row("Devanagari digits", QString::fromUtf8("१५"), 1500, Verdict::ok, Verdict::ok);
        // U+00A0 and U+3000 are the no-break and the ideographic space; both must be trimmed like
        // an ordinary blank.
        row("no-break blanks around", QString::fromUtf8("\u00A015\u3000"), 1500, Verdict::ok,
            Verdict::ok);
        // One text, two verdicts: 150 cents is under the deposit minimum of 1000 but within the
        // balance of 2000.
        row("short comma amount", "1,5", 150, Verdict::belowMinimum, Verdict::ok);
        // This reads as 0 cents with a remainder. The transfer check reports the fraction here,
        // while a plain \"0\" further down is invalid, so the fraction has to be judged before the
        // zero. The deposit check puts its minimum first.
        row("a tenth of a cent", "0.001", 0, Verdict::belowMinimum, Verdict::fractionOfCent);
        // With 1000 cents the deposit minimum is met, so this time the deposit reports the
        // fraction as well.
        row("ten and a tenth of a cent", "10.001", 1000, Verdict::fractionOfCent,
            Verdict::fractionOfCent);
        // One separator is read as the decimal one whatever follows it: 1.000 is 100 cents. The
        // transfer refuses it for its third decimal although that is a zero, which keeps someone
        // who meant a thousand from moving one dollar.
        row("a comma thousand reads as three decimals", "1,000", 100, Verdict::belowMinimum,
            Verdict::fractionOfCent);
        row("thousands comma and decimal point", "1,234.5", -1, Verdict::belowMinimum,
            Verdict::invalid);
        row("thousands point and decimal comma", "1.234,5", -1, Verdict::belowMinimum,
            Verdict::invalid);
        row("empty", "", -1, Verdict::belowMinimum, Verdict::invalid);
        row("blanks only", "   ", -1, Verdict::belowMinimum, Verdict::invalid);
        row("letters", "abc", -1, Verdict::belowMinimum, Verdict::invalid);
        row("exponent", "1e3", -1, Verdict::belowMinimum, Verdict::invalid);
        row("separator first", ",5", -1, Verdict::belowMinimum, Verdict::invalid);
        row("superscript is no digit", QString::fromUtf8("1²"), -1, Verdict::belowMinimum,
            Verdict::invalid);
        row("blank inside", "1 5", -1, Verdict::belowMinimum, Verdict::invalid);
        row("zero", "0", 0, Verdict::belowMinimum, Verdict::invalid);
        row("negative", "-5", -1, Verdict::belowMinimum, Verdict::invalid);
        // Eleven whole digits still read, giving 9,999,999,999,999 cents. The deposit check sets
        // no upper limit at this size; the transfer fails only because the balance is 2000 cents.
        row("eleven whole digits", "99999999999.99", 9999999999999, Verdict::ok,
            Verdict::insufficient);
        // One digit more and the text does not read at all, so the transfer verdict is invalid and
        // not insufficient.
        row("twelve whole digits", "999999999999", -1, Verdict::belowMinimum, Verdict::invalid);
    }
    void amountsAsTyped() {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        QFETCH(Verdict, deposit);
        QFETCH(Verdict, transfer);
        const std::optional<wallet::TypedAmount> read = wallet::readTypedAmount(typed);
        // The -1 lets a text that does not read be told from \"0\", which reads as 0 cents.
        QCOMPARE(read ? read->cents : -1, cents);
        // Both checks report 0 cents when the text does not read, so the table's -1 becomes 0
        // here; other values pass unchanged, e.g. 1550 stays 1550.
        const qint64 shown = std::max<qint64>(cents, 0);
        const wallet::MoveCheck depositCheck = wallet::checkDepositAmount(typed);
        QCOMPARE(depositCheck.verdict, deposit);
        QCOMPARE(depositCheck.cents, shown);
        // The 2000 cents are the $20 balance that the transfer column of the table was worked out
        // for.
        const wallet::MoveCheck transferCheck = wallet::checkTransferAmount(typed, 2000);
        QCOMPARE(transferCheck.verdict, transfer);
        QCOMPARE(transferCheck.cents, shown);
    }

    // Verdict::ok has an empty text, so a caller can tell from the text alone that nothing was
    // refused.
    void refusalTexts() {
        QCOMPARE(wallet::moveRefusal(Verdict::belowMinimum), QString("Minimum deposit is $10"));
        QCOMPARE(wallet::moveRefusal(Verdict::fractionOfCent),
                 QString("Amounts are limited to whole cents"));
        QCOMPARE(wallet::moveRefusal(Verdict::insufficient), QString("Insufficient funds"));
        QCOMPARE(wallet::moveRefusal(Verdict::invalid), QString("Enter a valid amount"));
        QCOMPARE(wallet::moveRefusal(Verdict::ok), QString());
        // The amount goes in as cents, 1000, and comes out as $10.00; the currency code is shown
        // as given, in lower case.
        QCOMPARE(wallet::addressFailureText("usdttrc20", 1000),
                 QString("Could not generate address. Minimum for usdttrc20 might be higher than "
                         "$10.00."));
        // Unlike the address text above, this one takes dollars: 2.5 is shown as +$2.50. With 0
        // the part about the bonus credit is left out.
        QCOMPARE(wallet::transferSuccessText(0), QString("Transfer Successful"));
        QCOMPARE(wallet::transferSuccessText(2.5),
                 QString("Transfer Successful (+$2.50 bonus credit moved)"));
    }

    // Only live accounts are offered besides the wallet, with lenient reads of their keys.
    void transferCandidates() {
        // Ids 9 and 10 must drop out, one archived and one a demo account. The others try the
        // lenient reads: an id and a balance given as text, a missing number, a missing balance
        // and a balance far too large.
        const QJsonArray accounts{
            J("{'id':1,'type':'WALLET','balance':'12.5'}"),
            J("{'id':'7','type':'live','account_no':'5001','balance':20}"),
            J("{'id':8,'type':'live'}"),
            J("{'id':11,'type':'live','account_no':'5002','balance':1e300}"),
            J("{'id':9,'type':'live','archived':true,'balance':5}"),
            J("{'id':10,'type':'demo','balance':5}"),
        };
        // The wallet is passed on its own and comes first in the result. The full list goes to
        // transferAccounts(), which has to leave the wallet out, or it would be offered twice.
        const auto candidates =
            wallet::transferCandidates(accounts[0].toObject(), wallet::transferAccounts(accounts));
        QStringList labels;
        QList<qint64> ids;
        for (const auto& c : candidates) {
            labels << c.label;
            ids << c.id;
        }
        // A missing account number shows as Pending and a missing balance as $0.00, but a balance
        // that is present and out of range shows as a dash, so that it is not mistaken for an
        // empty account.
        QCOMPARE(labels, QStringList({"Main Wallet - $12.50", "Account #5001 - $20.00",
                                      "Account #Pending - $0.00", "Account #5002 - —"}));
        // The text id '7' arrives as the number 7, in the order of the account list.
        QCOMPARE(ids, QList<qint64>({1, 7, 8, 11}));
        QCOMPARE(candidates[0].balanceCents, 1250);
        // A balance beyond the bound offers nothing to move.
        QCOMPARE(candidates[3].balanceCents, 0);
    }

    // The stored record keeps the reply's values as received, in a fixed key order.
    void pendingRecordOrder() {
        // The amount comes as text here and must be stored as a number, 50.123, with its third
        // decimal kept. The reply's status is not part of the record.
        const QJsonObject reply =
            J("{'currency':'usdttrc20','payAmount':'50.123','payAddress':'TAddr',"
              "'transactionId':42,'status':'PENDING'}");
        // The bytes are compared, not the parsed objects: QJsonObject sorts its keys, so a record
        // written through it would begin with createdAt and a comparison of objects would not
        // notice.
        QCOMPARE(wallet::pendingDepositJson(reply, 5, 1700000000000),
                 QByteArray("{\"walletId\":5,\"transactionId\":42,\"payAddress\":\"TAddr\","
                            "\"payAmount\":50.123,\"currency\":\"usdttrc20\","
                            "\"createdAt\":1700000000000}"));
        // Even an empty reply gives a record that can be read back. isNull() is false for a
        // missing key, so the check below shows that transactionId is written as null and not left
        // out.
        const auto back = wallet::readPendingDeposit(
            QString::fromUtf8(wallet::pendingDepositJson(QJsonObject(), 5, 1)));
        QVERIFY(back);
        QVERIFY(back->value("transactionId").isNull());
        QCOMPARE(back->value("payAmount").toDouble(), 0.0);
        // Valid JSON that is no object is refused just like broken text, so a caller gets either
        // an object or nothing.
        QVERIFY(!wallet::readPendingDeposit("[1]"));
        QVERIFY(!wallet::readPendingDeposit("{broken"));
    }

    // An age of exactly 86,400,000 ms still counts as pending; one millisecond more is expired.
    // Setting now to ten days after the epoch makes a record dated to the epoch ten days old, well
    // past the limit.
    void expiryIsMoreThanADay() {
        const qint64 day = 24LL * 3600 * 1000;
        const qint64 now = 10 * day;
        QVERIFY(!wallet::pendingDepositExpired(QJsonObject{{"createdAt", now - day}}, now));
        QVERIFY(wallet::pendingDepositExpired(QJsonObject{{"createdAt", now - day - 1}}, now));
        // A createdAt that is not a whole number counts as the epoch: long expired.
        QVERIFY(wallet::pendingDepositExpired(QJsonObject{{"createdAt", "soon"}}, now));
    }

    // A deposit is settled only by its own transaction: ids that do not read as whole numbers
    // above 0 never match, not even each other.
    void settlingTransaction_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QJsonArray>("transactions");
        QTest::addColumn<QString>("status"); // "-" for no match
        // The 'abc' entry is completed on purpose: if unreadable ids were all turned into the same
        // value, a stored \"xyz\" would match it and the deposit would look paid.
        const QJsonArray list{J("{'id':'abc','status':'COMPLETED'}"),
                              J("{'id':41,'status':'completed'}"), J("{'id':'42'}"),
                              J("{'id':43,'status':'ABANDONED'}")};
        // The matching entry has no status, which gives an empty text. That is still a match and
        // must stay distinct from \"-\", where no transaction was found.
        QTest::newRow("number matches text id") << QJsonValue(42) << list << "";
        // The entry says 'completed' in lower case; the status comes back in upper case, so
        // callers can compare against one spelling.
        QTest::newRow("text matches number id") << QJsonValue("41") << list << "COMPLETED";
        // Both entries have the id 43; the result is the ABANDONED of the first, not the PENDING
        // of the second.
        QTest::newRow("first match wins")
            << QJsonValue(43) << QJsonArray{list[3], J("{'id':43,'status':'PENDING'}")}
            << "ABANDONED";
        QTest::newRow("non-numeric never matches") << QJsonValue("xyz") << list << "-";
        QTest::newRow("absent never matches") << QJsonValue() << list << "-";
        // Cutting 42.5 down to 42 would match the entry with the id '42' and give an empty status
        // in place of \"-\".
        QTest::newRow("fraction never matches") << QJsonValue(42.5) << list << "-";
        // The ids are equal on both sides, so only the rule that an id must be above 0 prevents a
        // match.
        QTest::newRow("zero never matches")
            << QJsonValue(0) << QJsonArray{J("{'id':0,'status':'COMPLETED'}")} << "-";
        QTest::newRow("no such transaction") << QJsonValue(99) << list << "-";
    }
    void settlingTransaction() {
        QFETCH(QJsonValue, stored);
        QFETCH(QJsonArray, transactions);
        QFETCH(QString, status);
        QJsonObject pending;
        // The row with an empty QJsonValue stands for a record without the key, so nothing is
        // inserted for it.
        if (!stored.isUndefined() && !stored.isNull())
            pending.insert("transactionId", stored);
        const auto found =
            wallet::depositStatus(transactions, wallet::depositTransactionId(pending));
        QCOMPARE(found.value_or("-"), status);
    }

    // A wallet id that is missing or not a number must not pass as 0, or such a record would
    // belong to whoever has 0 as the current wallet id.
    void depositOwnership() {
        QVERIFY(wallet::depositBelongsTo(QJsonObject{{"walletId", 5}}, 5));
        QVERIFY(!wallet::depositBelongsTo(QJsonObject{{"walletId", 5}}, 6));
        QVERIFY(!wallet::depositBelongsTo(QJsonObject{}, 0));
        QVERIFY(!wallet::depositBelongsTo(QJsonObject{{"walletId", "x"}}, 0));
    }

    // The shown forms differ from the stored ones: 25 is shown with one decimal as 25.0, and the
    // currency in upper case, while the record keeps it as received.
    void shownValues() {
        const QJsonObject record = J("{'payAmount':'25','currency':'usdttrc20'}");
        QCOMPARE(wallet::depositAmountText(record), QString("25.0"));
        QCOMPARE(wallet::depositCurrencyText(record), QString("USDTTRC20"));
        // An amount beyond the money bound is shown as unknown and stored as none.
        QCOMPARE(wallet::depositAmountText(J("{'payAmount':1e300}")), QString("—"));
        QCOMPARE(wallet::depositAmountText(J("{'payAmount':'NaN'}")), QString("—"));
        // The same 1e300 that is shown as a dash is written as 0, so the stored record stays
        // within the bound.
        QVERIFY(wallet::pendingDepositJson(J("{'payAmount':1e300}"), 5, 1)
                    .contains("\"payAmount\":0,"));
        // The record has no payAddress, and the word Error is shown in its place. The next check
        // refuses that very word as an address, so it cannot be taken for one that can be paid to.
        QCOMPARE(wallet::depositAddressText(record), QString("Error"));
        QVERIFY(!wallet::hasUsableAddress(J("{'payAddress':'Error'}")));
        QVERIFY(!wallet::hasUsableAddress(J("{'payAddress':null}")));
        QVERIFY(wallet::hasUsableAddress(J("{'payAddress':'TAddr'}")));
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestMoneyMoves)

} // namespace money_moves_suite

#include "tst_money_moves.moc"
