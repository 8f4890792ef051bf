// The simulated broker's programmes (referrals, partner rebates, cashback, contests), account
// security (authenticator keys, passwords, reset codes) and published announcements.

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
// kNow is in milliseconds since the epoch, so spans added to it must be milliseconds too: 3600 *
// 1000 is 3,600,000 for one hour.
constexpr qint64 kHour = 3600 * 1000;

// Runs an action and turns its outcome into one string, so a single QCOMPARE checks both status
// and wording: an ApiError of status 404 with the message "Contest not found" becomes "404 Contest
// not found", and a normal return becomes "accepted". Other exception types are not caught here
// and reach the caller.
QString refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const ApiError& e) {
        return QString::number(e.status()) + QLatin1Char(' ') + e.message();
    }
    return QStringLiteral("accepted");
}

// A private broker with its own clock. The tests build one each, so users, sessions and balances
// never carry over from one test to the next. The broker is handed the time on each call, and now
// is moved only by advance().
struct World {
    std::unique_ptr<Broker> broker = std::make_unique<Broker>(1, kNow);
    qint64 now = kNow;

    // Runs after both members are initialised, so now already holds kNow when the market is frozen
    // at that time's tick.
    World() { broker->market.setFrozen(true, Market::tickOf(now)); }

    // Creates a user and hands back a reference into the broker. Tests hold several of these while
    // creating more users, so createUser must return references that later calls leave valid. The
    // fixed password and surname are relied on below: "password-1" is the current password in the
    // password test, and "Lee" gives the "L." on the leaderboard.
    User& user(const char* email, const char* first = "Pat") {
        NewUser n;
        n.email = QString::fromLatin1(email);
        n.password = QStringLiteral("password-1");
        n.firstName = QString::fromLatin1(first);
        n.lastName = QStringLiteral("Lee");
        return broker->createUser(n, true, now);
    }
    // Returns the id of the first account of that kind, or 0 when the user has none.
    qint64 account(const User& u, AccountKind kind) {
        for (const Account* a : broker->trading.accountsOf(u.id))
            if (a->kind == kind)
                return a->id;
        return 0;
    }
    // Opens and closes a position at the same instant on the standard account. What the programmes
    // should see is the lots traded; the wallet is not the trading account, so the wallet balances
    // checked below show programme payments alone.
    void trade(const User& u, double lots) {
        OrderRequest r;
        r.accountId = account(u, AccountKind::standard);
        r.symbol = QStringLiteral("EURUSD");
        r.side = QStringLiteral("BUY");
        r.lots = lots;
        const QJsonObject p = broker->trading.open(u.id, r, now);
        broker->trading.close(u.id, p.value("id").toInteger(), now);
    }
    // Moves the clock before evaluating, so whatever falls due exactly at the new time is seen by
    // the broker. Changing now by itself would leave timed work such as rebates and deposits
    // undone.
    void advance(qint64 ms) {
        now += ms;
        broker->evaluate(now);
    }
    QStringList mailKinds(const User& u) {
        QStringList kinds;
        for (const QJsonValue& m : broker->users.outbox(u.email))
            kinds << m.toObject().value("kind").toString();
        return kinds;
    }
};

} // namespace

class TestProfile : public QObject {
    Q_OBJECT

private slots:
    // --- authenticator -----------------------------------------------------------------------

    void oneTimePasswordsFollowTheStandard_data() {
        // The column names must match the names given to QFETCH, and each row supplies its values
        // in this order.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("code");
        // RFC 6238, appendix B, HMAC-SHA-1 with eight digits.
        QTest::newRow("59") << qint64(59) << "94287082";
        QTest::newRow("1111111109") << qint64(1111111109) << "07081804";
        QTest::newRow("1234567890") << qint64(1234567890) << "89005924";
        QTest::newRow("2000000000") << qint64(2000000000) << "69279037";
    }
    void oneTimePasswordsFollowTheStandard() {
        QFETCH(qint64, seconds);
        QFETCH(QString, code);
        // Integer division gives the time-step counter: 59 / 30 is 1, and 1111111109 / 30 is
        // 37037036. The last argument asks for the eight digits of the published vectors.
        QCOMPARE(totpCode("12345678901234567890", seconds / 30, 8), code);
        // RFC 4648 base32, as authenticator apps take keys.
        QCOMPARE(base32Encode("foobar"), QString("MZXW6YTBOI"));
        // Decoding takes lower case, spaces and partial '=' padding. With value_or, a refused
        // decode shows up as a failed comparison instead of dereferencing an empty optional.
        QCOMPARE(base32Decode("mzxw 6ytb oi==").value_or(""), QByteArray("foobar"));
        // The digit 1 is not in the base32 alphabet, so the whole key is refused rather than the
        // character skipped.
        QVERIFY(!base32Decode("MZXW1"));
    }

