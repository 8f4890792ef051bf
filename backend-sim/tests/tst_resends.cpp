// Resends of security actions, judged by their Idempotency-Key before the token, code or
// password that the first copy spent; the bounds of the key store; and the request log,
// which keeps no secret.

#include "security.h"
#include "server.h"
#include "support/suite_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

using namespace sim;

namespace {

const QString kKey =
    QStringLiteral("5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e");

struct Answer {
    int status = 0; // 0: no answer
    QJsonObject body;
    std::string raw;

    QJsonValue data() const { return body.value("data"); }
};

enum class Action { logOutEverywhere, confirmAuthenticator, changePassword };

} // namespace

Q_DECLARE_METATYPE(Action)

class TestResends : public QObject {
    Q_OBJECT

    std::unique_ptr<SimServer> server_;
    std::thread thread_;

    Answer call(const std::string& method, const std::string& path, const QJsonObject& body = {},
                const QString& token = {}, const std::string& idempotencyKey = {}) {
        httplib::Client cli("127.0.0.1", server_->port());
        cli.set_read_timeout(30, 0);
        httplib::Headers headers{{"x-api-key", kKey.toStdString()}};
        if (!token.isEmpty())
            headers.emplace("Authorization", ("Bearer " + token).toStdString());
        if (!idempotencyKey.empty())
            headers.emplace("Idempotency-Key", idempotencyKey);
        const std::string payload =
            QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
        httplib::Result r = method == "GET" ? cli.Get(path, headers)
                                            : cli.Post(path, headers, payload, "application/json");
        Answer a;
        if (!r)
            return a;
        a.status = r->status;
        a.raw = r->body;
        a.body = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
        return a;
    }

    QJsonObject newUser() { return call("POST", "/control/users").data().toObject(); }

    QString signIn(const QJsonObject& user, const QString& password) {
        return call("POST", "/api/auth/login",
                    {{"email", user["email"].toString()}, {"password", password}})
            .body.value("token")
            .toString();
    }

    int heldBy(qint64 hold) {
        const QJsonArray faults = call("GET", "/control/faults").data()["faults"].toArray();
        for (const QJsonValue f : faults)
            if (f["id"].toInteger() == hold)
                return f["waiting"].toInt();
        return -1;
    }

    int mailsTo(const QString& email, const QString& kind) {
        int n = 0;
        for (const QJsonValue m : call("GET", "/control/outbox").data().toArray())
            n += m["to"].toString() == email && m["kind"].toString() == kind;
        return n;
    }

    // The current authenticator code of a key, by the server's clock.
    QString codeFor(const QString& secret) {
        const qint64 now = call("GET", "/control/time").data()["now"].toInteger();
        return totpCode(base32Decode(secret).value_or(QByteArray()),
                        now / SecurityDesk::totpStepMs);
    }

private slots:
    void initTestCase() {
        ServerConfig config;
        config.seed = 5;
        config.apiKey = kKey;
        config.control = true;
        server_ = std::make_unique<SimServer>(config);
        QVERIFY(server_->bind(0) > 0);
        thread_ = std::thread([this] { server_->listen(); });
        QTRY_COMPARE_WITH_TIMEOUT(call("GET", "/control/time").status, 200, 10000);
        call("POST", "/control/freeze", {{"frozen", true}});
    }

    void cleanupTestCase() {
        server_->stop();
        thread_.join();
    }

    void init() { call("POST", "/control/faults/clear"); }

