// The quote feed in real time against the stand-in: a signed-in user, the real timer, the
// feed connection. The hand-moved clock covers the details; this run checks that they hold
// together on the wire.

#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "support/suite_registry.h"

#include "shared_state_fixture.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace feed_end_to_end_suite {

using namespace shared_state_testing;

class TestFeedEndToEnd : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    // The arrival times (ms) of the quote requests the stand-in sees within `ms`.
    QList<qint64> requestTimes(int ms) {
        QList<qint64> times;
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < ms) {
            const QString time = f.sim->lastRequest("/feed/bulk")["time"].toString();
            const qint64 t = QDateTime::fromString(time, Qt::ISODateWithMs).toMSecsSinceEpoch();
            if (!time.isEmpty() && (times.isEmpty() || times.last() != t))
                times << t;
            QTest::qWait(40);
        }
        return times;
    }

    static QList<qint64> gaps(const QList<qint64>& times) {
        QList<qint64> result;
        for (qsizetype i = 1; i < times.size(); ++i)
            result << times[i] - times[i - 1];
        return result;
    }

private slots:
    void initTestCase() { QVERIFY(f.start(71)); }
    void cleanupTestCase() { f.stop(); }

    void pollsTheFeedOnceASecondWithoutOverlap() {
        f.freshRun();
        state::PollClock::setCurrent(nullptr); // real time
        QVERIFY(f.signIn());
        f.scope->notifier(selectedAccountProvider).select(f.accountId("RAW"));
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD", "GBPUSD"});

        QObject owner;
        QuoteMap latest;
        f.scope->watch(marketFeedProvider, &owner, [&](const state::AsyncValue<QuoteMap>& v) {
            if (v.hasValue())
                latest = v.value();
        });
        const auto body = [&] { return f.sim->lastRequest("/feed/bulk")["body"].toString(); };
        QTRY_COMPARE_WITH_TIMEOUT(body(), J("{'symbols':['EURUSD','GBPUSD'],'accountType':'RAW'}"),
                                  5000);
        QTRY_VERIFY(latest.contains("EURUSD") && latest.contains("GBPUSD"));
        QVERIFY(records::quote::ask(latest["EURUSD"]) > records::quote::bid(latest["EURUSD"]));

        // Once a second.
        const QList<qint64> steady = gaps(requestTimes(2600));
        QVERIFY2(steady.size() >= 2, qPrintable(QString::number(steady.size())));
        for (const qint64 gap : steady)
            QVERIFY2(gap >= 800 && gap <= 1500, qPrintable(QString::number(gap)));

        // An answer held back for more than two periods: the ticks meanwhile send nothing, and
        // the polling goes on once it has arrived.
        const qint64 held = f.sim->hold("/feed/bulk", {}, 1);
        QVERIFY(f.sim->waitUntilHeld(held));
        const QList<qint64> whileHeld = requestTimes(2500);
        QCOMPARE(whileHeld.size(), 1); // the held request only
        QCOMPARE(f.sim->release(held), 1);
        QTRY_VERIFY_WITH_TIMEOUT(requestTimes(100).value(0) > whileHeld.first(), 5000);

        // No symbols: nothing is asked.
        f.scope->notifier(watchlistSymbolsProvider).set({});
        QTest::qWait(200);
        const QList<qint64> idle = requestTimes(1500);
        QVERIFY(idle.size() <= 1);
        f.finish();
    }
};

BRENVOX_TEST_MAIN(TestFeedEndToEnd)

} // namespace feed_end_to_end_suite

#include "tst_feed_end_to_end.moc"
