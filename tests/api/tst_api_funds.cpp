// The funds, account, programme, profile and security operations of ApiService against the
// stand-in back end: requests as sent, answers read by each operation's own rule, and the
// money and security flows end to end.

#include "services/api_service.h"
#include "services/records.h"
#include "support/api_helpers.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

namespace api_funds_suite {

namespace {

using testing::api;
using testing::compact;
using testing::errorOf;
using testing::J;

// The current six-digit code of an authenticator key (RFC 6238: HMAC-SHA-1, 30 s steps).
QString totp(const QString& base32Key, qint64 nowMs) {
    // A character's position in this string is its five-bit value: A is 0, Z is 25 and 2 is 26.
    const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    QByteArray key;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : base32Key.toUpper()) {
        // Shifts five bits in at the bottom and takes a byte off as soon as eight are waiting.
        // "JB" is 9 and 1, ten bits 01001 00001; the upper eight give 0x48 and two stay for the
        // next byte. At most seven bits wait at the start of a round, so what falls off the top of
        // `buffer` has been used already. The key must consist of characters of the alphabet,
        // without padding, as indexOf answers -1 for others.
        buffer = (buffer << 5) | quint32(alphabet.indexOf(char(c.toLatin1())));
        bits += 5;
        if (bits >= 8) {
            key.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    // The number of whole 30 s steps since the epoch: 1 000 000 ms is step 33. Codes computed
    // within the same step are equal.
    qint64 step = nowMs / 30000;
    QByteArray counter(8, '\0');
    // The counter goes into the MAC as eight bytes with the highest first, so the loop fills it
    // from the back: step 0x0123 ends in the bytes 01 23.
    for (int i = 7; i >= 0; --i, step >>= 8)
        counter[i] = char(step & 0xff);
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    // The low four bits of the last byte choose where the code is read. The offset is 15 at most,
    // so o + 3 stays within the 20 bytes of a SHA-1 MAC.
    const int o = mac.back() & 0x0f;
    // Reads four bytes, highest first, and masks off the top bit so that the value has 31 bits.
    // Going through quint8 matters where char is signed: a byte such as 0xF0 would otherwise
    // spread its sign over the bits above it.
    const quint32 value = (quint32(quint8(mac[o]) & 0x7f) << 24) |
                          (quint32(quint8(mac[o + 1])) << 16) | (quint32(quint8(mac[o + 2])) << 8) |
                          quint32(quint8(mac[o + 3]));
    // Keeps the last six digits and pads with zeros in front, since the code is compared as text:
    // 7000042 becomes "000042".
    return QStringLiteral("%1").arg(value % 1000000, 6, 10, QChar('0'));
}

// What a case needs to act as one user: the credentials, the session token and the ids of the
// user's accounts. An id stays 0 if the user has no account of that type, as `wallet` does for a
// user created with {"wallet": false}.
struct TestUser {
    qint64 id = 0;
    QString email;
    QString password;
    QString token;
    qint64 wallet = 0;
    qint64 standard = 0;
    qint64 demo = 0;
};

} // namespace

class TestApiFunds : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    TestUser main; // for requests whose answers are canned

    // A fresh funded user, signed in on the client.
    TestUser freshUser(const QJsonObject& options = {}) {
        const QJsonObject u = sim->createUser(options);
        TestUser t;
        t.id = u.value("id").toInteger();
        t.email = u.value("email").toString();
        t.password = u.value("password").toString();
        t.token = u.value("token").toString();
        // Sorts the ids by the type code of the account. If a type occurred twice, the later
        // account would win; types without a field here are passed over.
        for (const QJsonValue& a : u.value("accounts").toArray()) {
            const QJsonObject account = a.toObject();
            const QString code = records::account::typeCode(account);
            const qint64 id = records::account::id(account).value_or(0);
            if (code == "WALLET")
                t.wallet = id;
            else if (code == "STANDARD")
                t.standard = id;
            else if (code == "DEMO")
                t.demo = id;
        }
        // The client is signed in as the new user from here on. A case that creates a second user
        // and then goes on with the first has to set the first one's token again.
        api().setToken(t.token);
        return t;
    }

    // Walks the whole outbox and lets later matches replace earlier ones, so a mail that was sent
    // again wins over the first. Without a match the object is empty and its fields read as empty
    // strings, which the callers' checks on the link or the code then catch.
    QJsonObject lastMailTo(const QString& email, const QString& kind) {
        QJsonObject last;
        for (const QJsonValue& m : sim->outbox()) {
            const QJsonObject mail = m.toObject();
            if (mail.value("to").toString() == email && mail.value("kind").toString() == kind)
                last = mail;
        }
        return last;
    }

    // The client must be signed in as `u`, because the back end doesn't show one user's wallets to
    // another. -1 stands for a missing wallet or an unreadable balance; no case expects it, so
    // neither can pass for a balance of zero.
    double walletBalance(const TestUser& u) {
        const QJsonArray wallets = *testing::await(api().getWallets(u.id));
        return wallets.isEmpty() ? -1
                                 : records::account::balance(wallets[0].toObject()).value_or(-1);
    }

    // Asks the back end again on each call, so a case sees the state after its last operation and
    // not an earlier answer. As with walletBalance, `u` has to be the signed-in user. An unknown
    // id gives an empty object.
    QJsonObject account(const TestUser& u, qint64 id) {
        const QJsonArray accounts = *testing::await(api().getUserAccounts(u.id));
        for (const QJsonValue& a : accounts)
            if (records::account::id(a.toObject()) == id)
                return a.toObject();
        return {};
    }

    QString bodyOf(const QString& path) { return sim->lastRequest(path).value("body").toString(); }

    qint64 simNowMs() { return sim->control("GET", "/time").toObject().value("now").toInteger(); }

private slots:
    void initTestCase() {
        // Sends QStandardPaths to its test locations, so the run doesn't touch the files of an
        // installed copy. It has to come before anything asks for a path.
        QStandardPaths::setTestModeEnabled(true);
        sim = testing::startBackend(13);
        QVERIFY(sim->isRunning());
        main = freshUser();
        // Checked here because later cases put these ids into their requests without looking; an
        // id of 0 would make them fail far from the cause.
        QVERIFY(!main.token.isEmpty() && main.wallet > 0 && main.standard > 0);
    }

    void init() {
        // Qt Test calls init() before each data row as well as before each plain case. That
        // matters for the rows with a refused connection, which leave the client pointing at a
        // closed port.
        testing::useBackend(*sim);
        // Drops faults with uses left: the table of answers injects one use more than it needs,
        // and the spare would otherwise hit the next request to the same path.
        sim->clearFaults();
        api().setToken(main.token);
        // withdrawalTimeOutNamesTheFailure shortens the limits and leaves them so; without this
        // line the cases after it would run with 300 ms.
        api().mainClient().setTimeouts(ApiService::mainTimeouts);
    }

    void cleanupTestCase() {
        api().clearToken();
        testing::stopBackend(sim);
    }

    // --- requests as sent --------------------------------------------------------------------

