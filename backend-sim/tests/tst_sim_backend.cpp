// The suites' helper that runs backend-sim as a process: start-up and the control calls.

#include "support/sim_backend.h"
#include "support/suite_registry.h"

#include <QNetworkReply>
#include <QTest>

class TestSimBackend : public QObject {
    Q_OBJECT

private slots:
    void drivesTheProcess() {
        testing::SimBackend sim(7);
        QVERIFY(sim.isRunning());
        QVERIFY(sim.port() > 0);
        QCOMPARE(sim.baseUrl(), QStringLiteral("http://127.0.0.1:%1/api").arg(sim.port()));
        QCOMPARE(sim.apiKey(), QString::fromLatin1(testing::SimBackend::testApiKey));
        QCOMPARE(sim.demoEmail(), QString("demo@brenvox.test"));

        const QString token = sim.signIn(sim.demoEmail(), sim.demoPassword());
        QCOMPARE(token.size(), 64);
        QVERIFY(sim.signIn(sim.demoEmail(), "wrong").isEmpty());

        sim.freeze();
        QCOMPARE(sim.setPrice("EURUSD", 1.23456).value("bid").toDouble(), 1.23456);
        QVERIFY(sim.advance(60).value("now").toInteger() > 0);

        const QJsonObject user = sim.createUser();
        QVERIFY(!user.value("token").toString().isEmpty());
        QCOMPARE(user.value("accounts").toArray().size(), 4);
        QCOMPARE(
            sim.signIn(user.value("email").toString(), user.value("password").toString()).size(),
            64);

        const QJsonObject pending = sim.createUser({{"verified", false}});
        QVERIFY(!pending.contains("token"));
        const QJsonArray mails = sim.outbox();
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails[0].toObject().value("to").toString(), pending.value("email").toString());

        // A request as the terminal sends it, then what the server saw.
        QVERIFY(sim.injectFault({{"path", "/feed/bulk"}, {"status", 503}, {"count", 1}}) > 0);
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(sim.baseUrl() + "/feed/bulk"));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        req.setRawHeader("x-api-key", sim.apiKey().toLatin1());
        req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply* reply = nam.post(req, QByteArray(R"({"symbols":["EURUSD"]})"));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        reply->deleteLater();
        const QJsonObject seen = sim.lastRequest("/feed/bulk");
        QCOMPARE(seen.value("method").toString(), QString("POST"));
        QCOMPARE(seen.value("body").toString(), QString(R"({"symbols":["EURUSD"]})"));
        QCOMPARE(seen.value("headers").toObject().value("authorization").toString(),
                 QString("[redacted]"));
        QCOMPARE(sim.lastRequest("/api/feed/bulk"), seen);
        sim.clearFaults();
        QVERIFY(sim.lastRequest("/nothing/here").isEmpty());
    }

    // A hold keeps answers back until the test lets them go; faults behind it still apply.
    void holdKeepsAnswersBackUntilReleased() {
        testing::SimBackend sim(7);
        QVERIFY(sim.isRunning());
        const QString token = sim.signIn(sim.demoEmail(), sim.demoPassword());
        QNetworkAccessManager nam;
        const auto send = [&] {
            QNetworkRequest req(QUrl(sim.baseUrl() + "/feed/bulk"));
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            req.setRawHeader("x-api-key", sim.apiKey().toLatin1());
            req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
            QNetworkReply* reply = nam.post(req, QByteArray(R"({"symbols":["EURUSD"]})"));
            reply->setParent(this);
            return reply;
        };
        const auto status = [](QNetworkReply* r) {
            return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };

        const qint64 hold = sim.hold("/feed/bulk", "POST");
        QVERIFY(hold > 0);
        QVERIFY(sim.injectFault({{"path", "/feed/bulk"}, {"status", 503}, {"count", 1}}) > 0);
        QNetworkReply* first = send();
        QNetworkReply* second = send();
        QVERIFY(sim.waitUntilHeld(hold, 2));
        QVERIFY(!first->isFinished() && !second->isFinished());
        QCOMPARE(sim.lastRequest("/feed/bulk").value("method").toString(), QString("POST"));
        QCOMPARE(sim.release(hold), 2);
        QTRY_VERIFY_WITH_TIMEOUT(first->isFinished() && second->isFinished(), 10000);
        QCOMPARE(QList<int>({status(first), status(second)}).count(503), 1);
        QCOMPARE(QList<int>({status(first), status(second)}).count(200), 1);
        QCOMPARE(sim.release(hold), -1);

        // A hold of one request lets the next pass; release without an id frees every hold.
        const qint64 once = sim.hold("/feed/bulk", {}, 1);
        QNetworkReply* held = send();
        QVERIFY(sim.waitUntilHeld(once));
        QNetworkReply* passing = send();
        QTRY_VERIFY_WITH_TIMEOUT(passing->isFinished(), 10000);
        QCOMPARE(status(passing), 200);
        QVERIFY(!held->isFinished());
        QCOMPARE(sim.release(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(held->isFinished(), 10000);
        QCOMPARE(status(held), 200);
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestSimBackend)
#include "tst_sim_backend.moc"
