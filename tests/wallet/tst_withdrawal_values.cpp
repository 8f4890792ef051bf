// What the withdrawal pages derive without a widget: the shortest number form that the
// confirmation and the deposit write, the amount check with the fee counted in cents, the
// shortened address, the network names and the approval states.

#include "screens/wallet/withdrawal_values.h"
#include "services/api_exception.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>
#include <stdexcept>

namespace withdrawal_values_suite {

using wallet::AddressState;
using Verdict = wallet::AmountCheck::Verdict;

namespace {

// Checks free functions of the wallet namespace with plain values, so no test needs a window, a
// fixture or another test to run first. Typed text becomes whole cents and a verdict; cents then
// become dollar text and the verdict a message. Whitelist records become a state, an approval and
// a drop-down entry. record() lets rows write JSON with single quotes and swaps them for double
// ones, so no value may contain an apostrophe. Each slot ending in _data feeds its rows to the
// slot of the same name.
QJsonObject record(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

} // namespace

class TestWithdrawalValues : public QObject {
    Q_OBJECT

private slots:
    // The rows pin the fewest digits that still read back as the same double. Plain whole numbers
    // gain ".0", while exponent form does not: 1e-7 stays as it is.
    void shortestDecimal_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole gets one decimal") << 25.0 << "25.0";
        QTest::newRow("ten") << 10.0 << "10.0";
        QTest::newRow("cents") << 16.01 << "16.01";
        QTest::newRow("small fraction") << 0.00031 << "0.00031";
        // Together with the next row this fixes the lower switch: 0.000001 is still plain,
        // 0.0000001 is not.
        QTest::newRow("one millionth stays plain") << 0.000001 << "0.000001";
        QTest::newRow("below a millionth in exponent form") << 0.0000001 << "1e-7";
        QTest::newRow("exponent form keeps its digits") << 0.00000015 << "1.5e-7";
        QTest::newRow("large whole") << 123456789.0 << "123456789.0";
        // A positive exponent carries its plus sign, and a negative one is not padded to two
        // digits as printf would do.
        QTest::newRow("from 1e21 in exponent form") << 1e21 << "1e+21";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        // The sum of doubles is not the double nearest to 16.01, so it needs 17 digits, while the
        // literal 16.01 above prints short. This is why totals are added in cents.
        QTest::newRow("binary sum shows its digits") << 15.01 + 1 << "16.009999999999998";
    }
    void shortestDecimal() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(wallet::shortestDecimal(value), expected);
    }