    void bodiesAreSentInTheirOrder() {
        // The answer is the same bare success for the whole list, because the request is what
        // counts here. An operation that raised on it would end the case.
        const QString ok = J("{'status':'ok'}");
        // The expected body is compared as text and not as parsed JSON, so the order of the keys
        // and the form of the numbers count too: 50 must not go out as 50.0.
        struct Case {
            const char* path;
            std::function<void()> call;
            QString body;
        };
        const QString uid = QString::number(main.id);
        // The bodies don't simply mirror the arguments. createWallet adds the currency and
        // createTradingAccount the leverage of 200; withdrawFunds(5, 9, 25.5) sends the amount
        // ahead of the address id. An empty label is left out altogether, whereas "Cold" is
        // appended as the last key.
        const QList<Case> cases{
            {"/app/wallets/create", [&] { testing::await(api().createWallet(main.id)); },
             J("{'userId':%1,'currency':'USD'}").arg(uid)},
            {"/app/accounts/create",
             [&] { testing::await(api().createTradingAccount("RAW", main.id)); },
             J("{'userId':%1,'type':'RAW','leverage':200}").arg(uid)},
            {"/app/accounts/archive", [&] { testing::await(api().toggleAccountArchive(5, true)); },
             J("{'accountId':5,'archived':true}")},
            {"/app/accounts/leverage", [&] { testing::await(api().changeLeverage(5, 100)); },
             J("{'accountId':5,'leverage':100}")},
            {"/app/accounts/topup", [&] { testing::await(api().topUpDemoAccount(5, 2500.5)); },
             J("{'accountId':5,'amount':2500.5}")},
            {"/wallet/deposit", [&] { testing::await(api().createDeposit(5, "btc", 50)); },
             J("{'accountId':5,'amountUsd':50,'cryptoCurrency':'btc'}")},
            {"/wallet/withdraw", [&] { testing::await(api().withdrawFunds(5, 9, 25.5)); },
             J("{'walletId':5,'amount':25.5,'addressId':9}")},
            {"/app/transfer", [&] { testing::await(api().universalTransfer(5, 6, 10)); },
             J("{'sourceId':5,'destId':6,'amount':10}")},
            {"/app/wallet-addresses",
             [&] { testing::await(api().addWithdrawalAddress("A1", QString(""), "btc")); },
             J("{'address':'A1','network':'btc'}")},
            {"/app/wallet-addresses",
             [&] { testing::await(api().addWithdrawalAddress("A1", QString("Cold"), "btc")); },
             J("{'address':'A1','network':'btc','label':'Cold'}")},
            {"/app/rewards/contests/3/join", [&] { testing::await(api().joinContest(3, 12)); },
             J("{'userId':12}")},
            {"/app/referrals/apply", [&] { testing::await(api().applyReferralCode("BRX1")); },
             J("{'code':'[redacted]'}")},
            {"/app/notification-preferences",
             [&] {
                 // These keys are not in alphabetical order. A body built through QJsonObject,
                 // which sorts its keys, would therefore fail the comparison, while OrderedJson
                 // keeps them as they were added.
                 testing::await(
                     api().updateNotificationPreferences(json::OrderedJson()
                                                             .add("price_movements", true)
                                                             .add("news", false)
                                                             .add("email_alerts", true)));
             },
             J("{'price_movements':true,'news':false,'email_alerts':true}")},
            {"/auth/2fa/verify",
             [&] { testing::await(api().verifyAndEnable2FA(12, "KEY", "123456")); },
             J("{'userId':12,'secret':'[redacted]','token':'[redacted]'}")},
            {"/auth/change-password",
             [&] { testing::await(api().changePassword(12, "old", "new")); },
             J("{'userId':12,'oldPassword':'[redacted]','newPassword':'[redacted]'}")},
            {"/auth/reset-password",
             [&] { testing::await(api().resetPassword("a@b.c", "1", "pw")); },
             J("{'email':'a@b.c','code':'[redacted]','newPassword':'[redacted]'}")},
            {"/auth/logout-all", [&] { testing::await(api().logoutFromAllDevices(12)); },
             J("{'userId':12}")},
        };
        for (const Case& c : cases) {
            // One use for one call. The two wallet address entries share a path, so the first
            // fault has to be used up before the second call is set up.
            QVERIFY(
                sim->injectFault({{"path", c.path}, {"status", 200}, {"body", ok}, {"count", 1}}));
            c.call();
            QCOMPARE(bodyOf(c.path), c.body);
        }
    }

    void pathsAndQueriesAsSent() {
        const auto seen = [this](const QString& path) { return sim->lastRequest(path); };
        testing::await(api().getContestLeaderboard(4, main.id));
        // Compares the whole query and not just one key, so a parameter too many would show as
        // well.
        QCOMPARE(seen("/app/rewards/contests/4/leaderboard").value("query").toObject(),
                 QJsonObject({{"userId", QString::number(main.id)}}));
        // The user id goes out as the user record holds it.
        testing::await(api().getReferralDashboard(QJsonValue("42")));
        // `target` is the path with its /api prefix and the raw query. The id comes as a JSON
        // string here and as a number below, and both have to go out as bare digits, without
        // quotes.
        QCOMPARE(seen("/referrals/dashboard").value("target").toString(),
                 QString("/api/referrals/dashboard?userId=42"));
        testing::await(api().getReferralDashboard(QJsonValue(7)));
        QCOMPARE(seen("/referrals/dashboard").value("target").toString(),
                 QString("/api/referrals/dashboard?userId=7"));
        testing::await(api().getAnnouncements("1970-01-01T00:00:00Z"));
        QCOMPARE(seen("/app/announcements").value("query").toObject().value("since").toString(),
                 QString("1970-01-01T00:00:00Z"));
        testing::await(api().getNotificationPreferences());
        // The whole target again: this request carries no query at all.
        QCOMPARE(seen("/app/notification-preferences").value("target").toString(),
                 QString("/api/app/notification-preferences"));
        testing::await(api().getIbSummary(main.wallet));
        QCOMPARE(seen("/app/ib/summary").value("query").toObject(),
                 QJsonObject({{"accountId", QString::number(main.wallet)}}));

        // This user has added no address 8, so the success is canned. The check is that the POST
        // goes out without a body.
        QVERIFY(sim->injectFault({{"path", "/app/wallet-addresses/8/resend-email"},
                                  {"status", 200},
                                  {"body", J("{'status':'ok'}")},
                                  {"count", 1}}));
        testing::await(api().resendAddressVerification(8));
        QVERIFY(seen("/app/wallet-addresses/8/resend-email").value("body").toString().isEmpty());
        // Whether the back end agrees doesn't matter here. The request is on record even if it was
        // refused, so the exception is swallowed and method and body are checked afterwards. The
        // deletion is asked for `main`; the case that tests a first and a second request uses a
        // user of its own.
        try {
            testing::await(api().requestAccountDeletion());
        } catch (const ApiException&) {
        }
        const QJsonObject deletion = seen("/app/account/request-deletion");
        QCOMPARE(deletion.value("method").toString(), QString("POST"));
        QVERIFY(deletion.value("body").toString().isEmpty());
        // Same pattern: no address 77 was added, so a refusal is to be expected, and the recorded
        // method is what is checked.
        try {
            testing::await(api().deleteWithdrawalAddress(77));
        } catch (const ApiException&) {
        }
        QCOMPARE(seen("/app/wallet-addresses/77").value("method").toString(), QString("DELETE"));
    }

    // --- reading answers ---------------------------------------------------------------------

