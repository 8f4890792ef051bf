// How an action's attempt ends: done, refused, not sent or unknown; its copies on pauses of their
// own within the window after the press; the bounds that end attempts with their word.

#include "services/action_keys.h"
#include "services/api_service.h"
#include "support/resend_pauses.h"
#include "support/suite_registry.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <deque>

namespace action_keys_suite {

using namespace std::chrono_literals;

namespace {

ApiReply done() {
    ReplyBody body;
    body.kind = ReplyBody::Kind::json;
    body.json = QJsonObject{{"status", "ok"}, {"data", QJsonObject{{"open_price", 1.10549}}}};
    return ApiReply::delivered(200, body);
}
ApiReply refused() {
    ReplyBody body;
    body.kind = ReplyBody::Kind::json;
    body.json = QJsonObject{{"status", "error"}, {"error", "Market closed"}};
    return ApiReply::httpError(400, body, "Request failed with status 400");
}
ApiReply lost() {
    return ApiReply::noReply("Connection closed");
}
ApiReply serverError() {
    return ApiReply::httpError(502, {}, "Request failed with status 502");
}
ApiReply notSent() {
    return ApiReply::notSentReply("Connection refused");
}

QCoro::Task<ApiReply> answerLater(ApiReply reply) {
    co_await QCoro::sleepFor(1ms);
    co_return reply;
}

// The copies an attempt sends: when each went, and what each is answered, in turn (the last
// answer again once the script runs out).
struct Copies {
    std::deque<ApiReply> script;
    QList<qint64> sentAt;
    QElapsedTimer clock;

    ActionKeys::Resend resend() {
        return [this]() -> std::optional<QCoro::Task<ApiReply>> {
            sentAt.append(clock.elapsed());
            ApiReply reply = script.front();
            if (script.size() > 1)
                script.pop_front();
            return answerLater(reply);
        };
    }
};

struct Ends {
    QList<QByteArray> keys;
    QList<ActionKeys::Settled> hows;
    QObject listening;
    Ends() {
        QObject::connect(&ActionKeys::instance(), &ActionKeys::settled, &listening,
                         [this](const QByteArray& key, ActionKeys::Settled how, const QString&) {
                             keys.append(key);
                             hows.append(how);
                         });
    }
};

} // namespace

class TestActionKeys : public QObject {
    Q_OBJECT

    ActionKeys& keys() { return ActionKeys::instance(); }

private slots:
    void cleanup() { keys().clear(); }

    // The first answer decides at once unless it leaves the outcome unknown; nothing of an
    // attempt whose request never left is sent later.
    void theFirstAnswerEnds_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("how");
        QTest::newRow("done") << 0 << int(ActionKeys::Settled::done);
        QTest::newRow("refused") << 1 << int(ActionKeys::Settled::refused);
        QTest::newRow("not sent") << 2 << int(ActionKeys::Settled::notSent);
    }
    void theFirstAnswerEnds() {
        QFETCH(int, answer);
        QFETCH(int, how);
        const testing::ResendPauses pauses(20ms, 40ms, 400ms);
        const ApiReply replies[] = {done(), refused(), notSent()};
        Copies copies;
        copies.clock.start();
        copies.script = {done()};
        Ends ends;
        const auto attempt = keys().begin("content");
        keys().answered(attempt.key, replies[answer], copies.resend());
        QCOMPARE(ends.hows, QList<ActionKeys::Settled>{ActionKeys::Settled(how)});
        QVERIFY(!keys().isOpen(attempt.key));
        QTest::qWait(100);
        QVERIFY(copies.sentAt.isEmpty());
        // The same content made again is a new action.
        QVERIFY(keys().begin("content").key != attempt.key);
    }

