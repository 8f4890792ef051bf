// The desktop chart's polled positions and pending orders on a hand-moved clock against the
// stand-in, and its alert list.

#include "providers/desktop_alerts.h"
#include "providers/desktop_selected_account.h"
#include "providers/desktop_trading_streams.h"
#include "support/suite_registry.h"

#include "shared_state_fixture.h"

namespace desktop_streams_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;

namespace {

const QJsonArray listA{QJsonObject{{"id", 101}, {"symbol", "EURUSD"}}};
const QJsonArray listB{QJsonObject{{"id", 202}, {"symbol", "GBPUSD"}}};

// A list in the short form of the tables: "A", "B" or "-" for the empty list.
QString token(const QJsonArray& list) {
    if (list == listA)
        return "A";
    if (list == listB)
        return "B";
    return list.isEmpty() ? "-" : "?";
}

const state::StreamProvider<QJsonArray>& streamOf(int which) {
    return which == 0 ? desktopOpenTradesProvider : desktopPendingOrdersProvider;
}
const state::NotifierProvider<RefreshTrigger>& triggerOf(int which) {
    return which == 0 ? desktopTradesRefreshTrigger : desktopPendingsRefreshTrigger;
}

} // namespace

class TestDesktopStreams : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    QObject* owner = nullptr;
    state::AsyncValue<QJsonArray> latest;

    void watchStream(int which) {
        owner = new QObject(this);
        f.scope->watch(streamOf(which), owner,
                       [this](const state::AsyncValue<QJsonArray>& v) { latest = v; });
    }

    bool tickUntilSeen(RequestCounter& counter, int n) {
        for (int i = 0; i < 50; ++i) {
            if (counter.seen() >= n)
                break;
            f.clock->advance(desktop_streams::pollPeriod);
            (void)QTest::qWaitFor([&] { return counter.seen() >= n; }, 300);
        }
        return counter.seen() == n;
    }

    void addStreams() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("path");
        QTest::newRow("open trades") << 0 << "/trades/open";
        QTest::newRow("pending orders") << 1 << "/trades/pending";
    }