    void answersReadByEachOperationsRule_data() {
        // A row names the operation, the fault put on its path and the outcome as text, which lets
        // operations with different result types share one table. Results are written by way of
        // QJsonValue, whose objects sort their keys: a body sent as status, error is expected back
        // as error, status.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("fault"); // JSON of the injected fault (path added), or "refused"
        QTest::addColumn<QString>("expected"); // compact JSON of the result, or "raise: ..."
        // Builds the JSON of a fault with a fixed status and body. The body travels inside it as a
        // string, so it need not be an object: a list such as [1] or no text at all can be sent
        // too.
        const auto canned = [](int status, const char* body) {
            return QString::fromUtf8(
                json::encodeValue(QJsonObject{{"status", status}, {"body", J(body)}}));
        };
        // An HTML page holds no "error" text to pass on. An operation given this one falls back on
        // its own sentence, on the client's description or on an empty result, and the rows pin
        // down which.
        const QString html = J("{'kind':'html','status':500}");
        const QString drop = J("{'kind':'drop'}");

        // getWallets wraps a lone object into a list. In the three rows that follow, null, a
        // status of 201 and a stray text element each give an empty list; the last of them loses
        // the good record {'id':1} along with the bad one.
        QTest::newRow("wallets: one object is one wallet")
            << "wallets" << canned(200, "{'data':{'id':1}}") << J("[{'id':1}]");
        QTest::newRow("wallets: data null") << "wallets" << canned(200, "{'data':null}") << "[]";
        QTest::newRow("wallets: 201 with data")
            << "wallets" << canned(201, "{'data':[{'id':1}]}") << "[]";
        QTest::newRow("wallets: a text element")
            << "wallets" << canned(200, "{'data':[{'id':1},'x']}") << "[]";
        QTest::newRow("create wallet: the back end's words are not passed on")
            << "createWallet" << canned(400, "{'error':'No'}") << "raise: Failed to create wallet";
        // changeLeverage passes on the back end's "error" text if there is one. An empty object
        // and a connection that never came about both end in the operation's own sentence.
        QTest::newRow("leverage: 400 with {}")
            << "leverage" << canned(400, "{}") << "raise: Failed to change leverage";
        QTest::newRow("leverage: 400 with error")
            << "leverage" << canned(400, "{'error':'Too high'}") << "raise: Too high";
        QTest::newRow("leverage: refused connection") << "leverage"
                                                      << "refused"
                                                      << "raise: Failed to change leverage";
        QTest::newRow("transactions: 201")
            << "transactions" << canned(201, "{'data':[{'id':1}]}") << "[]";

        // createDeposit takes the object under "data" if that key is there and the whole body if
        // it is not, so a record counts in either form.
        QTest::newRow("deposit: 200 without data is the whole body")
            << "deposit" << canned(200, "{'payAddress':'T1','payAmount':10}")
            << J("{'payAddress':'T1','payAmount':10}");
        // Reading a deposit asks for status 200 exactly. Failures found while reading carry the
        // prefix "Deposit Failed: Exception:", whereas the back end's own words, as in the row
        // with 400 and an error, come without any prefix.
        QTest::newRow("deposit: 201 is no deposit")
            << "deposit" << canned(201, "{'status':'ok','data':{'payAddress':'T1'}}")
            << "raise: Deposit Failed: Exception: Empty response from server";
        QTest::newRow("deposit: 200 with a list")
            << "deposit" << canned(200, "[1]")
            << "raise: Deposit Failed: Exception: Empty response from server";
        QTest::newRow("deposit: data not an object")
            << "deposit" << canned(200, "{'data':[1]}")
            << "raise: Deposit Failed: Exception: Unreadable deposit record";
        QTest::newRow("deposit: a 200 object is taken as it is")
            << "deposit" << canned(200, "{'status':'error','error':'Too small'}")
            << J("{'error':'Too small','status':'error'}");
        QTest::newRow("deposit: 400 with error")
            << "deposit" << canned(400, "{'error':'Too small'}") << "raise: Too small";
        QTest::newRow("deposit: 500 html")
            << "deposit" << html << "raise: Request failed with status 500 (Internal Server Error)";
        // No answer came, so the message is the operation's prefix followed by the client's
        // reason.
        QTest::newRow("deposit: refused connection") << "deposit"
                                                     << "refused"
                                                     << "raise: Deposit Failed: Connection refused";

        // Answers that are not the back end's own prove nothing: the money may have moved.
        struct NotTheBackEnds {
            const char* name;
            QString fault;
            // The HTTP status the withdrawal's message has to quote.
            int status;
        };
        // The stand-in cannot send an empty body: one blank is as empty to a reader.
        const QList<NotTheBackEnds> notTheBackEnds{
            {"an HTML page", J("{'kind':'html','status':200}"), 200},
            {"an empty 200", J("{'status':200,'body':' '}"), 200},
            {"a plain OK", J("{'status':200,'body':'OK','contentType':'text/plain'}"), 200},
            {"a 204", J("{'kind':'statusError','status':204}"), 204},
        };
        // One answer makes two rows. Both operations must leave the outcome open, but the
        // withdrawal names the status it got while the transfer keeps to one fixed sentence.
        for (const auto& [name, fault, status] : notTheBackEnds) {
            QTest::newRow(qPrintable(QString("withdraw: %1").arg(name)))
                << "withdraw" << fault
                << QString("raise: Withdrawal Failed: Exception: Unreadable answer (status %1) "
                           "(unknown)")
                       .arg(status);
            QTest::newRow(qPrintable(QString("transfer: %1").arg(name)))
                << "transfer" << fault << "raise: Transfer Failed (unknown)";
        }

        // The word in brackets is added by the test from isDefiniteRefusal(). A 400 with the back
        // end's reason settles the matter, and so does a refused connection, since the request
        // never left. A 500 does not: the request had arrived and may have been carried out.
        QTest::newRow("withdraw: 400 with error")
            << "withdraw" << canned(400, "{'error':'Address not approved'}")
            << "raise: Address not approved (refused)";
        QTest::newRow("withdraw: 500 html")
            << "withdraw" << html
            << "raise: Request failed with status 500 (Internal Server Error) (unknown)";
        QTest::newRow("withdraw: refused connection")
            << "withdraw"
            << "refused"
            << "raise: Withdrawal Failed: Connection refused (refused)";
        // The HTTP status says success, but the body's own status decides: this is a definite
        // refusal with the back end's text.
        QTest::newRow("withdraw: refused in the body")
            << "withdraw" << canned(200, "{'status':'error','error':'Limit reached'}")
            << "raise: Limit reached (refused)";

        // universalTransfer returns the bonus credit that moved along with the money. A missing
        // figure counts as 0, and a number written as text is read like a number.
        QTest::newRow("transfer: ok without creditMoved")
            << "transfer" << canned(200, "{'status':'ok'}") << "0";
        QTest::newRow("transfer: creditMoved 25")
            << "transfer" << canned(200, "{'creditMoved':25}") << "25";
        QTest::newRow("transfer: creditMoved as text")
            << "transfer" << canned(200, "{'creditMoved':'12.5'}") << "12.5";
        // The money moved: a figure that is no number is no reason to say otherwise.
        QTest::newRow("transfer: creditMoved unreadable")
            << "transfer" << canned(200, "{'creditMoved':{}}") << "0";
        QTest::newRow("transfer: creditMoved a word")
            << "transfer" << canned(200, "{'creditMoved':'x'}") << "0";
        // The transfer raises the same sentence for all its failures, so the bracket alone tells
        // them apart. Among the 4xx answers, 422 is final, while 408 and 429 leave the outcome
        // open. A 409 depends on its text: "Request in progress" is open, another reason is a
        // refusal.
        QTest::newRow("transfer: 422 with error")
            << "transfer" << canned(422, "{'error':'Insufficient funds'}")
            << "raise: Transfer Failed (refused)";
        QTest::newRow("transfer: refused in the body")
            << "transfer" << canned(200, "{'status':'error','error':'No'}")
            << "raise: Transfer Failed (refused)";
        QTest::newRow("transfer: 408")
            << "transfer" << canned(408, "{'error':'Slow'}") << "raise: Transfer Failed (unknown)";
        QTest::newRow("transfer: 429")
            << "transfer" << canned(429, "{'error':'Busy'}") << "raise: Transfer Failed (unknown)";
        // The same key's first request is still running: it may yet act.
        QTest::newRow("transfer: 409 in progress")
            << "transfer" << canned(409, "{'status':'error','error':'Request in progress'}")
            << "raise: Transfer Failed (unknown)";
        QTest::newRow("transfer: 409 with another reason")
            << "transfer" << canned(409, "{'error':'Account is archived'}")
            << "raise: Transfer Failed (refused)";
        QTest::newRow("transfer: 503")
            << "transfer" << canned(503, "{'error':'Down'}") << "raise: Transfer Failed (unknown)";

        // This list is read from "addresses", and one sent under "data" counts as empty. An
        // element that isn't an object raises here, whereas in getWallets it empties the list.
        QTest::newRow("addresses: the list")
            << "addresses" << canned(200, "{'addresses':[{'id':1}]}") << J("[{'id':1}]");
        QTest::newRow("addresses: no list")
            << "addresses" << canned(200, "{'data':[{'id':1}]}") << "[]";
        QTest::newRow("addresses: a text element")
            << "addresses" << canned(200, "{'addresses':['x']}")
            << "raise: Failed to load addresses";
        QTest::newRow("addresses: 401 with error")
            << "addresses" << canned(401, "{'error':'Unauthorized'}") << "raise: Unauthorized";
        QTest::newRow("addresses: 500 html")
            << "addresses" << html << "raise: Failed to load addresses";
        // With "existing_status" in the body the message is built around that status; without it
        // the back end's "error" text is passed on.
        QTest::newRow("add address: 409 with existing status")
            << "addAddress" << canned(409, "{'error':'Duplicate','existing_status':'APPROVED'}")
            << "raise: You have already submitted this address (status: APPROVED)";
        QTest::newRow("add address: 409 without existing status")
            << "addAddress" << canned(409, "{'error':'Duplicate'}") << "raise: Duplicate";
        QTest::newRow("add address: 500 html")
            << "addAddress" << html << "raise: Failed to submit address";
        // Not the back end's answer: whether the address was stored is not known.
        QTest::newRow("add address: a list answer")
            << "addAddress" << canned(201, "[1]") << "raise: Failed to submit address";
        QTest::newRow("delete address: dropped")
            << "deleteAddress" << drop << "raise: Failed to delete address";

        // The body lacks "status": "ok", so its data is ignored and the result is an empty object.
        QTest::newRow("ib summary: not ok")
            << "ibSummary" << canned(200, "{'data':{'ib':{}}}") << "{}";
        // Unlike the summary, this read returns the body with its envelope, so callers find the
        // referees under "data". The programmes case reads the total that way.
        QTest::newRow("ib referees: the whole body")
            << "ibReferees" << canned(200, "{'status':'ok','data':{'referees':[]}}")
            << J("{'data':{'referees':[]},'status':'ok'}");
        QTest::newRow("ib referees: without status")
            << "ibReferees" << canned(200, "{'data':{'referees':[]}}") << "{}";
        // An empty optional; the test body turns it into JSON null. A list under "data" is no
        // better than nothing, as the next row shows.
        QTest::newRow("reward status: data absent")
            << "rewardStatus" << canned(200, "{'status':'ok'}") << "null";
        QTest::newRow("reward status: data a list")
            << "rewardStatus" << canned(200, "{'data':[]}") << "null";
        QTest::newRow("reward tiers: data null")
            << "rewardTiers" << canned(200, "{'data':null}") << "[]";
        QTest::newRow("reward tiers: data an object")
            << "rewardTiers" << canned(200, "{'data':{'name':'Gold'}}") << "[]";
        // getRewardTiers looks at the data and not at the status, so a 201 passes. The strict twin
        // below raises on the same answer.
        QTest::newRow("reward tiers: no status test")
            << "rewardTiers" << canned(201, "{'data':[{'name':'Gold'}]}") << J("[{'name':'Gold'}]");
        QTest::newRow("leaderboard: 500") << "leaderboard" << html << "[]";
        // The strict twins raise where the reads above answer nothing.
        QTest::newRow("ib summary strict: not ok")
            << "ibSummaryStrict" << canned(200, "{'data':{'ib':{}}}")
            << "raise: getIbSummaryStrict: bad response (status 200)";
        QTest::newRow("ib referees strict: the whole body")
            << "ibRefereesStrict" << canned(200, "{'status':'ok','data':{'referees':[]}}")
            << J("{'data':{'referees':[]},'status':'ok'}");
        // The same answer as in "reward status: data absent", which gives null there. The strict
        // form names the method and the status, so that an answer of the wrong kind can be told
        // from an empty one.
        QTest::newRow("reward status strict: data absent")
            << "rewardStatusStrict" << canned(200, "{'status':'ok'}")
            << "raise: getRewardStatusStrict: bad response (status 200)";
        QTest::newRow("reward tiers strict: 201")
            << "rewardTiersStrict" << canned(201, "{'data':[{'name':'Gold'}]}")
            << "raise: getRewardTiersStrict: bad response (status 201)";
        QTest::newRow("reward tiers strict: unreachable") << "rewardTiersStrict"
                                                          << "refused"
                                                          << "raise: Connection refused";
        // "bad response" is kept for answers that came back as a success but don't qualify. An
        // HTTP error keeps the client's own description, and a failed connection its reason.
        QTest::newRow("leaderboard strict: 500 passes through")
            << "leaderboardStrict" << html
            << "raise: Request failed with status 500 (Internal Server Error)";
        QTest::newRow("referral dashboard: not ok")
            << "referralDashboard" << canned(200, "{'status':'error','data':{'code':'X'}}") << "{}";
        // joinContest puts no words of its own on a failure: the client's description comes
        // through, and the "error" text in the body isn't used.
        QTest::newRow("join contest: passed through")
            << "joinContest" << canned(500, "{'error':'x'}")
            << "raise: Request failed with status 500 (Internal Server Error)";
        // applyReferralCode reports a refusal as a result with "success": false instead of
        // raising. If the back end gives no reason, the text is "Unknown error".
        QTest::newRow("referral: refused in the body")
            << "applyReferral" << canned(200, "{'status':'error'}")
            << J("{'error':'Unknown error','success':false}");
        QTest::newRow("referral: 400 with error")
            << "applyReferral" << canned(400, "{'error':'Invalid referral code'}")
            << J("{'error':'Invalid referral code','success':false}");
        // Whether the code was applied is not known: that raises, unlike a refusal.
        QTest::newRow("referral: 500 html")
            << "applyReferral" << html
            << "raise: Request failed with status 500 (Internal Server Error)";
        // A request that never left was not carried out: a failure like a refusal.
        QTest::newRow("referral: refused connection")
            << "applyReferral"
            << "refused"
            << "{\"error\":\"Network error\",\"success\":false}";

        // A body that isn't an object, like the failed request in the next row, becomes an object
        // with an empty "data" list, so a caller can read the list without a check of its own.
        QTest::newRow("promotions: a list body")
            << "promotions" << canned(200, "[1]") << J("{'data':[]}");
        QTest::newRow("announcements: 500") << "announcements" << html << J("{'data':[]}");
        QTest::newRow("announcements: refusal is still the body")
            << "announcements" << canned(200, "{'status':'error'}") << J("{'status':'error'}");
        // Preferences have to be an object; a list under "data" gives an empty optional, written
        // as null.
        QTest::newRow("preferences: data a list")
            << "preferences" << canned(200, "{'data':[true]}") << "null";

        QTest::newRow("2fa generate: not an object")
            << "generate2fa" << canned(200, "[1]") << "raise: Failed to generate 2FA";
        // The body is taken whole if it has no "data", as with createDeposit.
        QTest::newRow("2fa generate: the whole body")
            << "generate2fa" << canned(200, "{'secret':'ABC'}") << J("{'secret':'ABC'}");
        QTest::newRow("change password: server words not passed on")
            << "changePassword" << canned(400, "{'error':'Current password is incorrect'}")
            << "raise: Failed to change password";
        // Three outcomes, three texts: the back end's "error" if it sent one, "Request failed" for
        // an answer without one, and "Failed to send reset code" if no answer came. The two reset
        // rows follow the same split between an answer without a reason and no answer.
        QTest::newRow("forgot: 404 with error")
            << "forgot" << canned(404, "{'error':'No such user'}") << "raise: No such user";
        QTest::newRow("forgot: 404 with {}")
            << "forgot" << canned(404, "{}") << "raise: Request failed";
        QTest::newRow("forgot: unreachable") << "forgot"
                                             << "refused"
                                             << "raise: Failed to send reset code";
        QTest::newRow("reset: 400 with {}")
            << "reset" << canned(400, "{}") << "raise: Reset failed";
        QTest::newRow("reset: dropped") << "reset" << drop << "raise: Failed to reset password";
        // Every session may have ended: that raises, unlike a refusal.
        QTest::newRow("logout all: 500")
            << "logoutAll" << canned(500, "{'error':'x'}") << "raise: x";
        // A 401 says the back end turned the request down, so no session was ended by it and the
        // answer is a plain false.
        QTest::newRow("logout all: 401") << "logoutAll" << canned(401, "{'error':'x'}") << "false";
        // A 204 carries nothing of the back end's: it proves nothing.
        QTest::newRow("logout all: 204")
            << "logoutAll" << canned(204, "") << "raise: No answer from the server";
    }
    void answersReadByEachOperationsRule() {
        QFETCH(QString, operation);
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        // Where each operation sends its request, so that the fault can be put on that path. The
        // strict twins share the path of their plain read. A new operation needs an entry here and
        // a branch in the chain below.
        static const QMap<QString, QString> paths{
            {"wallets", "/app/wallets"},
            {"createWallet", "/app/wallets/create"},
            {"leverage", "/app/accounts/leverage"},
            {"transactions", "/history/wallet"},
            {"deposit", "/wallet/deposit"},
            {"withdraw", "/wallet/withdraw"},
            {"transfer", "/app/transfer"},
            {"addresses", "/app/wallet-addresses"},
            {"addAddress", "/app/wallet-addresses"},
            {"deleteAddress", "/app/wallet-addresses/3"},
            {"ibSummary", "/app/ib/summary"},
            {"ibReferees", "/app/ib/referees"},
            {"rewardStatus", "/app/rewards/status"},
            {"rewardTiers", "/app/rewards/tiers"},
            {"leaderboard", "/app/rewards/contests/1/leaderboard"},
            {"ibSummaryStrict", "/app/ib/summary"},
            {"ibRefereesStrict", "/app/ib/referees"},
            {"rewardStatusStrict", "/app/rewards/status"},
            {"rewardTiersStrict", "/app/rewards/tiers"},
            {"leaderboardStrict", "/app/rewards/contests/1/leaderboard"},
            {"referralDashboard", "/referrals/dashboard"},
            {"joinContest", "/app/rewards/contests/1/join"},
            {"applyReferral", "/app/referrals/apply"},
            {"promotions", "/app/promotions"},
            {"announcements", "/app/announcements"},
            {"preferences", "/app/notification-preferences"},
            {"generate2fa", "/auth/2fa/generate"},
            {"changePassword", "/auth/change-password"},
            {"forgot", "/auth/forgot-password"},
            {"reset", "/auth/reset-password"},
            {"logoutAll", "/auth/logout-all"},
        };
        // Stays 0 if no fault is injected, which skips the count of its uses at the end.
        qint64 faultId = 0;
        if (fault == "refused") {
            testing::useClosedPort(sim->apiKey());
        } else {
            QJsonObject f = QJsonDocument::fromJson(fault.toUtf8()).object();
            // The rows leave the path out, so one canned answer such as the HTML page can serve
            // several operations.
            f.insert("path", paths.value(operation));
            if (f.value("body").toString().isEmpty() && !f.contains("kind"))
                f.insert("body", " "); // the stand-in cannot send an empty body
            // One use to spare: the request goes out once (a lost connection: once more by
            // Qt's own resend), and the spare shows that nothing else went out.
            const int attempts = f.value("kind") == "drop" ? testing::dropAttempts : 1;
            // An ordinary fault gets two uses: the request takes one and one has to remain.
            f.insert("count", attempts + 1);
            faultId = sim->injectFault(f);
            QVERIFY(faultId > 0);
        }

        const auto optional = [](const std::optional<QJsonObject>& o) {
            // A default QJsonValue is null, so an empty optional can be told from an empty object
            // in the result text.
            return o ? QJsonValue(*o) : QJsonValue();
        };
        QString result;
        try {
            // Operations without a result leave this null. Their rows all expect "raise: ...", so
            // one that succeeded unexpectedly would show up as "null".
            QJsonValue v;
            const qint64 u = main.id;
            if (operation == "wallets")
                v = *testing::await(api().getWallets(u));
            else if (operation == "createWallet")
                testing::await(api().createWallet(u));
            else if (operation == "leverage")
                testing::await(api().changeLeverage(main.standard, 100));
            else if (operation == "transactions")
                v = *testing::await(api().getWalletTransactions(u));
            else if (operation == "deposit")
                v = *testing::await(api().createDeposit(main.wallet, "btc", 50));
            else if (operation == "withdraw")
                testing::await(api().withdrawFunds(main.wallet, 1, 50));
            else if (operation == "transfer")
                v = *testing::await(api().universalTransfer(main.wallet, main.standard, 1));
            else if (operation == "addresses")
                v = *testing::await(api().getMyWithdrawalAddresses());
            else if (operation == "addAddress")
                v = *testing::await(api().addWithdrawalAddress("A", std::nullopt, "btc"));
            else if (operation == "deleteAddress")
                testing::await(api().deleteWithdrawalAddress(3));
            else if (operation == "ibSummary")
                v = *testing::await(api().getIbSummary(main.wallet));
            else if (operation == "ibReferees")
                v = *testing::await(api().getIbReferees(main.wallet));
            else if (operation == "rewardStatus")
                v = optional(*testing::await(api().getRewardStatus(u)));
            else if (operation == "rewardTiers")
                v = *testing::await(api().getRewardTiers(u));
            else if (operation == "leaderboard")
                v = *testing::await(api().getContestLeaderboard(1, u));
            else if (operation == "ibSummaryStrict")
                v = *testing::await(api().getIbSummaryStrict(main.wallet));
            else if (operation == "ibRefereesStrict")
                v = *testing::await(api().getIbRefereesStrict(main.wallet));
            else if (operation == "rewardStatusStrict")
                v = *testing::await(api().getRewardStatusStrict(u));
            else if (operation == "rewardTiersStrict")
                v = *testing::await(api().getRewardTiersStrict(u));
            else if (operation == "leaderboardStrict")
                v = *testing::await(api().getContestLeaderboardStrict(1, u));
            else if (operation == "referralDashboard")
                v = *testing::await(api().getReferralDashboard(QJsonValue(u)));
            else if (operation == "joinContest")
                testing::await(api().joinContest(1, u));
            else if (operation == "applyReferral")
                v = *testing::await(api().applyReferralCode("X"));
            else if (operation == "promotions")
                v = *testing::await(api().getPromotions());
            else if (operation == "announcements")
                v = *testing::await(api().getAnnouncements("1970-01-01T00:00:00Z"));
            else if (operation == "preferences")
                v = optional(*testing::await(api().getNotificationPreferences()));
            else if (operation == "generate2fa")
                v = *testing::await(api().generate2FA(u));
            else if (operation == "changePassword")
                v = *testing::await(api().changePassword(u, "a", "b"));
            else if (operation == "forgot")
                testing::await(api().forgotPassword("a@b.c"));
            else if (operation == "reset")
                testing::await(api().resetPassword("a@b.c", "1", "pw-long-enough"));
            else if (operation == "logoutAll")
                v = *testing::await(api().logoutFromAllDevices(u));
            else
                QFAIL("unknown operation");
            // Not just objects and lists: the credit of a transfer arrives here as a number and
            // the answer of logoutAll as a bool, giving texts such as "12.5" and "false".
            result = compact(v);
        } catch (const ApiException& e) {
            // Only ApiException is turned into text. Another kind of exception would escape and
            // fail the run, which is right, since callers of these operations catch this type.
            result = "raise: " + e.message();
            // Whether a money move may have gone through decides whether its key is kept.
            if (operation == "withdraw" || operation == "transfer")
                result += e.isDefiniteRefusal() ? " (refused)" : " (unknown)";
        }
        QCOMPARE(result, expected);
        // Nothing left would mean that a request went out more often than it should; more than one
        // left would mean that it never reached the path.
        if (faultId)
            QCOMPARE(testing::faultUsesLeft(*sim, faultId), 1);
    }

