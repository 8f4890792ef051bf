// The HTTP side over loopback: keys, tokens, who may see what, the session endpoints, and
// the control API's faults and request log that the terminal's suites rely on.

#include "server.h"
#include "support/suite_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace sim;

namespace {

// initTestCase() configures the server with this key and call() sends it by default. It must not
// start with "c", because keyAndTokenAreChecked makes its wrong key by putting that letter in
// first place.
const QString kKey =
    QStringLiteral("ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12");

// What call() and rawPost() return. `body` stays empty when the answer is not a JSON object, so
// tests about broken payloads look at `raw`; rawPost() leaves `contentType` unset.
struct Answer {
    int status = 0; // 0: no answer
    QJsonObject body;
    std::string raw;
    std::string contentType;

    // Undefined when the answer has no "data" member. The toArray(), toObject() and toInteger()
    // calls made on it then yield an empty value or 0, so a failed request shows up as a failed
    // comparison in the test.
    QJsonValue data() const { return body.value("data"); }
};

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one server: its clock,
// users, idempotency keys and the demo user's account 5002 carry over from test to test. Tests
// therefore compare with a count or balance taken at their own start, or work on a user made for
// the occasion.
class TestApi : public QObject {
    Q_OBJECT

    std::unique_ptr<SimServer> server_;
    // Runs the server's listen(). It has to be joined before the object goes away, since
    // destroying a std::thread that is still joinable ends the process.
    std::thread thread_;
    // Replaced by init() before each test. Code that moves the clock past a session's life has to
    // fetch a new one before it goes on.
    QString demoToken_;

    // Sends one request on a connection of its own, so the concurrent tests can call it from
    // several threads at once. A null `token` or `key` leaves that header out. `body` goes out
    // with PATCH and POST; with GET and DELETE it is dropped, so their parameters belong in the
    // path.
    Answer call(const std::string& method, const std::string& path, const QJsonObject& body = {},
                const QString& token = {}, const QString& key = kKey,
                const httplib::Headers& extra = {}) {
        httplib::Client cli("127.0.0.1", server_->port());
        // A held request answers only once the test lets it go, which a loaded machine may
        // take a while to get to.
        cli.set_read_timeout(30, 0);
        httplib::Headers headers = extra;
        if (!key.isEmpty())
            headers.emplace("x-api-key", key.toStdString());
        if (!token.isEmpty())
            headers.emplace("Authorization", ("Bearer " + token).toStdString());
        const std::string payload =
            QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
        // A method name other than GET, DELETE or PATCH is sent as a POST.
        httplib::Result r = method == "GET"      ? cli.Get(path, headers)
                            : method == "DELETE" ? cli.Delete(path, headers)
                            : method == "PATCH"
                                ? cli.Patch(path, headers, payload, "application/json")
                                : cli.Post(path, headers, payload, "application/json");
        Answer a;
        // A dropped connection or a timeout gives an empty result, and the status stays 0. The
        // "drop" row of faultsAreServedAsAsked expects exactly that.
        if (!r)
            return a;
        a.status = r->status;
        a.raw = r->body;
        a.contentType = r->get_header_value("Content-Type");
        // Text that does not parse gives a null document, whose object() is empty, so a malformed
        // answer is no error here.
        a.body = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
        return a;
    }

    // Creates a user through the control API and returns its record, from which the tests read
    // "token", "email", "password" and "accounts". If the call fails the object is empty, and so
    // is the token taken from it.
    QJsonObject newUser(const QJsonObject& options = {}) {
        return call("POST", "/control/users", options).body.value("data").toObject();
    }

