// Money rules of the simulated broker: deposits that settle over time, withdrawals to confirmed
// whitelist addresses, transfers with their bonus credit, account management and its limits,
// all counted in whole cents.

#include "api_error.h"
#include "broker.h"
#include "support/suite_registry.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace sim;

namespace {

// Wednesday 2024-05-15 12:00:00 UTC
constexpr qint64 kNow = 1715774400000;

// The two sample addresses have different formats, so each is accepted on its own network and can
// stand as a wrong address for another: the EVM one is refused for btc, the Tron one for
// usdterc20.
const QString kTronAddress = QStringLiteral("TQn9Y2khEsLJW1ChVWFMSMeRDow5KcbLSE");
const QString kEvmAddress = QStringLiteral("0x52908400098527886E0F7030069857D2E4169EE7");

// Runs the call and turns its outcome into one comparable string, status and message, such as "422
// Insufficient funds", or "accepted" if nothing was thrown. The call really happens, so an
// accepted one leaves its effect on the Desk for the lines that follow. Only ApiError is caught;
// another exception escapes and ends the test.
QString refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const ApiError& e) {
        return QString::number(e.status()) + QLatin1Char(' ') + e.message();
    }
    return QStringLiteral("accepted");
}

// A fresh broker with one funded user, built anew by each test so that no balance or address
// carries over. Time is simulated: calls take `now` as an argument, and deposits, withdrawals and
// unconfirmed addresses change state when advance() moves it and evaluates the broker. Tests set
// balances, credit or the archived flag directly through account() where they need a particular
// starting point.
struct Desk {
    std::unique_ptr<Broker> broker = std::make_unique<Broker>(1, kNow);
    User* user = nullptr;
    qint64 wallet = 0, standard = 0, raw = 0, demo = 0;
    qint64 now = kNow;

    // A funded user whose identity is not verified (the demo user's is).
    explicit Desk(const char* email = "funds@brenvox.test") {
        NewUser n;
        n.email = QString::fromLatin1(email);
        n.password = QStringLiteral("password-1");
        n.firstName = QStringLiteral("Fay");
        n.lastName = QStringLiteral("Funds");
        user = &broker->createUser(n, true, now);
        // Picks out the ids of the accounts that createUser() opened. The last branch takes
        // whatever is not wallet, standard or raw as the demo account, so a further account kind
        // would land there too, and of two accounts of one kind the later would win.
        for (const Account* a : broker->trading.accountsOf(user->id)) {
            if (a->kind == AccountKind::wallet)
                wallet = a->id;
            else if (a->kind == AccountKind::standard)
                standard = a->id;
            else if (a->kind == AccountKind::raw)
                raw = a->id;
            else
                demo = a->id;
        }
        // Prices are frozen before the first evaluation, so that the figures expected below do not
        // depend on how the market moves while a test advances the clock.
        broker->market.setFrozen(true, Market::tickOf(now));
        broker->evaluate(now);
    }

    FundsDesk& funds() { return broker->funds; }
    Account& account(qint64 id) { return *broker->trading.account(id); }
    // Moves the clock and lets the broker catch up in one step. Changing `now` alone would settle
    // nothing, because due work is done in evaluate().
    void advance(qint64 ms) {
        now += ms;
        broker->evaluate(now);
    }
    // Searches the user's own transactions. An unknown id gives an empty object, whose status
    // reads as an empty string, so the comparison in the test fails instead of the lookup
    // crashing.
    QJsonObject transaction(qint64 id) {
        for (const QJsonValue& t : funds().transactions(user->id))
            if (t.toObject().value("id").toInteger() == id)
                return t.toObject();
        return {};
    }
    // Takes the end of the outbox as the newest mail, so it must be read before another mail is
    // sent to the same user. With no mail it returns an empty object.
    QJsonObject lastMail() {
        const QJsonArray mails = broker->users.outbox(user->email);
        return mails.isEmpty() ? QJsonObject() : mails.last().toObject();
    }
    // An address on the whitelist, confirmed through the link of its mail.
    qint64 approvedAddress(const QString& address = kTronAddress,
                           const QString& network = QStringLiteral("usdttrc20")) {
        // Adding the address sends the mail whose token is needed next, so the order of these
        // steps is fixed.
        const qint64 id =
            funds()
                .addAddress(*user, address, network, {}, QStringLiteral("http://x"), now)
                .value("id")
                .toInteger();
        const QString link = lastMail().value("link").toString();
        // section() from index 1 returns everything after the first "token=", which requires the
        // token to be the last thing in the link. The result of the confirmation is not checked
        // here; a failure would show as a refused withdrawal in the test that uses the id.
        funds().confirmAddressByToken(link.section(QStringLiteral("token="), 1), now);
        return id;
    }
};

} // namespace