    void withdrawalTimeOutNamesTheFailure() {
        // The third value is the limit on receiving, the 300 ms quoted in the expected message.
        api().mainClient().setTimeouts({std::chrono::milliseconds(2000),
                                        std::chrono::milliseconds(2000),
                                        std::chrono::milliseconds(300),
                                        {}});
        const qint64 held = sim->hold("/wallet/withdraw");
        QCOMPARE(errorOf(api().withdrawFunds(main.wallet, 1, 50)),
                 QString("Withdrawal Failed: Receiving timed out after 300 ms"));
        // Let go only now, so the answer cannot arrive within the limit however slow the
        // machine is.
        QCOMPARE(sim->release(held), 1);
    }

    // A failed update never raises but answers why it failed: the back end's "error" text,
    // else the HTTP client's description.
    void preferenceUpdateAnswersItsFailure() {
        // The result is an optional text: empty if the save went through, otherwise the reason. As
        // a failure is returned and not raised, the caller has to look at it.
        const auto update = [] {
            return *testing::await(
                api().updateNotificationPreferences(json::OrderedJson().add("news", true)));
        };
        QVERIFY(sim->injectFault({{"path", "/app/notification-preferences"},
                                  {"status", 500},
                                  {"body", J("{'error':'Preferences are locked'}")},
                                  {"count", 1}}));
        // Has to come before the call that writes the warning. Qt Test also fails the case if an
        // announced message never appears, so this checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, "[api_service] swallowed");
        QCOMPARE(update(), std::optional<QString>("Preferences are locked"));
        // This body isn't JSON, so there is no "error" text to read and the client's description
        // has to serve.
        QVERIFY(sim->injectFault({{"path", "/app/notification-preferences"},
                                  {"status", 503},
                                  {"body", "<html>busy</html>"},
                                  {"count", 1}}));
        QTest::ignoreMessage(QtWarningMsg, "[api_service] swallowed");
        const auto described = update();
        // Compares just the start, up to the status code. `described` is tested first because
        // reading through an empty optional is not allowed; the fallback text is for the failure
        // message.
        QVERIFY2(described && described->startsWith("Request failed with status 503"),
                 qPrintable(described.value_or("<none>")));
        // Refused through "status" although the HTTP status says success.
        QVERIFY(sim->injectFault({{"path", "/app/notification-preferences"},
                                  {"status", 200},
                                  {"body", J("{'status':'error','error':'Not now'}")},
                                  {"count", 1}}));
        QTest::ignoreMessage(QtWarningMsg, "[api_service] swallowed");
        QCOMPARE(update(), std::optional<QString>("Not now"));
        sim->clearFaults();

        // A save that goes through answers nothing and writes nothing, and the server keeps the
        // values.
        QTest::failOnWarning(QRegularExpression(".*"));
        QCOMPARE(*testing::await(api().updateNotificationPreferences(
                     json::OrderedJson().add("price_movements", false).add("email_alerts", true))),
                 std::optional<QString>());
        // The star takes the awaited result, which is itself an optional; the next line checks
        // that one before its fields are read.
        const auto prefs = *testing::await(api().getNotificationPreferences());
        QVERIFY(prefs.has_value());
        QCOMPARE(prefs->value("price_movements").toBool(), false);
        QCOMPARE(prefs->value("email_alerts").toBool(), true);
        // The save above didn't name "news", and leaving it out has not switched it off. The
        // earlier updates that did name it were answered by faults.
        QCOMPARE(prefs->value("news").toBool(), true);
    }

