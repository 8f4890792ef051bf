#include "services/api_client.h"
#include "services/api_service.h"
#include "support/answer_counter.h"
#include "support/api_helpers.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QtEndian>

#include <zlib.h>

#include <memory>

namespace large_answers_suite {

using testing::api;

namespace {

// A list of positions well past the size that is decoded away from the UI thread.
QJsonArray longPositionList(int count) {
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"id", 70000 + i},
                                {"symbol", i % 2 ? "EURUSD" : "XAUUSD"},
                                {"side", i % 3 ? "BUY" : "SELL"},
                                {"volume_lots", 0.01 * (1 + i % 9)},
                                {"open_price", 1.08 + i * 1e-5},
                                {"profit", (i % 17) - 8.5},
                                {"open_time", "2026-12-14T09:31:00.000Z"}});
    return rows;
}

QString compactText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// `bytes` compressed as one gzip member (`windowBits` 15 + 16) or a zlib stream (15).
QByteArray compressed(const QByteArray& bytes, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

QByteArray gzipped(const QByteArray& bytes) {
    return compressed(bytes, MAX_WBITS + 16);
}

// A gzip body whose trailer says `size` where the inflated size belongs.
QByteArray sayingSize(QByteArray gzip, quint32 size) {
    qToLittleEndian(size, gzip.data() + gzip.size() - 4);
    return gzip;
}

// Keeps every thread of the decoding pool busy until released, so that an answer handed to it
// waits there, visibly undecoded.
class BusyDecoders {
public:
    BusyDecoders() {
        QThreadPool& pool = decodePool();
        threads_ = pool.maxThreadCount();
        for (int i = 0; i < threads_; ++i)
            pool.start([this] {
                started_.release();
                gate_.acquire();
            });
        started_.acquire(threads_);
    }
    ~BusyDecoders() { release(); }
    void release() {
        gate_.release(threads_);
        threads_ = 0;
    }

private:
    int threads_ = 0;
    QSemaphore started_;
    QSemaphore gate_;
};

} // namespace

