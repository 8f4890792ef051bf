// The hand-moved clock's single-shot waits, on which polls that wait for their own answer rely.

#include "state/poll_clock.h"
#include "support/suite_registry.h"

#include <QObject>
#include <QtTest>

#include <memory>
#include <optional>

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
#include "tst_poll_clock.moc"