    // --- end to end against the stand-in -----------------------------------------------------

    void walletsAndAccounts() {
        const TestUser u = freshUser();
        QCOMPARE(testing::await(api().getWallets(u.id))->size(), 1);
        // A fresh user has a wallet already, and there can be just one. The sentence is the
        // operation's own, not the back end's reason.
        QCOMPARE(errorOf(api().createWallet(u.id)), QString("Failed to create wallet"));
        // Someone else's user id is refused by the back end.
        QCOMPARE(testing::await(api().getWallets(main.id))->size(), 0);

        const int before = testing::await(api().getUserAccounts(u.id))->size();
        testing::await(api().createTradingAccount("RAW", u.id));
        const QJsonArray accounts = *testing::await(api().getUserAccounts(u.id));
        QCOMPARE(accounts.size(), before + 1);
        // Relies on the back end listing the newest account at the end.
        const QJsonObject raw = accounts.last().toObject();
        QCOMPARE(records::account::typeCode(raw), QString("RAW"));
        // The call above named no leverage; 200 is what createTradingAccount sends by itself.
        QCOMPARE(records::account::leverage(raw), 200);
        const qint64 rawId = *records::account::id(raw);

        testing::await(api().changeLeverage(rawId, 100));
        QCOMPARE(records::account::leverage(account(u, rawId)), 100);
        // 5000 is turned down by the back end, whose words reach the caller here. So do those for
        // the archived account below, where the archive is the reason given.
        QCOMPARE(errorOf(api().changeLeverage(rawId, 5000)), QString("Invalid leverage"));
        testing::await(api().toggleAccountArchive(rawId, true));
        QVERIFY(records::account::isArchived(account(u, rawId)));
        QCOMPARE(errorOf(api().changeLeverage(rawId, 50)), QString("Account is archived"));
        testing::await(api().toggleAccountArchive(rawId, false));
        QVERIFY(!records::account::isArchived(account(u, rawId)));
        // The wallet can't be archived. This operation hides the back end's reason behind its own
        // sentence.
        QCOMPARE(errorOf(api().toggleAccountArchive(u.wallet, true)),
                 QString("Failed to update account status"));

        testing::await(api().topUpDemoAccount(u.demo, 2500.5));
        // A demo account starts with 100000, so 100000 + 2500.5. Half units are exact in binary,
        // which is why the plain comparison holds.
        QCOMPARE(records::account::balance(account(u, u.demo)), 102500.5);
        // Two different refusals, an account that isn't a demo and a negative amount, end in the
        // same fixed text.
        QCOMPARE(errorOf(api().topUpDemoAccount(u.standard, 100)), QString("Top Up Failed"));
        QCOMPARE(errorOf(api().topUpDemoAccount(u.demo, -5)), QString("Top Up Failed"));

        // A user without a wallet can open one, once.
        const TestUser bare = freshUser({{"wallet", false}});
        // freshUser has also switched the client to the new user. Without that, the empty list
        // could just as well mean a refusal.
        QCOMPARE(testing::await(api().getWallets(bare.id))->size(), 0);
        testing::await(api().createWallet(bare.id));
        const QJsonArray wallets = *testing::await(api().getWallets(bare.id));
        QCOMPARE(wallets.size(), 1);
        QVERIFY(records::account::isWallet(wallets[0].toObject()));
    }

