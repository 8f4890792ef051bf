// The quote feed on a hand-moved clock against the stand-in: what it asks for, when, for which
// account type, and what it keeps.

#include "providers/desktop_selected_account.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "support/suite_registry.h"

#include "shared_state_fixture.h"

namespace market_feed_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;

class TestMarketFeed : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    // Moves the clock a period at a time until the counter has seen `n` requests; a tick that
    // finds a request still running sends nothing, so one period may not be enough.
    bool tickUntilSeen(RequestCounter& counter, int n) {
        // Fifty steps of up to 300 ms bound the real wait to about 15 seconds when the requests
        // never come.
        for (int i = 0; i < 50; ++i) {
            if (counter.seen() >= n)
                break;
            // The clock alone delivers nothing: the request and its answer need the event loop,
            // which the wait after each step runs.
            f.clock->advance(market::feedPeriod);
            (void)QTest::qWaitFor([&] { return counter.seen() >= n; }, 300);
        }
        // The loop ends at `n` or more, but only exactly `n` passes, so a feed that sends too much
        // fails here as well.
        return counter.seen() == n;
    }

    // Gives an empty object when no request was recorded, which looks the same as a body without
    // the key asked for. A test that checks for a missing key must first make sure that there was
    // a request.
    QJsonObject lastFeedBody() {
        return parse(f.sim->lastRequest("/feed/bulk")["body"].toString()).toObject();
    }

    void setSymbols(const QStringList& symbols) {
        f.scope->notifier(watchlistSymbolsProvider).set(symbols);
    }