    void authenticatorIsEnabledOnlyWithACodeOfTheIssuedKey() {
        World w;
        User& u = w.user("tfa@brenvox.test");
        SecurityDesk& s = w.broker->security;
        const auto verify = [&](const QString& secret, const QString& code) {
            return refusal([&] { s.verifyTwoFactor(u, secret, code, w.now); });
        };
        // Before any key is issued, the missing key is the reason given, whatever the code.
        QCOMPARE(verify({}, "123456"), QString("400 Generate an authenticator key first"));
        const QString secret = s.generateTwoFactor(u).value("secret").toString();
        // The secret travels as base32 text, while totpCode works on the raw bytes. Twenty bytes
        // are 160 bits, or 32 base32 characters.
        const QByteArray key = *base32Decode(secret);
        QCOMPARE(key.size(), 20);
        const qint64 step = w.now / SecurityDesk::totpStepMs;

        // A key the client made up is not this account's, whatever code it brings.
        const QString foreign = base32Encode("some other key 12345");
        // The code is correct for the foreign key at the current step, so only the check of who
        // issued the key can refuse it.
        QCOMPARE(verify(foreign, totpCode("some other key 12345", step)),
                 QString("400 This key was not issued for your account"));
        // Two steps ahead lies outside the drift, while one step behind is accepted further down.
        QCOMPARE(verify(secret, totpCode(key, step + 2)),
                 QString("400 Invalid authentication code"));
        QCOMPARE(verify(secret, "12345"), QString("400 Invalid authentication code"));
        // The failed tries must neither enable the authenticator nor use up the key, since the
        // accepted call below still needs it.
        QVERIFY(!s.twoFactorEnabled(u.id));
        // One step of drift is allowed; the key's owner may type it in lower case.
        QCOMPARE(verify(secret.toLower(), totpCode(key, step - 1)), QString("accepted"));
        QVERIFY(s.twoFactorEnabled(u.id));
    }

    void wrongCodesUseUpAnIssuedKey() {
        World w;
        User& u = w.user("guess@brenvox.test");
        SecurityDesk& s = w.broker->security;
        const QString secret = s.generateTwoFactor(u).value("secret").toString();
        const QString right = totpCode(*base32Decode(secret), w.now / SecurityDesk::totpStepMs);
        // Picks a code that differs from the current one: "000000" normally, "111111" when the
        // right code happens to be "000000".
        const QString wrong = right == "000000" ? "111111" : "000000";
        // Starts at 1 to stop one short of the limit, so that the next wrong code is the one that
        // uses up the key. With a limit of five, i runs from 1 to 4 and the fifth try gets its own
        // message.
        for (int i = 1; i < SecurityDesk::maxCodeAttempts; ++i)
            QVERIFY(refusal([&] { s.verifyTwoFactor(u, secret, wrong, w.now); }) != "accepted");
        QCOMPARE(refusal([&] { s.verifyTwoFactor(u, secret, wrong, w.now); }),
                 QString("400 Too many wrong codes; generate a new key"));
        // Even the right code fails now, with the same answer as if no key had ever been issued:
        // the key itself is gone.
        QCOMPARE(refusal([&] { s.verifyTwoFactor(u, secret, right, w.now); }),
                 QString("400 Generate an authenticator key first"));
    }

    // --- passwords ---------------------------------------------------------------------------

    void passwordChangeKeepsOnlyTheCurrentSession() {
        World w;
        User& u = w.user("pw@brenvox.test");
        UserStore& users = w.broker->users;
        // Two sessions of one user: the token passed to changePassword should survive, the other
        // should not.
        const QString current = users.openSession(u.id, w.now);
        const QString other = users.openSession(u.id, w.now);
        // The new password here is acceptable, so the refusal can only come from the current one.
        // The next check turns this round, with a correct current password and a new one of five
        // characters.
        QCOMPARE(refusal([&] {
                     w.broker->security.changePassword(u, "wrong-one", "new-password", current,
                                                       w.now);
                 }),
                 QString("400 Current password is incorrect"));
        QCOMPARE(refusal([&] {
                     w.broker->security.changePassword(u, "password-1", "short", current, w.now);
                 }),
                 QString("400 The password must have at least 8 characters"));
        // Succeeds with "password-1", which also shows that the two refusals above changed
        // nothing.
        w.broker->security.changePassword(u, "password-1", "new-password", current, w.now);
        QVERIFY(users.checkPassword(u, "new-password"));
        QVERIFY(users.userForToken(current, w.now));
        QVERIFY(!users.userForToken(other, w.now));
        QVERIFY(w.mailKinds(u).contains("password-changed"));
    }

