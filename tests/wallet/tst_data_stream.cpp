// The wallet data stream against the stand-in on a hand-moved clock: the merge of wallets and
// accounts, the loop and its pause, what a failed read gives, invalidation and disposal, and the
// failure-reporting reads it is built on.

#include "providers/wallet_data.h"
#include "shared_state/shared_state_fixture.h"
#include "support/suite_registry.h"

namespace data_stream_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;

namespace {

// The endings of these two paths matter: aFailedReadIsReportedAndCountsAsEmpty matches them
// against "wallets" and "accounts" to choose where a fault goes.
const QString walletsPath = QStringLiteral("/app/wallets");
const QString accountsPath = QStringLiteral("/app/accounts");

QStringList idsOf(const QJsonArray& accounts) {
    QStringList ids;
    for (const QJsonValue& a : accounts)
        ids << compact(a["id"]);
    return ids;
}

} // namespace

// The stream reads wallets and accounts, merges them, publishes a value and pauses on the
// fixture's clock before the next cycle. Answers arrive in real time, but the pause ends when a
// test advances f.clock. The usual order is therefore to create the counters, call watch(), wait
// with cycleDone() and then move the clock to start another cycle.
class TestWalletDataStream : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    // The watch lives as long as this object. Deleting it ends the watch, and with no other
    // watcher left the provider is disposed.
    QObject* owner = nullptr;
    // The most recent event, loading ones included, so it can carry the previous value and
    // isLoading at once while a new cycle runs.
    state::AsyncValue<WalletDataRecord> latest;
    // Counts settled values; an event that repeats the old value while loading is left out.
    int values = 0;

    // Counters have to exist before this call, since the first cycle starts at once. Without a
    // usable user id the first value is already there when the call returns.
    void watch() {
        owner = new QObject(this);
        f.scope->watch(walletDataProvider, owner,
                       [this](const state::AsyncValue<WalletDataRecord>& v) {
                           latest = v;
                           if (v.hasValue() && !v.isLoading)
                               ++values;
                       });
    }

    // Waits until a cycle's two answers are in and its value is out.
    bool cycleDone(AnswerCounter& wallets, AnswerCounter& accounts, int before) {
        // before is the number of answers already counted when the cycle began: 0 for the first
        // cycle, 1 for the second. The limit of 10 seconds is real time and leaves f.clock alone.
        const bool answered = QTest::qWaitFor(
            [&] { return wallets.count() > before && accounts.count() > before; }, 10000);
        // The counters can reach their numbers before the stream has merged the answers, so queued
        // events run before latest is examined.
        testing::drainEvents();
        return answered && latest.hasValue() && !latest.isLoading;
    }

    // A signed-in user (with the usual accounts, the wallet first unless `withWallet` is false).
    bool signIn(bool withWallet = true) {
        // The record is kept in f.user because later checks compare the stream's entries with its
        // accounts.
        f.user = f.sim->createUser({{"wallet", withWallet}});
        return testing::await(
                   f.scope->notifier(authProvider)
                       .loginWithEmail(f.user["email"].toString(), f.user["password"].toString()))
            .value_or(false);
    }