private slots:
    void initTestCase() { QVERIFY(f.start(31)); }
    void init() { f.freshRun(); }
    void cleanup() { f.finish(); }
    void cleanupTestCase() { f.stop(); }

    // These rows call the lookup directly, without a feed or a clock. The codes come first, then
    // the type name, then the type id, and STANDARD is what remains when none of them decides.
    void accountTypeCode_data() {
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<QString>("code"); // "-" for none

        QTest::newRow("code in lower case") << "[{'id':7,'accountTypeCode':'raw'}]" << 7LL << "RAW";
        QTest::newRow("type_code") << "[{'id':7,'type_code':'Standard'}]" << 7LL << "STANDARD";
        QTest::newRow("plain code") << "[{'id':7,'code':'demo'}]" << 7LL << "DEMO";
        QTest::newRow("accountTypeCode comes first")
            << "[{'id':7,'accountTypeCode':'demo','type_code':'RAW'}]" << 7LL << "DEMO";
        // PRO is not a code the lookup accepts, so it moves on to the name, where "Raw Spread" is
        // enough for RAW.
        QTest::newRow("unknown code, raw name")
            << "[{'id':7,'accountTypeCode':'PRO','accountTypeName':'Raw Spread'}]" << 7LL << "RAW";
        // Neither PRO nor the name "Pro" decides, so the type id does, and the text '2' counts
        // like the number 2.
        QTest::newRow("unknown code, type id as text 2")
            << "[{'id':7,'accountTypeCode':'PRO','accountTypeName':'Pro','account_type_id':'2'}]"
            << 7LL << "RAW";
        QTest::newRow("unknown code, no type id")
            << "[{'id':7,'accountTypeCode':'PRO','accountTypeName':'Pro'}]" << 7LL << "STANDARD";
        QTest::newRow("no code at all, type id 1")
            << "[{'id':7,'account_type_id':1}]" << 7LL << "STANDARD";
        // The selection is the number 9 and the list holds the text '9'; they have to match.
        QTest::newRow("id as text") << "[{'id':'9','type_code':'RAW'}]" << 9LL << "RAW";
        QTest::newRow("first account with the id")
            << "[{'id':7,'type_code':'DEMO'},{'id':7,'type_code':'RAW'}]" << 7LL << "DEMO";
        QTest::newRow("id not in the list") << "[{'id':7,'type_code':'RAW'}]" << 8LL << "-";
        // Zero means that nothing is selected, so it finds no account even when one in the list
        // has the id 0.
        QTest::newRow("nothing selected") << "[{'id':0,'type_code':'RAW'}]" << 0LL << "-";
        QTest::newRow("no accounts") << "[]" << 7LL << "-";
    }
    void accountTypeCode() {
        QFETCH(QString, accounts);
        QFETCH(qint64, selected);
        QFETCH(QString, code);
        // The lookup returns an optional; "-" stands in for the empty one, so a row can expect no
        // code as plainly as a code.
        const auto result = market::accountTypeCode(parse(J(accounts)).toArray(), selected);
        QCOMPARE(result.value_or(QStringLiteral("-")), code);
    }

    // --- Polling ---------------------------------------------------------------------------

    void pollsEverySecondAndKeepsQuotesThatLaterAnswersOmit() {
        setSymbols({"EURUSD", "GBPUSD"});
        RequestCounter feed(*f.sim, "/feed/bulk");
        feed.answer(200, J("{'status':'ok','data':{'EURUSD':{'bid':1.1,'ask':1.2},"
                           "'GBPUSD':{'bid':1.3,'ask':1.4}}}"));
        feed.answer(200, J("{'status':'ok','data':{'GBPUSD':{'bid':1.31,'ask':1.41}}}"));
        feed.answer(500, J("{'status':'error','error':'down'}"));
        feed.answer(200, J("{'status':'ok','data':{}}"));
        feed.arm();

        QObject owner;
        QList<QuoteMap> emitted;
        f.scope->watch(marketFeedProvider, &owner, [&](const state::AsyncValue<QuoteMap>& v) {
            // A value can also be passed on while a reload is running; counting only settled ones
            // gives one entry per real emission.
            if (v.hasValue() && !v.isLoading)
                emitted << v.value();
        });

        // At once, with the list and, signed out, without an account type.
        QTRY_COMPARE(emitted.size(), 1);
        // Comparing the whole body, not just the symbols, makes an extra key such as accountType
        // fail.
        QCOMPARE(compact(lastFeedBody()), J("{'symbols':['EURUSD','GBPUSD']}"));
        QCOMPARE(emitted[0].keys(), QStringList({"EURUSD", "GBPUSD"}));

        // 999 ms and then 1 ms pin the period to exactly one second. The short real wait gives a
        // request sent too early time to show up.
        f.clock->advance(999ms);
        QTest::qWait(50);
        QCOMPARE(feed.seen(), 1);
        f.clock->advance(1ms);
        QTRY_COMPARE(emitted.size(), 2);
        // The second answer held GBPUSD only, so EURUSD still has 1.1 from the first while GBPUSD
        // moved from 1.3 to 1.31.
        QCOMPARE(emitted[1]["EURUSD"]["bid"].toDouble(), 1.1);
        QCOMPARE(emitted[1]["GBPUSD"]["bid"].toDouble(), 1.31);

        // A refused and an empty answer emit nothing; the next good one merges again.
        QVERIFY(tickUntilSeen(feed, 4));
        QVERIFY(tickUntilSeen(feed, 5));
        // Five requests make three emissions: the first, second and fifth answers.
        QTRY_COMPARE(emitted.size(), 3);
        QVERIFY(emitted[2]["EURUSD"]["bid"].toDouble() != 1.1);
    }

    // A market at rest answers the same quotes: the screens are not told again.
    void unchangedAnswerEmitsNothing() {
        setSymbols({"EURUSD"});
        RequestCounter feed(*f.sim, "/feed/bulk");
        const QString same = J("{'status':'ok','data':{'EURUSD':{'bid':1.1,'ask':1.2}}}");
        feed.answer(200, same);
        feed.answer(200, same);
        // Only the ask differs, 1.25 for 1.2; one changed field is enough to emit again.
        feed.answer(200, J("{'status':'ok','data':{'EURUSD':{'bid':1.1,'ask':1.25}}}"));
        feed.arm();
        QObject owner;
        int emissions = 0;
        f.scope->watch(marketFeedProvider, &owner, [&](const state::AsyncValue<QuoteMap>& v) {
            if (v.hasValue() && !v.isLoading)
                ++emissions;
        });
        QTRY_COMPARE(emissions, 1);
        QVERIFY(tickUntilSeen(feed, 2));
        // The counter goes up with the request, before its answer is handled. Without draining,
        // the count below could still be 1 merely because the answer had not arrived.
        testing::drainEvents();
        QCOMPARE(emissions, 1);
        QVERIFY(tickUntilSeen(feed, 3));
        QTRY_COMPARE(emissions, 2);
    }

    void slowAnswerIsNeverOverlapped() {
        setSymbols({"EURUSD"});
        RequestCounter feed(*f.sim, "/feed/bulk");
        feed.arm();
        // Held back while the clock moves on.
        const qint64 slow = f.sim->hold("/feed/bulk", {}, 1);
        QObject owner;
        int emissions = 0;
        f.scope->watch(marketFeedProvider, &owner, [&](const state::AsyncValue<QuoteMap>& v) {
            if (v.hasValue() && !v.isLoading)
                ++emissions;
        });
        // The clock may move only once the first request is really held, or the ticks below would
        // not meet a running one.
        QVERIFY(f.sim->waitUntilHeld(slow));
        for (int i = 0; i < 3; ++i)
            f.clock->advance(market::feedPeriod);
        testing::drainEvents();
        QCOMPARE(f.sim->release(slow), 1);
        QTRY_COMPARE(emissions, 1);
        // Three periods passed during the hold, yet only one request was sent: skipped ticks are
        // dropped, not made up for once the answer is in.
        QCOMPARE(feed.seen(), 1);
        f.clock->advance(market::feedPeriod);
        QTRY_COMPARE(feed.seen(), 2);
    }

    void emptySymbolListAsksNothingAndNewSymbolsRestart() {
        setSymbols({});
        RequestCounter feed(*f.sim, "/feed/bulk");
        feed.arm();
        QObject owner;
        state::AsyncValue<QuoteMap> last;
        f.scope->watch(marketFeedProvider, &owner,
                       [&](const state::AsyncValue<QuoteMap>& v) { last = v; });
        f.clock->advance(5s);
        QTest::qWait(100);
        QCOMPARE(feed.seen(), 0);
        // Without symbols the feed stays loading; it does not report an empty map as a value.
        QVERIFY(last.isLoading && !last.hasValue());

        // A new list rebuilds the feed: the old timer stops and the new one asks at once.
        setSymbols({"XAUUSD"});
        // The clock has not moved since the list changed, so this request can only come from the
        // rebuild.
        QTRY_COMPARE(feed.seen(), 1);
        // A timer left over from the old feed would make this 2 and double the polling.
        QCOMPARE(f.clock->activeTimers(), 1);
        QCOMPARE(compact(lastFeedBody()), J("{'symbols':['XAUUSD']}"));
        QTRY_VERIFY(last.hasValue() && last.value().contains("XAUUSD"));
    }

    void accountTypeFollowsTheSelectionsAndTheAccounts() {
        QVERIFY(f.signIn());
        const qint64 raw = f.accountId("RAW");
        const qint64 standard = f.accountId("STANDARD");
        const qint64 demo = f.accountId("DEMO");
        // An id of 0 would read as "nothing selected" further down, so all three must be real.
        QVERIFY(raw && standard && demo);
        f.scope->notifier(selectedAccountProvider).select(raw);
        // The accounts answer is held back, so the first quote request goes out without a type.
        const qint64 accounts = f.sim->hold("/app/accounts");

        QObject owner;
        f.scope->watch(marketFeedProvider, &owner, [](const state::AsyncValue<QuoteMap>&) {});
        QVERIFY(f.sim->waitUntilHeld(accounts));
        // Wait for a recorded request first; before that the check for a missing accountType would
        // pass on an empty object.
        QTRY_VERIFY(!f.sim->lastRequest("/feed/bulk").isEmpty());
        QVERIFY(!lastFeedBody().contains("accountType"));
        QCOMPARE(lastFeedBody()["symbols"].toArray().size(), 12);

        // The accounts arrive: the feed restarts and asks at once with the phone's account.
        QVERIFY(f.sim->release(accounts) >= 1);
        QTRY_COMPARE(lastFeedBody()["accountType"].toString(), QStringLiteral("RAW"));
        // The desktop selection wins while it is set.
        f.scope->notifier(desktopSelectedAccountProvider).set(standard);
        QTRY_COMPARE(lastFeedBody()["accountType"].toString(), QStringLiteral("STANDARD"));
        f.scope->notifier(desktopSelectedAccountProvider).set(demo);
        QTRY_COMPARE(lastFeedBody()["accountType"].toString(), QStringLiteral("DEMO"));
        // Zero clears the desktop selection, and the phone's RAW account, selected at the start,
        // counts again.
        f.scope->notifier(desktopSelectedAccountProvider).set(0);
        QTRY_COMPARE(lastFeedBody()["accountType"].toString(), QStringLiteral("RAW"));
        // Each change above restarted the feed, and each restart has to take its predecessor's
        // timer along.
        QCOMPARE(f.clock->activeTimers(), 1);
    }

    void unwatchedFeedStopsPolling() {
        setSymbols({"EURUSD"});
        RequestCounter feed(*f.sim, "/feed/bulk");
        feed.arm();
        // Held by pointer so that the watcher can go in the middle of the test.
        auto owner = std::make_unique<QObject>();
        f.scope->watch(marketFeedProvider, owner.get(), [](const state::AsyncValue<QuoteMap>&) {});
        QTRY_COMPARE(feed.seen(), 1);
        owner.reset();
        // The provider is dropped some time after its last watcher, so this waits for it; the
        // timer count is only meaningful afterwards.
        QTRY_VERIFY(!f.scope->contains(marketFeedProvider));
        QCOMPARE(f.clock->activeTimers(), 0);
        f.clock->advance(5s);
        QTest::qWait(100);
        QCOMPARE(feed.seen(), 1);
    }
};

BRENVOX_TEST_MAIN(TestMarketFeed)

} // namespace market_feed_suite

#include "tst_market_feed.moc"