    void resetCodesAreMailedAndGoodOnceForAWhile() {
        World w;
        User& u = w.user("reset@brenvox.test");
        SecurityDesk& s = w.broker->security;
        const QString session = w.broker->users.openSession(u.id, w.now);
        // An unknown address gets the same silent answer and no mail.
        s.forgotPassword("nobody@brenvox.test", w.now);
        QCOMPARE(w.broker->users.outbox("nobody@brenvox.test").size(), 0);
        // Only a well-formed address gets the silent answer; a malformed one is refused openly,
        // which tells nothing about who has an account.
        QCOMPARE(refusal([&] { s.forgotPassword("not an address", w.now); }),
                 QString("400 A valid e-mail address is required"));

        // The address is matched without regard to case: the mail turns up in the outbox of the
        // lower-case address.
        s.forgotPassword("RESET@brenvox.test", w.now);
        const QJsonObject mail = w.broker->users.outbox(u.email).last().toObject();
        QCOMPARE(mail.value("kind").toString(), QString("password-reset"));
        const QString code = mail.value("code").toString();
        QCOMPARE(code.size(), 6);
        // Seven characters can never equal a six-digit code, so this guess is sure to be wrong.
        // One wrong guess leaves the real code usable for the next call.
        QCOMPARE(refusal([&] { s.resetPassword(u.email, "000000x", "new-password", w.now); }),
                 QString("400 Invalid or expired code"));
        s.resetPassword(u.email, code, "new-password", w.now);
        QVERIFY(w.broker->users.checkPassword(u, "new-password"));
        // A reset takes no session to keep, unlike changePassword, and the session opened before
        // it ends.
        QVERIFY(!w.broker->users.userForToken(session, w.now));
        QCOMPARE(refusal([&] { s.resetPassword(u.email, code, "another-one", w.now); }),
                 QString("400 Invalid or expired code"));

        // Expired after fifteen minutes; guessed at most five times.
        s.forgotPassword(u.email, w.now);
        const QString late =
            w.broker->users.outbox(u.email).last().toObject().value("code").toString();
        // Passes a later time directly instead of calling advance(), so w.now stays put for the
        // steps that follow. The time is exactly the end of the lifetime, so a code is already
        // invalid at that instant.
        QCOMPARE(refusal([&] {
                     s.resetPassword(u.email, late, "new-password-2",
                                     w.now + SecurityDesk::resetCodeTtlMs);
                 }),
                 QString("400 Invalid or expired code"));
        s.forgotPassword(u.email, w.now);
        const QString guessed =
            w.broker->users.outbox(u.email).last().toObject().value("code").toString();
        // Spends every allowed guess on a fresh code. The results are dropped because the check
        // that matters comes next: the right code must now fail too.
        for (int i = 0; i < SecurityDesk::maxCodeAttempts; ++i)
            refusal([&] { s.resetPassword(u.email, "wrong", "new-password-3", w.now); });
        QCOMPARE(refusal([&] { s.resetPassword(u.email, guessed, "new-password-3", w.now); }),
                 QString("400 Invalid or expired code"));
    }

    void preferencesTakeKnownBooleansOnly() {
        World w;
        User& u = w.user("prefs@brenvox.test");
        SecurityDesk& s = w.broker->security;
        QCOMPARE(s.preferences(u.id).value("email_alerts").toBool(), false);
        // The price_alerts key is an accepted input name for the preference reported as
        // price_movements, so the value sent under one is read back under the other.
        const QJsonObject p =
            s.updatePreferences(u.id, {{"price_alerts", false}, {"email_alerts", true}});
        QCOMPARE(p.value("price_movements").toBool(), false);
        QCOMPARE(p.value("email_alerts").toBool(), true);
        // A string is not converted to a boolean, and the message names the offending key.
        QCOMPARE(refusal([&] {
                     s.updatePreferences(u.id, {{"news", "yes"}});
                 }),
                 QString("400 news must be true or false"));
        QCOMPARE(refusal([&] {
                     s.updatePreferences(u.id, {{"sms", true}});
                 }),
                 QString("400 Unknown preference: sms"));
        // No accepted update has touched news, so it still has its initial true; the refused "yes"
        // left no trace.
        QCOMPARE(s.preferences(u.id).value("news").toBool(), true);
    }

