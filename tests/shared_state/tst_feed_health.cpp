// The quote feed's health on a hand-moved clock against the stand-in: live while answers come,
// stale three seconds after the last one (a request that hangs counts as silence), and on the first
// answer after a gap every list is read again, so nothing the back end no longer has stays on the
// screen.

#include "providers/desktop_selected_account.h"
#include "providers/desktop_trading_streams.h"
#include "providers/market_providers.h"
#include "support/suite_registry.h"

#include "shared_state_fixture.h"

namespace feed_health_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;

class TestFeedHealth : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<QObject> owner;
    state::AsyncValue<QJsonArray> positions;

    FeedHealth health() { return f.scope->read(feedHealthProvider); }

    // One second on the clock, and the feed's answer to it (or its failure) handled.
    void step() {
        testing::AnswerCounter answers("/feed/bulk");
        f.clock->advance(1s);
        QVERIFY(QTest::qWaitFor([&] { return answers.count() >= 1; }, 10000));
        testing::drainEvents(3);
    }

    // Clock steps of one second until `done` holds.
    bool tickUntil(const std::function<bool()>& done, int steps = 30) {
        for (int i = 0; i < steps && !done(); ++i) {
            f.clock->advance(1s);
            (void)QTest::qWaitFor(done, 300);
        }
        return done();
    }

private slots:
    void initTestCase() { QVERIFY(f.start(47)); }
    void cleanupTestCase() { f.stop(); }
    void init() {
        f.freshRun();
        f.sim->freeze(true);
        QVERIFY(f.signIn());
        f.scope->notifier(desktopSelectedAccountProvider).set(f.accountId("STANDARD"));
        owner = std::make_unique<QObject>();
        f.scope->watch(marketFeedProvider, owner.get(), [](const auto&) {});
        f.scope->watch(desktopOpenTradesProvider, owner.get(),
                       [this](const state::AsyncValue<QJsonArray>& v) { positions = v; });
        // The feed starts afresh once the accounts are read; that is not a reconnection.
        QTRY_VERIFY_WITH_TIMEOUT(f.scope->read(userAccountsProvider).hasValue(), 10000);
    }
    void cleanup() {
        owner.reset();
        positions = {};
        f.finish();
    }

    // The back end goes away with a position open and comes back without it: the feed turns
    // stale after three silent seconds, live on the first answer, and the positions are the
    // back end's from then on, not the last list seen before the gap.
    void reconnectionRereadsThePositions() {
        QVERIFY(testing::await(ApiService::instance().openTrade(f.accountId("STANDARD"), "EURUSD",
                                                                "buy", 0.01, {}, {})));
        QVERIFY(tickUntil([&] { return positions.valueOr({}).size() == 1; }));
        QVERIFY(tickUntil([&] { return health().live; }));
        const QString tradeId = positions.value().first()["id"].toVariant().toString();

        // Every read is cut off; meanwhile the position is closed at the back end.
        QVERIFY(f.sim->injectFault({{"path", "/feed/bulk"}, {"kind", "drop"}}) > 0);
        QVERIFY(f.sim->injectFault(
                    {{"path", "/trades/open"}, {"method", "GET"}, {"kind", "drop"}}) > 0);
        QVERIFY(testing::await(ApiService::instance().closeTrade(tradeId)));
        QVERIFY(tickUntil([&] { return !health().live; }, 8));
        QCOMPARE(positions.valueOr({}).size(), 1);
        QCOMPARE(health().reconnections, 0);

        f.sim->clearFaults();
        QVERIFY(tickUntil([&] { return health().live; }, 3));
        QCOMPARE(health().reconnections, 1);
        // No further clock step: the re-read comes with the reconnection, not with the polls.
        QTRY_VERIFY_WITH_TIMEOUT(positions.data && positions.data->isEmpty(), 10000);
    }

    // Answers that come in time keep the feed live however long it runs; at exactly three
    // seconds without one it still is.
    void liveWhileAnswersCome() {
        QVERIFY(tickUntil([&] { return health().live; }));
        for (int i = 0; i < 12; ++i) {
            step();
            QVERIFY(health().live);
        }
        QVERIFY(f.sim->injectFault({{"path", "/feed/bulk"}, {"status", 500}}) > 0);
        for (int i = 0; i < 3; ++i)
            step();
        QVERIFY(health().live);
        step();
        QVERIFY(!health().live && health().stale);
        QCOMPARE(health().reconnections, 0);
    }

    // A back end that holds the request with the connection open is as silent as one that
    // refuses it: stale on the fourth period after the last answer, not at the request's own
    // limit; the held answer, once let go, makes it live again.
    void hangingRequestIsSilence() {
        QVERIFY(tickUntil([&] { return health().live; }));
        step();
        QVERIFY(health().live && !health().stale);
        const qint64 held = f.sim->hold("/feed/bulk");
        QVERIFY(held > 0);
        f.clock->advance(1s);
        QVERIFY(f.sim->waitUntilHeld(held));
        for (int i = 0; i < 2; ++i) {
            f.clock->advance(1s);
            testing::drainEvents(3);
            QVERIFY(health().live);
        }
        f.clock->advance(1s);
        testing::drainEvents(3);
        QVERIFY(!health().live && health().stale);
        QVERIFY(f.sim->release(held) >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(health().live && !health().stale, 10000);
        QCOMPARE(health().reconnections, 1);
    }
};

BRENVOX_TEST_MAIN(TestFeedHealth)

} // namespace feed_health_suite

#include "tst_feed_health.moc"