    void depositSettlesOverSimulatedTime() {
        const TestUser u = freshUser();
        const QJsonObject deposit =
            *testing::await(api().createDeposit(u.wallet, "usdttrc20", 120));
        QCOMPARE(bodyOf("/wallet/deposit"),
                 J("{'accountId':%1,'amountUsd':120,'cryptoCurrency':'usdttrc20'}").arg(u.wallet));
        // usdttrc20 is paid on the TRON network, whose addresses begin with T.
        QVERIFY(deposit.value("payAddress").toString().startsWith("T"));
        // The currency is worth one dollar a unit here, so 120 dollars ask for a payment of 120.
        QCOMPARE(deposit.value("payAmount").toDouble(), 120.0);
        QCOMPARE(deposit.value("currency").toString(), QString("usdttrc20"));
        const auto txId = json::integerOf(deposit, {"transactionId"});
        QVERIFY(txId);
        // Fetches the transactions anew on each call, as the status changes while the simulated
        // time moves. Both sides of the comparison are optionals: `txId` is known to hold a value,
        // so an entry with an unreadable id can't match by accident.
        const auto statusOf = [&] {
            const QJsonArray transactions = *testing::await(api().getWalletTransactions(u.id));
            for (const QJsonValue& t : transactions)
                if (json::integerOf(t.toObject(), {"id"}) == txId)
                    return t.toObject().value("status").toString();
            return QString("<missing>");
        };
        QCOMPARE(statusOf(), QString("PENDING"));
        // A pending deposit doesn't count yet: the wallet still holds the 5000 a fresh user starts
        // with.
        QCOMPARE(walletBalance(u), 5000.0);
        sim->advance(10 * 60);
        QCOMPARE(statusOf(), QString("COMPLETED"));
        QCOMPARE(walletBalance(u), 5120.0);

        // 5 lies below the minimum of 10. The back end's words for this and for the wrong kind of
        // account reach the caller unchanged.
        QCOMPARE(errorOf(api().createDeposit(u.wallet, "btc", 5)),
                 QString("Minimum deposit is $10.00"));
        QCOMPARE(errorOf(api().createDeposit(u.standard, "btc", 50)),
                 QString("This account is not a wallet"));
    }

