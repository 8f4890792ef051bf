// How the funds pages read account maps: the kind rules, the archived flag, the card subtitle and
// the totals of the wallet page.

#include "app/app_colors.h"
#include "screens/wallet/wallet_accounts.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QtTest>

namespace accounts_suite {

namespace {

// JSON written with ' for " so that the rows stay readable.
QJsonObject J(const char* text) {
    // Each apostrophe becomes a double quote, so a row's text can't contain one of its own. Text
    // that is not valid JSON gives an empty object, which a test would read as an account without
    // keys.
    return QJsonDocument::fromJson(QString::fromUtf8(text).replace('\'', '"').toUtf8()).object();
}
// The same for a list of accounts. The outermost value must be an array, as anything else gives an
// empty one.
QJsonArray JA(const char* text) {
    return QJsonDocument::fromJson(QString::fromUtf8(text).replace('\'', '"').toUtf8()).array();
}

} // namespace

// Checks the functions that turn raw account maps into what the funds pages show, with no page or
// back end involved. Most tests are tables: the data function lists inputs with the expected
// result, and the test of the same name passes each through one or two functions. The maps come as
// loosely typed JSON, so many rows deal with missing keys, nulls, numbers written as text and
// mixed case.
class TestWalletAccounts : public QObject {
    Q_OBJECT
private slots:
    void kinds_data() {
        QTest::addColumn<QJsonObject>("account");
        QTest::addColumn<bool>("wallet");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("onTradingTab"); // badge on each tab
        QTest::addColumn<QString>("onDemoTab");

        QTest::newRow("tagged wallet") << J("{'type':'wallet'}") << true << false << "STANDARD"
                                       << "DEMO";
        // Either field can mark a wallet, and the case of the letters does not matter.
        QTest::newRow("wallet by type code")
            << J("{'type':'live','type_code':'Wallet'}") << true << false << "STANDARD"
            << "DEMO";
        // The type alone makes this account demo. Its badge on the trading tab still reads
        // STANDARD, because the badge does not look at that type.
        QTest::newRow("wallet typed DEMO is demo")
            << J("{'type':'DEMO','accountTypeName':'Main'}") << false << true << "STANDARD"
            << "DEMO";
        // Kind and badge are decided separately: the account counts as demo, but the raw name wins
        // the badge on both tabs, even over a type code of DEMO.
        QTest::newRow("Raw Demo is raw on both tabs")
            << J("{'type':'demo','type_code':'DEMO','accountTypeName':'Raw Demo'}") << false << true
            << "RAW"
            << "RAW";
        QTest::newRow("raw by type") << J("{'type':'raw'}") << false << false << "RAW"
                                     << "RAW";
        QTest::newRow("demo by type only is demo on its tab")
            << J("{'type':'demo','type_code':'STANDARD'}") << false << true << "STANDARD"
            << "DEMO";
        // Here the type code says demo, so the badge is DEMO on the trading tab too. In the row
        // before, only the type did, and the trading tab showed STANDARD.
        QTest::newRow("demo by type code")
            << J("{'type':'live','type_code':'demo'}") << false << true << "DEMO"
            << "DEMO";
        // The texts are compared as a whole: DEMO2 is not DEMO, and My Wallet is not a wallet.
        QTest::newRow("a part of a text is no match")
            << J("{'type':'live','type_code':'DEMO2','accountTypeName':'My Wallet'}") << false
            << false << "STANDARD"
            << "DEMO";
        // With no key to go by, the tab decides the badge.
        QTest::newRow("nothing known") << QJsonObject() << false << false << "STANDARD"
                                       << "DEMO";
    }
    void kinds() {
        QFETCH(QJsonObject, account);
        QFETCH(bool, wallet);
        QFETCH(bool, demo);
        QFETCH(QString, onTradingTab);
        QFETCH(QString, onDemoTab);
        // The local bool named wallet does not get in the way, since a name in front of :: is
        // looked up among namespaces and types only.
        QCOMPARE(wallet::isWallet(account), wallet);
        QCOMPARE(wallet::isDemo(account), demo);
        // The second argument tells which tab asks: false for the trading tab, true for the demo
        // tab.
        QCOMPARE(wallet::accountDetails(account, false).badge, onTradingTab);
        QCOMPARE(wallet::accountDetails(account, true).badge, onDemoTab);
    }

