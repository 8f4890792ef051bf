// The account overview stream on a hand-moved clock against the stand-in: when it polls, what a
// failed read leaves, and which account's lists a reader may take.

#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "support/suite_registry.h"

#include "shared_state_fixture.h"

namespace account_overview_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;

namespace {

// These are tails of the real request targets: a request found with openPath has the target
// "/api/trades/open?accountId=N". The same constants key the answer counters, the faults and the
// request lookups, so they have to agree.
const QString overviewPath = QStringLiteral("/overview");
const QString openPath = QStringLiteral("/trades/open");
const QString pendingPath = QStringLiteral("/trades/pending");

// Reduces records to their ids, in order, so that two lists compare equal when they hold the same
// trades even if another field has changed between reads.
QJsonArray ids(const QJsonArray& records) {
    QJsonArray out;
    for (const QJsonValue& r : records)
        out.append(r["id"]);
    return out;
}

} // namespace

class TestAccountOverview : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    // Ties the watch to a lifetime: deleting this object ends it. Null when a case has not called
    // watch() or has already ended the watch itself.
    QObject* owner = nullptr;
    // The last state delivered, which can hold a value while loading or next to an error.
    // hasValue() alone therefore does not prove that the last poll succeeded.
    state::AsyncValue<OverviewSnapshotRecord> latest;
    int emitted = 0;

    // Call it once per case, after the account is selected. The current state is delivered before
    // watch() returns, which the cases without a user or an account rely on.
    void watch() {
        owner = new QObject(this);
        f.scope->watch(accountOverviewProvider, owner,
                       [this](const state::AsyncValue<OverviewSnapshotRecord>& v) {
                           latest = v;
                           // A reload delivers the old value again with isLoading set; counting
                           // only settled values keeps that from looking like a new snapshot.
                           if (v.hasValue() && !v.isLoading)
                               ++emitted;
                       });
    }

    void select(qint64 account) { f.scope->notifier(selectedAccountProvider).select(account); }

    // Moves the clock by one period and waits until that poll's three answers are in and its
    // snapshot is out (a snapshot equal to the last one announces nothing, so the answers count).
    bool pollOnce(AnswerCounter& overviews) {
        // The two list counters are new for this call, so one answer each is enough. The overview
        // counter belongs to the caller and keeps its total, hence the comparison with the count
        // taken before. All must exist before the clock moves, or an answer could be missed.
        AnswerCounter opens(openPath);
        AnswerCounter pendings(pendingPath);
        const int before = overviews.count();
        f.clock->advance(account_overview::pollPeriod);
        const bool answered = QTest::qWaitFor(
            [&] { return overviews.count() > before && opens.count() > 0 && pendings.count() > 0; },
            10000);
        // An answer can be counted before the provider has dealt with it, so the waiting events
        // run before latest is judged.
        testing::drainEvents();
        // True means that the poll has settled, not that it succeeded: a failed poll that leaves
        // an older value in place also returns true, with latest.hasError() set.
        return answered && latest.hasValue() && !latest.isLoading;
    }

    // A position and a pending order on the account, both EURUSD.
    void trade(qint64 account) {
        // With the price at 1.1, the buy limit at 1.05 below lies under the market and stays
        // pending, while the first order opens at once. The account ends up with one position and
        // one pending order.
        f.sim->setPrice("EURUSD", 1.1);
        QVERIFY(testing::await(ApiService::instance().openTrade(account, "EURUSD", "BUY", 0.1,
                                                                std::nullopt, std::nullopt)));
        QVERIFY(testing::await(ApiService::instance().openTrade(
            account, "EURUSD", "BUY", 0.2, std::nullopt, std::nullopt, 1.05, "LIMIT")));
    }

