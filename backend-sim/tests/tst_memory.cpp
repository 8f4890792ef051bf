// The stand-in's memory under hostile bodies, measured on the real process over loopback:
// large keyed sign-ins are not remembered, and chunked bodies above the limit are refused
// once they pass it, without the rest being read.

#include "support/suite_registry.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

const QString kKey =
    QStringLiteral("7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a");

// Resident memory of a process in KiB, -1 when unknown.
qint64 residentKiB(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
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

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends a chunked POST of `total` bytes in 64 KiB chunks, as long as the server takes them,
// and returns whatever it answered.
std::string sendChunked(int port, const std::string& path, size_t total) {
    const int fd = connectTo(port);
    if (fd < 0)
        return {};
    const std::string head = "POST " + path +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n";
    const std::string chunk(64 * 1024, ' ');
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    const std::string framed = size + chunk + "\r\n";
    bool sending = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size());
    for (size_t sent = 0; sending && sent < total; sent += chunk.size())
        sending = ::send(fd, framed.data(), framed.size(), MSG_NOSIGNAL) == ssize_t(framed.size());
    if (sending)
        ::send(fd, "0\r\n\r\n", 5, MSG_NOSIGNAL);
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        answer.append(buf, size_t(n));
    ::close(fd);
    return answer;
}

} // namespace

class TestMemory : public QObject {
    Q_OBJECT

    QProcess process_;
    int port_ = 0;

private slots:
    void initTestCase() {
        process_.setProgram(QStringLiteral(BACKEND_SIM_EXECUTABLE));
        process_.setArguments({"--port", "0", "--seed", "3", "--api-key", kKey, "--control"});
        process_.start();
        QVERIFY(process_.waitForStarted(10000));
        // The first line names the port; the rest (the demo sign-in) is not shown.
        while (!process_.canReadLine())
            QVERIFY(process_.waitForReadyRead(10000));
        const QByteArray first = process_.readLine().trimmed();
        QVERIFY2(first.startsWith("port "), first.constData());
        port_ = first.mid(5).toInt();
        QVERIFY(port_ > 0);
    }

    void cleanupTestCase() {
        process_.kill();
        process_.waitForFinished(10000);
    }

    void hostileBodiesLeaveMemoryBounded() {
        const qint64 pid = process_.processId();
        httplib::Client warmUp("127.0.0.1", port_);
        QCOMPARE(warmUp.Get("/control/time")->status, 200);
        const qint64 before = residentKiB(pid);
        QVERIFY(before > 0);

        // 400 keyed sign-ins of 1 MB each, every one with another address and key, from four
        // clients at once.
        std::atomic<int> answered{0};
        std::vector<std::jthread> clients;
        for (int c = 0; c < 4; ++c)
            clients.emplace_back([&, c] {
                httplib::Client cli("127.0.0.1", port_);
                cli.set_read_timeout(30, 0);
                for (int i = 0; i < 100; ++i) {
                    const std::string n = std::to_string(c * 100 + i);
                    const std::string email = n + std::string(1000 * 1000 - 64, 'a') + "@x.test";
                    const std::string body =
                        R"({"email":")" + email + R"(","password":"wrong-password"})";
                    const httplib::Headers headers{{"Idempotency-Key", "sign-in-" + n}};
                    const auto r = cli.Post("/api/auth/login", headers, body, "application/json");
                    answered += r && (r->status == 401 || r->status == 429);
                }
            });
        clients.clear();
        QCOMPARE(answered.load(), 400);

        // 40 chunked bodies of 8 MiB: each is refused once it passes 1 MiB.
        for (int i = 0; i < 40; ++i) {
            const std::string answer = sendChunked(port_, "/api/auth/login", 8 * 1024 * 1024);
            QVERIFY2(answer.rfind("HTTP/1.1 413", 0) == 0, answer.substr(0, 200).c_str());
            QVERIFY(answer.find("Request body too large") != std::string::npos);
        }

        const qint64 grown = residentKiB(pid) - before;
        qInfo("resident memory grew by %lld KiB", grown);
        if (!kUnderAsan)
            QVERIFY2(grown < 64 * 1024, qPrintable(QString::number(grown)));

        // A chunked body within the limit is read and served.
        httplib::Client cli("127.0.0.1", port_);
        const auto feed = cli.Post(
            "/api/feed/bulk", {{"x-api-key", kKey.toStdString()}},
            [](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    const std::string body = R"({"symbols":["EURUSD"]})";
                    sink.write(body.data(), body.size());
                } else {
                    sink.done();
                }
                return true;
            },
            "application/json");
        QVERIFY(feed);
        QCOMPARE(feed->status, 200);
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(feed->body))
                     .object()
                     .value("status")
                     .toString(),
                 QString("ok"));
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestMemory)
#include "tst_memory.moc"
