/*
 * Checks when a ProviderScope builds, announces, keeps and drops provider state. The providers are
 * shared constants, while each test makes its own scope, so notifier values start afresh. The
 * build counters live outside the scopes and carry over between tests, so a test zeroes the one it
 * is about to compare. Rebuilds of dependents and automatic disposal wait for the event loop,
 * which is why tests drain events between changing something and checking it. Watchers live as
 * long as the QObject passed as their owner, and inner blocks end that life at a chosen point.
 */
#include "state/providers.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QtTest>

namespace provider_scope_suite {

using namespace state;

namespace {

// Counts runs of listeningProvider's builder, not changes of the counter it listens to.
int sourceBuilds = 0;
int doubledBuilds = 0;
int sumBuilds = 0;

class CounterNotifier : public Notifier<int> {
public:
    // Tests rely on this 0: setting 0 first must count as no change, and a rebuilt notifier must
    // report 0 again.
    int build() override { return 0; }
    void set(int v) { setState(v); }
};

const NotifierProvider<CounterNotifier> counterProvider("counter");
const NotifierProvider<CounterNotifier> otherCounterProvider("otherCounter");

const Provider<int> doubledProvider("doubled", [](Ref& ref) {
    ++doubledBuilds;
    return ref.watch(counterProvider) * 2;
});

// The counter reaches this sum twice, directly and through doubledProvider, so one change marks it
// stale along two paths. That must still cost a single rebuild.
const Provider<int> sumProvider("sum", [](Ref& ref) {
    ++sumBuilds;
    return ref.watch(counterProvider) + ref.watch(otherCounterProvider) +
           ref.watch(doubledProvider);
});

// The result is a constant, so a rebuild would not show in the value; the build count is what
// reveals it.
const Provider<int> listeningProvider("listening", [](Ref& ref) {
    ++sourceBuilds;
    ref.listen(counterProvider, [](int) {});
    return 1;
});

const Provider<int> autoProvider(
    "auto", [](Ref&) { return 42; }, Lifetime::autoDispose);

int futureRuns = 0;
const FutureProvider<int> slowFuture(
    "slowFuture",
    [](Ref& ref) -> QCoro::Task<int> {
        // The number is taken before the wait, so a later run cannot change what this one returns:
        // the first run gives 10, the second 20.
        const int run = ++futureRuns;
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        (void)ref;
        co_return run * 10;
    },
    Lifetime::autoDispose);

const FutureProvider<int> failingFuture("failingFuture", [](Ref&) -> QCoro::Task<int> {
    // Thrown before any suspension, so the error is there without the event loop turning. The
    // unreachable co_return below makes the lambda a coroutine, which stores the exception in the
    // task instead of throwing it at the caller.
    throw std::runtime_error("boom");
    co_return 0;
});

// The inner lambda copies the key, because it runs later, when the reference parameter may no
// longer be valid.
const Family<QString, Provider<QString>> greetingFamily([](const QString& key) {
    return std::make_unique<Provider<QString>>(
        "greeting:" + key, [key](Ref&) { return QStringLiteral("hello ") + key; });
});

const StreamProvider<int> tickerProvider(
    "ticker",
    [](Ref& ref, StreamSink<int> sink) {
        // Parented to the ref's context, so the timer is deleted with that object and its ticks
        // end there.
        auto* timer = new QTimer(ref.context());
        // The count must outlive this builder and be changed from a const lambda, hence the shared
        // pointer. The first value pushed is 1.
        auto n = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [sink, n] { sink.push(++*n); });
        timer->start(5);
    },
    Lifetime::autoDispose);

} // namespace

class TestProviderScope : public QObject {
    Q_OBJECT
private slots:
    void watchedDependencyRebuildsOncePerTurn() {
        ProviderScope scope;
        QObject owner;
        QList<int> seen;
        scope.watch(sumProvider, &owner, [&](int v) { seen << v; });
        QCOMPARE(seen, QList<int>{0});
        // The watch above has already built the sum once; that build must not count.
        sumBuilds = 0;
        auto& counter = scope.notifier(counterProvider);
        counter.set(1);
        counter.set(2);
        scope.notifier(otherCounterProvider).set(5);
        QCOMPARE(sumBuilds, 0); // not before the end of the turn
        testing::drainEvents();
        QCOMPARE(sumBuilds, 1);
        // The counter ends at 2, the other at 5 and the doubled value at 4, giving 11. The passing
        // value 1 never reaches the sum.
        QCOMPARE(seen.last(), 2 + 5 + 4);
    }

    void equalValueAnnouncesNothing() {
        ProviderScope scope;
        QObject owner;
        int calls = 0;
        scope.listen(counterProvider, &owner, [&](int) { ++calls; });
        scope.notifier(counterProvider).set(0);
        QCOMPARE(calls, 0);
        scope.notifier(counterProvider).set(3);
        scope.notifier(counterProvider).set(3);
        // Unlike watch, listen makes no immediate call, so the one call counted is the change from
        // 0 to 3.
        QCOMPARE(calls, 1);
    }