class TestLargeAnswers : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    QString token;
    qint64 accountId = 0;

    void serve(const QString& body, const QString& contentType = {},
               const QString& contentEncoding = {}) {
        QJsonObject fault{{"path", "/trades/open"},
                          {"method", "GET"},
                          {"status", 200},
                          {"count", 1},
                          {"body", body}};
        if (!contentType.isEmpty())
            fault.insert("contentType", contentType);
        if (!contentEncoding.isEmpty())
            fault.insert("contentEncoding", contentEncoding);
        QVERIFY(sim->injectFault(fault) > 0);
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        sim = testing::startBackend(5);
        QVERIFY(sim->isRunning());
        const QJsonObject user = sim->createUser();
        token = user.value("token").toString();
        for (const QJsonValue& a : user.value("accounts").toArray()) {
            if (a.toObject().value("type").toString() != "wallet" && !accountId)
                accountId = a.toObject().value("id").toInteger();
        }
        QVERIFY(!token.isEmpty() && accountId > 0);
    }

    void init() {
        testing::useBackend(*sim);
        sim->clearFaults();
        api().setToken(token);
    }

    void cleanupTestCase() {
        api().clearToken();
        testing::stopBackend(sim);
    }

    // The answer has arrived and waits for a decoding thread: meanwhile the UI thread goes on
    // with its events, and the list, once decoded, comes whole to the caller.
    void theUiThreadRunsWhileALongAnswerIsDecoded() {
        const QJsonArray rows = longPositionList(1500);
        const QString body = compactText({{"status", "ok"}, {"data", rows}});
        QVERIFY(body.toUtf8().size() > 2 * kOffThreadDecodeBytes);
        serve(body);
        testing::AnswerCounter answers("/trades/open");
        BusyDecoders busy;

        std::optional<QJsonArray> received;
        auto read = [&]() -> QCoro::Task<> {
            received = co_await api().getOpenTradesStrict(accountId);
        };
        auto running = read();
        QTRY_COMPARE(answers.answered(), 1);
        bool ticked = false;
        QTimer::singleShot(0, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QVERIFY2(!received, "the answer was decoded on the UI thread");

        busy.release();
        QTRY_VERIFY(received.has_value());
        QCOMPARE(*received, rows);
    }

    // Decoded elsewhere or not, a long answer reads as the same reply: a body that is no JSON
    // gives the operation's own failure, and a long one that is, its records.
    void longAnswersReadAsShortOnesDo_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("error"); // empty: the rows are read
        const QString rows = compactText({{"status", "ok"}, {"data", longPositionList(1200)}});
        const QString cut = rows.left(rows.size() - 40);
        QTest::newRow("well-formed") << rows << QString() << QString();
        QTest::newRow("cut short")
            << cut << QString() << "getOpenTradesStrict: bad response (status 200)";
        QTest::newRow("garbage after the list")
            << rows + "]}" << QString() << "getOpenTradesStrict: bad response (status 200)";
        QTest::newRow("not declared as JSON") << rows << "text/plain"
                                              << "getOpenTradesStrict: bad response (status 200)";
    }
    void longAnswersReadAsShortOnesDo() {
        QFETCH(QString, body);
        QFETCH(QString, contentType);
        QFETCH(QString, error);
        QVERIFY(body.toUtf8().size() > kOffThreadDecodeBytes);
        serve(body, contentType);
        QString failure;
        std::optional<QJsonArray> received;
        auto read = [&]() -> QCoro::Task<> {
            try {
                received = co_await api().getOpenTradesStrict(accountId);
            } catch (const ApiException& e) {
                failure = e.message();
            }
        };
        QVERIFY(testing::await(read()));
        QCOMPARE(failure, error);
        if (error.isEmpty()) {
            QVERIFY(received.has_value());
            QCOMPARE(received->size(), 1200);
        }
    }

    // Answers are inflated away from Qt's own reading: one that claims an encoding its body is
    // not in, short or long, fails as a broken transfer with the reason, and the next read of
    // the list goes through as usual.
    void anAnswerThatDoesNotInflateFails_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("error");
        const QString rows = compactText({{"status", "ok"}, {"data", longPositionList(1200)}});
        const QString broken = "Decompression failed: incorrect header check";
        QTest::newRow("short, not gzip") << "{\"status\":\"ok\",\"data\":[]}"
                                         << "gzip" << broken;
        QTest::newRow("long, not gzip") << rows << "gzip" << broken;
        QTest::newRow("long, not deflate") << rows << "deflate" << broken;
        QTest::newRow("an encoding never asked for")
            << rows << "br"
            << "Decompression failed: unsupported content encoding br";
    }
    void anAnswerThatDoesNotInflateFails() {
        QFETCH(QString, body);
        QFETCH(QString, encoding);
        QFETCH(QString, error);
        serve(body, {}, encoding);
        const auto readList = [this](QString& failure, std::optional<QJsonArray>& received) {
            return [&failure, &received, this]() -> QCoro::Task<> {
                try {
                    received = co_await api().getOpenTradesStrict(accountId);
                } catch (const ApiException& e) {
                    failure = e.message();
                }
            };
        };
        QString failure;
        std::optional<QJsonArray> received;
        QVERIFY(testing::await(readList(failure, received)()));
        QCOMPARE(failure, error);
        QVERIFY(!received);

        const QJsonArray rows = longPositionList(50);
        serve(compactText({{"status", "ok"}, {"data", rows}}));
        failure.clear();
        QVERIFY(testing::await(readList(failure, received)()));
        QCOMPARE(failure, QString());
        QVERIFY(received.has_value());
        QCOMPARE(*received, rows);
    }

    // What a compressed body inflates to does not depend on what its gzip trailer says of its
    // size: the room made for it follows the trailer only as a hint, a trailer that lies fails
    // zlib's check whichever way it lies, and bodies of several members, or of none, read whole.
    void aBodyInflatesWhateverItsTrailerSays_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("failure"); // empty: `bytes` come out
        const QByteArray rows =
            compactText({{"status", "ok"}, {"data", longPositionList(3000)}}).toUtf8();
        const QByteArray tail = compactText({{"status", "ok"}, {"data", QJsonArray()}}).toUtf8();
        const QByteArray exact(16 * 1024, 'x');
        const QString lying = "Decompression failed: incorrect length check";
        QTest::newRow("gzip, one member")
            << gzipped(rows) << QByteArray("gzip") << rows << QString();
        QTest::newRow("gzip, the least room exactly")
            << gzipped(exact) << QByteArray("x-gzip") << exact << QString();
        QTest::newRow("gzip, a long member then a short one")
            << gzipped(rows) + gzipped(tail) << QByteArray("gzip") << rows + tail << QString();
        QTest::newRow("zlib stream")
            << compressed(rows, MAX_WBITS) << QByteArray("deflate") << rows << QString();
        QTest::newRow("trailer says less")
            << sayingSize(gzipped(rows), 100) << QByteArray("gzip") << QByteArray() << lying;
        QTest::newRow("trailer says more than is trusted")
            << sayingSize(gzipped(rows), 0xFFFFFFFFu) << QByteArray("gzip") << QByteArray()
            << lying;
        QTest::newRow("trailer says a little more")
            << sayingSize(gzipped(rows), quint32(rows.size() + 1)) << QByteArray("gzip")
            << QByteArray() << lying;
        QTest::newRow("sent as it is") << rows << QByteArray("identity") << rows << QString();
    }
    void aBodyInflatesWhateverItsTrailerSays() {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, failure);
        QVERIFY(!raw.isEmpty());
        QString problem;
        const std::optional<QByteArray> out = inflateAnswer(raw, encoding, problem);
        QCOMPARE(problem, failure);
        QCOMPARE(out.has_value(), failure.isEmpty());
        if (out)
            QVERIFY(*out == bytes);
    }
};

BRENVOX_TEST_MAIN(TestLargeAnswers)

} // namespace large_answers_suite

#include "tst_large_answers.moc"