private slots:
    void initTestCase() { QVERIFY(f.start(51)); }
    void init() {
        latest = {};
        f.freshRun();
    }
    void cleanup() {
        delete owner;
        owner = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- What a stream delivers ------------------------------------------------------------

    void listMemory_data() {
        QTest::addColumn<QString>("answers"); // A, B, - (empty), x (failed read)
        QTest::addColumn<QString>("delivered");
        QTest::addColumn<int>("streak");

        QTest::newRow("fifth empty answer in a row is taken") << "A-----"
                                                              << "AAAAA-" << 0;
        QTest::newRow("a list ends the streak") << "A-B"
                                                << "AAB" << 0;
        QTest::newRow("empty before any list") << "--"
                                               << "--" << 0;
        QTest::newRow("first read fails") << "x"
                                          << "-" << 0;
        QTest::newRow("failure keeps the list") << "ABx"
                                                << "ABB" << 0;
        QTest::newRow("failure keeps the streak") << "A--x---"
                                                  << "AAAAAA-" << 0;
        QTest::newRow("streak still running") << "A---"
                                              << "AAAA" << 3;
        // 'e': an empty answer to the read asked for after one's own action.
        QTest::newRow("own action's empty answer") << "A-e"
                                                   << "AA-" << 0;
    }
    void listMemory() {
        QFETCH(QString, answers);
        QFETCH(QString, delivered);
        QFETCH(int, streak);
        desktop_streams::ListMemory memory;
        QString got;
        for (const QChar c : answers) {
            if (c == 'x')
                got += token(memory.onFailure());
            else
                got += token(memory.onAnswer(c == 'A'   ? listA
                                             : c == 'B' ? listB
                                                        : QJsonArray(),
                                             c == 'e'));
        }
        QCOMPARE(got, delivered);
        QCOMPARE(memory.emptyStreak(), streak);
    }

    // --- Polling -----------------------------------------------------------------------------

    void readsAtOnceEveryThreeSecondsAndOnABump_data() { addStreams(); }
    void readsAtOnceEveryThreeSecondsAndOnABump() {
        QFETCH(int, which);
        QFETCH(QString, path);
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        f.scope->notifier(desktopSelectedAccountProvider).set(account);
        RequestCounter reads(*f.sim, path);
        reads.arm();
        AnswerCounter answers(path);

        watchStream(which);
        QTRY_COMPARE(reads.seen(), 1);
        QCOMPARE(f.sim->lastRequest(path)["target"].toString(),
                 QString("/api%1?accountId=%2").arg(path).arg(account));
        QTRY_VERIFY(latest.hasValue() && !latest.isLoading);

        f.clock->advance(desktop_streams::pollPeriod - 1ms);
        QTest::qWait(50);
        QCOMPARE(reads.seen(), 1);
        f.clock->advance(1ms);
        QTRY_COMPARE(reads.seen(), 2);

        // A bump reads at once, without the clock; the bump does not rebuild the stream. (A bump
        // while the read runs would be dropped: the answer comes first.)
        QTRY_COMPARE(answers.count(), 2);
        testing::drainEvents();
        f.scope->notifier(triggerOf(which)).bump();
        QTRY_COMPARE(reads.seen(), 3);
        QCOMPARE(f.clock->activeTimers(), 1);
    }

    void noAccountNoRequest_data() { addStreams(); }
    void noAccountNoRequest() {
        QFETCH(int, which);
        QFETCH(QString, path);
        QVERIFY(f.signIn());
        RequestCounter reads(*f.sim, path);
        reads.arm();
        watchStream(which);
        f.clock->advance(10s);
        f.scope->notifier(triggerOf(which)).bump();
        QTest::qWait(150);
        QCOMPARE(reads.seen(), 0);
        QVERIFY(!latest.hasValue());
    }

    void bumpsDuringAReadAreDropped_data() { addStreams(); }
    void bumpsDuringAReadAreDropped() {
        QFETCH(int, which);
        QFETCH(QString, path);
        QVERIFY(f.signIn());
        f.scope->notifier(desktopSelectedAccountProvider).set(f.accountId("RAW"));
        RequestCounter reads(*f.sim, path);
        reads.arm();
        // Held back while the bumps meet it still running.
        const qint64 held = f.sim->hold(path, {}, 1);
        watchStream(which);
        QVERIFY(f.sim->waitUntilHeld(held));
        f.scope->notifier(triggerOf(which)).bump();
        f.scope->notifier(triggerOf(which)).bump();
        testing::drainEvents();
        QCOMPARE(f.sim->release(held), 1);
        QTRY_VERIFY(latest.hasValue());
        testing::drainEvents();
        QCOMPARE(reads.seen(), 1);
        // The next tick catches up.
        f.clock->advance(desktop_streams::pollPeriod);
        QTRY_COMPARE(reads.seen(), 2);
    }

    void failuresAndEmptyAnswersKeepTheLastList_data() { addStreams(); }
    void failuresAndEmptyAnswersKeepTheLastList() {
        QFETCH(int, which);
        QFETCH(QString, path);
        QVERIFY(f.signIn());
        f.scope->notifier(desktopSelectedAccountProvider).set(f.accountId("STANDARD"));
        const QString failed = J("{'status':'error','error':'down'}");
        const QString empty = J("{'status':'ok','data':[]}");
        const QString withA = "{\"status\":\"ok\",\"data\":" + compact(listA) + "}";
        // The screen should hold: nothing read yet (the empty list), [A] through a failure
        // and four empty answers, then the fifth empty answer in a row.
        const QStringList script{failed, withA, failed, empty, empty, empty, empty, empty};
        RequestCounter reads(*f.sim, path);
        for (const QString& answer : script)
            reads.answer(answer == failed ? 500 : 200, answer);
        reads.arm();

        // Every change of the list, with the (hand-moved) time at which it was delivered.
        QList<QPair<QString, std::chrono::milliseconds>> changes;
        owner = new QObject(this);
        f.scope->watch(streamOf(which), owner, [&](const state::AsyncValue<QJsonArray>& v) {
            if (v.hasValue() && !v.isLoading)
                changes.append({token(v.value()), f.clock->now()});
        });
        QTRY_COMPARE(reads.seen(), 1);
        for (int k = 2; k <= script.size(); ++k)
            QVERIFY(tickUntilSeen(reads, k));
        const auto lastAsked = f.clock->now();
        QTRY_COMPARE(changes.size(), 3);
        // A read only goes out once the previous answer has been delivered, so the empty list
        // can only have been taken from the last answer if it came after the last request.
        QCOMPARE(changes[0].first, QStringLiteral("-"));
        QCOMPARE(changes[1].first, QStringLiteral("A"));
        QCOMPARE(changes[2].first, QStringLiteral("-"));
        QVERIFY(changes[2].second >= lastAsked);
        QTest::qWait(100);
        QCOMPARE(changes.size(), 3);
        delete owner; // before `changes` goes
        owner = nullptr;
    }

    // A close the back end confirmed takes the position off the list at once, without a read;
    // a read that left before the close does not bring it back, one that left after it is the
    // back end's word on it.
    void closedPositionsLeaveTheListAtOnce() {
        const QJsonObject a = listA[0].toObject(), b = listB[0].toObject();
        desktop_streams::ListMemory memory;
        QCOMPARE(memory.onAnswer({a, b}), (QJsonArray{a, b}));
        const int early = memory.readBegins();
        QVERIFY(memory.dropClosed({"101"}));
        QCOMPARE(memory.last(), QJsonArray{b});
        QVERIFY(!memory.dropClosed({"999"}));
        QCOMPARE(memory.onAnswer({a, b}, false, early), QJsonArray{b});
        // Its last position gone too: an early read that still lists both is an empty answer,
        // which the list does not take for a hiccup.
        QVERIFY(memory.dropClosed({"202"}));
        QCOMPARE(memory.last(), QJsonArray());
        QCOMPARE(memory.onAnswer({a, b}, false, early), QJsonArray());
        QCOMPARE(memory.onAnswer({a, b}, false, memory.readBegins()), (QJsonArray{a, b}));
    }

    void aConfirmedCloseIsDeliveredWithoutARead() {
        QVERIFY(f.signIn());
        f.scope->notifier(desktopSelectedAccountProvider).set(f.accountId("STANDARD"));
        const QJsonArray both{listA[0], listB[0]};
        const auto body = [](const QJsonArray& list) {
            return "{\"status\":\"ok\",\"data\":" + compact(list) + "}";
        };
        RequestCounter reads(*f.sim, "/trades/open");
        reads.answer(200, body(both));
        reads.answer(200, body(both));
        reads.answer(200, body(listA)); // after the close, the back end still lists it
        reads.arm();
        QStringList changes;
        owner = new QObject(this);
        f.scope->watch(
            desktopOpenTradesProvider, owner, [&](const state::AsyncValue<QJsonArray>& v) {
                if (v.hasValue() && !v.isLoading) {
                    latest = v;
                    changes << (v.value() == both ? QStringLiteral("AB") : token(v.value()));
                }
            });
        QTRY_COMPARE(changes, QStringList{"AB"});
        // The next read leaves and is held before the close is confirmed.
        const qint64 held = f.sim->hold("/trades/open", {}, 1);
        f.clock->advance(desktop_streams::pollPeriod);
        QVERIFY(f.sim->waitUntilHeld(held));
        desktop_streams::positionsClosed({"101"});
        QCOMPARE(changes, (QStringList{"AB", "B"}));
        // No other read went out (the held one meets its answer only once let go).
        QCOMPARE(reads.seen(), 1);
        QCOMPARE(f.sim->release(held), 1);
        for (int i = 0; i < 20 && latest.value() != listA; ++i) {
            f.clock->advance(desktop_streams::pollPeriod);
            (void)QTest::qWaitFor([&] { return latest.value() == listA; }, 300);
        }
        QCOMPARE(changes, (QStringList{"AB", "B", "A"}));
        delete owner; // before `changes` goes
        owner = nullptr;
    }

    void anotherDesktopAccountRestartsTheStream() {
        QVERIFY(f.signIn());
        f.scope->notifier(desktopSelectedAccountProvider).set(f.accountId("STANDARD"));
        RequestCounter reads(*f.sim, "/trades/open");
        reads.arm();
        watchStream(0);
        QTRY_COMPARE(reads.seen(), 1);
        const qint64 raw = f.accountId("RAW");
        f.scope->notifier(desktopSelectedAccountProvider).set(raw);
        QTRY_COMPARE(reads.seen(), 2);
        QCOMPARE(f.sim->lastRequest("/trades/open")["query"].toObject()["accountId"].toString(),
                 QString::number(raw));
        QCOMPARE(f.clock->activeTimers(), 1);

        // Unwatched: the instance goes with its timer.
        delete owner;
        owner = nullptr;
        QTRY_VERIFY(!f.scope->contains(desktopOpenTradesProvider));
        QCOMPARE(f.clock->activeTimers(), 0);
    }

    // --- Alerts ------------------------------------------------------------------------------

    void alertsFromRecords_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<ChartAlert>("alert");

        QTest::newRow("complete") << "{'id':4,'symbol':'eurusd','target_price':1.2,"
                                     "'direction':'BELOW'}"
                                  << true << ChartAlert{4, "EURUSD", 1.2, "BELOW"};
        QTest::newRow("price as text, id as text")
            << "{'id':'5','symbol':'XAUUSD','target_price':'2350.5','direction':'ABOVE'}" << true
            << ChartAlert{5, "XAUUSD", 2350.5, "ABOVE"};
        QTest::newRow("price under 'price', no direction")
            << "{'id':6,'symbol':'GBPUSD','price':1.2345}" << true
            << ChartAlert{6, "GBPUSD", 1.2345, "ABOVE"};
        QTest::newRow("id that is no number")
            << "{'id':'x','symbol':'US30','target_price':1}" << true
            << ChartAlert{std::nullopt, "US30", 1, "ABOVE"};
        QTest::newRow("price 0 as text")
            << "{'id':7,'symbol':'EURUSD','target_price':'0'}" << false << ChartAlert{};
        QTest::newRow("negative price")
            << "{'id':8,'symbol':'EURUSD','target_price':-1}" << false << ChartAlert{};
        QTest::newRow("price not a number")
            << "{'id':9,'symbol':'EURUSD','target_price':'abc','price':1.1}" << false
            << ChartAlert{};
        QTest::newRow("no price at all") << "{'id':10,'symbol':'EURUSD'}" << false << ChartAlert{};
    }
    void alertsFromRecords() {
        QFETCH(QString, record);
        QFETCH(bool, kept);
        QFETCH(ChartAlert, alert);
        const QJsonObject r = parse(J(record)).toObject();
        const QList<ChartAlert> alerts =
            desktop_alerts::fromRecords(QJsonArray{r, QJsonObject{{"target_price", 3}}});
        QCOMPARE(alerts.size(), kept ? 2 : 1);
        if (kept)
            QVERIFY(alerts.first() == alert);
        QCOMPARE(alerts.last().price, 3.0); // the server's order
    }

    void alertsFollowTheSessionAndInvalidation() {
        QObject watcher;
        state::AsyncValue<QList<ChartAlert>> alerts;
        f.scope->watch(desktopAlertsProvider, &watcher,
                       [&](const state::AsyncValue<QList<ChartAlert>>& v) { alerts = v; });
        QTRY_VERIFY(!alerts.isLoading);
        QCOMPARE(alerts.value(), QList<ChartAlert>());
        QVERIFY(f.sim->lastRequest("/app/alerts").isEmpty());

        // Signing in reads them; the new user has none yet.
        QVERIFY(f.signIn());
        QTRY_VERIFY(!f.sim->lastRequest("/app/alerts").isEmpty());
        QCOMPARE(f.sim->lastRequest("/app/alerts")["query"].toObject()["userId"].toString(),
                 QString::number(f.userId()));
        auto& api = ApiService::instance();
        const auto created =
            testing::await(api.createAlert(f.userId(), "eurusd", 1.5, "BELOW")).value();
        QVERIFY(created.has_value());
        f.scope->invalidate(desktopAlertsProvider);
        QTRY_VERIFY(!alerts.isLoading && alerts.value().size() == 1);
        QVERIFY(alerts.value()[0] ==
                (ChartAlert{records::alert::id(*created), "EURUSD", 1.5, "BELOW"}));

        // No polling: a new alert shows after an invalidation.
        QVERIFY(testing::await(api.createAlert(f.userId(), "XAUUSD", 2000, "ABOVE")).value());
        f.clock->advance(60s);
        QTest::qWait(100);
        QCOMPARE(alerts.value().size(), 1);
        f.scope->invalidate(desktopAlertsProvider);
        QTRY_VERIFY(!alerts.isLoading && alerts.value().size() == 2);

        // Any change of the session reads again; signed out there is nothing to read.
        QVERIFY(testing::await(f.scope->notifier(authProvider).logout()));
        QTRY_VERIFY(!alerts.isLoading && alerts.value().isEmpty());

        // A failed read is an empty list, not an error.
        QVERIFY(f.signIn());
        QVERIFY(testing::await(api.createAlert(f.userId(), "US30", 39000, "ABOVE")).value());
        f.scope->invalidate(desktopAlertsProvider);
        QTRY_VERIFY(!alerts.isLoading && alerts.value().size() == 1);
        QVERIFY(f.sim->injectFault({{"path", "/app/alerts"}, {"status", 500}, {"count", 1}}) > 0);
        f.scope->invalidate(desktopAlertsProvider);
        QTRY_VERIFY(!alerts.isLoading);
        QCOMPARE(alerts.value(), QList<ChartAlert>());
        QVERIFY(!alerts.hasError());
    }
};

BRENVOX_TEST_MAIN(TestDesktopStreams)

} // namespace desktop_streams_suite

#include "tst_desktop_streams.moc"