// QtTest runs each private slot as a test of its own. A slot whose name ends in _data only fills a
// table, and the slot of the same name without that ending then runs once per row, with a new Desk
// each time.
class TestFunds : public QObject {
    Q_OBJECT

private slots:
    void depositIsPendingUntilConfirmedThenCreditsTheWallet() {
        // The demo balance is not cleared below, and still no bonus is paid: demo money does not
        // count towards the tier.
        Desk d("bronze@brenvox.test");
        // A Bronze user (no equity) earns no deposit bonus, so the credit stays put.
        for (const qint64 id : {d.wallet, d.standard, d.raw})
            d.account(id).balance = 0;
        // The currency is given in capitals and comes back in lower case, so the spelling of the
        // request does not matter. For this dollar coin the amount to pay equals the amount in
        // dollars.
        const QJsonObject deposit =
            d.funds().deposit(d.user->id, d.wallet, 150.25, QStringLiteral("USDTTRC20"), d.now);
        QVERIFY(deposit.value("payAddress").toString().startsWith(QLatin1Char('T')));
        QCOMPARE(deposit.value("payAmount").toDouble(), 150.25);
        QCOMPARE(deposit.value("currency").toString(), QString("usdttrc20"));
        const qint64 tx = deposit.value("transactionId").toInteger();
        QCOMPARE(d.transaction(tx).value("status").toString(), QString("PENDING"));

        // Checks both sides of the boundary: one millisecond before the delay is up nothing has
        // moved, and at exactly depositConfirmMs the deposit is complete.
        d.advance(FundsDesk::depositConfirmMs - 1);
        QCOMPARE(d.transaction(tx).value("status").toString(), QString("PENDING"));
        QCOMPARE(d.account(d.wallet).balance, 0.0);
        d.advance(1);
        QCOMPARE(d.transaction(tx).value("status").toString(), QString("COMPLETED"));
        QCOMPARE(d.account(d.wallet).balance, 150.25);
        QCOMPARE(d.account(d.wallet).credit, 0.0);
    }

    void depositPaysTheTiersBonusAsCredit() {
        Desk d; // 25,000 of equity: Gold, 10 %
        const qint64 tx = d.funds()
                              .deposit(d.user->id, d.wallet, 100, QStringLiteral("btc"), d.now)
                              .value("transactionId")
                              .toInteger();
        // The wallet goes from 5,000 to 5,100 and the bonus, 10 % of 100, is booked as 10 of
        // credit beside the balance, not inside it. The same 10 must appear in the bonus history
        // under the tier that set the rate.
        d.advance(FundsDesk::depositConfirmMs);
        QCOMPARE(d.account(d.wallet).balance, 5100.0);
        QCOMPARE(d.account(d.wallet).credit, 10.0);
        const QJsonArray bonuses = d.broker->programmes.bonusHistory(d.user->id);
        QCOMPARE(bonuses.size(), 1);
        QCOMPARE(bonuses[0].toObject().value("bonus_amount").toDouble(), 10.0);
        QCOMPARE(bonuses[0].toObject().value("tier_name").toString(), QString("Gold"));
        QCOMPARE(d.transaction(tx).value("status").toString(), QString("COMPLETED"));
    }