    void kindLooks() {
        const AppColors& c = AppColors::dark();
        const auto raw = wallet::accountDetails(J("{'type_code':'RAW'}"), false);
        QCOMPARE(raw.label, QStringLiteral("Raw Spread"));
        QCOMPARE(wallet::kindColor(raw.kind, c), QColor(0xFF009688u));
        // An empty account takes its look from the tab flag alone, so the same map gives the demo
        // look here and the standard one below.
        const auto demo = wallet::accountDetails(J("{}"), true);
        QCOMPARE(demo.label, QStringLiteral("Demo Account"));
        QCOMPARE(wallet::kindColor(demo.kind, c), QColor(0xFFFFC107u));
        const auto standard = wallet::accountDetails(J("{}"), false);
        QCOMPARE(standard.label, QStringLiteral("Standard"));
        // The standard kind takes its colour from the palette passed in, while the two above are
        // compared with fixed values.
        QCOMPARE(wallet::kindColor(standard.kind, c), c.info);
    }

    void archivedFlag_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("archived");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("TRUE") << QJsonValue("TRUE") << true;
        QTest::newRow("True") << QJsonValue("True") << true;
        QTest::newRow("false") << QJsonValue(false) << false;
        // Only the boolean true and the word true in any case count as set. Numbers and other
        // words for yes do not, so an account with such a flag stays in the active list.
        QTest::newRow("1") << QJsonValue(1) << false;
        QTest::newRow("'1'") << QJsonValue("1") << false;
        QTest::newRow("yes") << QJsonValue("yes") << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void archivedFlag() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, archived);
        QCOMPARE(wallet::isTrue(value), archived);
        QJsonObject account;
        // The undefined row leaves the key out altogether, so isArchived() is also tried on an
        // account that lacks it.
        if (!value.isUndefined())
            account.insert("archived", value);
        QCOMPARE(wallet::isArchived(account), archived);
    }

    void subtitles_data() {
        QTest::addColumn<QJsonObject>("account");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("all keys") << J("{'account_no':512,'leverage':200,'currency':'USD'}")
                                  << "#512 • 1:200 • USD";
        // A missing number reads as Pending, a missing leverage as 0 and a missing currency as
        // USD. A null is treated like a missing key in the next row.
        QTest::newRow("no keys") << QJsonObject() << "#Pending • 1:0 • USD";
        QTest::newRow("nulls take the defaults")
            << J("{'account_no':null,'leverage':null,'currency':null}") << "#Pending • 1:0 • USD";
        // An empty text is a value, not a null, so it does not become Pending. The leverage may be
        // a number or whole-number text.
        QTest::newRow("an empty number stays empty")
            << J("{'account_no':'','leverage':'500'}") << "# • 1:500 • USD";
        // The text 200.0 is not cut down to 200; it fails to read as a whole number and falls back
        // to 0.
        QTest::newRow("a leverage text with decimals is no whole number")
            << J("{'account_no':'7005002','leverage':'200.0','currency':'EUR'}")
            << "#7005002 • 1:0 • EUR";
    }
    void subtitles() {
        QFETCH(QJsonObject, account);
        QFETCH(QString, subtitle);
        QCOMPARE(wallet::subtitleOf(account), subtitle);
        QCOMPARE(wallet::accountDetails(account, false).subtitle, subtitle);
    }

    void totals_data() {
        QTest::addColumn<QJsonArray>("accounts");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("credit");
        // The total is 100 + 50 + 25 = 175: the archived account counts, its balance may be text,
        // and the 10000 of the demo account stays out. The main balance is the wallet's 100 alone.
        QTest::newRow("archived live counts, demo does not")
            << JA("[{'id':1,'type':'wallet','balance':100,'credit':0},"
                  "{'id':2,'type_code':'STANDARD','balance':50},"
                  "{'id':3,'type_code':'RAW','balance':'25','archived':true},"
                  "{'id':4,'type_code':'DEMO','balance':10000}]")
            << "$175.00"
            << "$100.00"
            << "$0.00";
        // The second wallet's 99 is left out of the total as well as of the main balance, so both
        // read 1.50.
        QTest::newRow("only the first wallet counts")
            << JA("[{'type':'wallet','balance':'1.5','credit':0.5},{'type':'WALLET','balance':99}]")
            << "$1.50"
            << "$1.50"
            << "$0.50";
        // The balance 1,000 can't be read, so the main balance shows a dash and the total holds
        // only the -3.20 of the other account. The missing credit is a plain zero, not unknown.
        QTest::newRow("a thousands separator is unknown and left out")
            << JA("[{'type':'wallet','balance':'1,000'},{'type_code':'STANDARD','balance':-3.2}]")
            << "$-3.20"
            << "—"
            << "$0.00";
        // Both 1e300 and 1e14 are skipped, which leaves 50. A credit that is no number shows a
        // dash, unlike one that is missing.
        QTest::newRow("balances beyond the bound are unknown and left out")
            << JA("[{'type':'wallet','balance':1e300,'credit':'NaN'},"
                  "{'type_code':'STANDARD','balance':50},{'type_code':'RAW','balance':1e14}]")
            << "$50.00"
            << "—"
            << "—";
        // Each 9e11 is accepted by itself, as the main balance shows, but the sum of 1.8e12 is
        // not. The bound is therefore applied to the sum too, not just to its parts.
        QTest::newRow("a total beyond the bound is unknown")
            << JA("[{'type':'wallet','balance':9e11},{'type_code':'STANDARD','balance':9e11}]")
            << "—"
            << "$900000000000.00"
            << "$0.00";
        // Without a wallet the main balance and the credit are zero rather than unknown.
        QTest::newRow("no wallet") << JA("[{'type_code':'STANDARD','balance':20}]") << "$20.00"
                                   << "$0.00"
                                   << "$0.00";
    }
    void totals() {
        QFETCH(QJsonArray, accounts);
        QFETCH(QString, total);
        QFETCH(QString, main);
        QFETCH(QString, credit);
        const wallet::Holdings h = wallet::holdingsOf(accounts);
        // The amounts are compared as the text the page shows, so the rows cover the two decimals
        // and the dash for an unknown value along with the sums.
        QCOMPARE(wallet::money(h.total), total);
        QCOMPARE(wallet::money(h.mainBalance), main);
        QCOMPARE(wallet::money(h.bonusCredit), credit);
    }

    void tabsAndArchive() {
        const QJsonArray accounts = JA("[{'id':1,'type':'wallet'},"
                                       "{'id':2,'type_code':'STANDARD'},"
                                       "{'id':3,'type_code':'RAW','archived':'true'},"
                                       "{'id':4,'type_code':'DEMO','archived':1}]");
        // Sorting into wallets, live and demo ignores the archived flag, so the archived RAW
        // account still counts as live. Only shownAccounts() splits a list by that flag.
        const wallet::Holdings h = wallet::holdingsOf(accounts);
        QCOMPARE(h.wallets.size(), 1);
        QCOMPARE(h.live.size(), 2);
        QCOMPARE(h.demo.size(), 1);
        const QJsonArray active = wallet::shownAccounts(h.live, false);
        QCOMPARE(active.size(), 1);
        QCOMPARE(active[0]["id"].toInt(), 2);
        // The flag of account 3 is the text true, and it counts just as the boolean would.
        const QJsonArray archived = wallet::shownAccounts(h.live, true);
        QCOMPARE(archived.size(), 1);
        QCOMPARE(archived[0]["id"].toInt(), 3);
        // An archived flag of 1 is no archived flag.
        QCOMPARE(wallet::shownAccounts(h.demo, false).size(), 1);
    }

    void idsForRequests_data() {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("number") << QJsonValue(5002) << qint64(5002);
        QTest::newRow("text") << QJsonValue("5002") << qint64(5002);
        // An id that can't be read gives 0, the same as a missing one, so a caller can't tell the
        // two apart.
        QTest::newRow("not a number") << QJsonValue("abc") << qint64(0);
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << qint64(0);
    }
    void idsForRequests() {
        QFETCH(QJsonValue, id);
        QFETCH(qint64, expected);
        QJsonObject account;
        if (!id.isUndefined())
            account.insert("id", id);
        QCOMPARE(wallet::idOf(account), expected);
    }

    // The leverage dialog starts on the account's leverage when it is a choice; otherwise on the
    // nearest end of the list, split at 200.
    void leveragePreselection_data() {
        QTest::addColumn<qint64>("leverage");
        QTest::addColumn<int>("preselected");
        for (int choice : {25, 50, 100, 200})
            QTest::addRow("choice %d", choice) << qint64(choice) << choice;
        QTest::newRow("absent (0)") << qint64(0) << 25;
        QTest::newRow("10") << qint64(10) << 25;
        // The side of 200 decides, not the distance: 150 is closer to both 100 and 200 than to 25
        // but lies below 200, so it takes the low end.
        QTest::newRow("150") << qint64(150) << 25;
        QTest::newRow("201") << qint64(201) << 200;
        QTest::newRow("400") << qint64(400) << 200;
        QTest::newRow("negative") << qint64(-100) << 25;
    }
    void leveragePreselection() {
        QFETCH(qint64, leverage);
        QFETCH(int, preselected);
        QCOMPARE(wallet::preselectedLeverage(leverage), preselected);
    }

    // A top-up is sent for an amount the wallet's reader takes, in whole cents, after an optional
    // minus; zero and negative amounts go to the back end, which judges them.
    void topUpAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<double>("amount");
        QTest::newRow("decimal point") << "1.5" << true << 1.5;
        QTest::newRow("blanks around") << " 250 " << true << 250.0;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("negative") << "-20" << true << -20.0;
        QTest::newRow("decimal comma") << "1,5" << true << 1.5;
        // These are the digits of 250.5 with the Arabic decimal separator, so other digits and
        // separators are read as well as the Latin ones.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٢٥٠٫٥") << true << 250.5;
        QTest::newRow("negative with a comma") << "-2,25" << true << -2.25;
        // One comma reads as a decimal point in 1,5, but 1,000 could mean one or a thousand, and
        // it is refused.
        QTest::newRow("thousands comma") << "1,000" << false << 0.0;
        // 1.005 is 100.5 cents. It is turned down, not rounded to a whole cent.
        QTest::newRow("a fraction of a cent") << "1.005" << false << 0.0;
        QTest::newRow("two minus signs") << "--5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        // Qt's own number parsing accepts nan and inf, so a reader built on it has to refuse them
        // separately.
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("infinite") << "inf" << false << 0.0;
        // The largest double is about 1.8e308, so 1e400 does not fit and must not come through as
        // infinity.
        QTest::newRow("overflow") << "1e400" << false << 0.0;
    }
    void topUpAmounts() {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(double, amount);
        const std::optional<double> read = wallet::topUpAmountOf(typed);
        // Rows that are not sent carry 0.0 only to fill the column, so the amount is compared only
        // when there is one. The row for a typed 0 differs from them in that a value is present.
        QCOMPARE(read.has_value(), sent);
        if (sent)
            QCOMPARE(*read, amount);
    }

    void newAccountTypes() {
        QCOMPARE(wallet::accountTypeOf("Demo"), QString("DEMO"));
        QCOMPARE(wallet::accountTypeOf("Raw Spread"), QString("RAW"));
        QCOMPARE(wallet::accountTypeOf("Standard"), QString("STANDARD"));
        // The names are matched with their exact case, and a name that is not recognised becomes
        // STANDARD instead of an error.
        QCOMPARE(wallet::accountTypeOf("raw spread"), QString("STANDARD"));
    }

    // The failure's text form keeps its blank after "Exception:", so two blanks follow the
    // colon; an "Exception:" inside the message goes too.
    void leverageFailureTexts() {
        QCOMPARE(wallet::leverageFailureText("Failed to change leverage"),
                 QString("Failed:  Failed to change leverage"));
        // The three blanks add up from the one after the colon, the one kept by the text form and
        // the one that followed the removed word in the message.
        QCOMPARE(wallet::leverageFailureText("Exception: busy"), QString("Failed:   busy"));
    }
};

BRENVOX_TEST_MAIN(TestWalletAccounts)

} // namespace accounts_suite

#include "tst_accounts.moc"
