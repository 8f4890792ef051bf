// Awaiting a signal with a time limit: the first of the two ends answers, once, and a signal and
// a limit that fall due in the same pass of the event loop neither answer twice nor touch a
// finished wait (QCoro's own limit runs the signal's posted call on its freed awaiter then).

#include "state/signal_wait.h"
#include "support/suite_registry.h"

#include "support/test_support.h"

#include <QThread>
#include <QtTest>

#include <optional>

namespace signal_wait_suite {

using namespace std::chrono_literals;

namespace {

class Sender : public QObject {
    Q_OBJECT
signals:
    void done(int code);
};

} // namespace

class TestSignalWait : public QObject {
    Q_OBJECT

private slots:
    void firstEndAnswers_data() {
        QTest::addColumn<bool>("emitSignal");
        QTest::addColumn<bool>("expected");
        QTest::newRow("the signal") << true << true;
        QTest::newRow("the limit") << false << false;
    }
    void firstEndAnswers() {
        QFETCH(bool, emitSignal);
        QFETCH(bool, expected);
        Sender sender;
        auto wait = state::signalWithin(&sender, &Sender::done, 50ms);
        if (emitSignal)
            QTimer::singleShot(0, &sender, [&sender] { emit sender.done(0); });
        QCOMPARE(testing::await(std::move(wait)), std::optional<bool>(expected));
    }

    // The signal comes after the limit has fallen due but before the loop has run it: the signal
    // wins (it fires at once) and the limit's answer, and a second signal, go nowhere.
    void bothDueInOnePassAnswerOnce() {
        Sender sender;
        int answers = 0;
        std::optional<bool> result;
        auto waitOn = [&]() -> QCoro::Task<> {
            result = co_await state::signalWithin(&sender, &Sender::done, 1ms);
            ++answers;
        };
        auto task = waitOn();
        QThread::msleep(20);
        emit sender.done(1);
        emit sender.done(2);
        QTRY_COMPARE(answers, 1);
        QCOMPARE(result, std::optional<bool>(true));
        QTest::qWait(20);
        emit sender.done(3);
        QCoreApplication::processEvents();
        QCOMPARE(answers, 1);
    }
};

BRENVOX_TEST_MAIN(TestSignalWait)

} // namespace signal_wait_suite

#include "tst_signal_wait.moc"