    void withdrawalGoesOnlyToAConfirmedAddress() {
        const TestUser u = freshUser();
        // Written in mixed case, which matters further down: the same address in lower case must
        // still be recognised.
        const QString address = "0x52908400098527886E0F7030069857D2E4169EE7";
        const QJsonObject added =
            *testing::await(api().addWithdrawalAddress(address, QString("Ledger"), "usdterc20"));
        // The operation returns the whole body, so the record sits under "data". An unreadable id
        // becomes 0 and fails the next check instead of being used in the requests that follow.
        const qint64 addressId =
            json::integerOf(added.value("data").toObject(), {"id"}).value_or(0);
        QVERIFY(addressId > 0);
        // The first submission was stored although it isn't confirmed yet, so a second one is a
        // duplicate and the message names the status it waits in.
        QCOMPARE(errorOf(api().addWithdrawalAddress(address, std::nullopt, "usdterc20")),
                 QString("You have already submitted this address (status: EMAIL_PENDING)"));
        // The text doesn't fit the network given. It isn't stored either: the list below holds a
        // single entry.
        QCOMPARE(errorOf(api().addWithdrawalAddress("nonsense", std::nullopt, "btc")),
                 QString("This is not a valid BTC address"));

        const QJsonArray listed = *testing::await(api().getMyWithdrawalAddresses());
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].toObject().value("status").toString(), QString("EMAIL_PENDING"));
        QCOMPARE(listed[0].toObject().value("label").toString(), QString("Ledger"));

        QCOMPARE(errorOf(api().withdrawFunds(u.wallet, addressId, 100)),
                 QString("This address is not approved for withdrawals (status: EMAIL_PENDING)"));
        // The refused withdrawal must not have taken anything, not even the fee.
        QCOMPARE(walletBalance(u), 5000.0);

        // Resending mails a new link; the link of the mail confirms the address.
        testing::await(api().resendAddressVerification(addressId));
        // lastMailTo picks the latest match, so this is the link from the mail just sent again.
        const QString link = lastMailTo(u.email, "withdrawal-address").value("link").toString();
        QVERIFY(link.startsWith(sim->baseUrl()));
        // The link is a full address and not a path of the API, hence a plain QNetworkRequest.
        // Opening it is what the user would do in a browser; the status of the address changes on
        // the back end's side.
        const ApiReply opened =
            *testing::await(api().mainClient().send(QNetworkRequest(QUrl(link)), "GET"));
        QCOMPARE(opened.status, 200);
        QCOMPARE(testing::await(api().getMyWithdrawalAddresses())
                     ->at(0)
                     .toObject()
                     .value("status")
                     .toString(),
                 QString("APPROVED"));
        // The lower-case form counts as the same address, and the message now shows the status
        // after the confirmation.
        QCOMPARE(errorOf(api().addWithdrawalAddress(address.toLower(), std::nullopt, "usdterc20")),
                 QString("You have already submitted this address (status: APPROVED)"));

        testing::await(api().withdrawFunds(u.wallet, addressId, 250.75));
        QCOMPARE(bodyOf("/wallet/withdraw"),
                 J("{'walletId':%1,'amount':250.75,'addressId':%2}").arg(u.wallet).arg(addressId));
        // The last 1.0 is the network fee, taken on top of the amount: 5000 - 250.75 - 1 leaves
        // 4748.25.
        QCOMPARE(walletBalance(u), 5000.0 - 250.75 - 1.0);
        // 4800 is more than the 4748.25 left, and the message names the fee that would come on
        // top.
        QCOMPARE(errorOf(api().withdrawFunds(u.wallet, addressId, 4800)),
                 QString("Insufficient balance (amount plus $1.00 network fee)"));
        const QJsonObject tx =
            testing::await(api().getWalletTransactions(u.id))->first().toObject();
        QCOMPARE(tx.value("type").toString(), QString("WITHDRAW"));
        QCOMPARE(tx.value("direction").toString(), QString("OUT"));

