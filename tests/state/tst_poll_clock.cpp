// The hand-moved clock's single-shot waits, on which polls that wait for their own answer rely,
// and the in-step timers that let pollers of the same data share their reads.

#include "state/poll_clock.h"
#include "support/suite_registry.h"

#include <QObject>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

namespace poll_clock_suite {

using namespace std::chrono_literals;

class TestPollClock : public QObject {
    Q_OBJECT

private slots:
    void singleShotFiresOnceAtItsTime() {
        state::ManualPollClock clock;
        QObject context;
        int fired = 0;
        clock.after(&context, 2s, [&] { ++fired; });
        clock.advance(2s - 1ms);
        QCOMPARE(fired, 0);
        clock.advance(1ms);
        QCOMPARE(fired, 1);
        QCOMPARE(clock.activeTimers(), 0);
        clock.advance(10s);
        QCOMPARE(fired, 1);
    }

    // A wait started from a firing one counts from that moment, inside the same advance.
    void aSuccessorStartedWhileFiringRunsInTheSameAdvance() {
        state::ManualPollClock clock;
        QObject context;
        QList<qint64> times;
        std::function<void()> fire = [&] {
            times.append(clock.now().count());
            if (times.size() < 3)
                clock.after(&context, 2s, fire);
        };
        clock.after(&context, 2s, fire);
        clock.advance(7s);
        QCOMPARE(times, (QList<qint64>{2000, 4000, 6000}));
        QCOMPARE(clock.activeTimers(), 0);
    }

    void goneContextOrHandleCancels() {
        state::ManualPollClock clock;
        int fired = 0;
        auto context = std::make_unique<QObject>();
        clock.after(context.get(), 1s, [&] { ++fired; });
        QObject other;
        delete clock.after(&other, 1s, [&] { ++fired; });
        context.reset();
        clock.advance(5s);
        QCOMPARE(fired, 0);
        QCOMPARE(clock.activeTimers(), 0);
    }

    // The first in-step timer of a period sets the beat one period on; a later one first fires on
    // the beat nearest one period after its start (never sooner than half a period), and every
    // beat fires all of them, in the order they started. Other periods keep their own time, and
    // with its last timer gone the beat ends: the next timer sets a new one.
    void inStepTimersShareTheBeatOfTheirPeriod() {
        state::ManualPollClock clock;
        QObject context;
        QStringList fired;
        const auto timer = [&](const QString& name) {
            return [&fired, &clock, name] {
                fired.append(QStringLiteral("%1@%2").arg(name).arg(clock.now().count()));
            };
        };
        QObject* a = clock.inStep(&context, 3s, timer("a"));
        clock.advance(1000ms);
        QObject* b = clock.inStep(&context, 3s, timer("b"));
        QObject* other = clock.inStep(&context, 2s, timer("x"));
        clock.advance(1000ms);
        QObject* c = clock.inStep(&context, 3s, timer("c"));
        clock.advance(4000ms);
        QCOMPARE(fired, (QStringList{"a@3000", "b@3000", "x@3000", "x@5000", "a@6000", "b@6000",
                                     "c@6000"}));

        fired.clear();
        delete a;
        delete b;
        delete c;
        delete other;
        clock.advance(500ms);
        clock.inStep(&context, 3s, timer("d"));
        clock.advance(3000ms);
        QCOMPARE(fired, (QStringList{"d@9500"}));
    }

    // On the real clock too, in-step timers started apart fire in the same event-loop turn.
    void realInStepTimersFireInTheSameTurn() {
        state::PollClock::setCurrent(nullptr);
        QObject context;
        // A turn is numbered at its first tick; it ends with the events posted meanwhile.
        int turn = 0;
        bool inTurn = false;
        const auto turnNow = [&] {
            if (!inTurn) {
                inTurn = true;
                ++turn;
                QTimer::singleShot(0, &context, [&inTurn] { inTurn = false; });
            }
            return turn;
        };
        QList<int> first;
        QList<int> second;
        state::PollClock::current().inStep(&context, 60ms, [&] { first.append(turnNow()); });
        QTRY_COMPARE(first.size(), 1);
        state::PollClock::current().inStep(&context, 60ms, [&] { second.append(turnNow()); });
        QTRY_VERIFY(second.size() >= 3);
        for (const int t : second)
            QVERIFY2(first.contains(t), "an in-step timer fired on its own");
    }

    // The real clock's wait also removes its own timer once it has fired.
    void realSingleShotCleansUp() {
        state::PollClock::setCurrent(nullptr);
        QObject context;
        int fired = 0;
        state::PollClock::current().after(&context, 1ms, [&] { ++fired; });
        QTRY_COMPARE(fired, 1);
        QTRY_VERIFY(context.children().isEmpty());
    }

    // The awaitable wait: true at its time on either clock, false once its context has gone.
    void awaitedWaitEndsAtItsTimeOrWithItsContext() {
        state::ManualPollClock clock;
        state::PollClock::setCurrent(&clock);
        std::optional<bool> result;
        auto context = std::make_unique<QObject>();
        auto waitOn = [&](QObject* c) -> QCoro::Task<> {
            result = co_await state::waitFor(c, 500ms);
        };
        auto first = waitOn(context.get());
        clock.advance(499ms);
        QCoreApplication::processEvents();
        QVERIFY(!result);
        clock.advance(1ms);
        QCOMPARE(result, std::optional<bool>(true));
        QCoreApplication::processEvents();
        QCOMPARE(result, std::optional<bool>(true));

        result.reset();
        auto second = waitOn(context.get());
        context.reset();
        QTRY_COMPARE(result, std::optional<bool>(false));
        clock.advance(1s);
        QCOMPARE(result, std::optional<bool>(false));

        state::PollClock::setCurrent(nullptr);
        QObject real;
        result.reset();
        auto third = waitOn(&real);
        QTRY_COMPARE(result, std::optional<bool>(true));
    }
};

BRENVOX_TEST_MAIN(TestPollClock)

} // namespace poll_clock_suite

#include "tst_poll_clock.moc"