    // Except for the accepted row, each case breaks one rule and keeps the others, so the message
    // shows which check answered. The limits are tried a cent outside: 9.99 and 100000.01 are
    // refused, while 10.00 itself passes.
    void depositRefusals_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("target"); // 0 wallet, 1 live account, 2 another user's wallet
        QTest::addColumn<QString>("expected");
        QTest::newRow("below the minimum") << 9.99 << "btc" << 0 << "400 Minimum deposit is $10.00";
        QTest::newRow("exactly the minimum") << 10.0 << "btc" << 0 << "accepted";
        QTest::newRow("above the maximum")
            << 100000.01 << "btc" << 0 << "400 Maximum deposit is $100000.00";
        // 10.005 lies above the minimum and below the maximum, so only the whole-cent rule can
        // refuse it. It is refused, not rounded.
        QTest::newRow("fractions of a cent")
            << 10.005 << "btc" << 0 << "400 Amounts are limited to whole cents";
        // A negative amount is called invalid instead of too small, so this check must come before
        // the minimum.
        QTest::newRow("negative") << -50.0 << "btc" << 0 << "400 Invalid amountUsd";
        QTest::newRow("unknown coin") << 50.0 << "doge" << 0 << "400 Unsupported currency";
        // The standard account belongs to the user, so the refusal is about its kind; the next row
        // has the right kind but the wrong owner and gets 403.
        QTest::newRow("not a wallet") << 50.0 << "btc" << 1 << "400 This account is not a wallet";
        QTest::newRow("someone else's wallet") << 50.0 << "btc" << 2 << "403 Forbidden";
    }
    void depositRefusals() {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(int, target);
        QFETCH(QString, expected);
        Desk d;
        // The broker's built-in demo user serves as the stranger, which saves creating a second
        // user.
        const qint64 other = d.broker->funds.mainWallet(d.broker->demoUserId())->id;
        const qint64 account = target == 0 ? d.wallet : target == 1 ? d.standard : other;
        QCOMPARE(refusal([&] { d.funds().deposit(d.user->id, account, amount, currency, d.now); }),
                 expected);
    }

    void withdrawalNeedsAConfirmedAddressAndTakesTheFee() {
        Desk d;
        const qint64 address =
            d.funds()
                .addAddress(*d.user, kTronAddress, QStringLiteral("usdttrc20"),
                            QStringLiteral("Main"), QStringLiteral("http://x"), d.now)
                .value("id")
                .toInteger();
        // Adding an address is not enough: until it is confirmed by mail, a withdrawal to it is
        // refused and the message names the status that blocks it.
        QCOMPARE(refusal([&] { d.funds().withdraw(*d.user, d.wallet, address, 100, d.now); }),
                 QString("422 This address is not approved for withdrawals (status: "
                         "EMAIL_PENDING)"));

        // The mail carries a code as well as the link; the code confirms too.
        const QString code = d.lastMail().value("code").toString();
        // A wrong code must not use up the confirmation, since the right one is accepted straight
        // after.
        QCOMPARE(refusal([&] {
                     d.funds().confirmAddressByCode(d.user->id, address, QStringLiteral("x"),
                                                    d.now);
                 }),
                 QString("400 Invalid confirmation code"));
        const QJsonObject confirmed =
            d.funds().confirmAddressByCode(d.user->id, address, code, d.now);
        QCOMPARE(confirmed.value("status").toString(), QString("APPROVED"));
        QVERIFY(confirmed.value("np_whitelisted_at").isString());

        const QJsonObject tx = d.funds().withdraw(*d.user, d.wallet, address, 100.1, d.now);
        // Amount and fee leave the wallet when the withdrawal is made, not when it settles: 5,000
        // - 100.10 - 1.00 = 4,898.90 while the status is still PENDING. QCOMPARE allows doubles a
        // tiny tolerance, so rounding in this expression does no harm.
        QCOMPARE(d.account(d.wallet).balance, 5000.0 - 100.1 - 1.0);
        QCOMPARE(tx.value("status").toString(), QString("PENDING"));
        QCOMPARE(tx.value("direction").toString(), QString("OUT"));
        QCOMPARE(tx.value("meta").toObject().value("fee").toDouble(), 1.0);
        d.advance(FundsDesk::withdrawalSettleMs);
        QCOMPARE(d.transaction(tx.value("id").toInteger()).value("status").toString(),
                 QString("COMPLETED"));
        // Settling changes the status only; a second deduction would show here.
        QCOMPARE(d.account(d.wallet).balance, 4898.9);
    }

    void withdrawalLimits_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("expected");
        QTest::newRow("below the minimum") << 9.99 << 5000.0 << "400 Minimum withdrawal is $10.00";
        // The balance covers the 100 but not the 101 that it costs with the fee. The next row has
        // exactly 101 and passes, leaving zero.
        QTest::newRow("the fee must fit too")
            << 100.0 << 100.5 << "422 Insufficient balance (amount plus $1.00 network fee)";
        QTest::newRow("amount and fee exactly") << 100.0 << 101.0 << "accepted";
        // With 9,000 in the wallet only the limit for unverified users can refuse 5,000.01. The
        // limit is inclusive and looks at the amount without the fee: 5,000 passes although 5,001
        // leaves the wallet.
        QTest::newRow("above the unverified limit")
            << 5000.01 << 9000.0 << "422 Withdrawals above $5000.00 require full verification";
        QTest::newRow("the unverified limit itself") << 5000.0 << 9000.0 << "accepted";
    }
    void withdrawalLimits() {
        QFETCH(double, amount);
        QFETCH(double, balance);
        QFETCH(QString, expected);
        Desk d;
        // Overwrites the opening 5,000 so that each row decides alone whether balance or limit
        // gives the answer.
        d.account(d.wallet).balance = balance;
        const qint64 address = d.approvedAddress();
        QCOMPARE(refusal([&] { d.funds().withdraw(*d.user, d.wallet, address, amount, d.now); }),
                 expected);
        if (expected != QLatin1String("accepted"))
            QCOMPARE(d.account(d.wallet).balance, balance); // nothing taken on a refusal
    }

    void whitelistRules() {
        Desk d;
        // Gives the outcome as text. Accepted addresses stay on this Desk's whitelist, so the
        // order of the calls below matters.
        const auto add = [&](const QString& address, const char* network) {
            return refusal([&] {
                d.funds().addAddress(*d.user, address, QString::fromLatin1(network), {},
                                     QStringLiteral("http://x"), d.now);
            });
        };
        QCOMPARE(add(kEvmAddress, "usdterc20"), QString("accepted"));
        // The same address in another case is the same address; the answer names its status.
        try {
            // Caught by hand because refusal() keeps only status and message, while the point here
            // is the extra field with the existing entry's status. Address and network both differ
            // in case from the first entry and still count as the same.
            d.funds().addAddress(*d.user, kEvmAddress.toLower(), QStringLiteral("USDTERC20"), {},
                                 QStringLiteral("http://x"), d.now);
            QFAIL("a repeated address was accepted");
        } catch (const ApiError& e) {
            QCOMPARE(e.status(), 409);
            QCOMPARE(e.extra().value("existing_status").toString(), QString("EMAIL_PENDING"));
        }
        // The same address is well formed for one network and invalid for another, so the check
        // depends on the network. None of these refusals sends a mail, which leaves the first
        // address's mail as the last one.
        QCOMPARE(add(kEvmAddress, "btc"), QString("400 This is not a valid BTC address"));
        QCOMPARE(add(kTronAddress, "usdterc20"),
                 QString("400 This is not a valid USDTERC20 address"));
        QCOMPARE(add(kTronAddress, "xrp"), QString("400 Unsupported network"));

        // An unconfirmed address expires after a day; resending revives it with a new link.
        const QString oldLink = d.lastMail().value("link").toString();
        // Moves to exactly the lifetime of the mail, at which the address already counts as
        // expired.
        d.advance(FundsDesk::addressMailTtlMs);
        const QJsonObject expired = d.funds().addresses(d.user->id).first().toObject();
        QCOMPARE(expired.value("status").toString(), QString("EXPIRED"));
        // A dead token is reported through a false result, whereas a wrong code in
        // confirmAddressByCode() throws.
        QVERIFY(!d.funds().confirmAddressByToken(oldLink.section("token=", 1), d.now));
        // Resending keeps the same entry and id but issues another token, so the user need not add
        // the address again, which the duplicate rule guards.
        d.funds().resendAddressMail(*d.user, expired.value("id").toInteger(), "http://x", d.now);
        QVERIFY(d.lastMail().value("link").toString() != oldLink);
        QVERIFY(d.funds().confirmAddressByToken(
            d.lastMail().value("link").toString().section("token=", 1), d.now));
        QCOMPARE(d.funds().addresses(d.user->id).first().toObject().value("status").toString(),
                 QString("APPROVED"));
    }

    void transfersMoveCentsExactlyAndBonusCreditAlong() {
        Desk d;
        // 0.1 has no exact binary form, so repeated sums of it can drift. Ten transfers of 10
        // cents have to add up to one dollar on both sides: 5,000 to 4,999 and 10,000 to 10,001.
        for (int i = 0; i < 10; ++i)
            d.funds().transfer(d.user->id, d.wallet, d.standard, 0.1, d.now);
        QCOMPARE(d.account(d.wallet).balance, 4999.0);
        QCOMPARE(d.account(d.standard).balance, 10001.0);

        // Credit follows in proportion: a quarter of the balance takes a quarter of the credit.
        d.account(d.wallet).balance = 400;
        // 100 of 400 is a quarter, so 10 of the 40 credit moves along, reported as 1,000 cents; 30
        // stays behind. The credit comes on top of the 100 and is not part of it.
        d.account(d.wallet).credit = 40;
        const auto result = d.funds().transfer(d.user->id, d.wallet, d.standard, 100, d.now);
        QCOMPARE(result.creditCents, qint64(1000));
        QCOMPARE(d.account(d.wallet).credit, 30.0);
        QCOMPARE(d.account(d.standard).credit, 10.0);
        QCOMPARE(result.record.value("direction").toString(), QString("OUT"));
        QCOMPARE(result.record.value("meta").toObject().value("creditMoved").toDouble(), 10.0);
        // The direction is seen from the wallet: money leaving it is OUT, money coming back from a
        // trading account is IN.
        const auto back = d.funds().transfer(d.user->id, d.standard, d.wallet, 50, d.now);
        QCOMPARE(back.record.value("direction").toString(), QString("IN"));
    }

    void transferRefusals() {
        Desk d;
        // The transfers share one Desk, and the refused ones are expected to leave it as it was,
        // so each case can count on the opening balances.
        const auto transfer = [&](qint64 from, qint64 to, double amount) {
            return refusal([&] { d.funds().transfer(d.user->id, from, to, amount, d.now); });
        };
        QCOMPARE(transfer(d.wallet, d.wallet, 10),
                 QString("400 Source and destination must differ"));
        QCOMPARE(transfer(d.wallet, d.demo, 10),
                 QString("400 Demo accounts cannot take part in transfers"));
        // One cent more than the 5,000 in the wallet.
        QCOMPARE(transfer(d.wallet, d.standard, 5000.01), QString("422 Insufficient funds"));
        const qint64 foreign = d.broker->funds.mainWallet(d.broker->demoUserId())->id;
        QCOMPARE(transfer(foreign, d.wallet, 10), QString("403 Forbidden"));
        // Sets the flag directly, since only the transfer's own check matters here.
        d.account(d.raw).archived = true;
        QCOMPARE(transfer(d.wallet, d.raw, 10), QString("422 Account is archived"));

        // Money held as margin cannot leave the account.
        d.broker->market.setBid(instrumentIndex("EURUSD"), 1.1, Market::tickOf(d.now));
        // The price was fixed at 1.1 first, so the margin can be worked out: 10 lots are worth
        // about 1,100,000, and a 200th of that is 5,500.
        OrderRequest order;
        order.accountId = d.standard;
        order.symbol = QStringLiteral("EURUSD");
        order.side = QStringLiteral("BUY");
        order.lots = 10; // about 5,500 of margin at 1:200
        d.broker->trading.open(d.user->id, order, d.now);
        // The balance of 10,000 would cover 9,000, but only about 4,500 is free beside the margin.
        // That is why the message speaks of free margin and not of funds, and why 1,000 still goes
        // through.
        QCOMPARE(transfer(d.standard, d.wallet, 9000), QString("422 Insufficient free margin"));
        QCOMPARE(transfer(d.standard, d.wallet, 1000), QString("accepted"));
    }

    void accountManagement() {
        Desk d;
        // The user already received a USD wallet on creation, so the first request for one is a
        // duplicate.
        QCOMPARE(refusal([&] { d.funds().createWallet(d.user->id, "USD", d.now); }),
                 QString("409 You already have a USD wallet"));
        // The type is accepted in lower case and returned in capitals. A new live account starts
        // empty, a new demo account with 10,000 of play money.
        const QJsonObject raw = d.funds().createAccount(d.user->id, "raw", 200, d.now);
        QCOMPARE(raw.value("type_code").toString(), QString("RAW"));
        QCOMPARE(raw.value("balance").toDouble(), 0.0);
        QCOMPARE(
            d.funds().createAccount(d.user->id, "DEMO", 200, d.now).value("balance").toDouble(),
            10000.0);
        QCOMPARE(refusal([&] { d.funds().createAccount(d.user->id, "WALLET", 200, d.now); }),
                 QString("400 Invalid account type"));
        // The user began with standard, raw and demo, and two more were opened above; these five
        // make ten. The wallet does not count, and neither do refused requests.
        for (int i = 0; i < 5; ++i) // ten trading accounts in all
            d.funds().createAccount(d.user->id, "STANDARD", 100, d.now);
        QCOMPARE(refusal([&] { d.funds().createAccount(d.user->id, "STANDARD", 100, d.now); }),
                 QString("422 Account limit reached (10 trading accounts)"));

        QCOMPARE(refusal([&] { d.funds().setArchived(d.user->id, d.wallet, true); }),
                 QString("400 A wallet cannot be archived"));
        // Opens a position so that the account has something to block archiving and to require
        // margin.
        OrderRequest order;
        order.accountId = d.standard;
        order.symbol = QStringLiteral("EURUSD");
        order.side = QStringLiteral("BUY");
        order.lots = 10;
        d.broker->trading.open(d.user->id, order, d.now);
        QCOMPARE(refusal([&] { d.funds().setArchived(d.user->id, d.standard, true); }),
                 QString("422 Close all positions and orders first"));
        // 10 lots of EURUSD need about 1,100,000 / leverage; 1:1 cannot carry them.
        QCOMPARE(refusal([&] { d.funds().setLeverage(d.user->id, d.standard, 1, d.now); }),
                 QString("422 Insufficient margin for this leverage"));
        // The refused change must leave the old leverage in place. Raising it to 500 is allowed
        // because the same position then needs only about 2,200.
        QCOMPARE(d.account(d.standard).leverage, 200);
        QCOMPARE(
            d.funds().setLeverage(d.user->id, d.standard, 500, d.now).value("leverage").toInt(),
            500);
        // The raw account can be archived because no position or order is open on it.
        QCOMPARE(d.funds().setArchived(d.user->id, d.raw, true).value("archived").toBool(), true);
    }

    void demoTopUpLimits() {
        Desk d;
        // The demo account opens with 100,000, and cents are allowed in a top-up.
        QCOMPARE(d.funds().topUpDemo(d.user->id, d.demo, 2500.5).value("balance").toDouble(),
                 102500.5);
        QCOMPARE(refusal([&] { d.funds().topUpDemo(d.user->id, d.standard, 100); }),
                 QString("400 Only demo accounts can be topped up"));
        QCOMPARE(refusal([&] { d.funds().topUpDemo(d.user->id, d.demo, 0); }),
                 QString("400 Invalid amount"));
        // The result would be about 202,500, far below the cap on the balance, so the limit on a
        // single top-up must be the one that answers.
        QCOMPARE(refusal([&] { d.funds().topUpDemo(d.user->id, d.demo, 100000.01); }),
                 QString("400 The most a top-up can add is $100000.00"));
        // From 950,000 a top-up of 50,000.01 would pass the cap by one cent, while 50,000 lands
        // exactly on 1,000,000 and is accepted.
        d.account(d.demo).balance = 950000;
        QCOMPARE(refusal([&] { d.funds().topUpDemo(d.user->id, d.demo, 50000.01); }),
                 QString("422 Demo balance limit reached ($1000000.00)"));
        QCOMPARE(refusal([&] { d.funds().topUpDemo(d.user->id, d.demo, 50000); }),
                 QString("accepted"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included below, after the class.
BRENVOX_TEST_GUILESS_MAIN(TestFunds)
#include "tst_funds.moc"