    void resendAfterTheActionGetsTheFirstAnswer_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("concurrent");
        QTest::newRow("log out everywhere") << Action::logOutEverywhere << false;
        QTest::newRow("log out everywhere, resent while acting")
            << Action::logOutEverywhere << true;
        QTest::newRow("confirm the authenticator") << Action::confirmAuthenticator << false;
        QTest::newRow("confirm the authenticator, resent while acting")
            << Action::confirmAuthenticator << true;
        QTest::newRow("change the password") << Action::changePassword << false;
        QTest::newRow("change the password, resent while acting") << Action::changePassword << true;
    }

    // The first copy spends what the resend presents again: its token (revoked by logging out
    // everywhere), its code (good once) or its old password (changed). The resend still gets
    // the first answer, and the action is done once.
    void resendAfterTheActionGetsTheFirstAnswer() {
        QFETCH(Action, action);
        QFETCH(bool, concurrent);
        const QJsonObject user = newUser();
        const QString token = user["token"].toString();
        const QString password = user["password"].toString();
        const QString otherDevice = signIn(user, password);
        QVERIFY(!otherDevice.isEmpty());

        std::string path;
        QJsonObject body;
        switch (action) {
        case Action::logOutEverywhere:
            path = "/api/auth/logout-all";
            break;
        case Action::confirmAuthenticator: {
            const QString secret =
                call("POST", "/api/auth/2fa/generate", {}, token).body["secret"].toString();
            QVERIFY(!secret.isEmpty());
            path = "/api/auth/2fa/verify";
            body = {{"secret", secret}, {"token", codeFor(secret)}};
            break;
        }
        case Action::changePassword:
            path = "/api/auth/change-password";
            body = {{"oldPassword", password}, {"newPassword", "changed-once-1"}};
            break;
        }
        const std::string key =
            "resend-" + std::to_string(int(action)) + "-" + std::to_string(int(concurrent));

        Answer first, resend;
        if (concurrent) {
            const qint64 hold =
                call("POST", "/control/hold",
                     {{"path", QString::fromStdString(path)}, {"acting", true}, {"count", 1}})
                    .data()["id"]
                    .toInteger();
            std::jthread firstCopy, secondCopy;
            // Lets both go on even when a check below fails, before they are joined.
            const auto release = qScopeGuard([&] {
                call("POST", "/control/release", {{"id", hold}});
            });
            firstCopy = std::jthread([&] { first = call("POST", path, body, token, key); });
            QTRY_COMPARE_WITH_TIMEOUT(heldBy(hold), 1, 10000);
            secondCopy = std::jthread([&] { resend = call("POST", path, body, token, key); });
            QTRY_COMPARE_WITH_TIMEOUT(server_->idempotency().waiting(), 1, 10000);
        } else {
            first = call("POST", path, body, token, key);
            resend = call("POST", path, body, token, key);
        }
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body["status"].toString(), QString("ok"));
        QCOMPARE(resend.status, first.status);
        QCOMPARE(resend.raw, first.raw);

        switch (action) {
        case Action::logOutEverywhere: {
            QCOMPARE(first.data()["revoked"].toInt(), 2);
            // Without the key, the spent token is refused; a session opened since survives
            // another resend.
            QCOMPARE(call("POST", path, {}, token).status, 401);
            const QString fresh = signIn(user, password);
            QCOMPARE(call("POST", path, {}, token, key).raw, first.raw);
            QCOMPARE(call("GET", "/api/auth/me", {}, fresh).status, 200);
            break;
        }
        case Action::confirmAuthenticator:
            // Without the key, the same request is refused: the code was used.
            QCOMPARE(call("POST", path, body, token).status, 400);
            break;
        case Action::changePassword:
            QCOMPARE(mailsTo(user["email"].toString(), "password-changed"), 1);
            QVERIFY(signIn(user, password).isEmpty());
            QVERIFY(!signIn(user, "changed-once-1").isEmpty());
            QCOMPARE(call("POST", path, body, token).status, 400); // the old password is gone
            QCOMPARE(call("GET", "/api/auth/me", {}, otherDevice).status, 401);
            break;
        }
    }

    // A key belongs to the credential that sent it: another user's request with the same key
    // acts for that user, and a revoked token gets only the answers it was owed.
    void keysAreScopedByTheCredential() {
        const std::string key = "scoped-logout";
        const QJsonObject alice = newUser();
        const QJsonObject bob = newUser();
        const QString aliceToken = alice["token"].toString();
        const Answer aliceOut = call("POST", "/api/auth/logout-all", {}, aliceToken, key);
        QCOMPARE(aliceOut.status, 200);

        const Answer bobOut =
            call("POST", "/api/auth/logout-all", {}, bob["token"].toString(), key);
        QCOMPARE(bobOut.status, 200);
        QCOMPARE(call("GET", "/api/auth/me", {}, bob["token"].toString()).status, 401);
        // A token nobody holds, or Alice's spent one with another key, opens nothing.
        QCOMPARE(call("POST", "/api/auth/logout-all", {}, QString(64, 'f'), key).status, 401);
        QCOMPARE(call("POST", "/api/auth/logout-all", {}, aliceToken, "another-key").status, 401);
        // The spent token's own key on another request is still refused as a different one.
        QCOMPARE(call("POST", "/api/auth/2fa/generate", {}, aliceToken, key).status, 422);
    }

    // Sign-in and the other requests without a session are not remembered: anyone could fill
    // the store with them. Each acts afresh.
    void keysWithoutASessionAreNotRemembered() {
        const QJsonObject user = newUser();
        const QJsonObject credentials{{"email", user["email"]}, {"password", user["password"]}};
        const qsizetype before = server_->idempotency().size();
        const Answer first = call("POST", "/api/auth/login", credentials, {}, "sign-in-key");
        const Answer second = call("POST", "/api/auth/login", credentials, {}, "sign-in-key");
        QCOMPARE(first.status, 200);
        QCOMPARE(second.status, 200);
        QVERIFY(first.body["token"].toString() != second.body["token"].toString());
        QCOMPARE(server_->idempotency().size(), before);
        // Still checked.
        QCOMPARE(call("POST", "/api/auth/login", credentials, {}, std::string(256, 'k')).status,
                 400);
    }

    // The store forgets its oldest answers first once it holds its most.
    void rememberedAnswersAreBounded() {
        IdempotencyStore store;
        httplib::Request req;
        req.method = "POST";
        req.path = "/api/app/alerts";
        const QByteArray scope = IdempotencyStore::scopeOf(QStringLiteral("token"));
        int acted = 0;
        const auto send = [&](qsizetype i) {
            auto copy = req;
            copy.headers.emplace("Idempotency-Key", "key-" + std::to_string(i));
            store.run(copy, scope, 0, [&] {
                ++acted;
                return Reply::ok(QString(100, 'x'));
            });
        };
        for (qsizetype i = 0; i < IdempotencyStore::maxEntries + 5; ++i)
            send(i);
        QCOMPARE(store.size(), IdempotencyStore::maxEntries);
        QVERIFY(store.bytes() <= IdempotencyStore::maxBytes);
        acted = 0;
        send(IdempotencyStore::maxEntries + 4); // the newest is remembered
        QCOMPARE(acted, 0);
        send(0); // the oldest was forgotten
        QCOMPARE(acted, 1);

        // Large answers are held to the byte bound.
        IdempotencyStore large;
        for (int i = 0; i < 40; ++i) {
            auto copy = req;
            copy.headers.emplace("Idempotency-Key", "large-" + std::to_string(i));
            large.run(copy, scope, 0, [] { return Reply::ok(QString(1024 * 1024, 'x')); });
        }
        QVERIFY(large.bytes() <= IdempotencyStore::maxBytes);
        QVERIFY(large.size() < 40);
    }

    // Secrets in the request log read "[redacted]", at any depth of the body and in the
    // credentials' headers; everything else stays as sent.
    void requestLogKeepsNoSecret() {
        const QJsonObject user = newUser();
        const QString token = user["token"].toString();
        const QString password = user["password"].toString();
        const QString secret =
            call("POST", "/api/auth/2fa/generate", {}, token).body["secret"].toString();
        const QString code = codeFor(secret);
        QCOMPARE(call("POST", "/api/auth/2fa/verify", {{"secret", secret}, {"token", code}}, token)
                     .status,
                 200);
        QCOMPARE(call("POST", "/api/auth/change-password",
                      {{"oldPassword", password}, {"newPassword", "new-secret-pass"}}, token)
                     .status,
                 200);
        QCOMPARE(call("POST", "/api/auth/login",
                      {{"email", user["email"]}, {"password", "new-secret-pass"}})
                     .status,
                 200);
        // A body the server does not know, with secrets nested in it.
        call("POST", "/api/app/alerts",
             {{"symbol", "EURUSD"},
              {"nested", QJsonObject{{"TwoFactorCode", code},
                                     {"list", QJsonArray{QJsonObject{{"apiToken", token}}}}}}},
             token);

        QStringList everything;
        for (const char* path :
             {"/auth/2fa/verify", "/auth/change-password", "/auth/login", "/app/alerts"}) {
            const auto rec = server_->requestLog().last(QString::fromLatin1(path));
            QVERIFY2(rec, path);
            const QJsonObject headers = rec->value("headers").toObject();
            QCOMPARE(headers.value("x-api-key").toString(), QString("[redacted]"));
            if (QLatin1String(path) != QLatin1String("/auth/login"))
                QCOMPARE(headers.value("authorization").toString(), QString("[redacted]"));
            everything << QString::fromUtf8(QJsonDocument(*rec).toJson())
                       << QString::fromLatin1(QByteArray::fromBase64(
                              rec->value("bodyBase64").toString().toLatin1()));
        }
        const QString all = everything.join('\n');
        for (const QString& s :
             {password, QStringLiteral("new-secret-pass"), secret, code, token, kKey})
            QVERIFY2(!all.contains(s), qPrintable(s));
        const auto alerts = server_->requestLog().last("/app/alerts");
        QCOMPARE(alerts->value("body").toString(),
                 QString(R"({"nested":{"TwoFactorCode":"[redacted]","list":[{"apiToken":)"
                         R"("[redacted]"}]},"symbol":"EURUSD"})"));
        // Everything but a secret stays byte for byte as sent: order, spacing, other values.
        httplib::Request raw;
        raw.method = "POST";
        raw.path = "/api/app/raw-log";
        raw.set_header("Content-Type", "application/json");
        raw.body = "{\"b\": 1, \"password\" : \"p \\\"w\\\"\", \"a\":[{\"code\":123},{\"x\":"
                   "\"code\"}], \"Token\":{\"deep\":[1,{\"k\":\"}\"}]}, \"z\":null}";
        server_->requestLog().record(raw, 0);
        QCOMPARE(
            server_->requestLog().last("/app/raw-log")->value("body").toString(),
            QString("{\"b\": 1, \"password\" : \"[redacted]\", \"a\":[{\"code\":"
                    "\"[redacted]\"},{\"x\":\"code\"}], \"Token\":\"[redacted]\", \"z\":null}"));

        const auto login = server_->requestLog().last("/auth/login");
        QCOMPARE(QJsonDocument::fromJson(login->value("body").toString().toUtf8())
                     .object()
                     .value("email")
                     .toString(),
                 user["email"].toString());
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestResends)
#include "tst_resends.moc"
