// The pollers' reads of the same list that overlap in time go out once: the callers share the
// request and its decoded reply, failures included, while a read after a write, of another
// account or of another session, and every read the pollers do not share, goes out on its own.
// Each case holds the request at the stand-in, so the reads overlap however slow the machine is,
// and counts what went out on the terminal's side.

#include "services/api_service.h"
#include "support/answer_counter.h"
#include "support/api_helpers.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace shared_reads_suite {

using testing::api;

namespace {

const QJsonArray cannedPositions{
    QJsonObject{{"id", 7001}, {"symbol", "EURUSD"}, {"side", "BUY"}, {"volume_lots", 0.1}},
    QJsonObject{{"id", 7002}, {"symbol", "XAUUSD"}, {"side", "SELL"}, {"volume_lots", 0.2}}};

// What a strict read came to: its list, or the message it raised.
struct Outcome {
    std::optional<QJsonArray> list;
    QString error;
    bool done = false;
};

QCoro::Task<> readInto(QCoro::Task<QJsonArray> read, Outcome& out) {
    try {
        QJsonArray list = co_await std::move(read);
        out.list = std::move(list);
    } catch (const ApiException& e) {
        out.error = e.message();
    }
    out.done = true;
}

} // namespace

class TestSharedReads : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    QString token;
    QString otherToken;
    qint64 accountId = 0;
    qint64 otherAccountId = 0;

    // Holds every request on the path until release(); returns the hold.
    qint64 holdReads(const QString& path) {
        const qint64 hold = sim->hold(path, "GET");
        [&] { QVERIFY(hold > 0); }();
        return hold;
    }

    // The held requests answer with this list.
    void answerWith(const QString& path, const QJsonArray& list) {
        const QByteArray body =
            QJsonDocument(QJsonObject{{"status", "ok"}, {"data", list}}).toJson();
        QVERIFY(sim->injectFault({{"path", path},
                                  {"method", "GET"},
                                  {"status", 200},
                                  {"count", 10},
                                  {"body", QString::fromUtf8(body)}}) > 0);
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        sim = testing::startBackend(23);
        QVERIFY(sim->isRunning());
        const QJsonObject user = sim->createUser();
        token = user.value("token").toString();
        for (const QJsonValue& a : user.value("accounts").toArray()) {
            if (a.toObject().value("type").toString() == "wallet")
                continue;
            (accountId == 0 ? accountId : otherAccountId) = a.toObject().value("id").toInteger();
            if (otherAccountId != 0)
                break;
        }
        otherToken = sim->createUser().value("token").toString();
        QVERIFY(!token.isEmpty() && !otherToken.isEmpty() && accountId > 0 && otherAccountId > 0);
    }

    void init() {
        testing::useBackend(*sim);
        sim->clearFaults();
        api().setToken(token);
    }

    void cleanup() { sim->release(); }

    void cleanupTestCase() {
        api().clearToken();
        testing::stopBackend(sim);
    }

    // Three shared reads while the first is on its way: one request, the same list for all. A
    // read asked for once it has ended goes out afresh.
    void overlappingReadsShareOneRequestAndItsAnswer_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("positions") << "/trades/open";
        QTest::newRow("pending orders") << "/trades/pending";
    }
    void overlappingReadsShareOneRequestAndItsAnswer() {
        QFETCH(QString, path);
        const auto read = [&] {
            return path == "/trades/open" ? api().getOpenTradesShared(accountId)
                                          : api().getPendingOrdersShared(accountId);
        };
        testing::AnswerCounter answers(path);
        const qint64 hold = holdReads(path);
        answerWith(path, cannedPositions);
        Outcome first;
        Outcome second;
        Outcome third;
        auto firstRun = readInto(read(), first);
        QVERIFY(sim->waitUntilHeld(hold));
        auto secondRun = readInto(read(), second);
        auto thirdRun = readInto(read(), third);
        QCOMPARE(sim->release(hold), 1);

        QTRY_VERIFY(first.done && second.done && third.done);
        for (const Outcome* outcome : {&first, &second, &third})
            QCOMPARE(outcome->list, std::optional<QJsonArray>(cannedPositions));
        QCOMPARE(answers.count(), 1);

        QCOMPARE(testing::await(read()), std::optional<QJsonArray>(cannedPositions));
        QCOMPARE(answers.count(), 2);
    }

    // Every other read of the same list keeps a request of its own, also while a shared one is on
    // its way: a reader checking after a lost order must see what the back end holds now.
    void aReadNotSharedIsNeverJoined() {
        testing::AnswerCounter answers("/trades/open");
        const qint64 hold = holdReads("/trades/open");
        answerWith("/trades/open", cannedPositions);
        Outcome shared;
        Outcome strict;
        auto sharedRun = readInto(api().getOpenTradesShared(accountId), shared);
        QVERIFY(sim->waitUntilHeld(hold));
        auto strictRun = readInto(api().getOpenTradesStrict(accountId), strict);
        auto lenient = api().getOpenTrades(accountId);
        QVERIFY(sim->waitUntilHeld(hold, 3));
        QCOMPARE(sim->release(hold), 3);

        QTRY_VERIFY(shared.done && strict.done);
        QCOMPARE(shared.list, std::optional<QJsonArray>(cannedPositions));
        QCOMPARE(strict.list, std::optional<QJsonArray>(cannedPositions));
        QCOMPARE(testing::await(std::move(lenient)), std::optional<QJsonArray>(cannedPositions));
        QCOMPARE(answers.count(), 3);
    }

    // A failure of the shared request is every caller's failure, each under its own rule.
    void aFailureReachesEveryCaller_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("expected");
        QTest::newRow("server error") << QJsonObject{{"status", 503}, {"kind", "statusError"}}
                                      << "Request failed with status 503 (Service Unavailable)";
        QTest::newRow("not a list")
            << QJsonObject{{"status", 200}, {"body", R"({"status":"ok","data":{"id":1}})"}}
            << "getOpenTradesStrict: the answer's data is not a list of records";
    }
    void aFailureReachesEveryCaller() {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, expected);
        testing::AnswerCounter answers("/trades/open");
        const qint64 hold = holdReads("/trades/open");
        fault.insert("path", "/trades/open");
        fault.insert("count", 10);
        QVERIFY(sim->injectFault(fault) > 0);
        Outcome first;
        Outcome second;
        auto firstRun = readInto(api().getOpenTradesShared(accountId), first);
        QVERIFY(sim->waitUntilHeld(hold));
        auto secondRun = readInto(api().getOpenTradesShared(accountId), second);
        QCOMPARE(sim->release(hold), 1);

        QTRY_VERIFY(first.done && second.done);
        QCOMPARE(first.error, expected);
        QCOMPARE(second.error, expected);
        QCOMPARE(answers.count(), 1);
    }

    // What changes between two shared reads makes the second a request of its own: a write that
    // went out meanwhile (its effect may not be in the first answer), another account, another
    // session.
    void aReadAfterAWriteOrOfAnotherAccountOrSessionGoesOutAgain_data() {
        QTest::addColumn<QString>("between");
        QTest::newRow("a write ended") << "action";
        QTest::newRow("a write still on its way") << "action in flight";
        QTest::newRow("another account") << "account";
        QTest::newRow("another session") << "session";
    }
    void aReadAfterAWriteOrOfAnotherAccountOrSessionGoesOutAgain() {
        QFETCH(QString, between);
        testing::AnswerCounter answers("/trades/open");
        const qint64 hold = holdReads("/trades/open");
        Outcome first;
        Outcome second;
        auto firstRun = readInto(api().getOpenTradesShared(accountId), first);
        QVERIFY(sim->waitUntilHeld(hold));

        qint64 secondAccount = accountId;
        std::optional<QCoro::Task<>> action;
        qint64 actionHold = 0;
        if (between == "action") {
            QVERIFY(testing::errorOf(api().cancelOrder("999999")) != "<no error>");
        } else if (between == "action in flight") {
            actionHold = sim->hold("/trades/cancel");
            action.emplace(api().cancelOrder("999999"));
            QVERIFY(sim->waitUntilHeld(actionHold));
        } else if (between == "account") {
            secondAccount = otherAccountId;
        } else {
            api().setToken(otherToken);
        }
        auto secondRun = readInto(api().getOpenTradesShared(secondAccount), second);
        QVERIFY(sim->waitUntilHeld(hold, 2));
        QCOMPARE(sim->release(hold), 2);
        if (actionHold != 0)
            QCOMPARE(sim->release(actionHold), 1);

        QTRY_VERIFY(first.done && second.done);
        QVERIFY(first.list.has_value());
        QCOMPARE(answers.count(), 2);
        if (between == "session")
            QCOMPARE(second.error, QString("Request failed with status 403 (Forbidden)"));
        else
            QVERIFY(second.list.has_value());
        if (action) {
            try {
                (void)testing::await(std::move(*action));
            } catch (const ApiException&) {
            }
        }
    }
};

BRENVOX_TEST_MAIN(TestSharedReads)

} // namespace shared_reads_suite

#include "tst_shared_reads.moc"