    // Text that is no amount has no verdict of its own: it gives belowMinimum with 0 cents. A
    // readable amount keeps its cents even when refused, as 9.99 gives 999.
    void amountCheck_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("balanceCents");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<qint64>("cents");
        // 10,000.00 dollars in cents, enough that the balance decides none of the rows using it
        // except the one with eleven whole digits.
        const qint64 plenty = 1000000;
        QTest::newRow("exactly ten") << "10" << plenty << Verdict::ok << qint64(1000);
        QTest::newRow("blanks around") << "  25.5 " << plenty << Verdict::ok << qint64(2550);
        QTest::newRow("a point without decimals") << "10." << plenty << Verdict::ok << qint64(1000);
        QTest::newRow("two decimals") << "15.01" << plenty << Verdict::ok << qint64(1501);
        // There is no upper limit in this check; 6000 is ok here and may still be refused after
        // sending.
        QTest::newRow("above 5000 is the back end's")
            << "6000" << plenty << Verdict::ok << qint64(600000);
        QTest::newRow("just below ten") << "9.99" << plenty << Verdict::belowMinimum << qint64(999);
        QTest::newRow("empty") << "" << plenty << Verdict::belowMinimum << qint64(0);
        QTest::newRow("letters") << "abc" << plenty << Verdict::belowMinimum << qint64(0);
        QTest::newRow("nan") << "nan" << plenty << Verdict::belowMinimum << qint64(0);
        QTest::newRow("exponent") << "1e3" << plenty << Verdict::belowMinimum << qint64(0);
        QTest::newRow("infinity") << "inf" << plenty << Verdict::belowMinimum << qint64(0);
        QTest::newRow("negative") << "-20" << plenty << Verdict::belowMinimum << qint64(0);
        // A lone comma is the decimal sign, so this is 1.000, or 100 cents, and is refused as too
        // small instead of being sent as one dollar.
        QTest::newRow("a comma thousand reads as one with three decimals")
            << "1,000" << plenty << Verdict::belowMinimum << qint64(100);
        // As other keyboards give amounts: a decimal comma and the digits of any script.
        QTest::newRow("decimal comma") << "15,50" << plenty << Verdict::ok << qint64(1550);
        QTest::newRow("decimal point") << "15.50" << plenty << Verdict::ok << qint64(1550);
        QTest::newRow("one decimal, blanks around")
            << " 15.5 " << plenty << Verdict::ok << qint64(1550);
        // Digits count by their numeric value and U+066B is a decimal sign, so this reads as 15.50
        // and gives 1550.
        QTest::newRow("Arabic-Indic digits and separator")
            << QString::fromUtf8("١٥٫٥٠") << plenty << Verdict::ok << qint64(1550);
        QTest::newRow("Extended Arabic-Indic digits")
            << QString::fromUtf8("۱۵") << plenty << Verdict::ok << qint64(1500);
        QTest::newRow("full-width digits and full stop")
            << QString::fromUtf8("１５．５") << plenty << Verdict::ok << qint64(1550);
        QTest::newRow("short comma amount")
            << "1,5" << plenty << Verdict::belowMinimum << qint64(150);
        // Also a fraction of a cent, yet the minimum is reported: that check takes precedence over
        // the one for fractions.
        QTest::newRow("a tenth of a cent")
            << "0.001" << plenty << Verdict::belowMinimum << qint64(0);
        // Two different separators make the text unreadable. Dropping the comma would give
        // 1234.50, which would pass.
        QTest::newRow("thousands comma and decimal point")
            << "1,234.5" << plenty << Verdict::belowMinimum << qint64(0);
        QTest::newRow("thousands point and decimal comma")
            << "1.234,5" << plenty << Verdict::belowMinimum << qint64(0);
        QTest::newRow("zero") << "0" << plenty << Verdict::belowMinimum << qint64(0);
        QTest::newRow("minus five") << "-5" << plenty << Verdict::belowMinimum << qint64(0);
        // The longest whole part that is still read. Its 9999999999999 cents fit easily in a
        // qint64, so only the balance refuses it; one more digit, in the next row, counts as
        // unreadable.
        QTest::newRow("eleven whole digits")
            << "99999999999.99" << plenty << Verdict::insufficient << qint64(9999999999999);
        QTest::newRow("twelve whole digits")
            << "999999999999" << plenty << Verdict::belowMinimum << qint64(0);
        QTest::newRow("beyond any balance")
            << "123456789012345" << plenty << Verdict::belowMinimum << qint64(0);
        // The cents drop the remainder and look like a valid 10.00, so a caller has to go by the
        // verdict and not by the cents alone.
        QTest::newRow("a fraction of a cent")
            << "10.001" << plenty << Verdict::fractionOfCent << qint64(1000);
        // 10000 plus the fee of 100 is 10100, one cent more than the balance. The next row has
        // exactly 10100 and passes, so equality is allowed.
        QTest::newRow("fee must fit")
            << "100" << qint64(10099) << Verdict::insufficient << qint64(10000);
        QTest::newRow("amount and fee exactly")
            << "100" << qint64(10100) << Verdict::ok << qint64(10000);
    }
    void amountCheck() {
        QFETCH(QString, typed);
        QFETCH(qint64, balanceCents);
        QFETCH(Verdict, verdict);
        QFETCH(qint64, cents);
        const wallet::AmountCheck check = wallet::checkWithdrawalAmount(typed, balanceCents);
        QCOMPARE(check.verdict, verdict);
        QCOMPARE(check.cents, cents);
    }

    // The expected texts spell out the $10 minimum and the $1.00 fee, so a change to either amount
    // has to be made here too.
    void refusalTexts() {
        QCOMPARE(wallet::amountRefusal(Verdict::belowMinimum),
                 QString("Minimum withdrawal is $10"));
        QCOMPARE(wallet::amountRefusal(Verdict::fractionOfCent),
                 QString("Amounts are limited to whole cents"));
        QCOMPARE(wallet::amountRefusal(Verdict::insufficient),
                 QString("Insufficient balance (amount plus $1.00 network fee)"));
    }

    // The total is added in cents, then written: never the binary sum's long tail.
    void totalIsAddedInCents_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("total");
        QTest::newRow("whole") << "10"
                               << "$10.00"
                               << "$11.00";
        // 1501 + 100 = 1601 gives $16.01, where adding 1 to the double 15.01 would show
        // 16.009999999999998.
        QTest::newRow("cents that binary misadds") << "15.01"
                                                   << "$15.01"
                                                   << "$16.01";
        QTest::newRow("one decimal") << "20.1"
                                     << "$20.10"
                                     << "$21.10";
        // Crosses 5000 and shows that dollars() writes no thousands separator.
        QTest::newRow("large") << "4999.99"
                               << "$4999.99"
                               << "$5000.99";
    }
    void totalIsAddedInCents() {
        QFETCH(QString, typed);
        QFETCH(QString, amount);
        QFETCH(QString, total);
        // The balance of a million dollars keeps it out of play; only the parsed cents matter
        // here.
        const qint64 cents = wallet::checkWithdrawalAmount(typed, 100000000).cents;
        QCOMPARE(wallet::dollars(cents), amount);
        QCOMPARE(wallet::dollars(cents + wallet::withdrawalFeeCents), total);
    }

    // Balances arrive as doubles and are brought to the nearest cent: 0.1 + 0.2 is slightly above
    // 0.3 and still gives 30. NaN has to be caught before the conversion, because casting it to an
    // integer is undefined in C++; it counts as 0.
    void centsOfBalances() {
        QCOMPARE(wallet::centsOf(5000.0 - 250.75 - 1.0), qint64(474825));
        QCOMPARE(wallet::centsOf(0.1 + 0.2), qint64(30));
        QCOMPARE(wallet::centsOf(std::numeric_limits<double>::quiet_NaN()), qint64(0));
    }

    // Up to 20 characters stay whole. Longer text keeps its first 8 and last 8 around one
    // ellipsis, 17 characters in all; the 21-character sample loses "12345".
    void truncateAddress() {
        QCOMPARE(wallet::truncateAddress(QString(20, 'a')), QString(20, 'a'));
        const QString longer = "TQn9Y2khEsLJW1ChVWFMSMeRDow5KcbLSE";
        QCOMPARE(wallet::truncateAddress(longer), QString("TQn9Y2kh…w5KcbLSE"));
        // 21 characters: shortened although only one is left out.
        QCOMPARE(wallet::truncateAddress("abcdefgh1234567890XYZ"), QString("abcdefgh…67890XYZ"));
    }

    // Codes match in either case, as "BTC" shows, and an empty code gives an empty label.
    void networkLabels() {
        QCOMPARE(wallet::networkLabel("usdttrc20"), QString("USDT (Tron)"));
        QCOMPARE(wallet::networkLabel("BTC"), QString("Bitcoin (BTC)"));
        QCOMPARE(wallet::networkLabel("xrp"), QString("XRP"));
        QCOMPARE(wallet::networkLabel(""), QString(""));
        // Pins only the two ends of the list, so a network added between them does not break this
        // test.
        QCOMPARE(wallet::whitelistNetworks().front().code, "usdttrc20");
        QCOMPARE(wallet::whitelistNetworks().back().code, "ton");
    }

    // Approval takes two fields: the status APPROVED and a whitelisting time. With the status
    // alone the address still counts as pending review.
    void addressStates_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<AddressState>("state");
        QTest::addColumn<bool>("approved");
        QTest::newRow("approved and whitelisted")
            << "{'status':'APPROVED','np_whitelisted_at':'2026-01-01T00:00:00Z'}"
            << AddressState::approved << true;
        QTest::newRow("approved without whitelisting")
            << "{'status':'APPROVED'}" << AddressState::pendingReview << false;
        // The key is present but null, so testing for its presence would wrongly approve this
        // address.
        QTest::newRow("approved with a null whitelisting")
            << "{'status':'APPROVED','np_whitelisted_at':null}" << AddressState::pendingReview
            << false;
        // The reverse case: a whitelisting value does not approve an address whose status is not
        // APPROVED.
        QTest::newRow("export pending") << "{'status':'EXPORT_PENDING','np_whitelisted_at':'x'}"
                                        << AddressState::pendingReview << false;
        QTest::newRow("admin review")
            << "{'status':'ADMIN_REVIEW'}" << AddressState::pendingReview << false;
        QTest::newRow("email pending")
            << "{'status':'EMAIL_PENDING'}" << AddressState::pendingEmail << false;
        QTest::newRow("rejected") << "{'status':'REJECTED'}" << AddressState::rejected << false;
        QTest::newRow("expired") << "{'status':'EXPIRED'}" << AddressState::expired << false;
        // Status names are compared with their case, and an unknown one falls to other, which is
        // not approved even with a whitelisting value.
        QTest::newRow("lower case is unknown")
            << "{'status':'approved','np_whitelisted_at':'x'}" << AddressState::other << false;
        QTest::newRow("no status") << "{}" << AddressState::other << false;
    }
    void addressStates() {
        QFETCH(QString, json);
        QFETCH(AddressState, state);
        QFETCH(bool, approved);
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid while record() reads it.
        const QJsonObject address = record(json.toUtf8().constData());
        QCOMPARE(wallet::addressStateOf(address), state);
        QCOMPARE(wallet::isApprovedAddress(address), approved);
    }

    // An entry is the label, or the shortened address when the label is empty, followed by the
    // upper-cased network in brackets. Three blanks as a label therefore give four before "(BTC)".
    void dropDownEntries() {
        QCOMPARE(wallet::addressEntryText(
                     record("{'label':'Cold','address':'TQn9Y2khEsLJW1ChVWFMSMeRDow5KcbLSE','"
                            "network':'usdttrc20'}")),
                 QString("Cold (USDTTRC20)"));
        // A label of blanks is present and shown.
        QCOMPARE(wallet::addressEntryText(record("{'label':'   ','address':'x','network':'btc'}")),
                 QString("    (BTC)"));
        QCOMPARE(
            wallet::addressEntryText(record(
                "{'label':'','address':'TQn9Y2khEsLJW1ChVWFMSMeRDow5KcbLSE','network':'trx'}")),
            QString("TQn9Y2kh") + QChar(0x2026) + "w5KcbLSE (TRX)");
        // The id is accepted as text. One that is not a whole number gives 0 instead of being cut
        // to 12.
        QCOMPARE(wallet::addressIdOf(record("{'id':'12'}")), qint64(12));
        QCOMPARE(wallet::addressIdOf(record("{'id':'12.5'}")), qint64(0));
    }

    // Only the word "Exception:" is cut out, so the blanks on both sides of it remain and the
    // result has two in a row. unknownOutcomeReason() takes that very text, drops the lead
    // "Withdrawal Failed:" with its blanks, and returns text without the lead unchanged.
    void failureTexts() {
        QCOMPARE(wallet::cleanedFailure(ApiException("Address not found")),
                 QString("Address not found"));
        QCOMPARE(wallet::cleanedFailure(
                     ApiException("Withdrawal Failed: Exception: Receiving timed out")),
                 QString("Withdrawal Failed:  Receiving timed out"));
        QCOMPARE(wallet::unknownOutcomeReason("Withdrawal Failed:  Receiving timed out"),
                 QString("Receiving timed out"));
        QCOMPARE(wallet::unknownOutcomeReason("Server error"), QString("Server error"));
        // Other standard exceptions are accepted as well, and blanks at both ends are trimmed.
        QCOMPARE(wallet::cleanedFailure(std::runtime_error(" plain ")), QString("plain"));
    }
};

BRENVOX_TEST_MAIN(TestWithdrawalValues)

} // namespace withdrawal_values_suite

#include "tst_withdrawal_values.moc"