private slots:
    void initTestCase() { QVERIFY(f.start(36)); }
    void init() {
        // Cleared for each case, since a value left by the one before would satisfy the waits on
        // latest.hasValue().
        latest = {};
        emitted = 0;
        f.freshRun();
    }
    void cleanup() {
        // The watch ends while the scope still exists; finish() then destroys the scope before the
        // clock it polls on. Deleting a null owner does nothing, so cases that ended the watch
        // themselves need no special path.
        delete owner;
        owner = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- What a poll keeps -----------------------------------------------------------------

    void merge_data() {
        QTest::addColumn<qint64>("previousAccount"); // 0: no previous snapshot
        QTest::addColumn<bool>("accountRead");
        QTest::addColumn<bool>("tradesRead");
        QTest::addColumn<bool>("ordersRead");
        QTest::addColumn<QString>("expected"); // per part: n(ew), p(revious), - (empty)

        QTest::newRow("all read") << qint64(7) << true << true << true << "nnn";
        QTest::newRow("trades failed") << qint64(7) << true << false << true << "npn";
        QTest::newRow("orders failed") << qint64(7) << true << true << false << "nnp";
        QTest::newRow("overview empty") << qint64(7) << false << true << true << "pnn";
        QTest::newRow("all failed") << qint64(7) << false << false << false << "ppp";
        QTest::newRow("first poll failed") << qint64(0) << false << false << true << "--n";
        // The previous snapshot belongs to account 8 while the merge is for 7, so the failed lists
        // come out empty instead of showing another account's trades.
        QTest::newRow("previous of another account")
            << qint64(8) << true << false << false << "n--";
    }
    void merge() {
        QFETCH(qint64, previousAccount);
        QFETCH(bool, accountRead);
        QFETCH(bool, tradesRead);
        QFETCH(bool, ordersRead);
        QFETCH(QString, expected);

        // The numbers mark the origin: 1 is the previous snapshot, 2 the new poll. Comparing a
        // merged part with both tells where it came from.
        const QJsonObject oldAccount{{"balance", 1}};
        const QJsonArray oldList{QJsonObject{{"id", 1}}};
        const QJsonObject newAccount{{"balance", 2}};
        const QJsonArray newList{QJsonObject{{"id", 2}}};
        std::optional<OverviewSnapshotRecord> previous;
        if (previousAccount != 0)
            previous = OverviewSnapshotRecord{previousAccount, oldAccount, oldList, oldList};
        // A part left unset stands for a read that gave nothing, which differs from a read that
        // returned an empty list.
        account_overview::PollParts parts;
        if (accountRead)
            parts.account = newAccount;
        if (tradesRead)
            parts.openTrades = newList;
        if (ordersRead)
            parts.pendingOrders = newList;

        const OverviewSnapshotRecord s = account_overview::merge(7, parts, previous);
        QCOMPARE(s.accountId, qint64(7));
        // Builds one letter per part in the order account, open trades, pending orders. With only
        // the trades read failing, the result is new, previous, new: "npn".
        auto code = [](bool isNew, bool isOld) { return isNew ? 'n' : isOld ? 'p' : '-'; };
        QString got;
        got += code(s.account == newAccount, s.account == oldAccount);
        got += code(s.openTrades == newList, s.openTrades == oldList);
        got += code(s.pendingOrders == newList, s.pendingOrders == oldList);
        QCOMPARE(got, expected);
    }

    // --- Polling -----------------------------------------------------------------------------

    void pollsTheThreeReadsTwoSecondsAfterEachSnapshot() {
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        select(account);
        AnswerCounter overviews(overviewPath);
        watch();
        QVERIFY(!latest.hasValue());

        f.clock->advance(account_overview::pollPeriod - 1ms);
        // The clock stands still here; the real time gives a request sent too early the chance to
        // be answered and counted.
        QTest::qWait(100);
        QCOMPARE(overviews.count(), 0);
        QVERIFY(!latest.hasValue());

        // The overview held back: the two lists still go out, so the three run together.
        const qint64 hold = f.sim->hold(QString("/app/accounts/%1/overview").arg(account), {}, 1);
        // Completes the period: 1999 ms and 1 ms make the 2 s after which the first poll is due.
        f.clock->advance(1ms);
        QVERIFY(f.sim->waitUntilHeld(hold));
        QTRY_VERIFY(!f.sim->lastRequest(openPath).isEmpty());
        QTRY_VERIFY(!f.sim->lastRequest(pendingPath).isEmpty());
        QCOMPARE(f.sim->lastRequest(openPath)["target"].toString(),
                 QString("/api/trades/open?accountId=%1").arg(account));
        QCOMPARE(f.sim->lastRequest(pendingPath)["target"].toString(),
                 QString("/api/trades/pending?accountId=%1").arg(account));
        // The snapshot waits for all three reads, so nothing is published while the overview is
        // held, even if both lists have been answered.
        QVERIFY(!latest.hasValue());

        // Nothing more starts while the poll is out, however long it takes.
        f.clock->advance(10s);
        QTest::qWait(100);
        QCOMPARE(overviews.count(), 0);
        // One request was waiting, so the 10 s that passed did not pile up further overview reads
        // behind the hold.
        QCOMPARE(f.sim->release(hold), 1);
        QTRY_VERIFY(latest.hasValue() && !latest.isLoading);
        QCOMPARE(latest.value().accountId, account);
        QCOMPARE(latest.value().account["id"].toInteger(), account);
        QCOMPARE(overviews.count(), 1);

        // The next poll: 2 s after the snapshot, not on the old beat.
        f.clock->advance(account_overview::pollPeriod - 1ms);
        QTest::qWait(100);
        QCOMPARE(overviews.count(), 1);
        f.clock->advance(1ms);
        QTRY_COMPARE(overviews.count(), 2);
        // The wait for the next poll is a single timer, set again only once the snapshot is out.
        QTRY_COMPARE(f.clock->activeTimers(), 1);
    }

    void slowAnswersNeverOverlap() {
        QVERIFY(f.signIn());
        select(f.accountId("RAW"));
        AnswerCounter overviews(overviewPath);
        AnswerCounter opens(openPath);
        // Every read of the open positions takes 5 s.
        QVERIFY(f.sim->injectFault({{"path", openPath}, {"method", "GET"}, {"delayMs", 5000}}) > 0);
        watch();
        for (int poll = 1; poll <= 2; ++poll) {
            f.clock->advance(account_overview::pollPeriod);
            QTRY_COMPARE(overviews.count(), poll);
            // The clock runs on while the slow read is out; no second poll starts.
            f.clock->advance(6s);
            // No timer runs during a poll because the next wait starts after its snapshot. The 6 s
            // just passed cover three periods and still trigger nothing.
            QCOMPARE(f.clock->activeTimers(), 0);
            // The fault delays the answer by 5 s of real time, which is as long as the default
            // QTRY timeout, so a longer limit is given.
            QTRY_COMPARE_WITH_TIMEOUT(opens.count(), poll, 15000);
            // The loop must not advance the clock before this timer exists, or the period would
            // pass with nothing waiting on it and the next poll would not start.
            QTRY_COMPARE(f.clock->activeTimers(), 1);
            QCOMPARE(overviews.count(), poll);
        }
    }

    void noUserOrNoAccountGivesOneEmptySnapshot_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("withAccount");
        QTest::newRow("signed in, account 0") << true << false;
        QTest::newRow("signed out, account selected") << false << true;
    }
    void noUserOrNoAccountGivesOneEmptySnapshot() {
        QFETCH(bool, signedIn);
        QFETCH(bool, withAccount);
        const QJsonObject someone = f.sim->createUser();
        if (signedIn)
            QVERIFY(f.signIn());
        // The wallet comes first in the list, so index 1 is a trading account. The fallback of 1
        // keeps the selection non-zero, which the signed-out row needs to differ from having no
        // account.
        select(withAccount ? records::account::id(someone["accounts"][1].toObject()).value_or(1)
                           : 0);
        AnswerCounter overviews(overviewPath);
        AnswerCounter opens(openPath);
        watch();
        // The empty snapshot is there without any move of the clock, so readers are not left
        // loading when there is nothing to poll.
        QVERIFY(latest.hasValue());
        QVERIFY(!latest.isLoading);
        QVERIFY(latest.value().account.isEmpty());
        QVERIFY(latest.value().openTrades.isEmpty());
        QVERIFY(latest.value().pendingOrders.isEmpty());
        f.clock->advance(10s);
        QTest::qWait(100);
        QCOMPARE(overviews.count(), 0);
        QCOMPARE(opens.count(), 0);
        QCOMPARE(emitted, 1);
        QCOMPARE(f.clock->activeTimers(), 0);
    }

    void invalidationKeepsTheSnapshotUntilTheNextPoll() {
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        trade(account);
        select(account);
        AnswerCounter overviews(overviewPath);
        watch();
        QVERIFY(pollOnce(overviews));
        const OverviewSnapshotRecord first = latest.value();
        QCOMPARE(first.openTrades.size(), 1);

        // Restarts the stream. The old snapshot stays readable while loading, and the new run
        // waits a full period before its first poll instead of reading at once.
        f.scope->invalidate(accountOverviewProvider);
        testing::drainEvents();
        QVERIFY(latest.isLoading);
        QCOMPARE(latest.value(), first);
        QCOMPARE(account_overview::snapshotFor(latest, account), first);
        f.clock->advance(account_overview::pollPeriod - 1ms);
        QTest::qWait(100);
        QCOMPARE(overviews.count(), 1);
        f.clock->advance(1ms);
        QTRY_COMPARE(overviews.count(), 2);
        QTRY_VERIFY(!latest.isLoading);
    }

    // A failed read of one list keeps that list as it was; the other parts come fresh.
    void aFailedListKeepsThePreviousOne_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("open trades") << openPath;
        QTest::newRow("pending orders") << pendingPath;
    }
    void aFailedListKeepsThePreviousOne() {
        QFETCH(QString, path);
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        trade(account);
        select(account);
        AnswerCounter overviews(overviewPath);
        watch();
        QVERIFY(pollOnce(overviews));
        const OverviewSnapshotRecord first = latest.value();
        QCOMPARE(first.openTrades.size(), 1);
        QCOMPARE(first.pendingOrders.size(), 1);

        // A second position arrives while this poll's read of `path` fails.
        QVERIFY(testing::await(ApiService::instance().openTrade(account, "EURUSD", "SELL", 0.3,
                                                                std::nullopt, std::nullopt)));
        QVERIFY(f.sim->injectFault(
                    {{"path", path}, {"method", "GET"}, {"status", 500}, {"count", 1}}) > 0);
        QVERIFY(pollOnce(overviews));
        const OverviewSnapshotRecord second = latest.value();
        // The server now has two positions. If their read failed, the list still shows the one
        // known before; if the pending read failed, the positions come fresh with both.
        if (path == openPath) {
            QCOMPARE(ids(second.openTrades), ids(first.openTrades));
        } else {
            QCOMPARE(second.openTrades.size(), 2);
            QCOMPARE(ids(second.pendingOrders), ids(first.pendingOrders));
        }
        QVERIFY(!second.account.isEmpty());

        // The next poll reads it again.
        QVERIFY(pollOnce(overviews));
        // The fault had a count of 1 and is spent, so the position missed before shows up now,
        // whichever read had failed.
        QCOMPARE(latest.value().openTrades.size(), 2);
        QCOMPARE(latest.value().pendingOrders.size(), 1);
    }

    void anotherAccountsListsAreNeverTaken() {
        QVERIFY(f.signIn());
        const qint64 first = f.accountId("STANDARD");
        const qint64 second = f.accountId("RAW");
        trade(first);
        select(first);
        AnswerCounter overviews(overviewPath);
        watch();
        QVERIFY(pollOnce(overviews));
        QCOMPARE(latest.value().openTrades.size(), 1);

        select(second);
        testing::drainEvents();
        // Still the first account's value, which a reader of the second takes as none.
        QCOMPARE(latest.value().accountId, first);
        // The value carries its account id, and snapshotFor() gives nothing when that id is not
        // the one asked for. Readers should go through it rather than take latest.value() directly
        // after a switch.
        QVERIFY(!account_overview::snapshotFor(latest, second));
        QVERIFY(account_overview::snapshotFor(latest, first));

        // The second account's first poll fails on its positions: its readers get the failure,
        // neither the first account's lists nor an empty list that would read as none open.
        QVERIFY(f.sim->injectFault(
                    {{"path", openPath}, {"method", "GET"}, {"status", 500}, {"count", 1}}) > 0);
        // This returns true although the read failed, because the first account's value is still
        // held beside the error.
        QVERIFY(pollOnce(overviews));
        QVERIFY(latest.hasError());
        QVERIFY(!account_overview::snapshotFor(latest, second));
        // The poll goes on and the next read shows the account.
        QVERIFY(pollOnce(overviews));
        QVERIFY(!latest.hasError());
        QCOMPARE(latest.value().accountId, second);
        QVERIFY(latest.value().openTrades.isEmpty());
        QCOMPARE(f.sim->lastRequest(openPath)["target"].toString(),
                 QString("/api/trades/open?accountId=%1").arg(second));
    }

    void lastWatcherGoneStopsPolling() {
        QVERIFY(f.signIn());
        select(f.accountId("STANDARD"));
        AnswerCounter overviews(overviewPath);
        watch();
        QVERIFY(pollOnce(overviews));
        delete owner;
        owner = nullptr;
        testing::drainEvents();
        // Without a watcher the provider leaves the scope and its timer goes with it, so the 10 s
        // below, five periods, bring no further read.
        QVERIFY(!f.scope->contains(accountOverviewProvider));
        QCOMPARE(f.clock->activeTimers(), 0);
        f.clock->advance(10s);
        QTest::qWait(100);
        QCOMPARE(overviews.count(), 1);
    }
};

BRENVOX_TEST_MAIN(TestAccountOverview)

} // namespace account_overview_suite

#include "tst_account_overview.moc"