private slots:
    void initTestCase() { QVERIFY(f.start(48)); }
    void init() {
        // Qt Test runs the functions and data rows on one object, so what the last run recorded
        // has to be cleared by hand.
        latest = {};
        values = 0;
        f.freshRun();
    }
    // The watcher goes before the fixture finishes, so the stream is no longer in use by then. A
    // test that did not call watch() leaves owner null, and deleting null does nothing.
    void cleanup() {
        delete owner;
        owner = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- The merge -----------------------------------------------------------------------------

    void merge_data() {
        QTest::addColumn<QString>("wallets");
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<QString>("expected");
        // A missing, an empty and a null type all become "wallet". Tagging applies to the wallets
        // list; an account without a type stays without one, as the last row shows.
        QTest::newRow("wallets first, untyped ones tagged")
            << J("[{'id':1},{'id':2,'type':''},{'id':3,'type':null}]")
            << J("[{'id':4,'type':'live'}]")
            << J("[{'id':1,'type':'wallet'},{'id':2,'type':'wallet'},{'id':3,'type':'wallet'},"
                 "{'id':4,'type':'live'}]");
        QTest::newRow("a typed wallet keeps its type")
            << J("[{'id':1,'type':'Wallet'},{'id':2,'type':'DEMO'}]") << J("[]")
            << J("[{'id':1,'type':'Wallet'},{'id':2,'type':'DEMO'}]");
        // The position comes from the first entry with an id, the content from the last. Id 1
        // stays in front although accounts lists it after 9, and its balance goes from 5 to 7.
        QTest::newRow("an account with a wallet's id takes its place")
            << J("[{'id':1,'balance':5}]")
            << J("[{'id':9,'type':'live'},{'id':1,'type':'live','balance':7}]")
            << J("[{'id':1,'type':'live','balance':7},{'id':9,'type':'live'}]");
        QTest::newRow("5 and '5' are two entries")
            << J("[{'id':5}]") << J("[{'id':'5','type':'live'}]")
            << J("[{'id':5,'type':'wallet'},{'id':'5','type':'live'}]");
        // Null and missing ids count as the same key: n 1 takes the first place, n 2 replaces it,
        // id 3 comes second, and n 4 replaces n 2 in front. The wallet's type is gone from the
        // result, so entries are replaced whole and not combined field by field.
        QTest::newRow("entries without id share one place, the last wins")
            << J("[{'type':'wallet','n':1}]") << J("[{'id':null,'n':2},{'id':3},{'n':4}]")
            << J("[{'n':4},{'id':3}]");
    }
    void merge() {
        QFETCH(QString, wallets);
        QFETCH(QString, accounts);
        QFETCH(QString, expected);
        QCOMPARE(compact(wallet_data::merge(parse(wallets).toArray(), parse(accounts).toArray())),
                 compact(parse(expected)));
    }

    // --- Without a user ------------------------------------------------------------------------

    void noUserIdGivesTwoEmptyListsAndNoRequest_data() {
        QTest::addColumn<QString>("user"); // "" for no user record
        QTest::newRow("no user record") << "";
        QTest::newRow("no id") << J("{'email':'a@b.c'}");
        QTest::newRow("id 0") << J("{'id':0}");
        QTest::newRow("id not numeric") << J("{'id':'abc'}");
    }
    void noUserIdGivesTwoEmptyListsAndNoRequest() {
        QFETCH(QString, user);
        // The state is set directly, without a login. The rows with a record also have a token, so
        // what stops the reads there is the unusable id.
        AuthState state = AuthState::signedOut();
        if (!user.isEmpty())
            state = AuthState{QStringLiteral("token"), parse(user).toObject(), false, false, {}};
        f.scope->notifier(authProvider).setState(state);
        watch();
        QVERIFY(latest.hasValue());
        QCOMPARE(compact(latest.value().data), J("{'accounts':[],'wallets':[]}"));
        QCOMPARE(values, 1);
        // Ten seconds span more than three pauses, so a loop started by mistake would show up as a
        // further value, a timer or a request.
        f.clock->advance(10s);
        testing::drainEvents();
        QCOMPARE(values, 1);
        QCOMPARE(f.clock->activeTimers(), 0);
        QVERIFY(f.sim->lastRequest(walletsPath).isEmpty());
    }

    // --- The loop ------------------------------------------------------------------------------

    void readsAtOnceThenThreeSecondsAfterEachValue() {
        QVERIFY(signIn());
        AnswerCounter wallets(walletsPath);
        AnswerCounter accounts(accountsPath);
        watch();
        QVERIFY(cycleDone(wallets, accounts, 0));
        const WalletDataRecord first = latest.value();
        QVERIFY(!first.readFailed);
        QStringList expected;
        for (const QJsonValue& a : f.user["accounts"].toArray())
            expected << compact(a["id"]);
        // The wallet first, then the three trading accounts in the server's order.
        QCOMPARE(idsOf(first.accounts()), expected);
        QCOMPARE(first.accounts().at(0)["type"].toString(), QStringLiteral("wallet"));
        // Both reads carried the user id.
        QCOMPARE(f.sim->lastRequest(walletsPath).value("query")["userId"].toString(),
                 QString::number(f.userId()));

        // The pause is 3000 ms counted from the value: at 2999 ms there is still one wallets
        // answer, and 1 ms more starts the second cycle.
        f.clock->advance(2999ms);
        testing::drainEvents();
        QCOMPARE(wallets.count(), 1);
        f.clock->advance(1ms);
        QVERIFY(cycleDone(wallets, accounts, 1));
        QCOMPARE(accounts.count(), 2);
    }

    void aFailedReadIsReportedAndCountsAsEmpty_data() {
        QTest::addColumn<QString>("failing"); // "wallets", "accounts", "both"
        QTest::addColumn<QJsonObject>("fault");
        // The user has one wallet and three trading accounts, so losing the wallets leaves 3,
        // losing the accounts leaves 1 and losing both leaves 0.
        QTest::addColumn<int>("expectedCount"); // entries in the value
        const QJsonObject status500{{"status", 500}};
        QTest::newRow("wallets 500") << "wallets" << status500 << 3;
        QTest::newRow("wallets malformed") << "wallets" << QJsonObject{{"kind", "malformed"}} << 3;
        QTest::newRow("wallets refused in the body")
            << "wallets" << QJsonObject{{"kind", "statusError"}} << 3;
        QTest::newRow("accounts dropped") << "accounts" << QJsonObject{{"kind", "drop"}} << 1;
        QTest::newRow("both 503") << "both" << QJsonObject{{"status", 503}} << 0;
    }
    void aFailedReadIsReportedAndCountsAsEmpty() {
        QFETCH(QString, failing);
        QFETCH(QJsonObject, fault);
        QFETCH(int, expectedCount);
        QVERIFY(signIn());
        for (const QString& path : {walletsPath, accountsPath}) {
            // "both" matches neither path ending and so needs its own test. The fault gets no
            // count and stays until clearFaults() below.
            if (failing == "both" || path.endsWith(failing)) {
                QJsonObject withPath = fault;
                withPath.insert("path", path);
                QVERIFY(f.sim->injectFault(withPath) > 0);
            }
        }
        AnswerCounter wallets(walletsPath);
        AnswerCounter accounts(accountsPath);
        watch();
        QVERIFY(cycleDone(wallets, accounts, 0));
        // One failed read is enough to set the flag, while the entries of the other read are still
        // delivered.
        QVERIFY(latest.value().readFailed);
        QCOMPARE(latest.value().accounts().size(), expectedCount);
        // The wallets key is absent here, unlike the value without a user, which has both lists.
        if (failing == "both")
            QCOMPARE(compact(latest.value().data), J("{'accounts':[]}"));
        // The loop goes on; once the back end answers again the next value is whole.
        f.sim->clearFaults();
        f.clock->advance(wallet_data::pausePeriod);
        QVERIFY(cycleDone(wallets, accounts, 1));
        QVERIFY(!latest.value().readFailed);
        QCOMPARE(latest.value().accounts().size(), 4);
    }

    void invalidationStartsANewCycleAtOnceAndEndsTheOld() {
        QVERIFY(signIn());
        AnswerCounter wallets(walletsPath);
        AnswerCounter accounts(accountsPath);
        watch();
        QVERIFY(cycleDone(wallets, accounts, 0));
        QCOMPARE(f.clock->activeTimers(), 1);
        // Meanwhile the back end changed.
        const qint64 walletId = f.user["accounts"][0]["id"].toInteger();
        // The new balance tells the second value from the first; without it the final check could
        // pass on the old record.
        f.sim->control("POST", "/account", {{"accountId", walletId}, {"balance", 1234.5}});

        const qint64 hold = f.sim->hold(walletsPath);
        f.scope->invalidate(walletDataProvider);
        QVERIFY(f.sim->waitUntilHeld(hold));
        // While the new cycle runs the last value stays on show.
        QVERIFY(latest.isLoading);
        QVERIFY(latest.hasValue());
        // The old pause has been cancelled, and the new cycle has not got as far as its own.
        QCOMPARE(f.clock->activeTimers(), 0);
        f.sim->release(hold);
        QVERIFY(cycleDone(wallets, accounts, 1));
        QCOMPARE(latest.value().accounts().at(0)["balance"].toDouble(), 1234.5);
        // One loop only.
        QCOMPARE(f.clock->activeTimers(), 1);
    }

    void aCycleUnderWayWhenRestartedEmitsNothing() {
        QVERIFY(signIn());
        AnswerCounter wallets(walletsPath);
        AnswerCounter accounts(accountsPath);
        watch();
        QVERIFY(cycleDone(wallets, accounts, 0));
        // The second cycle's wallets answer is held, and the stream restarts meanwhile.
        const qint64 hold = f.sim->hold(walletsPath, "GET", 1);
        f.clock->advance(wallet_data::pausePeriod);
        QVERIFY(f.sim->waitUntilHeld(hold));
        // The held cycle's accounts answer is let in first, or the new counter would take it for
        // the new cycle's.
        QTRY_COMPARE(accounts.count(), 2);
        testing::drainEvents();
        AnswerCounter newWallets(walletsPath);
        AnswerCounter newAccounts(accountsPath);
        f.scope->invalidate(walletDataProvider);
        QVERIFY(cycleDone(newWallets, newAccounts, 0));
        const int before = values;
        f.sim->release(hold);
        // The third wallets answer is the released one, after those of the first and the restarted
        // cycle. Waiting for it makes sure that the late answer is in before the check that it
        // produced no value.
        QTRY_COMPARE(wallets.count(), 3);
        testing::drainEvents();
        QCOMPARE(values, before);
        QCOMPARE(f.clock->activeTimers(), 1);
    }

    void disposedWithItsLastWatcher() {
        QVERIFY(signIn());
        AnswerCounter wallets(walletsPath);
        AnswerCounter accounts(accountsPath);
        watch();
        QVERIFY(cycleDone(wallets, accounts, 0));
        delete owner;
        owner = nullptr;
        testing::drainEvents();
        QVERIFY(!f.scope->contains(walletDataProvider));
        QCOMPARE(f.clock->activeTimers(), 0);
        // The log is emptied so that a request found below can only have been sent after the
        // disposal.
        f.sim->control("POST", "/requests/clear");
        f.clock->advance(10s);
        testing::drainEvents();
        QVERIFY(f.sim->lastRequest(walletsPath).isEmpty());
        QVERIFY(f.sim->lastRequest(accountsPath).isEmpty());
    }

    void signingOutRestartsWithTheEmptyValue() {
        QVERIFY(signIn());
        AnswerCounter wallets(walletsPath);
        AnswerCounter accounts(accountsPath);
        watch();
        QVERIFY(cycleDone(wallets, accounts, 0));
        // The stream follows the signed-in user, so logging out restarts it without an explicit
        // invalidation. With no user there is no loop and therefore no timer.
        QVERIFY(testing::await(f.scope->notifier(authProvider).logout()));
        QTRY_COMPARE(compact(latest.value().data), J("{'accounts':[],'wallets':[]}"));
        QCOMPARE(f.clock->activeTimers(), 0);
    }

    // --- The failure-reporting reads -----------------------------------------------------------

    void strictReads_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("expected"); // entries, or -1 for a failure
        QTest::newRow("wallets: a list")
            << walletsPath << 200 << J("{'status':'ok','data':[{'id':1},{'id':2}]}") << 2;
        // For wallets a single record is taken as a list of one; the accounts read treats the same
        // shape as a failure.
        QTest::newRow("wallets: one record")
            << walletsPath << 200 << J("{'status':'ok','data':{'id':1}}") << 1;
        QTest::newRow("wallets: an empty list is an answer")
            << walletsPath << 200 << J("{'status':'ok','data':[]}") << 0;
        // An empty list and a missing one must be kept apart: the first gives 0 entries, the
        // second a failure.
        QTest::newRow("wallets: no data") << walletsPath << 200 << J("{'status':'ok'}") << -1;
        QTest::newRow("wallets: data of another kind")
            << walletsPath << 200 << J("{'data':'none'}") << -1;
        QTest::newRow("wallets: 404") << walletsPath << 404 << J("{'error':'x'}") << -1;
        QTest::newRow("accounts: a list") << accountsPath << 200 << J("{'data':[{'id':1}]}") << 1;
        QTest::newRow("accounts: an empty list is an answer")
            << accountsPath << 200 << J("{'data':[]}") << 0;
        QTest::newRow("accounts: one record is no list")
            << accountsPath << 200 << J("{'data':{'id':1}}") << -1;
        QTest::newRow("accounts: 500") << accountsPath << 500 << J("{'error':'x'}") << -1;
    }
    void strictReads() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(int, expected);
        QVERIFY(signIn());
        // The fault has no count, so in the failing rows it answers the strict read and the
        // lenient one after it alike.
        QVERIFY(f.sim->injectFault({{"path", path}, {"status", status}, {"body", body}}) > 0);
        auto& api = ApiService::instance();
        const bool wallets = path == walletsPath;
        auto strict =
            wallets ? api.getWalletsStrict(f.userId()) : api.getUserAccountsStrict(f.userId());
        if (expected < 0) {
            QVERIFY_THROWS_EXCEPTION(ApiException, testing::await(std::move(strict)));
            // The lenient read of the same answer still gives an empty list.
            const auto lenient = testing::await(wallets ? api.getWallets(f.userId())
                                                        : api.getUserAccounts(f.userId()));
            // The fallback has one entry, so a read that gave no result would differ from the
            // empty list expected here.
            QCOMPARE(lenient.value_or(QJsonArray{1}), QJsonArray());
        } else {
            QCOMPARE(testing::await(std::move(strict)).value_or(QJsonArray()).size(), expected);
        }
    }

    void strictReadsLetTransportFailuresThrough() {
        QVERIFY(signIn());
        // A dropped connection leaves no answer to inspect, yet the caller meets the same
        // exception type as for a refused one, so one handler covers both.
        QVERIFY(f.sim->injectFault({{"path", walletsPath}, {"kind", "drop"}}) > 0);
        QVERIFY_THROWS_EXCEPTION(ApiException,
                                 testing::await(ApiService::instance().getWalletsStrict(1)));
    }
};

BRENVOX_TEST_MAIN(TestWalletDataStream)

} // namespace data_stream_suite

#include "tst_data_stream.moc"
