// Hostile input against the HTTP side: oversized bodies and passwords, numbers no reader should
// cast, guessed passwords, junk paths, and slow work that must not hold up other clients.

#include "api_error.h"
#include "json_util.h"
#include "server.h"
#include "support/suite_registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

using namespace sim;

namespace {

const QString kKey =
    QStringLiteral("cd34cd34cd34cd34cd34cd34cd34cd34cd34cd34cd34cd34cd34cd34cd34cd34");

struct Answer {
    int status = 0; // 0: no answer
    QJsonObject body;
    std::string retryAfter;
};

// The resident memory of this process in KiB.
qint64 residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// ASan keeps freed memory in quarantine, so resident memory says nothing under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif
#else
constexpr bool kUnderAsan = false;
#endif

} // namespace

class TestLimits : public QObject {
    Q_OBJECT

    std::unique_ptr<SimServer> server_;
    std::thread thread_;

    Answer call(const std::string& method, const std::string& path, const std::string& payload,
                const QString& token = {}) {
        httplib::Client cli("127.0.0.1", server_->port());
        cli.set_read_timeout(30, 0);
        httplib::Headers headers{{"x-api-key", kKey.toStdString()}};
        if (!token.isEmpty())
            headers.emplace("Authorization", ("Bearer " + token).toStdString());
        httplib::Result r = method == "GET" ? cli.Get(path, headers)
                                            : cli.Post(path, headers, payload, "application/json");
        Answer a;
        if (!r)
            return a;
        a.status = r->status;
        a.body = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
        a.retryAfter = r->get_header_value("Retry-After");
        return a;
    }

    Answer post(const std::string& path, const QJsonObject& body, const QString& token = {}) {
        return call("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                    token);
    }

    Answer signIn(const QString& email, const QString& password) {
        return post("/api/auth/login", {{"email", email}, {"password", password}});
    }

    QJsonObject newUser() { return post("/control/users", {}).body.value("data").toObject(); }

    // Lets the sign-in throttle forget every failure of the test before.
    void forgetFailures() { post("/control/advance", {{"seconds", 61}}); }

private slots:
    void initTestCase() {
        ServerConfig config;
        config.seed = 11;
        config.apiKey = kKey;
        config.control = true;
        server_ = std::make_unique<SimServer>(config);
        QVERIFY(server_->bind(0) > 0);
        thread_ = std::thread([this] { server_->listen(); });
        QTRY_COMPARE_WITH_TIMEOUT(call("GET", "/control/time", {}).status, 200, 10000);
    }

    void cleanupTestCase() {
        server_->stop();
        thread_.join();
    }

    void init() { forgetFailures(); }

    void checkedReaderRefusesWhatItCannotRead_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("asNumber");
        QTest::addColumn<bool>("asInteger");
        QTest::newRow("integer") << QJsonValue(42) << true << true;
        QTest::newRow("integer as text") << QJsonValue(" 42 ") << true << true;
        QTest::newRow("fraction") << QJsonValue(1.5) << true << false;
        QTest::newRow("1e300") << QJsonValue(1e300) << false << false;
        QTest::newRow("1e30") << QJsonValue(1e30) << false << false;
        QTest::newRow("1e15") << QJsonValue(1e15) << true << true;
        QTest::newRow("2^53 + 2") << QJsonValue(9007199254740994.0) << false << false;
        QTest::newRow("-1e300") << QJsonValue(-1e300) << false << false;
        QTest::newRow("Infinity as text") << QJsonValue("Infinity") << false << false;
        QTest::newRow("inf as text") << QJsonValue("inf") << false << false;
        QTest::newRow("NaN as text") << QJsonValue("NaN") << false << false;
        QTest::newRow("1e400 as text") << QJsonValue("1e400") << false << false;
        QTest::newRow("words") << QJsonValue("twelve") << false << false;
        QTest::newRow("boolean") << QJsonValue(true) << false << false;
        QTest::newRow("list") << QJsonValue(QJsonArray{1}) << false << false;
    }