        // Another user's address is not there to withdraw to; removing ends it.
        const TestUser other = freshUser();
        // Someone else's address gets the same answer as one that doesn't exist, so the reply
        // doesn't reveal that it is stored.
        QCOMPARE(errorOf(api().withdrawFunds(other.wallet, addressId, 50)),
                 QString("Address not found"));
        // freshUser signed the client in as `other`; deleting the address takes its owner's
        // session.
        api().setToken(u.token);
        testing::await(api().deleteWithdrawalAddress(addressId));
        QCOMPARE(testing::await(api().getMyWithdrawalAddresses())->size(), 0);
        // The second deletion finds nothing and says so; it isn't passed over as already done.
        QCOMPARE(errorOf(api().deleteWithdrawalAddress(addressId)), QString("Address not found"));
    }

    void transferMovesMoneyAndReportsCredit() {
        const TestUser u = freshUser();
        // The result is the bonus credit moved along, not the amount. A fresh wallet has none,
        // hence 0.
        QCOMPARE(*testing::await(api().universalTransfer(u.wallet, u.standard, 1000)), 0.0);
        QCOMPARE(walletBalance(u), 4000.0);
        // The standard account starts with 10000 and gains the 1000 that left the wallet.
        QCOMPARE(records::account::balance(account(u, u.standard)), 11000.0);

        // Half the wallet's balance takes half its bonus credit along.
        sim->control("POST", "/account", {{"accountId", u.wallet}, {"credit", 80}});
        // The wallet holds 4000 after the first transfer, so 2000 is half of it and half of the
        // credit of 80 goes along: 40.
        QCOMPARE(*testing::await(api().universalTransfer(u.wallet, u.standard, 2000)), 40.0);
        QCOMPARE(records::account::credit(account(u, u.standard)), 40.0);
        // A demo account can't be paid from the wallet, and below, a million is more than the
        // wallet holds. The text is the same for both, so the balance that follows is what shows
        // that neither went through.
        QCOMPARE(errorOf(api().universalTransfer(u.wallet, u.demo, 10)),
                 QString("Transfer Failed"));
        QCOMPARE(errorOf(api().universalTransfer(u.wallet, u.standard, 1e6)),
                 QString("Transfer Failed"));
        QCOMPARE(walletBalance(u), 2000.0);
    }

    void programmes() {
        const TestUser partner = freshUser();
        // Read while the partner is signed in; the next freshUser() switches to the trader. The
        // order matters, since the code has to be the partner's and be applied by the trader.
        const QString code = testing::await(api().getReferralDashboard(QJsonValue(partner.id)))
                                 ->value("code")
                                 .toString();
        QVERIFY(!code.isEmpty());
        const TestUser trader = freshUser();
        QCOMPARE(*testing::await(api().applyReferralCode(code)), QJsonObject({{"success", true}}));
        // A second use of the code is refused, but the refusal comes back as a result with its
        // reason and not as an exception.
        QCOMPARE(*testing::await(api().applyReferralCode(code)),
                 QJsonObject(
                     {{"success", false}, {"error", "A referral code has already been applied"}}));

        // Two stars: the first takes the awaited result, the second the optional in it, which must
        // hold an object for this user.
        const QJsonObject status = **testing::await(api().getRewardStatus(trader.id));
        QCOMPARE(status.value("tier_name").toString(), QString("Gold"));
        QCOMPARE(testing::await(api().getRewardTiers(trader.id))->size(), 5);
        const QJsonArray contests = *testing::await(api().getContests(trader.id));
        QVERIFY(contests.size() >= 2);
        const qint64 contest = *json::integerOf(contests[0].toObject(), {"id"});
        testing::await(api().joinContest(contest, trader.id));
        // Joining twice is a conflict, and joinContest passes the client's description on
        // unchanged.
        QCOMPARE(errorOf(api().joinContest(contest, trader.id)),
                 QString("Request failed with status 409 (Conflict)"));
        bool listed = false;
        const QJsonArray board = *testing::await(api().getContestLeaderboard(contest, trader.id));
        // The row marked "is_me" shows two things at once: joining put the trader on the board,
        // and the id sent with the request told the back end whose row to mark.
        for (const QJsonValue& row : board)
            listed = listed || row.toObject().value("is_me").toBool();
        QVERIFY(listed);
        // Checks that the answer could be read, whatever it holds: a new user may have no cashback
        // or bonus yet.
        QVERIFY(testing::await(api().getCashbackHistory(trader.id)).has_value());
        QVERIFY(testing::await(api().getBonusHistory(trader.id)).has_value());

        // Back to the partner, whose wallet the next two reads ask about.
        api().setToken(partner.token);
        const QJsonObject summary = *testing::await(api().getIbSummary(partner.wallet));
        // The partner summary and the referral dashboard have to show one and the same code.
        QCOMPARE(summary.value("ib").toObject().value("code").toString(), code);
        const QJsonObject referees = *testing::await(api().getIbReferees(partner.wallet));
        QCOMPARE(referees.value("status").toString(), QString("ok"));
        // The one referee is the trader who applied the code above.
        QCOMPARE(referees.value("data").toObject().value("total").toInt(), 1);
        // Another user's wallet is not a partner account of this user.
        QCOMPARE(*testing::await(api().getIbSummary(trader.wallet)), QJsonObject());
        QCOMPARE(testing::await(api().getReferralDashboard(QJsonValue(partner.id)))
                     ->value("referrals")
                     .toInt(),
                 1);
    }

    void announcementsAndPromotions() {
        // A session of its own: on a loaded machine the stand-in was seen refusing the session
        // the case before ends with, partway through this one.
        freshUser();
        const QJsonArray all =
            testing::await(api().getAnnouncements("1970-01-01T00:00:00Z"))->value("data").toArray();
        QVERIFY(all.size() >= 3);
        // The list runs from old to new, so the last entry has the latest time.
        const QString newest = all.last().toObject().value("created_at").toString();
        // The back end answers what is later than `since`, not what is as old: asking with the
        // time of the newest entry gives nothing. A caller can therefore pass the last time it saw
        // without getting that entry again.
        QCOMPARE(testing::await(api().getAnnouncements(newest))->value("data").toArray().size(), 0);
        // Later than the newest by the stand-in's clock, however fast this runs.
        sim->advance(1);
        sim->control("POST", "/announcements", {{"title", "Maintenance"}, {"message", "Sunday"}});
        const QJsonArray fresh =
            testing::await(api().getAnnouncements(newest))->value("data").toArray();
        // Exactly the new entry. The ones from before stay out because `since` is still the time
        // of the former newest.
        QCOMPARE(fresh.size(), 1);
        QCOMPARE(fresh[0].toObject().value("title").toString(), QString("Maintenance"));
        // A time that can't be read leads to an empty list in the usual form and not to an
        // exception.
        QCOMPARE(*testing::await(api().getAnnouncements("not a time")),
                 QJsonObject({{"data", QJsonArray()}}));
        QVERIFY(!testing::await(api().getPromotions())->value("data").toArray().isEmpty());
    }

    void authenticatorSetUp() {
        const TestUser u = freshUser();
        const QJsonObject generated = *testing::await(api().generate2FA(u.id));
        const QString secret = generated.value("secret").toString();
        // 32 characters of five bits each are 160 bits, a key of 20 bytes.
        QCOMPARE(secret.size(), 32);
        const QString right = totp(secret, simNowMs());
        // Picks a code that is sure to differ from the right one: if that happens to be "000000",
        // the other constant is used.
        const QString wrong = right == "000000" ? "111111" : "000000";
        QCOMPARE(errorOf(api().verifyAndEnable2FA(u.id, secret, wrong)),
                 QString("Verification Failed"));
        // A key the client makes up is refused even with its own valid code.
        const QString madeUp = "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP";
        QCOMPARE(errorOf(api().verifyAndEnable2FA(u.id, madeUp, totp(madeUp, simNowMs()))),
                 QString("Verification Failed"));
        // The code is computed again and not taken from `right`: the requests in between may have
        // carried the clock into another 30 s step. "<no error>" is what errorOf answers if
        // nothing was raised. The two refused attempts above have not spoiled the key.
        QCOMPARE(errorOf(api().verifyAndEnable2FA(u.id, secret, totp(secret, simNowMs()))),
                 QString("<no error>"));
        // The client is signed in as `u`, so asking for a key for `main` is refused.
        QCOMPARE(errorOf(api().generate2FA(main.id)), QString("Failed to generate 2FA"));
    }

    void passwordsAndSessions() {
        const TestUser u = freshUser();
        // The wrong current password is refused in the operation's own words. The change that
        // follows starts from the original password, so this attempt changed nothing.
        QCOMPARE(errorOf(api().changePassword(u.id, "wrong-password", "brand-new-1")),
                 QString("Failed to change password"));
        QCOMPARE(*testing::await(api().changePassword(u.id, u.password, "brand-new-1")), true);
        QVERIFY(sim->signIn(u.email, u.password).isEmpty());
        QVERIFY(!sim->signIn(u.email, "brand-new-1").isEmpty());

        // Forgotten password: a code by mail, then a new password.
        api().clearToken();
        // Sent without a session, since whoever forgot the password can't sign in.
        testing::await(api().forgotPassword(u.email));
        const QString code = lastMailTo(u.email, "password-reset").value("code").toString();
        QCOMPARE(code.size(), 6);
        // Seven characters with a letter can't equal a code of six. The failed attempt doesn't use
        // up the real code, which the next line needs.
        QCOMPARE(errorOf(api().resetPassword(u.email, "000000x", "brand-new-2")),
                 QString("Invalid or expired code"));
        testing::await(api().resetPassword(u.email, code, "brand-new-2"));
        // Two sign-ins give two sessions side by side. The second doesn't end the first, whose
        // token is used below, and both are needed to show that logging out everywhere reaches
        // more than the caller.
        const QString first = sim->signIn(u.email, "brand-new-2");
        const QString second = sim->signIn(u.email, "brand-new-2");
        QVERIFY(!first.isEmpty() && !second.isEmpty());

        // Deletion is requested once; the second request's failure reaches the caller as is.
        api().setToken(first);
        QCOMPARE(errorOf(api().requestAccountDeletion()), QString("<no error>"));
        QCOMPARE(errorOf(api().requestAccountDeletion()),
                 QString("Request failed with status 409 (Conflict)"));

        // Logging out everywhere ends every session, the caller's included.
        QCOMPARE(*testing::await(api().logoutFromAllDevices(u.id)), true);
        for (const QString& token : {first, second}) {
            api().setToken(token);
            // Sends the request through the bare client and reads the status. getWallets would not
            // do here, since it shows a refusal as an empty list.
            const ApiReply r = *testing::await(
                api().mainClient().send(ApiRequest::get("/app/wallets").query("userId", u.id)));
            QCOMPARE(r.status, 401);
        }
        // The client still carries the token of a session that has ended, so the back end answers
        // 401 and the operation false.
        QCOMPARE(*testing::await(api().logoutFromAllDevices(u.id)), false);

        api().setToken(main.token);
        // A refused connection: the request never left, so no session ended.
        testing::useClosedPort(sim->apiKey());
        // False and not an exception, in contrast to the 500 in the table of answers: there the
        // sessions may have ended, here it is certain that they have not.
        QCOMPARE(*testing::await(api().logoutFromAllDevices(main.id)), false);
    }
};

BRENVOX_TEST_MAIN(TestApiFunds)

} // namespace api_funds_suite

#include "tst_api_funds.moc"