    // Sends a POST as the bytes given, for header values that httplib's client would not send
    // as they are.
    Answer rawPost(const std::string& path, const QByteArray& headerLines, const QJsonObject& body,
                   const QString& token) {
        // Each line in `headerLines` must bring its own CRLF, because the text that follows it is
        // the CRLF that ends the header block. Lengths come from the byte arrays and not from a
        // terminator, so a NUL inside a header value reaches the server.
        const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
        // "Connection: close" matters here: the receive loop below reads until the server closes
        // its end, and on a connection kept alive it would sit until the timeout.
        const QByteArray request = "POST " + QByteArray::fromStdString(path) +
                                   " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                   "Content-Type: application/json\r\nx-api-key: " +
                                   kKey.toLatin1() + "\r\nAuthorization: Bearer " +
                                   token.toLatin1() +
                                   "\r\nContent-Length: " + QByteArray::number(payload.size()) +
                                   "\r\n" + headerLines + "\r\n" + payload;
        Answer a;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return a;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(server_->port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Bounds the receive loop: when nothing arrives for 30 seconds recv() returns -1 and the
        // loop ends with whatever has been read so far.
        timeval timeout{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string answer;
        // MSG_NOSIGNAL turns a connection closed by the server into an error return, where SIGPIPE
        // would kill the test process. The request has to leave in one send(); a short count is
        // treated as a failure and the status stays 0.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::send(fd, request.data(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
            char buf[4096];
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
                answer.append(buf, size_t(n));
        }
        ::close(fd);
        // The blank line splits headers from body. In "HTTP/1.1 400 ..." the prefix takes 9
        // characters, so the status is the three digits from offset 9. The body is taken as it
        // stands, without undoing any transfer encoding.
        const size_t bodyAt = answer.find("\r\n\r\n");
        if (answer.rfind("HTTP/1.1 ", 0) != 0 || bodyAt == std::string::npos)
            return a;
        a.status = std::stoi(answer.substr(9, 3));
        a.raw = answer.substr(bodyAt + 4);
        a.body = QJsonDocument::fromJson(QByteArray::fromStdString(a.raw)).object();
        return a;
    }

    // A new funded user with a wallet and a standard account.
    struct Trader {
        // Must remain the first member: newTrader() sets it by position in the braces.
        QString token;
        // An account id, like `standard`; 0 means the new user's account list had no entry of that
        // type.
        qint64 wallet = 0;
        qint64 standard = 0;
    };

    // Picks the two accounts out of the list returned with the new user by their type code and
    // ignores other types. Tests that move money use a fresh trader, so balances do not depend on
    // what ran before.
    Trader newTrader() {
        const QJsonObject user = newUser();
        Trader t{user.value("token").toString()};
        for (const QJsonValue a : user.value("accounts").toArray()) {
            const QString code = a["type_code"].toString();
            if (code == QLatin1String("WALLET"))
                t.wallet = a["id"].toInteger();
            else if (code == QLatin1String("STANDARD"))
                t.standard = a["id"].toInteger();
        }
        return t;
    }

    // Asks the server again at each call, so taking it before and after an action shows what
    // moved. NaN marks an account missing from the owner's list, which 0 could not tell from an
    // empty one.
    double balanceOf(const Trader& t, qint64 accountId) {
        const QJsonArray accounts = call("GET", "/api/app/accounts", {}, t.token).data().toArray();
        for (const QJsonValue a : accounts)
            if (a["id"].toInteger() == accountId)
                return a["balance"].toDouble();
        return qQNaN();
    }

    // Holds the next request on the path once its action has begun (its Idempotency-Key
    // taken), with the broker's lock let go.
    qint64 holdWhileActing(const QString& path) {
        // Returns the id that heldBy() and /control/release take. The path is given without
        // "/api", and the count of 1 lets later requests on the same path through, which is what
        // allows resends to reach the idempotency check while the first one is held.
        return call("POST", "/control/hold", {{"path", path}, {"acting", true}, {"count", 1}})
            .data()["id"]
            .toInteger();
    }

    // How many requests are stopped at this hold now. A hold that is no longer listed gives -1,
    // which matches no expected count, so a polling test keeps waiting and then fails.
    int heldBy(qint64 hold) {
        const QJsonArray faults = call("GET", "/control/faults").data()["faults"].toArray();
        for (const QJsonValue f : faults)
            if (f["id"].toInteger() == hold)
                return f["waiting"].toInt();
        return -1;
    }

private slots:
    // Starts the server in this process on a port the system picks, so that parallel runs do not
    // collide. bind() comes before the thread starts because call() needs the port; `control` is
    // on because the tests depend on the /control endpoints.
    void initTestCase() {
        ServerConfig config;
        config.seed = 7;
        config.apiKey = kKey;
        config.control = true;
        server_ = std::make_unique<SimServer>(config);
        QVERIFY(server_->bind(0) > 0);
        thread_ = std::thread([this] { server_->listen(); });
        // The thread may not be serving yet, so this polls up to 100 times with 20 ms between
        // tries, about two seconds plus the time the calls take. If the server still does not
        // answer, the sign-in check below reports it.
        for (int i = 0; i < 100 && call("GET", "/control/time").status != 200; ++i)
            QTest::qWait(20);
        // Signing in takes neither a token nor the API key, hence the two empty arguments at the
        // end.
        const Answer login = call("POST", "/api/auth/login",
                                  {{"email", server_->broker().demoEmail()},
                                   {"password", server_->broker().demoPassword()}},
                                  {}, {});
        QCOMPARE(login.status, 200);
        demoToken_ = login.body.value("token").toString();
        QCOMPARE(demoToken_.size(), 64);
        QCOMPARE(login.body.value("user").toObject().value("email").toString(),
                 server_->broker().demoEmail());
    }

    // stop() has to come first: join() waits for listen() to return.
    void cleanupTestCase() {
        server_->stop();
        thread_.join();
    }

    // Qt Test calls this before each test function and again before each data row, so a row starts
    // without the faults of the one before it. idempotencyKeysAreForgottenAfterADay also calls it
    // directly to renew the session.
    void init() {
        // Done before the sign-in so that a fault left behind cannot hit it. A fault without a
        // count, as in faultsMatchPathAndMethod, stays active until it is cleared.
        call("POST", "/control/faults/clear");
        // A fresh session each time: one test moves the clock past a session's life.
        demoToken_ = call("POST", "/api/auth/login",
                          {{"email", server_->broker().demoEmail()},
                           {"password", server_->broker().demoPassword()}},
                          {}, {})
                         .body.value("token")
                         .toString();
    }

    // The three groups of routes differ in what they ask for: the feed needs the key alone, the
    // trades need key and token, and /auth/me needs the token alone.
    void keyAndTokenAreChecked_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        QTest::newRow("feed without key") << "POST"
                                          << "/api/feed/bulk" << false << true << 401;
        QTest::newRow("feed with key only") << "POST"
                                            << "/api/feed/bulk" << true << false << 200;
        QTest::newRow("trades without key")
            << "GET"
            << "/api/trades/open?accountId=5002" << false << true << 401;
        QTest::newRow("trades without token")
            << "GET"
            << "/api/trades/open?accountId=5002" << true << false << 401;
        QTest::newRow("trades with both")
            << "GET"
            << "/api/trades/open?accountId=5002" << true << true << 200;
        QTest::newRow("me needs no key") << "GET"
                                         << "/api/auth/me" << false << true << 200;
        QTest::newRow("me needs a token") << "GET"
                                          << "/api/auth/me" << false << false << 401;
    }