    void listenDoesNotRebuild() {
        ProviderScope scope;
        QObject owner;
        scope.watch(listeningProvider, &owner, [](int) {});
        sourceBuilds = 0;
        scope.notifier(counterProvider).set(7);
        testing::drainEvents();
        QCOMPARE(sourceBuilds, 0);
    }

    void watcherStopsWithItsOwner() {
        ProviderScope scope;
        int calls = 0;
        {
            QObject owner;
            scope.watch(counterProvider, &owner, [&](int) { ++calls; });
        }
        scope.notifier(counterProvider).set(9);
        QCOMPARE(calls, 1); // only the immediate call of watch
    }

    void autoDisposeAfterLastWatcherButNotWithinTurn() {
        ProviderScope scope;
        auto owner = std::make_unique<QObject>();
        scope.watch(autoProvider, owner.get(), [](int) {});
        QVERIFY(scope.contains(autoProvider));
        owner.reset();
        // Re-subscribed within the same turn: kept.
        auto second = std::make_unique<QObject>();
        scope.watch(autoProvider, second.get(), [](int) {});
        testing::drainEvents();
        QVERIFY(scope.contains(autoProvider));
        // Gone once the last watcher has gone.
        {
            // A watcher that comes and goes while the second still watches must not end the
            // provider's life; resetting the second is what does.
            QObject third;
            scope.watch(autoProvider, &third, [](int) {});
        }
        second.reset();
        testing::drainEvents(5);
        QVERIFY(!scope.contains(autoProvider));
    }

    void lateFutureResultAfterDisposalIsDropped() {
        ProviderScope scope;
        futureRuns = 0;
        QList<AsyncValue<int>> seen;
        {
            QObject owner;
            scope.watch(slowFuture, &owner, [&](const AsyncValue<int>& v) { seen << v; });
        }
        // The owner went well before the 30 ms wait of the future was over, so disposal happens
        // while the run is still suspended.
        testing::drainEvents();
        QVERIFY(!scope.contains(slowFuture));
        QTest::qWait(80); // the timer would have fired; its result must go nowhere
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.first().isLoading);
    }

    void futureKeepsPreviousValueWhileReloading() {
        ProviderScope scope;
        futureRuns = 0;
        QObject owner;
        QList<AsyncValue<int>> seen;
        scope.watch(slowFuture, &owner, [&](const AsyncValue<int>& v) { seen << v; });
        QTRY_VERIFY(scope.read(slowFuture).hasValue());
        QCOMPARE(scope.read(slowFuture).value(), 10);
        scope.invalidate(slowFuture);
        auto reloading = scope.read(slowFuture);
        QVERIFY(reloading.isLoading);
        QCOMPARE(reloading.value(), 10);
        // While reloading, valueOr gives the old 10, so this keeps waiting until the second run
        // delivers 20.
        QTRY_COMPARE(scope.read(slowFuture).valueOr(0), 20);
        QVERIFY(!scope.read(slowFuture).isLoading);
    }

    void futureErrorIsCaptured() {
        ProviderScope scope;
        // Read without turning the event loop: the failure must already be in the first value
        // returned.
        auto v = scope.read(failingFuture);
        QVERIFY(!v.isLoading);
        QCOMPARE(v.error.value_or(QString()), QStringLiteral("boom"));
    }

    void familiesHoldOneInstancePerKey() {
        ProviderScope scope;
        QCOMPARE(scope.read(greetingFamily("a")), QStringLiteral("hello a"));
        QCOMPARE(scope.read(greetingFamily("b")), QStringLiteral("hello b"));
        QCOMPARE(&greetingFamily("a"), &greetingFamily("a"));
    }

    void invalidateRebuildsWatchedAndDropsUnwatched() {
        ProviderScope scope;
        scope.notifier(counterProvider).set(5);
        scope.invalidate(counterProvider); // unwatched: dropped, fresh on next read
        QVERIFY(!scope.contains(counterProvider));
        QCOMPARE(scope.read(counterProvider), 0);

        QObject owner;
        QList<int> seen;
        scope.watch(counterProvider, &owner, [&](int v) { seen << v; });
        scope.notifier(counterProvider).set(4);
        scope.invalidate(counterProvider); // watched: rebuilt at once with a new notifier
        QVERIFY(scope.contains(counterProvider));
        // 0 comes from the immediate call of watch, 4 from the set, and the last 0 from the
        // rebuild.
        QCOMPARE(seen, (QList<int>{0, 4, 0}));
    }

    void streamStopsWithItsTimersWhenDisposed() {
        ProviderScope scope;
        int last = 0;
        {
            QObject owner;
            scope.watch(tickerProvider, &owner,
                        [&](const AsyncValue<int>& v) { last = v.valueOr(0); });
            // Waiting for a second tick proves that the stream was really running before it is
            // stopped.
            QTRY_VERIFY(last >= 2);
        }
        testing::drainEvents();
        QVERIFY(!scope.contains(tickerProvider));
        const int frozen = last;
        // Long enough for several 5 ms ticks, so a surviving timer would change the value.
        QTest::qWait(30);
        QCOMPARE(last, frozen);
    }
};

BRENVOX_TEST_MAIN(TestProviderScope)

} // namespace provider_scope_suite

#include "tst_provider_scope.moc"