    void checkedReaderRefusesWhatItCannotRead() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, asNumber);
        QFETCH(bool, asInteger);
        const auto accepts = [](auto read) {
            try {
                read();
                return true;
            } catch (const ApiError& e) {
                return e.status() != 400;
            }
        };
        QCOMPARE(accepts([&] { checkedNumber(value, "x"); }), asNumber);
        QCOMPARE(accepts([&] { checkedInteger(value, "x"); }), asInteger);
        // A number where text is meant (an id) passes the same reader.
        QCOMPARE(accepts([&] {
                     optText(QJsonObject{{"x", value}}, "x");
                 }),
                 value.isString() || asInteger);
        QVERIFY(!accepts([&] { checkedInteger(QJsonValue(7), "x", 0, 5); }));
    }

    void hugeNumbersInRequestsAre400() {
        const QString token = newUser().value("token").toString();
        const Answer close = post("/api/trades/close", {{"tradeId", 1e300}}, token);
        QCOMPARE(close.status, 400);
        QCOMPARE(close.body.value("error").toString(), QStringLiteral("Invalid tradeId"));
        const Answer open = post(
            "/api/trades/open",
            {{"accountId", 1e30}, {"symbol", "EURUSD"}, {"side", "BUY"}, {"volumeLots", 1}}, token);
        QCOMPARE(open.status, 400);
        QCOMPARE(open.body.value("error").toString(), QStringLiteral("Invalid accountId"));
        // Texts that are not finite numbers count as unreadable too.
        const Answer volume = post(
            "/api/trades/open",
            {{"accountId", 1}, {"symbol", "EURUSD"}, {"side", "BUY"}, {"volumeLots", "Infinity"}},
            token);
        QCOMPARE(volume.status, 400);
        QCOMPARE(volume.body.value("error").toString(), QStringLiteral("Invalid volumeLots"));
        // Money amounts and the control API's fault numbers pass the same reader.
        QCOMPARE(
            post("/api/app/transfer", {{"sourceId", 1}, {"destId", 2}, {"amount", -1e300}}, token)
                .status,
            400);
        QCOMPARE(post("/control/fault", {{"path", "/feed/bulk"}, {"delayMs", 1e12}}).status, 400);
    }

    void bodyAboveTheLimitIsRefusedUnread() {
        // Only the headers and a little of a declared 20 MiB body are sent: the answer must
        // come without the server waiting for the rest.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(server_->port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        const std::string head = "POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                 "application/json\r\nContent-Length: 20971520\r\n\r\n{\"email\":";
        QCOMPARE(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), ssize_t(head.size()));
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string answer;
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            answer.append(buf, size_t(n));
        ::close(fd);
        QVERIFY2(answer.rfind("HTTP/1.1 413", 0) == 0, answer.c_str());
        QVERIFY(answer.find("Request body too large") != std::string::npos);
        // A body at the limit is still read and served.
        const std::string fits = "{\"symbols\":[]}" + std::string(1024 * 1024 - 14, ' ');
        QCOMPARE(call("POST", "/api/feed/bulk", fits).status, 200);
    }

    // A request refused before its route runs is answered without its body being read, and its
    // connection ends there: a body that was never sent is not waited for, and whatever follows
    // is never taken for the next request.
    void refusedRequestsAreAnsweredUnread_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray key = "x-api-key: " + kKey.toLatin1() + "\r\n";
        const QByteArray smuggled = "GET /control/time HTTP/1.1\r\nHost: x\r\n\r\n";
        QTest::newRow("over the limit, a request inside")
            << "POST /api/feed/bulk HTTP/1.1\r\nHost: x\r\n" + key +
                   "Content-Length: 2097152\r\n\r\n" + smuggled
            << QByteArray("413 Request body too large");
        QTest::newRow("chunked over the limit, a request behind")
            << "POST /api/feed/bulk HTTP/1.1\r\nHost: x\r\n" + key +
                   "Transfer-Encoding: chunked\r\n\r\n200000\r\n" + QByteArray(0x200000, ' ') +
                   "\r\n0\r\n\r\n" + smuggled
            << QByteArray("413 Request body too large");
        QTest::newRow("wrong API key, body not sent")
            << QByteArray("POST /api/trades/open HTTP/1.1\r\nHost: x\r\nx-api-key: wrong\r\n"
                          "Content-Length: 1000\r\n\r\n")
            << QByteArray("401 Invalid API key");
        QTest::newRow("malformed key, body not sent")
            << "POST /api/trades/open HTTP/1.1\r\nHost: x\r\n" + key + "Idempotency-Key: a\x01" +
                   "b\r\nContent-Length: 1000\r\n\r\n"
            << QByteArray("400 Invalid Idempotency-Key");
        QTest::newRow("no session, body not sent")
            << "POST /api/trades/open HTTP/1.1\r\nHost: x\r\n" + key +
                   "Authorization: Bearer nobody\r\nContent-Length: 1000\r\n\r\n"
            << QByteArray("401 Unauthorized");
        QTest::newRow("a read with a body")
            << "GET /api/instruments HTTP/1.1\r\nHost: x\r\n" + key +
                   "Content-Length: " + QByteArray::number(smuggled.size()) + "\r\n\r\n" + smuggled
            << QByteArray("400 A read has no body");
    }

    void refusedRequestsAreAnsweredUnread() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(server_->port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        timeval timeout{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        // The server may close before taking it all.
        for (qsizetype sent = 0; sent < request.size();) {
            const ssize_t n =
                ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        QByteArray received;
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            received.append(buf, n);
        ::close(fd);
        const QList<QByteArray> expected = answer.split(' ');
        QVERIFY2(received.startsWith("HTTP/1.1 " + expected.first()), received.constData());
        QVERIFY2(received.contains(answer.mid(4)), received.constData());
        QCOMPARE(received.count("HTTP/1.1"), 1); // nothing behind was served
    }

    void longPasswordIsRefusedBeforeHashing() {
        const QString email = newUser().value("email").toString();
        const QString huge(1000 * 1000, QLatin1Char('x'));
        const Answer a = signIn(email, huge);
        QCOMPARE(a.status, 400);
        QCOMPARE(a.body.value("error").toString(),
                 QStringLiteral("The password must have at most 1024 characters"));
        const Answer reg = post("/api/auth/register",
                                {{"email", "long-password@brenvox.test"}, {"password", huge}});
        QCOMPARE(reg.status, 400);
        QCOMPARE(reg.body.value("message").toString(),
                 QStringLiteral("The password must have at most 1024 characters"));
        // 1024 characters still sign in.
        const QJsonObject user = post("/control/users", {{"password", QString(1024, 'p')}})
                                     .body.value("data")
                                     .toObject();
        QCOMPARE(signIn(user.value("email").toString(), QString(1024, 'p')).status, 200);
    }

    void hashingDoesNotHoldOtherRequestsUp() {
        // Four sign-ins hash at once; a quote request sent while they are in flight does not
        // wait behind their hashes. On a loaded machine every thread is slowed alike, so the
        // bound is generous: held behind the lock, the quote would wait for several hashes.
        const QString email = newUser().value("email").toString();
        std::vector<std::thread> logins;
        std::vector<qint64> loginMs(4);
        for (int i = 0; i < 4; ++i)
            logins.emplace_back([&, i] {
                QElapsedTimer t;
                t.start();
                signIn(i % 2 ? email : QStringLiteral("nobody%1@brenvox.test").arg(i), "wrong-1");
                loginMs[size_t(i)] = t.elapsed();
            });
        QElapsedTimer t;
        t.start();
        const Answer feed = post("/api/feed/bulk", {{"symbols", QJsonArray{"EURUSD"}}});
        const qint64 feedMs = t.elapsed();
        for (auto& th : logins)
            th.join();
        QCOMPARE(feed.status, 200);
        const qint64 fastest = *std::min_element(loginMs.begin(), loginMs.end());
        qInfo("quote %lld ms, fastest sign-in %lld ms", feedMs, fastest);
        QVERIFY2(feedMs < 2 * fastest,
                 qPrintable(QStringLiteral("%1 >= 2 * %2").arg(feedMs).arg(fastest)));
    }

    void failedSignInsAreThrottled() {
        const QJsonObject user = newUser();
        const QString email = user.value("email").toString();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(signIn(email, "wrong-password").status, 401);
        const Answer sixth = signIn(email, "wrong-password");
        QCOMPARE(sixth.status, 429);
        QVERIFY(!sixth.body.value("error").toString().isEmpty());
        const int retry = QString::fromStdString(sixth.retryAfter).toInt();
        QVERIFY2(retry >= 1 && retry <= 60, sixth.retryAfter.c_str());
        // The right password waits as well; the address (not the others) is held.
        QCOMPARE(signIn(email, user.value("password").toString()).status, 429);
        const QJsonObject other = newUser();
        QCOMPARE(signIn(other.value("email").toString(), other.value("password").toString()).status,
                 200);
        // A minute on, the address may try again.
        forgetFailures();
        QCOMPARE(signIn(email, user.value("password").toString()).status, 200);
    }

    void oneClientGuessingManyAddressesIsThrottled() {
        int refused = 0;
        for (int i = 0; i < 25 && refused == 0; ++i)
            refused += signIn(QStringLiteral("guess%1@brenvox.test").arg(i), "x").status == 429;
        QCOMPARE(refused, 1);
    }

    void knownAndUnknownAddressesTakeTheSameTime() {
        // Each refusal costs exactly one hash, whether the address has an account or not
        // (before, an unknown one cost none and answered ten times faster). The times are
        // printed; on a loaded machine they are too noisy to compare in a test.
        const QString email = newUser().value("email").toString();
        (void)signIn(QStringLiteral("warm-up@brenvox.test"), "wrong-password");
        const auto refusal = [this](const QString& address) {
            const quint64 hashesBefore = passwordHashCount();
            QElapsedTimer t;
            t.start();
            const Answer a = signIn(address, "wrong-password");
            const qint64 us = t.nsecsElapsed() / 1000;
            return std::tuple{a.status, passwordHashCount() - hashesBefore, us};
        };
        const auto [knownStatus, knownHashes, knownUs] = refusal(email);
        const auto [unknownStatus, unknownHashes, unknownUs] =
            refusal(QStringLiteral("someone@brenvox.test"));
        qInfo("refusal of a known address %lld us, of an unknown one %lld us", knownUs, unknownUs);
        QCOMPARE(knownStatus, 401);
        QCOMPARE(unknownStatus, 401);
        QCOMPARE(knownHashes, quint64(1));
        QCOMPARE(unknownHashes, quint64(1));
    }

    void requestLogKeepsKnownPathsOnly() {
        call("POST", "/control/requests/clear", "{}");
        const std::string junk(64 * 1024, 'j');
        // Enough first that every worker thread has its allocator arena in place before
        // measuring (the pool has 128 workers; a new arena is not growth of the log).
        for (int i = 0; i < 300; ++i)
            call("POST", "/api/warm-up/" + std::to_string(i), junk);
        const qint64 before = residentKiB();
        for (int i = 0; i < 100; ++i)
            call("POST", "/api/junk/" + std::to_string(i), junk);
        QCOMPARE(server_->requestLog().size(), 0);
        if (!kUnderAsan) {
            const qint64 grown = residentKiB() - before;
            qInfo("resident memory grew by %lld KiB", grown);
            QVERIFY2(grown < 5 * 1024, qPrintable(QString::number(grown)));
        }
        // A known path keeps at most 64 KiB of its body.
        call("POST", "/api/feed/bulk", "{\"symbols\":[]}" + std::string(100 * 1024, ' '));
        const auto rec = server_->requestLog().last("/feed/bulk");
        QVERIFY(rec.has_value());
        QCOMPARE(rec->value("body").toString().size(), RequestLog::maxBodyBytes);
        // Paths with ids are endless too: the log keeps a bounded number of them.
        for (int i = 0; i < RequestLog::maxPaths + 20; ++i)
            call("GET", "/api/app/accounts/" + std::to_string(i) + "/overview", {});
        QCOMPARE(server_->requestLog().size(), RequestLog::maxPaths);
    }

    void halfOpenConnectionsDoNotStallOthers() {
        // Sixty clients connect and send half a request line, then nothing.
        std::vector<int> idle;
        for (int i = 0; i < 60; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(quint16(server_->port()));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ::send(fd, "POST /api/feed", 14, MSG_NOSIGNAL);
            idle.push_back(fd);
        }
        QElapsedTimer t;
        t.start();
        const Answer feed = post("/api/feed/bulk", {{"symbols", QJsonArray{"EURUSD"}}});
        const qint64 ms = t.elapsed();
        for (int fd : idle)
            ::close(fd);
        QCOMPARE(feed.status, 200);
        // The read time-out is 2 s: an answer faster than that did not wait for a worker.
        QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestLimits)
#include "tst_limits.moc"