    // --- programmes --------------------------------------------------------------------------

    void referralCodesApplyOnceAndNeverInALoop() {
        World w;
        User& a = w.user("a@brenvox.test");
        User& b = w.user("b@brenvox.test");
        User& c = w.user("c@brenvox.test");
        ProgrammeBook& p = w.broker->programmes;
        QCOMPARE(refusal([&] { p.applyReferralCode(a, a.referralCode); }),
                 QString("400 You cannot use your own referral code"));
        QCOMPARE(refusal([&] { p.applyReferralCode(a, "NOPE"); }),
                 QString("404 Invalid referral code"));
        // Codes are matched without regard to case.
        p.applyReferralCode(b, a.referralCode.toLower());
        QCOMPARE(*b.referrerId, a.id);
        QCOMPARE(refusal([&] { p.applyReferralCode(b, c.referralCode); }),
                 QString("409 A referral code has already been applied"));
        p.applyReferralCode(c, b.referralCode);
        // By now a referred b and b referred c. Letting a use c's code would close the circle, so
        // the check must follow the chain further than a's direct referrals.
        QCOMPARE(refusal([&] { p.applyReferralCode(a, c.referralCode); }),
                 QString("400 This code belongs to someone you referred"));
        // Only b counts for a: c was referred by b, and indirect referrals are left out.
        QCOMPARE(p.referralDashboard(a).value("referrals").toInt(), 1);
    }

    void tradesEarnCashbackAndThePartnersRebate() {
        World w;
        User& partner = w.user("partner@brenvox.test");
        User& trader = w.user("trader@brenvox.test");
        // The link must exist before the trade for the partner to earn from it.
        w.broker->programmes.applyReferralCode(trader, partner.referralCode);
        const qint64 traderWallet = w.account(trader, AccountKind::wallet);
        const qint64 partnerWallet = w.account(partner, AccountKind::wallet);
        w.trade(trader, 2.0);
        // The programmes credit trades when the broker evaluates, so time must pass before
        // anything is checked.
        w.advance(1000);

        // Gold (25,000 of equity): 10 % of 7 dollars a lot.
        const QJsonArray cashback = w.broker->programmes.cashbackHistory(trader.id);
        QCOMPARE(cashback.size(), 1);
        QCOMPARE(cashback[0].toObject().value("amount").toDouble(), 1.4);
        // The wallet opens with 5,000, and the cashback of 2 lots * 7 * 10 % = 1.40 is paid
        // straight in, with no waiting period like the rebate's.
        QCOMPARE(w.broker->trading.account(traderWallet)->balance, 5001.4);

        // The partner's rebate waits a day before it is paid into the wallet.
        QJsonObject summary = w.broker->programmes.partnerSummary(partner.id, w.now);
        // Two lots earn 4.00, which is 2.00 a lot. It is pending only, so the partner's wallet
        // still reads 5,000 below.
        QCOMPARE(summary["summary"].toObject().value("pendingRebate").toDouble(), 4.0);
        QCOMPARE(summary["progress"].toObject().value("activeReferees").toInt(), 1);
        QCOMPARE(w.broker->trading.account(partnerWallet)->balance, 5000.0);
        w.advance(ProgrammeBook::rebatePayDelayMs);
        // The summary is a snapshot, so it is fetched again after the payout.
        summary = w.broker->programmes.partnerSummary(partner.id, w.now);
        QCOMPARE(summary["summary"].toObject().value("paidRebate").toDouble(), 4.0);
        QCOMPARE(summary["rebates"].toArray().first().toObject().value("status").toString(),
                 QString("PAID"));
        QCOMPARE(w.broker->trading.account(partnerWallet)->balance, 5004.0);
        const QJsonObject referee =
            w.broker->programmes.referees(partner.id, w.now)["referees"].toArray()[0].toObject();
        // The partner sees only the first two letters of the local part: "trader" becomes "tr***".
        QCOMPARE(referee.value("email").toString(), QString("tr***@brenvox.test"));
        QCOMPARE(referee.value("rebateEarned").toDouble(), 4.0);
    }