    // The symbols matter to the feed rows; with GET, call() sends no body. The wrong-key check at
    // the end runs for "feed with key only", the one feed row that expects 200, and changes a copy
    // of the key, leaving the constant as it is.
    void keyAndTokenAreChecked() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, withKey);
        QFETCH(bool, withToken);
        QFETCH(int, status);
        const Answer a =
            call(method.toStdString(), path.toStdString(), {{"symbols", QJsonArray{"EURUSD"}}},
                 withToken ? demoToken_ : QString(), withKey ? kKey : QString());
        QCOMPARE(a.status, status);
        // Refusals are checked too: a 401 must be JSON like a success, so that a client can parse
        // both the same way.
        QCOMPARE(a.contentType, std::string("application/json"));
        if (status == 401)
            QVERIFY(!a.body.value("error").toString().isEmpty());
        // A wrong key is as good as none.
        if (withKey && status == 200 && path.contains("feed"))
            QCOMPARE(call("POST", path.toStdString(), {{"symbols", QJsonArray{"EURUSD"}}}, {},
                          QString(kKey).replace(0, 1, "c"))
                         .status,
                     401);
    }

    // User 1 and account 5002 belong to the demo user, and each row asks for them with another
    // user's token. The order row is complete and valid, since the demo user opens the same one
    // with a 201 elsewhere, so its 403 comes from the ownership check and not from validation.
    void anotherUserIsRefused_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("accounts of another user id")
            << "GET"
            << "/api/app/accounts?userId=1" << QJsonObject{} << 403;
        QTest::newRow("positions of a foreign account")
            << "GET"
            << "/api/trades/open?accountId=5002" << QJsonObject{} << 403;
        QTest::newRow("history of a foreign account")
            << "GET"
            << "/api/trades/history?accountId=5002" << QJsonObject{} << 403;
        QTest::newRow("overview of a foreign account")
            << "GET"
            << "/api/app/accounts/5002/overview" << QJsonObject{} << 403;
        QTest::newRow("order on a foreign account")
            << "POST"
            << "/api/trades/open"
            << QJsonObject{{"accountId", 5002}, {"symbol", "EURUSD"}, {"side", "BUY"},
                           {"volumeLots", 0.1}, {"sl", QJsonValue()}, {"tp", QJsonValue()}}
            << 403;
        QTest::newRow("alerts of another user id")
            << "GET"
            << "/api/app/alerts?userId=1" << QJsonObject{} << 403;
        QTest::newRow("alert for another user id") << "POST"
                                                   << "/api/app/alerts"
                                                   << QJsonObject{{"userId", 1},
                                                                  {"symbol", "EURUSD"},
                                                                  {"targetPrice", 1.2},
                                                                  {"direction", "ABOVE"}}
                                                   << 403;
    }

    void anotherUserIsRefused() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // A fresh user for each row. Checking the token first keeps a failed user creation from
        // being reported as a wrong status further down.
        const QString token = newUser().value("token").toString();
        QVERIFY(!token.isEmpty());
        const Answer a = call(method.toStdString(), path.toStdString(), body, token);
        QCOMPARE(a.status, status);
        // The wording is part of the check: a refusal over ownership reads the same on each of
        // these routes, whatever was asked for.
        QCOMPARE(a.body.value("status").toString(), QString("error"));
        QCOMPARE(a.body.value("error").toString(), QString("Forbidden"));
    }

    // Someone else's ticket or alert answers 404, where a foreign account or user id in
    // anotherUserIsRefused answers 403. The stranger tries first and the owner acts afterwards on
    // the same objects, which proves the refused calls changed nothing.
    void foreignTicketsAndAlertsAreNotFound() {
        const Answer opened = call("POST", "/api/trades/open",
                                   {{"accountId", 5002},
                                    {"symbol", "EURUSD"},
                                    {"side", "BUY"},
                                    {"volumeLots", 0.1},
                                    {"sl", QJsonValue()},
                                    {"tp", QJsonValue()}},
                                   demoToken_);
        QCOMPARE(opened.status, 201);
        const QString ticket = QString::number(opened.data()["id"].toInteger());
        // The symbol is in lower case on purpose: creating an alert must accept it that way.
        const Answer alert = call(
            "POST", "/api/app/alerts",
            {{"userId", 1}, {"symbol", "eurusd"}, {"targetPrice", 1.5}, {"direction", "ABOVE"}},
            demoToken_);
        QCOMPARE(alert.status, 201);
        const std::string alertPath =
            "/api/app/alerts/" + std::to_string(alert.data()["id"].toInteger());

        const QString stranger = newUser().value("token").toString();
        QCOMPARE(call("POST", "/api/trades/close", {{"tradeId", ticket}}, stranger).status, 404);
        QCOMPARE(call("PATCH", alertPath, {{"targetPrice", 1.6}, {"direction", "BELOW"}}, stranger)
                     .status,
                 404);
        QCOMPARE(call("DELETE", alertPath, {}, stranger).status, 404);

        // The owner still has both and can act on them.
        QCOMPARE(call("PATCH", alertPath,
                      {{"userId", 1}, {"targetPrice", 1.6}, {"direction", "BELOW"}}, demoToken_)
                     .data()["target_price"]
                     .toDouble(),
                 1.6);
        // The user id travels in the query, as call() sends no body with DELETE.
        QCOMPARE(call("DELETE", alertPath + "?userId=1", {}, demoToken_).status, 200);
        const Answer closed = call("POST", "/api/trades/close", {{"tradeId", ticket}}, demoToken_);
        QCOMPARE(closed.status, 200);
        // The trade just closed is expected at index 0, so this also relies on the history listing
        // the latest close first. Its "position_id" is the id the order was opened under.
        const QJsonArray history =
            call("GET", "/api/trades/history?accountId=5002", {}, demoToken_).data().toArray();
        QVERIFY(!history.isEmpty());
        QCOMPARE(history[0]["position_id"].toInteger(), ticket.toLongLong());
    }

    // Follows the number of open positions n on the demo account: n + 1 after the first order and
    // its resend, still n + 1 after two refused reuses of the key, and n + 3 after two orders
    // without a key.
    void repeatedIdempotencyKeyActsOnce() {
        const QJsonObject order{{"accountId", 5002}, {"symbol", "EURUSD"}, {"side", "BUY"},
                                {"volumeLots", 0.1}, {"sl", QJsonValue()}, {"tp", QJsonValue()}};
        const auto openCount = [&] {
            return call("GET", "/api/trades/open?accountId=5002", {}, demoToken_)
                .data()
                .toArray()
                .size();
        };
        // A starting count and not 0, since the account is shared with other tests and may already
        // hold positions.
        const qsizetype before = openCount();
        const httplib::Headers key{{"Idempotency-Key", "6f1d0c2b9a8e7d6c5b4a39281706f5e4"}};

        const Answer first = call("POST", "/api/trades/open", order, demoToken_, kKey, key);
        QCOMPARE(first.status, 201);
        const Answer again = call("POST", "/api/trades/open", order, demoToken_, kKey, key);
        QCOMPARE(again.status, first.status);
        // The bytes are equal, trade id included, so the resend was given the stored answer and
        // not one from a second order.
        QCOMPARE(again.raw, first.raw);
        QCOMPARE(openCount(), before + 1);

        // The same key on another body or another path is refused, and does nothing.
        QJsonObject larger = order;
        larger["volumeLots"] = 0.2;
        // Same key and path, but 0.2 lots where the first order had 0.1: the body counts as part
        // of what the key stands for.
        const Answer clash = call("POST", "/api/trades/open", larger, demoToken_, kKey, key);
        QCOMPARE(clash.status, 422);
        QVERIFY(!clash.body.value("error").toString().isEmpty());
        const QString ticket = QString::number(first.data()["id"].toInteger());
        // Were this close carried out, the count below would fall back to `before`; it stays at
        // `before` + 1.
        QCOMPARE(
            call("POST", "/api/trades/close", {{"tradeId", ticket}}, demoToken_, kKey, key).status,
            422);
        QCOMPARE(openCount(), before + 1);

        // Two identical orders placed on purpose carry two keys, or none: both go through.
        QCOMPARE(call("POST", "/api/trades/open", order, demoToken_).status, 201);
        QCOMPARE(call("POST", "/api/trades/open", order, demoToken_).status, 201);
        QCOMPARE(openCount(), before + 3);

        // Keys belong to their user: another user's same key is a new action.
        const QJsonObject stranger = newUser();
        // This account has to be one that takes orders and can carry 0.1 lots. Otherwise the 201
        // below would fail for a reason that has nothing to do with the key.
        const qint64 strangerAccount =
            stranger.value("accounts").toArray().last().toObject().value("id").toInteger();
        QJsonObject strangerOrder = order;
        strangerOrder["accountId"] = strangerAccount;
        QCOMPARE(call("POST", "/api/trades/open", strangerOrder, stranger.value("token").toString(),
                      kKey, key)
                     .status,
                 201);
    }

    void idempotencyKeysAreForgottenAfterADay() {
        const httplib::Headers key{{"Idempotency-Key", "alert-key-forgotten"}};
        // Reads demoToken_ at the time of the call, so after init() below it uses the new session
        // without being rebuilt.
        const auto alert = [&](double price) {
            return call("POST", "/api/app/alerts",
                        {{"userId", 1},
                         {"symbol", "GBPUSD"},
                         {"targetPrice", price},
                         {"direction", "ABOVE"}},
                        demoToken_, kKey, key);
        };
        QCOMPARE(alert(2.0).status, 201);
        // The key is still bound to the alert at 2.0, so another price under it is a clash. The
        // same call succeeds below once the key is forgotten.
        QCOMPARE(alert(2.5).status, 422);
        // 86401 seconds, one past a full day of simulated time. The clock belongs to the shared
        // server, so later tests run at the advanced time as well.
        call("POST", "/control/advance", {{"seconds", 86400 + 1}});
        init(); // the session may not last a day
        QCOMPARE(alert(2.5).status, 201);
        // 300 characters, over the limit of 255 that the rows of invalidIdempotencyKeyIsRefused
        // mark out.
        const httplib::Headers bad{{"Idempotency-Key", std::string(300, 'k')}};
        QCOMPARE(
            call(
                "POST", "/api/app/alerts",
                {{"userId", 1}, {"symbol", "GBPUSD"}, {"targetPrice", 3.0}, {"direction", "ABOVE"}},
                demoToken_, kKey, bad)
                .status,
            400);
    }

    void concurrentResendsWaitForTheFirstAnswer_data() {
        QTest::addColumn<int>("resends");
        QTest::addColumn<bool>("refused");
        QTest::newRow("one resend") << 1 << false;
        QTest::newRow("three resends") << 3 << false;
        // Each resend then acts in turn and is refused for itself.
        QTest::newRow("two resends of a refusal") << 2 << true;
    }

    // A resend that arrives while the first request still acts gets its answer and moves no
    // money of its own.
    void concurrentResendsWaitForTheFirstAnswer() {
        QFETCH(int, resends);
        QFETCH(bool, refused);
        // Longer than the client waits for an answer: a resend that is not woken when the
        // first ends then fails instead of going on late.
        server_->idempotency().setWaitLimit(std::chrono::minutes(2));
        // Runs on an early return from a failed check too. The store is shared, so a changed limit
        // would otherwise leak into later tests.
        const auto restore = qScopeGuard(
            [&] { server_->idempotency().setWaitLimit(IdempotencyStore::defaultWaitLimit); });
        const Trader t = newTrader();
        // With an empty wallet the transfer of 100 has nothing to draw on and is refused with 422.
        if (refused)
            QCOMPARE(
                call("POST", "/control/account", {{"accountId", t.wallet}, {"balance", 0}}).status,
                200);
        const double before = balanceOf(t, t.standard);
        const QJsonObject transfer{{"sourceId", t.wallet}, {"destId", t.standard}, {"amount", 100}};
        const httplib::Headers key{{"Idempotency-Key", "sent-again-while-acting"}};
        // Sized before a thread starts and not resized afterwards: each thread writes its own
        // element, so no lock is needed. Index 0 is the first request, the others are the resends.
        std::vector<Answer> answers(size_t(resends) + 1);
        {
            // The hold must exist before the first request goes out, or that request would run
            // through and leave the resends nothing to wait for.
            const qint64 hold = holdWhileActing("/app/transfer");
            // Declared before the release guard, so it is destroyed after it: the hold is let go
            // first and the threads are joined second. In the opposite order the join would wait
            // for a request that is still held.
            std::vector<std::jthread> requests;
            const auto send = [&](size_t i) {
                // The index is captured by value because the loop goes on changing it. What is
                // captured by reference was declared outside this block and outlives the threads.
                requests.emplace_back([&, i] {
                    answers[i] = call("POST", "/api/app/transfer", transfer, t.token, kKey, key);
                });
            };
            // Lets everything go on even when a check below fails, before the requests join.
            const auto release = qScopeGuard([&] {
                call("POST", "/control/release", {{"id", hold}});
            });
            send(0);
            // Proves that the first request owns the key. If the resends were sent earlier, one of
            // them could take its place.
            QTRY_COMPARE_WITH_TIMEOUT(heldBy(hold), 1, 10000);
            for (int i = 1; i <= resends; ++i)
                send(size_t(i));
            // Waits until the resends are blocked in the store; without this they might arrive
            // after the release and simply read a finished answer.
            QTRY_COMPARE_WITH_TIMEOUT(server_->idempotency().waiting(), resends, 10000);
            // The key on another body is refused at once: it does not wait behind the first.
            QJsonObject larger = transfer;
            larger["amount"] = 200;
            // The first request is still held at this point. If this one queued behind it, the
            // client's 30-second timeout would end the call with status 0.
            QCOMPARE(call("POST", "/api/app/transfer", larger, t.token, kKey, key).status, 422);
        }
        // Leaving the block above joined the threads, so the answers can be read without locking.
        for (const Answer& a : answers) {
            QCOMPARE(a.status, refused ? 422 : 200);
            QCOMPARE(a.raw, answers[0].raw);
        }
        // With three resends, four requests for 100 arrive and the balance rises by 100, not 400.
        // In the refused case it does not change.
        QCOMPARE(balanceOf(t, t.standard), before + (refused ? 0 : 100));
        QCOMPARE(server_->idempotency().waiting(), 0);
    }

    void resendIsTurnedAwayWhenTheFirstRunsTooLong() {
        // Short enough for a resend to give up while the first request is still held; the default
        // is put back by the guard below.
        server_->idempotency().setWaitLimit(std::chrono::milliseconds(50));
        const auto restore = qScopeGuard(
            [&] { server_->idempotency().setWaitLimit(IdempotencyStore::defaultWaitLimit); });
        const Trader t = newTrader();
        const double before = balanceOf(t, t.standard);
        const QJsonObject transfer{{"sourceId", t.wallet}, {"destId", t.standard}, {"amount", 100}};
        const httplib::Headers key{{"Idempotency-Key", "sent-again-too-late"}};
        // Lives outside the block so that it outlives the thread that fills it, and is read after
        // that thread has been joined.
        Answer first;
        {
            const qint64 hold = holdWhileActing("/app/transfer");
            // Declared before the release guard for the same reason as the threads in
            // concurrentResendsWaitForTheFirstAnswer: the hold must be released before the join.
            std::jthread request(
                [&] { first = call("POST", "/api/app/transfer", transfer, t.token, kKey, key); });
            const auto release = qScopeGuard([&] {
                call("POST", "/control/release", {{"id", hold}});
            });
            QTRY_COMPARE_WITH_TIMEOUT(heldBy(hold), 1, 10000);
            const Answer turnedAway =
                call("POST", "/api/app/transfer", transfer, t.token, kKey, key);
            // 409 means the same request is still running and may be sent again, in contrast to
            // 422 for a key reused on something else.
            QCOMPARE(turnedAway.status, 409);
            QCOMPARE(turnedAway.body.value("status").toString(), QString("error"));
            QCOMPARE(turnedAway.body.value("error").toString(), QString("Request in progress"));
        }
        QCOMPARE(first.status, 200);
        // The key stayed with the first request: a later resend gets its answer.
        QCOMPARE(call("POST", "/api/app/transfer", transfer, t.token, kKey, key).raw, first.raw);
        // Three requests carried this key: one acted, one was turned away and one got the stored
        // answer, so 100 moved once.
        QCOMPARE(balanceOf(t, t.standard), before + 100);
    }

    void refusedTransferActsAfreshOnRetry_data() {
        QTest::addColumn<bool>("fromWallet");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("wallet short of funds, then topped up") << true << "Insufficient funds";
        QTest::newRow("margin taken by a position, then closed")
            << false << "Insufficient free margin";
    }

    // A refusal is not kept under its key. Once its cause is gone, the same request with the same
    // key is carried out, and from then on that success is what the key returns.
    void refusedTransferActsAfreshOnRetry() {
        QFETCH(bool, fromWallet);
        QFETCH(QString, refusal);
        const Trader t = newTrader();
        QString ticket;
        // Ties up margin on the standard account, so that a transfer its balance could cover is
        // refused for lack of free margin.
        if (!fromWallet) {
            const Answer opened = call("POST", "/api/trades/open",
                                       {{"accountId", t.standard},
                                        {"symbol", "EURUSD"},
                                        {"side", "BUY"},
                                        {"volumeLots", 5},
                                        {"sl", QJsonValue()},
                                        {"tp", QJsonValue()}},
                                       t.token);
            QCOMPARE(opened.status, 201);
            ticket = QString::number(opened.data()["id"].toInteger());
        }
        // The amount has to fit both rows: more than a new wallet holds but within the 20000 it is
        // set to later, and more than the free margin beside the open position but within it once
        // that is closed.
        const QJsonObject transfer{{"sourceId", fromWallet ? t.wallet : t.standard},
                                   {"destId", fromWallet ? t.standard : t.wallet},
                                   {"amount", 9000}};
        const httplib::Headers key{{"Idempotency-Key", "transfer-after-a-refusal"}};
        const Answer refused = call("POST", "/api/app/transfer", transfer, t.token, kKey, key);
        QCOMPARE(refused.status, 422);
        // The text tells which check refused. The status alone would not, as a clash of keys
        // answers 422 too.
        QCOMPARE(refused.body.value("error").toString(), refusal);

        // Removes the cause of the refusal: the wallet gets a balance of 20000, or the position is
        // closed and its margin freed.
        if (fromWallet)
            QCOMPARE(call("POST", "/control/account", {{"accountId", t.wallet}, {"balance", 20000}})
                         .status,
                     200);
        else
            QCOMPARE(call("POST", "/api/trades/close", {{"tradeId", ticket}}, t.token).status, 200);
        // Taken after the cause is removed, because closing the position can itself change this
        // balance.
        const double before = balanceOf(t, t.standard);
        const Answer moved = call("POST", "/api/app/transfer", transfer, t.token, kKey, key);
        QCOMPARE(moved.status, 200);
        const double after = balanceOf(t, t.standard);
        // Measured on the standard account in both rows: it gains 9000 as the destination and
        // loses 9000 as the source.
        QCOMPARE(after - before, fromWallet ? 9000.0 : -9000.0);
        // The success is what the key keeps from now on.
        QCOMPARE(call("POST", "/api/app/transfer", transfer, t.token, kKey, key).raw, moved.raw);
        QCOMPARE(balanceOf(t, t.standard), after);
    }

    // A refusal that the route answers rather than throws is given back the same way.
    void refusedSignInActsAfreshOnceTheAddressIsConfirmed() {
        const QJsonObject user = newUser({{"verified", false}});
        const QString email = user.value("email").toString();
        const QJsonObject credentials{{"email", email}, {"password", user.value("password")}};
        // Signing in carries no token that could tell one user's keys from another's, so the
        // address is put into the key to keep it distinct.
        const httplib::Headers key{{"Idempotency-Key", "sign-in-" + email.toStdString()}};
        QCOMPARE(call("POST", "/api/auth/login", credentials, {}, {}, key).status, 403);
        // The address is percent-encoded because it is placed in a query string, where characters
        // such as "+" have a meaning of their own.
        const QJsonArray mails =
            call("GET", "/control/outbox?to=" + QUrl::toPercentEncoding(email).toStdString())
                .data()
                .toArray();
        QVERIFY(!mails.isEmpty());
        QCOMPARE(call("POST", "/api/auth/verify-email",
                      {{"email", email}, {"code", mails.last()["code"]}}, {}, {})
                     .status,
                 200);
        // Same key and same body as the 403 above. A stored refusal would come back here as 403
        // again.
        const Answer signedIn = call("POST", "/api/auth/login", credentials, {}, {}, key);
        QCOMPARE(signedIn.status, 200);
        QCOMPARE(signedIn.body.value("token").toString().size(), 64);
    }

    void invalidIdempotencyKeyIsRefused_data() {
        using namespace std::string_literals;
        QTest::addColumn<QByteArray>("headerLines"); // as sent
        QTest::addColumn<int>("status");
        // Takes a std::string because it carries its length. With the `s` suffix "ab\0cd" has five
        // characters; as a plain literal it would end at the NUL and become the valid key "ab".
        const auto line = [](const std::string& value) {
            return QByteArray::fromStdString("Idempotency-Key: " + value + "\r\n");
        };
        QTest::newRow("NUL inside") << line("ab\0cd"s) << 400;
        QTest::newRow("NUL first") << line("\0abcd"s) << 400;
        // The literal is split because a hex escape takes in as many hex digits as follow it: in
        // one piece, "c" and "d" would become part of the escape. The DEL row is split for the
        // same reason.
        QTest::newRow("control character") << line("ab\x01"s + "cd") << 400;
        QTest::newRow("tab inside") << line("ab\tcd") << 400;
        QTest::newRow("DEL") << line("ab\x7f"s + "cd") << 400;
        QTest::newRow("non-ASCII") << line("schl\xc3\xbcssel") << 400;
        // One character over the limit; the "longest" row with 255 is the other side of the same
        // boundary.
        QTest::newRow("too long") << line(std::string(256, 'k')) << 400;
        // Two header lines that would each be valid alone. The request is refused, with neither of
        // them picked.
        QTest::newRow("two keys") << line("first") + line("second") << 400;
        QTest::newRow("spaces and punctuation") << line("a b~!{}") << 200;
        QTest::newRow("longest") << line(std::string(255, 'k')) << 200;
    }

    void invalidIdempotencyKeyIsRefused() {
        QFETCH(QByteArray, headerLines);
        QFETCH(int, status);
        const Trader t = newTrader();
        const double before = balanceOf(t, t.standard);
        const QJsonObject transfer{{"sourceId", t.wallet}, {"destId", t.standard}, {"amount", 1}};
        // Sent through rawPost() so that the header bytes arrive exactly as the row gives them.
        const Answer a = rawPost("/api/app/transfer", headerLines, transfer, t.token);
        QCOMPARE(a.status, status);
        if (status == 400) {
            QCOMPARE(a.body.value("status").toString(), QString("error"));
            QCOMPARE(a.body.value("error").toString(), QString("Invalid Idempotency-Key"));
        }
        // A refused key must stop the transfer before it acts: the balance rises by 1 in the rows
        // that expect 200 and stays put in the others.
        QCOMPARE(balanceOf(t, t.standard), before + (status == 200 ? 1 : 0));
    }

    // Walks a new address from registration to the end of its session, and each step relies on the
    // one before. The address is registered in mixed case and used in lower case afterwards, so
    // the steps also depend on it being matched without regard to case.
    void signInAndRegistration() {
        // Wrong password.
        Answer a = call("POST", "/api/auth/login",
                        {{"email", server_->broker().demoEmail()}, {"password", "wrong"}}, {}, {});
        QCOMPARE(a.status, 401);
        QVERIFY(!a.body.contains("token"));
        // Registration waits for the address to be confirmed.
        const QJsonObject form{{"email", "New.Trader@Example.com"},
                               {"password", "long-enough-1"},
                               {"firstName", "New"},
                               {"lastName", "Trader"},
                               {"phone", "+44 20 0000"},
                               {"country", "GB"},
                               {"referralCode", ""}};
        a = call("POST", "/api/auth/register", form, {}, {});
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body.value("status").toString(), QString("pending"));
        QVERIFY(!a.body.contains("token"));
        // The address is taken from the first registration on, even though it has not been
        // confirmed yet.
        a = call("POST", "/api/auth/register", form, {}, {});
        QCOMPARE(a.status, 409);
        QVERIFY(!a.body.value("message").toString().isEmpty());
        const QJsonObject login{{"email", "new.trader@example.com"}, {"password", "long-enough-1"}};
        a = call("POST", "/api/auth/login", login, {}, {});
        // The password is right, so this is 403 and not 401. The flag checked next lets a client
        // offer the confirmation step where it would otherwise report a failed sign-in.
        QCOMPARE(a.status, 403);
        QCOMPARE(a.body.value("needsVerification").toBool(), true);
        // The code from the outbox confirms it.
        const QJsonArray mails =
            call("GET", "/control/outbox?to=new.trader@example.com").data().toArray();
        // Exactly one: neither the registration refused with 409 nor the sign-in refused with 403
        // queued another mail.
        QCOMPARE(mails.size(), 1);
        const QString code = mails[0]["code"].toString();
        QCOMPARE(code.size(), 6);
        QVERIFY(mails[0]["body"].toString().contains(code));
        // The wrong code is "000000" unless that happens to be the real one, in which case it is
        // "111111", so this attempt is wrong on any run. The step after it shows that one wrong
        // attempt does not use up the real code.
        QCOMPARE(call("POST", "/api/auth/verify-email",
                      {{"email", "new.trader@example.com"},
                       {"code", "000000" == code ? "111111" : "000000"}},
                      {}, {})
                     .status,
                 400);
        QCOMPARE(call("POST", "/api/auth/verify-email",
                      {{"email", "new.trader@example.com"}, {"code", code}}, {}, {})
                     .status,
                 200);
        a = call("POST", "/api/auth/login", login, {}, {});
        QCOMPARE(a.status, 200);
        const QString token = a.body.value("token").toString();
        const Answer me = call("GET", "/api/auth/me", {}, token, {});
        QCOMPARE(me.body.value("full_name").toString(), QString("New Trader"));
        // Searches the raw text and not a known field, so the password would be found anywhere in
        // the answer.
        QVERIFY(!me.raw.empty() && me.raw.find("long-enough-1") == std::string::npos);
        // Sessions end after a week of simulated time.
        call("POST", "/control/advance", {{"seconds", 8 * 86400}});
        // Eight days are 691200 seconds, past the 604800 of UserStore::sessionTtlMs. The demo
        // session may lapse with it, which init() makes good before the next test.
        QCOMPARE(call("GET", "/api/auth/me", {}, token, {}).status, 401);
    }

    // Each row is a fault as posted to the control API and what the client should then see. "html"
    // names no status and gets 502. "malformed" and "truncated" keep status 200 and the JSON
    // content type, so nothing but parsing reveals them. "statusError" is valid JSON under a 200.
    void faultsAreServedAsAsked_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<int>("status"); // 0: the connection is dropped
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<bool>("parses");
        QTest::newRow("status") << QJsonObject{{"status", 503}} << 503 << "application/json"
                                << true;
        QTest::newRow("html") << QJsonObject{{"kind", "html"}} << 502 << "text/html; charset=utf-8"
                              << false;
        QTest::newRow("malformed")
            << QJsonObject{{"kind", "malformed"}} << 200 << "application/json" << false;
        QTest::newRow("truncated")
            << QJsonObject{{"kind", "truncated"}} << 200 << "application/json" << false;
        QTest::newRow("status error")
            << QJsonObject{{"kind", "statusError"}} << 200 << "application/json" << true;
        QTest::newRow("raw body") << QJsonObject{{"status", 400}, {"body", "{}"}} << 400
                                  << "application/json" << true;
        QTest::newRow("drop") << QJsonObject{{"kind", "drop"}} << 0 << "" << false;
    }

    void faultsAreServedAsAsked() {
        QFETCH(QJsonObject, fault);
        QFETCH(int, status);
        QFETCH(QString, contentType);
        QFETCH(bool, parses);
        // The pattern leaves out "/api" and ends in a wildcard, so it covers the /api/feed/bulk
        // request below.
        fault.insert("path", "/feed/*");
        fault.insert("count", 1);
        // Confirms that the fault was accepted; a description the server does not understand is
        // answered with 400.
        QCOMPARE(call("POST", "/control/fault", fault).status, 200);
        const QJsonObject body{{"symbols", QJsonArray{"EURUSD"}}};
        const Answer a = call("POST", "/api/feed/bulk", body);
        QCOMPARE(a.status, status);
        QCOMPARE(QString::fromStdString(a.contentType), contentType);
        // "{}" counts as parsed, since it is an object, if an empty one. HTML, broken JSON and the
        // empty body of a dropped connection do not.
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(a.raw)).isObject(), parses);
        // Used up after one request.
        QCOMPARE(call("POST", "/api/feed/bulk", body).status, 200);
    }

    void faultedPostLeavesKeptAliveConnectionUsable() {
        // One client for both requests, unlike call(), which connects anew each time and could not
        // show this.
        httplib::Client cli("127.0.0.1", server_->port());
        cli.set_keep_alive(true);
        const httplib::Headers headers{{"x-api-key", kKey.toStdString()}};
        const std::string body = R"({"symbols":["EURUSD","GBPUSD","XAUUSD"]})";
        call("POST", "/control/fault", {{"path", "/feed/bulk"}, {"status", 500}, {"count", 1}});
        // The server must read this body even though the fault decides the answer. Bytes left
        // unread on the connection would be taken for the start of the next request, and the
        // second POST would fail.
        auto first = cli.Post("/api/feed/bulk", headers, body, "application/json");
        QVERIFY(first);
        QCOMPARE(first->status, 500);
        auto second = cli.Post("/api/feed/bulk", headers, body, "application/json");
        QVERIFY(second);
        QCOMPARE(second->status, 200);
    }

    void faultsMatchPathAndMethod() {
        // The fault names a method, so the GET on the same path below goes through to the real
        // route.
        call("POST", "/control/fault",
             {{"path", "/trades/open"}, {"method", "POST"}, {"status", 500}});
        QCOMPARE(call("GET", "/api/trades/open?accountId=5002", {}, demoToken_).status, 200);
        QCOMPARE(call("GET", "/api/trades/openx", {}, demoToken_).status, 404);
        // The order is empty and still gets 500 and not a validation error: the fault answers
        // before the route looks at the body.
        QCOMPARE(call("POST", "/api/trades/open", {}, demoToken_).status, 500);
        QCOMPARE(call("POST", "/api/trades/open", {}, demoToken_).status, 500); // no count: stays
        // A delay without a status or kind holds the answer back but leaves it unchanged, so the
        // chart request still returns 200.
        call("POST", "/control/fault", {{"path", "/charts/*"}, {"delayMs", 300}, {"count", 1}});
        QElapsedTimer t;
        t.start();
        QCOMPARE(call("GET", "/api/charts/EURUSD?timeframe=1h&limit=2").status, 200);
        QVERIFY(t.elapsed() >= 300);
        QCOMPARE(call("POST", "/control/fault", {{"path", "/x"}, {"kind", "bogus"}}).status, 400);
    }

    // Sends a request with known contents and reads it back from the server's log, which the log
    // query addresses by the path without "/api".
    void lastRequestShowsWhatWasSent() {
        call("POST", "/api/app/alerts",
             {{"userId", 1}, {"symbol", "EURUSD"}, {"targetPrice", 1.25}, {"direction", "ABOVE"}},
             demoToken_);
        const QJsonObject rec =
            call("GET", "/control/requests/last?path=/app/alerts").data().toObject();
        QCOMPARE(rec["method"].toString(), QString("POST"));
        // Credentials are not kept.
        QCOMPARE(rec["headers"]["authorization"].toString(), QString("[redacted]"));
        QCOMPARE(rec["headers"]["x-api-key"].toString(), QString("[redacted]"));
        QCOMPARE(rec["headers"]["content-type"].toString(), QString("application/json"));
        // The log should list what the client sent, and the peer's port is not one of its headers.
        QVERIFY(!rec["headers"].toObject().contains("remote_port"));
        // QJsonObject keeps its keys sorted and the compact form has no spaces, so the logged text
        // is in alphabetical order and not in the order used in the call above.
        QCOMPARE(
            rec["body"].toString(),
            QString(R"({"direction":"ABOVE","symbol":"EURUSD","targetPrice":1.25,"userId":1})"));
        QCOMPARE(call("GET", "/control/requests/last?path=/never").status, 404);
    }

    void chartsAndQuotes() {
        const Answer a = call("GET", "/api/charts/EURUSD?timeframe=1m&limit=1000");
        QCOMPARE(a.status, 200);
        // The limit is met in full, so the server must have at least 1000 one-minute candles for
        // the symbol at this point.
        QCOMPARE(a.data().toArray().size(), 1000);
        // The symbol is known and the timeframe is not, which gives 400; an unknown symbol with a
        // good timeframe gives 404 on the next line.
        QCOMPARE(call("GET", "/api/charts/EURUSD?timeframe=2m").status, 400);
        QCOMPARE(call("GET", "/api/charts/NOPE?timeframe=1m").status, 404);
        QCOMPARE(call("GET", "/api/app/instruments/NOPE/details").status, 404);
        QCOMPARE(call("GET", "/api/app/instruments/XAUUSD/details").data()["digits"].toInt(), 2);
        const Answer std =
            call("POST", "/api/feed/bulk", {{"symbols", QJsonArray{"EURUSD", "ZZZ"}}});
        // An unknown symbol is left out of the answer and does not fail the request for the ones
        // that are known.
        QCOMPARE(std.data().toObject().keys(), QStringList{"EURUSD"});
        // "symbols" must be an array; a single name as a plain string is refused.
        QCOMPARE(call("POST", "/api/feed/bulk", {{"symbols", "EURUSD"}}).status, 400);
        // The exact size of the instrument list, so adding or removing an instrument means
        // changing this number.
        QCOMPARE(call("GET", "/api/instruments").data().toArray().size(), 34);
    }
};

// The .moc file is included after this because a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled in the same file, below the class definition.
BRENVOX_TEST_GUILESS_MAIN(TestApi)
#include "tst_api.moc"