    // An unknown outcome is asked again on its own pauses, never closer than the first pause,
    // never later than the window after the press, and then ends unknown; answers of the back end
    // to other requests bring no copy forward, but have what it touched read again.
    void copiesKeepTheirPausesAndStopAtTheWindow() {
        const testing::ResendPauses pauses(150ms, 150ms, 1000ms);
        Copies copies;
        copies.script = {lost(), notSent(), serverError()};
        Ends ends;
        QSignalSpy reRead(&keys(), &ActionKeys::reReadNeeded);
        copies.clock.start();
        const auto attempt = keys().begin("order");
        keys().answered(attempt.key, lost(), copies.resend());
        for (int i = 0; i < 20; ++i)
            keys().backEndAnswered();
        QTRY_VERIFY_WITH_TIMEOUT(!keys().isOpen(attempt.key), 5000);
        QCOMPARE(ends.hows, QList<ActionKeys::Settled>{ActionKeys::Settled::unknown});
        QVERIFY2(copies.sentAt.size() >= 3, qPrintable(QString::number(copies.sentAt.size())));
        qint64 previous = 0;
        for (const qint64 at : copies.sentAt) {
            QVERIFY2(at - previous >= 140,
                     qPrintable(QString("%1 after %2").arg(at).arg(previous)));
            previous = at;
        }
        QVERIFY2(copies.sentAt.last() <= 1000, qPrintable(QString::number(previous)));
        const int sent = copies.sentAt.size();
        QTest::qWait(400);
        QCOMPARE(copies.sentAt.size(), sent);
        // No read asked for until the back end answers again.
        QCOMPARE(reRead.size(), 0);
        keys().backEndAnswered();
        keys().backEndAnswered();
        QCOMPARE(reRead.size(), 1);
    }

    // A copy within the window learns that the first was carried out.
    void aCopyLearnsDone() {
        const testing::ResendPauses pauses(30ms, 30ms, 1000ms);
        Copies copies;
        copies.clock.start();
        copies.script = {done()};
        Ends ends;
        const auto attempt = keys().begin("order");
        keys().answered(attempt.key, lost(), copies.resend());
        QVERIFY(keys().isOpen(attempt.key));
        QCOMPARE(keys().begin("order").key, attempt.key); // a retry while open
        keys().answered(attempt.key, lost(), {});
        QTRY_COMPARE(ends.hows, QList<ActionKeys::Settled>{ActionKeys::Settled::done});
        QCOMPARE(copies.sentAt.size(), 1);
        QVERIFY(keys().doneAnswer(attempt.key).has_value());
    }

    // No attempt ends without its word: the bound on open attempts, the bound on answers that
    // say nothing, and a session's end each end attempts as unknown.
    void boundsEndAttemptsWithTheirWord() {
        const testing::ResendPauses pauses(5ms, 5ms, 60s);
        Ends ends;
        QByteArray oldest;
        for (std::size_t i = 0; i <= ActionKeys::maxKept; ++i) {
            const auto attempt = keys().begin(QString("order %1").arg(i));
            if (i == 0)
                oldest = attempt.key;
        }
        QCOMPARE(ends.keys, QList<QByteArray>{oldest});
        QCOMPARE(ends.hows.last(), ActionKeys::Settled::unknown);
        keys().clear();
        ends.keys.clear();
        ends.hows.clear();

        Copies copies;
        copies.clock.start();
        copies.script = {serverError()};
        const auto unclear = keys().begin("unclear");
        keys().answered(unclear.key, serverError(), copies.resend());
        QTRY_VERIFY_WITH_TIMEOUT(!keys().isOpen(unclear.key), 5000);
        QCOMPARE(copies.sentAt.size(), ActionKeys::maxUnclearAnswers);
        QCOMPARE(ends.hows.last(), ActionKeys::Settled::unknown);

        // Another session's credential ends what the last one left open.
        Copies later;
        later.clock.start();
        later.script = {done()};
        ApiService::instance().setToken(QString("first"));
        const auto open = keys().begin("open");
        keys().answered(open.key, lost(), later.resend());
        ApiService::instance().setToken(QString("first"));
        QVERIFY(keys().isOpen(open.key));
        ApiService::instance().clearToken();
        QVERIFY(!keys().isOpen(open.key));
        QCOMPARE(ends.hows.last(), ActionKeys::Settled::unknown);
        QTest::qWait(50);
        QVERIFY(later.sentAt.isEmpty());
    }

    // The page's words replace the request's, field by field.
    void aPageNamesItsAction() {
        ActionLabel fromRequest;
        fromRequest.what = "Close trade #12";
        fromRequest.check = "positions";
        const auto attempt = keys().begin("close", fromRequest);
        ActionLabel named;
        named.what = "Close trade #12 (BUY EURUSD 0.01 lot)";
        named.account = "STANDARD #1003";
        QSignalSpy described(&keys(), &ActionKeys::described);
        keys().describe(attempt.key, named);
        keys().describe(attempt.key, named);
        QCOMPARE(described.size(), 1);
        const ActionLabel label = *keys().labelOf(attempt.key);
        QCOMPARE(label.what, named.what);
        QCOMPARE(label.account, named.account);
        QCOMPARE(label.check, QString("positions"));
    }
};

BRENVOX_TEST_MAIN(TestActionKeys)

} // namespace action_keys_suite

#include "tst_action_keys.moc"