    void firstQualifyingDepositPaysTheReferralBonusOnce() {
        World w;
        User& referrer = w.user("ref@brenvox.test");
        User& friendUser = w.user("friend@brenvox.test");
        w.broker->programmes.applyReferralCode(friendUser, referrer.referralCode);
        FundsDesk& f = w.broker->funds;
        const qint64 wallet = w.account(friendUser, AccountKind::wallet);
        f.deposit(friendUser.id, wallet, 99.99, "btc", w.now); // too small to count
        f.deposit(friendUser.id, wallet, 100, "btc", w.now);
        f.deposit(friendUser.id, wallet, 100, "btc", w.now);
        // The deposits are made at the same moment and confirmed together once this delay has
        // passed.
        w.advance(FundsDesk::depositConfirmMs);
        // Two deposits of 100 qualify, yet the earnings are 50 and not 100: the bonus is paid once
        // for a friend, not once for a deposit.
        QCOMPARE(w.broker->programmes.referralDashboard(referrer).value("earnings").toDouble(),
                 50.0);
        QCOMPARE(w.broker->trading.account(w.account(referrer, AccountKind::wallet))->balance,
                 5050.0);
        // 299.99 deposited plus the 25 welcome bonus; the tier bonus went to credit.
        QCOMPARE(w.broker->trading.account(wallet)->balance, 5000.0 + 299.99 + 25.0);
    }

    void contestsTakeEachTraderOnceWhileRunning() {
        World w;
        User& u = w.user("racer@brenvox.test", "Rita");
        ProgrammeBook& p = w.broker->programmes;
        QCOMPARE(refusal([&] { p.joinContest(u.id, 3, w.now); }),
                 QString("422 This contest has ended"));
        QCOMPARE(refusal([&] { p.joinContest(u.id, 99, w.now); }),
                 QString("404 Contest not found"));
        w.trade(u, 5); // before joining: does not count
        p.joinContest(u.id, 1, w.now);
        QCOMPARE(refusal([&] { p.joinContest(u.id, 1, w.now); }),
                 QString("409 You have already joined this contest"));
        // Puts the next trade strictly later than joining; the 5 lots above carry the same time as
        // the join itself.
        w.advance(1000);
        w.trade(u, 15); // more lots than any rival
        const QJsonObject first = p.leaderboard(u.id, 1).first().toObject();
        QCOMPARE(first.value("name").toString(), QString("Rita L."));
        // 15 and not 20: the 5 lots traded before joining are left out.
        QCOMPARE(first.value("score").toDouble(), 15.0);
        QCOMPARE(first.value("is_me").toBool(), true);
        QCOMPARE(first.value("rank").toInt(), 1);
        // Contest 1 is the only one joined, so this also relies on it being listed first.
        const QJsonObject listed = p.contests(u.id, w.now).first().toObject();
        QCOMPARE(listed.value("joined").toBool(), true);
        QCOMPARE(listed.value("participants").toInt(), 13);
    }

    // --- announcements -----------------------------------------------------------------------

    void announcementsAfterSinceOldestFirst() {
        World w;
        ContentBoard& c = w.broker->content;
        const QJsonArray all = c.announcementsSince(std::nullopt, w.now);
        QCOMPARE(all.size(), 3);
        const QString second = all[1].toObject().value("created_at").toString();
        // The bound is exclusive: asking from the second one's own time returns just the third,
        // where an inclusive bound would return two.
        const QJsonArray later = c.announcementsSince(parseIsoTime(second, "since"), w.now);
        QCOMPARE(later.size(), 1);
        QCOMPARE(later[0].toObject().value("id"), all[2].toObject().value("id"));
        // A back-dated one slots in by date; one dated ahead waits for its time.
        c.addAnnouncement("Back-dated", "", w.now - 50 * kHour);
        c.addAnnouncement("Scheduled", "", w.now + kHour);
        // A bound before every announcement returns all that are published: the three original
        // ones and the back-dated one make 4, while the scheduled one is held back.
        const QJsonArray now =
            c.announcementsSince(parseIsoTime("1970-01-01T00:00:00Z", "since"), w.now);
        QCOMPARE(now.size(), 4);
        QCOMPARE(now[1].toObject().value("title").toString(), QString("Back-dated"));
        // At exactly its own time the scheduled one appears, so the upper end is inclusive and the
        // count is 5.
        QCOMPARE(c.announcementsSince(std::nullopt, w.now + kHour).size(), 5);
        // The second argument only names the field in the error message.
        QCOMPARE(refusal([] { parseIsoTime("yesterday", "since"); }), QString("400 Invalid since"));
        QCOMPARE(parseIsoTime("2024-05-15T12:00:00", "since"), kNow); // no zone: UTC
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
