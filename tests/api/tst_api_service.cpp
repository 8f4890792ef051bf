/*
 * Drives the API service over real local connections against a simulated back end that is started
 * once for the whole suite. Cases shape the answers with injected faults, held requests, a proxy
 * that loses answers or a server that trickles them, and then check the result, the request as the
 * back end logged it, or the account's state. The user, trading account and wallet made at the
 * start are shared by the cases, so positions and balances carry over and cases compare them with
 * a reading taken beforehand. Connection target, faults, token and time limits are set afresh
 * before each case and each table row.
 */
#include "services/action_keys.h"
#include "services/api_service.h"
#include "services/records.h"
#include "support/answer_counter.h"
#include "support/api_helpers.h"
#include "support/dropping_proxy.h"
#include "support/resend_pauses.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace api_service_suite {

using testing::api;
using testing::compact;
using testing::errorOf;
using testing::J;

namespace {

// A server that answers every request with a 200 whose body comes one byte at a time, with a
// pause between bytes shorter than any receive limit: an answer that never quite stops.
class TricklingServer : public QObject {
public:
    // Listens on a local port picked by the system. One timer serves the connections together, so
    // the pace of the bytes does not depend on when a request came in.
    explicit TricklingServer(std::chrono::milliseconds pause) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // The server object is a plain member and not a child of this object. Without the
                // new parent, findChildren in the timer handler would not find the socket.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The answer starts once the request's head is in; its body is not read.
                    const QByteArray head =
                        socket->property("head").toByteArray() + socket->readAll();
                    // The head may arrive in several pieces, so what has come so far is kept on
                    // the socket until the blank line that ends the head shows up.
                    socket->setProperty("head", head);
                    // Later data, such as the request's body, raises the signal again; the mark
                    // keeps the status line and headers from being written a second time.
                    if (!head.contains("\r\n\r\n") || socket->property("started").toBool())
                        return;
                    socket->setProperty("started", true);
                    // The announced length is 64 bytes while the timer stops after 63, so the
                    // client keeps waiting for the rest of the body.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                  "Content-Length: 64\r\n\r\n");
                });
            }
        });
        connect(&tick_, &QTimer::timeout, this, [this] {
            for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
                if (socket->property("started").toBool() &&
                    socket->state() == QAbstractSocket::ConnectedState && sent_ < 63) {
                    // An opening brace followed by blanks is a valid beginning of a JSON object,
                    // so nothing in the bytes themselves gives the client a reason to stop early.
                    // The count is shared by the sockets.
                    socket->write(sent_ == 0 ? "{" : " ");
                    ++sent_;
                }
            }
        });
        tick_.start(pause);
    }

    QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1/api").arg(server_.serverPort());
    }
    int bytesSent() const { return sent_; }
    // Whether the whole body went out (it never should within a test).
    bool finished() const { return sent_ >= 64; }

private:
    QTcpServer server_;
    QTimer tick_;
    int sent_ = 0;
};

} // namespace

class TestApiService : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    // These four are filled once by initTestCase and then only read. A zero id means that none was
    // found; a missing user or trading account fails initTestCase, and then no case runs.
    QString token;
    qint64 userId = 0;
    qint64 accountId = 0;
    qint64 walletId = 0;

    // Answers the next request on a path with the given status and JSON body.
    void cannedAnswer(const QString& path, int status, const QString& body) {
        // A count of one means that the fault is used up by the first matching request; the next
        // one on the same path gets the back end's real answer.
        QJsonObject fault{{"path", path}, {"status", status}, {"count", 1}};
        if (!body.isEmpty())
            fault.insert("body", body);
        else
            fault.insert("kind", "statusError");
        // A failed QVERIFY returns from this helper only. The case is marked as failed, but its
        // remaining lines still run.
        QVERIFY(sim->injectFault(fault) > 0);
    }

    // Uses the lenient read, which gives an empty list for an answer it cannot use, so a failed
    // read looks like an account without positions. Cases that must tell the two apart use the
    // strict read.
    QJsonArray openPositions() {
        return testing::await(api().getOpenTrades(accountId)).value_or(QJsonArray());
    }

    // Searches the user's accounts and wallets together, since a transfer touches one of each. An
    // unknown id or a missing balance gives NaN, which makes the callers' comparisons false, so a
    // failed lookup fails the case instead of passing it.
    double balanceOf(qint64 id) {
        QJsonArray accounts = testing::await(api().getUserAccounts(userId)).value_or(QJsonArray());
        for (const QJsonValue& w : testing::await(api().getWallets(userId)).value_or(QJsonArray()))
            accounts.append(w);
        for (const QJsonValue& a : accounts) {
            if (records::account::id(a.toObject()) == id)
                return records::account::balance(a.toObject()).value_or(qQNaN());
        }
        return qQNaN();
    }

private slots:
    void initTestCase() {
        // Keeps files that go to Qt's standard locations in separate test folders, away from the
        // settings and data of the person running the suite. It has to come before anything looks
        // up such a location.
        QStandardPaths::setTestModeEnabled(true);
        sim = testing::startBackend(11);
        QVERIFY(sim->isRunning());
        const QJsonObject user = sim->createUser();
        token = user.value("token").toString();
        userId = records::user::id(user).value_or(0);
        // The first trading account and the first wallet in the list are taken; the test for a
        // zero id keeps later ones from replacing them.
        for (const QJsonValue& a : user.value("accounts").toArray()) {
            const QJsonObject account = a.toObject();
            if (!records::account::isWallet(account) && !accountId)
                accountId = records::account::id(account).value_or(0);
            if (records::account::isWallet(account) && !walletId)
                walletId = records::account::id(account).value_or(0);
        }
        QVERIFY(!token.isEmpty());
        QVERIFY(userId > 0 && accountId > 0);
    }

    // Qt Test calls this before each test function and before each row of a table. It undoes what
    // an earlier case may have left, even one that stopped halfway: another base URL, unused
    // faults, a changed token or short time limits.
    void init() {
        testing::useBackend(*sim);
        sim->clearFaults();
        api().setToken(token);
        api().mainClient().setTimeouts(ApiService::mainTimeouts);
        api().feedClient().setTimeouts(ApiService::feedTimeouts);
    }

    void cleanupTestCase() {
        api().clearToken();
        testing::stopBackend(sim);
    }

    // --- connections -----------------------------------------------------------------------

    // The suites' answer counter sees a reply on every connection: the main client's reads and
    // actions (an order goes out on the action connection under the same path as the read of
    // the positions) and the feed client's reads.
    void answerCounterSeesEveryConnection() {
        testing::AnswerCounter positions("/trades/open");
        testing::AnswerCounter prices("/feed/bulk");
        QVERIFY(testing::await(api().getOpenTrades(accountId)));
        // The retrying comparison allows for the counter noticing the reply slightly later than
        // the awaiting code does.
        QTRY_COMPARE(positions.count(), 1);
        QVERIFY(testing::await(api().openTrade(accountId, "EURUSD", "BUY", 0.01, {}, {})));
        // The order is a POST to the path that the read used, so the same counter goes from 1 to
        // 2.
        QTRY_COMPARE(positions.count(), 2);
        QVERIFY(testing::await(api().getBulkPrices({"EURUSD"}, std::nullopt)));
        QTRY_COMPARE(prices.count(), 1);
        // The price request must leave the other counter alone, which shows that counters tell
        // paths apart.
        QCOMPARE(positions.count(), 2);
    }

    void everyRequestCarriesTheDefaultHeadersAndTheTokenOfItsStart() {
        const auto headersOf = [this](const QString& path) {
            return sim->lastRequest(path).value("headers").toObject();
        };
        // The log keeps no credential: the answers tell which went out. An account's history
        // answers only to its owner's token, quotes only to the right API key.
        const auto answered = [](auto task) {
            // A refused history read raises, because the strict variant is used; here that simply
            // means "not answered".
            try {
                return testing::await(std::move(task)).has_value();
            } catch (...) {
                return false;
            }
        };
        const auto history = [this] { return api().getTradeHistoryStrict(accountId); };
        // A failed price request may come back as an empty object instead of an exception, so
        // success is judged by whether the symbol is in the result.
        const auto quotesAnswered = [] {
            try {
                return testing::await(api().getBulkPrices({"EURUSD"}, std::nullopt))
                    .value_or(QJsonObject())
                    .contains("EURUSD");
            } catch (...) {
                return false;
            }
        };
        // A second valid user is needed because both tokens produce the same redacted header. Only
        // the answer shows whether the owner's token or the other one was sent.
        const QString otherToken = sim->createUser().value("token").toString();
        QVERIFY(!otherToken.isEmpty());

        api().setToken(token);
        QVERIFY(answered(history()));
        QVERIFY(quotesAnswered());
        // One path belongs to the main client and the other to the feed client, so both are
        // checked for the same headers. The redacted values prove presence, not content.
        for (const QString path : {"/trades/history", "/feed/bulk"}) {
            const QJsonObject h = headersOf(path);
            QCOMPARE(h.value("content-type").toString(), QString("application/json"));
            QCOMPARE(h.value("x-api-key").toString(), QString("[redacted]"));
            QCOMPARE(h.value("connection").toString(), QString("keep-alive"));
            QCOMPARE(h.value("authorization").toString(), QString("[redacted]"));
        }

        api().clearToken();
        QVERIFY(!answered(history()));
        // Quotes depend on the API key alone, so they must still be answered after the token is
        // gone.
        QVERIFY(quotesAnswered());
        for (const QString path : {"/trades/history", "/feed/bulk"})
            QVERIFY(!headersOf(path).contains("authorization"));

        api().setToken(otherToken);
        QVERIFY(!answered(history()));
        QVERIFY(headersOf("/trades/history").contains("authorization"));

        // The header is taken when the request starts, not when it goes out.
        auto pending = history();
        // The pending call has already started with the other user's token. If the header were
        // read at sending time, this switch would let it succeed and the next check would fail.
        api().setToken(token);
        QVERIFY(!answered(std::move(pending))); // went out with the other user's token
        auto beforeClear = history();
        api().clearToken();
        QVERIFY(answered(std::move(beforeClear))); // went out with the owner's
        api().setToken(token);
    }

    void heldRequestsTimeOutPerClientAndBothStayUsable() {
        // Real time, default limits: the feed gives up after its 4 s receive limit, the main
        // client after 10 s; neither blocks the other.
        // Held back until both have given up, however slow the machine is.
        QVERIFY(sim->hold("/feed/bulk", {}, 1) > 0);
        QVERIFY(sim->hold("/trades/close", {}, 1) > 0);
        QElapsedTimer clock;
        clock.start();
        // Starts at -1 so that a run which never finishes fails the lower bound checked below.
        qint64 feedDoneMs = -1;
        qint64 mainDoneMs = -1;
        // Starts out filled, so the later check for an empty object proves that the call returned
        // and replaced it with an empty result.
        QJsonObject quotes{{"stale", true}};
        QString closeError;
        const QStringList symbols{"EURUSD"};
        const QString tradeId = "123";
        // The closures must outlive their coroutines.
        const auto feedRun = [&]() -> QCoro::Task<> {
            quotes = co_await api().getBulkPrices(symbols, std::nullopt);
            feedDoneMs = clock.elapsed();
        };
        const auto mainRun = [&]() -> QCoro::Task<> {
            try {
                co_await api().closeTrade(tradeId);
            } catch (const ApiException& e) {
                closeError = e.message();
            }
            mainDoneMs = clock.elapsed();
        };
        // Both tasks begin to run when they are created, so the two limits count down side by
        // side. Waiting for the main one is enough: its 10 s limit ends well after the feed's 4 s.
        auto feed = feedRun();
        auto main = mainRun();
        QVERIFY(testing::await(std::move(main), 20000));
        // The lower bound leaves 200 ms for timers that fire a little early. The upper one lies
        // far below the main client's 10 s, so a feed request that had to wait for the other
        // client would be caught.
        QVERIFY2(feedDoneMs >= 3800 && feedDoneMs < 4900, qPrintable(QString::number(feedDoneMs)));
        QVERIFY(quotes.isEmpty());
        QVERIFY2(mainDoneMs >= 9800 && mainDoneMs < 11500, qPrintable(QString::number(mainDoneMs)));
        // The same kind of failure ends differently: a price read turns it into an empty result,
        // while an action raises its fixed message.
        QCOMPARE(closeError, QString("Close Failed"));
        // Two released requests prove that both had reached the back end and were waiting there,
        // so the limits ended real waits and not failed connections.
        QCOMPARE(sim->release(), 2);

        // Both connections answer the next request at once.
        QVERIFY(!testing::await(api().getBulkPrices({"EURUSD"}, std::nullopt))->isEmpty());
        QVERIFY(testing::await(api().getOpenTrades(accountId)).has_value());
    }

    void phaseLimitsAreTheClientsOwn() {
        // The third value is the receive limit and the only short one. With the others at 2000 ms
        // or unset, an end after about 300 ms can come from that limit alone.
        api().mainClient().setTimeouts({std::chrono::milliseconds(2000),
                                        std::chrono::milliseconds(2000),
                                        std::chrono::milliseconds(300),
                                        {}});
        // Held back until the end: only the client's own limits end the waits.
        QVERIFY(sim->hold("/trades/history") > 0);
        QElapsedTimer clock;
        clock.start();
        const ApiReply reply = *testing::await(
            api().mainClient().send(ApiRequest::get("/trades/history").query("accountId", 1)));
        // 1200 ms is generous towards a slow machine yet still below the 2000 ms of the other
        // limits, so it separates the 300 ms limit from them.
        QVERIFY(clock.elapsed() < 1200);
        QCOMPARE(reply.kind, ApiReply::Kind::noReply);
        QVERIFY(reply.timedOut);
        QCOMPARE(reply.description, QString("Receiving timed out after 300 ms"));

        // A limit on the whole call, as the session's own requests use.
        auto& client = api().mainClient();
        const QUrl url = client.urlFor(ApiRequest::get("/trades/history"));
        // Calls the lower-level function directly and sets nothing but the fourth value, the limit
        // on the whole call. The description then differs from the one for the receive limit,
        // which shows which of the two ran out.
        const ApiReply whole = *testing::await(
            performRequest(client.manager(), client.newRequest(url), "GET", QByteArray(),
                           {{}, {}, {}, std::chrono::milliseconds(200)}));
        QVERIFY(whole.timedOut);
        QCOMPARE(whole.description, QString("The request timed out after 200 ms"));
        // The hold was set without a count and caught both requests of this case, although the
        // client had given up on each of them.
        QCOMPARE(sim->release(), 2);
    }

    // --- failure rules over the wire -------------------------------------------------------

    void failureRulesOnRealReplies_data() {
        QTest::addColumn<QString>("fault"); // JSON of the injected fault, or "refused"
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("expected");
        const int rof = int(FailureRule::replyOrFixed);
        const int roa = int(FailureRule::replyOrAlternative);
        const int oro = int(FailureRule::objectReplyOrFixed);
        // The fault is itself JSON whose body is another JSON text held as a string. The escaped
        // inner quotes keep the two levels apart once J has turned single quotes into double ones.
        QTest::newRow("reply-or-fixed 400 with error")
            << J("{'status':400,'body':'{\\'error\\':\\'X\\'}'}") << rof << "X";
        // HTML carries no error text, but a body did arrive, so the rule falls back to the
        // client's own description of the status.
        QTest::newRow("reply-or-fixed 500 html")
            << J("{'kind':'html','status':500}") << rof
            << "Request failed with status 500 (Internal Server Error)";
        QTest::newRow("reply-or-fixed refused connection") << "refused" << rof << "FIXED";
        QTest::newRow("reply-or-fixed dropped connection")
            << J("{'kind':'drop'}") << rof << "FIXED";
        QTest::newRow("reply-or-fixed malformed 200")
            << J("{'kind':'malformed'}") << rof << "FIXED";
        QTest::newRow("reply-or-fixed 200 refusal")
            << J("{'status':200,'body':'{\\'status\\':\\'error\\',\\'error\\':\\'X\\'}'}") << rof
            << "X";
        QTest::newRow("reply-or-alternative 400 empty object")
            << J("{'status':400,'body':'{}'}") << roa << "ALT";
        QTest::newRow("object-reply-or-fixed 500 html")
            << J("{'kind':'html','status':500}") << oro << "FIXED";
    }
    void failureRulesOnRealReplies() {
        QFETCH(QString, fault);
        QFETCH(int, rule);
        QFETCH(QString, expected);
        qint64 faultId = 0;
        // Nothing is injected for this row, because the request never reaches the back end. The id
        // stays 0, which also skips the check of leftover uses at the end.
        if (fault == "refused") {
            testing::useClosedPort(sim->apiKey());
        } else {
            QJsonObject f = QJsonDocument::fromJson(fault.toUtf8()).object();
            f.insert("path", "/trades/close");
            // One use to spare: the request goes out once (a lost connection: once more by
            // Qt's own resend), and the spare shows that nothing else went out.
            const int attempts = f.value("kind") == "drop" ? testing::dropAttempts : 1;
            // For a plain fault the count is 1 + 1 = 2, and one use must be left afterwards. A
            // second request sent by mistake would use it up and leave 0.
            f.insert("count", attempts + 1);
            faultId = sim->injectFault(f);
            QVERIFY(faultId > 0);
        }
        const ApiReply reply = *testing::await(api().mainClient().send(
            ApiRequest::post("/trades/close").json(json::OrderedJson().add("tradeId", "1"))));
        // Holds for the malformed 200 and the 200 refusal too: a good HTTP status alone does not
        // make an answer accepted.
        QVERIFY(!isAccepted(reply));
        QCOMPARE(failureMessage({FailureRule(rule), "FIXED", "ALT"}, reply), expected);
        if (faultId)
            QCOMPARE(testing::faultUsesLeft(*sim, faultId), 1);
    }

    void actionsRaiseTheirRulesMessage() {
        // Each step sets up one answer for the one action that follows. The first two carry an
        // error text, which is passed on as it is, whether the HTTP status is 400 or 200.
        cannedAnswer("/trades/open", 400, J("{'error':'Not enough margin'}"));
        QCOMPARE(errorOf(api().openTrade(accountId, "EURUSD", "BUY", 1, {}, {})),
                 QString("Not enough margin"));
        cannedAnswer("/trades/modify", 200, J("{'status':'error','error':'Trade is closed'}"));
        QCOMPARE(errorOf(api().modifyTrade("1", 1.1, {})), QString("Trade is closed"));
        // A refusal without an error text leaves nothing to quote, so the action's own fixed
        // message appears.
        cannedAnswer("/trades/cancel", 200, J("{'status':'failed'}"));
        QCOMPARE(errorOf(api().cancelOrder("1")), QString("Cancel Failed"));
        // The connection has to be dropped for Qt's own resend as well. With fewer uses the resend
        // would reach the back end and come back with its real answer instead of a lost
        // connection.
        QVERIFY(sim->injectFault({{"path", "/trades/modify-pending"},
                                  {"kind", "drop"},
                                  {"count", testing::dropAttempts}}));
        QCOMPARE(errorOf(api().modifyPending("1", 1.2, {}, {})), QString("Modify pending failed"));
        // A bare list holds no status that could confirm the action, so it counts as a failure
        // although the HTTP status is 200.
        cannedAnswer("/trades/close-partial", 200, "[1]");
        QCOMPARE(errorOf(api().partialClose("1", 0.1)), QString("Partial close failed"));
        // Even with status "ok", data of the wrong type is a failure for a partial close: an
        // object is expected and a list came. Leaving data out altogether is accepted, as the
        // table of canned answers further down shows.
        cannedAnswer("/trades/close-partial", 200, J("{'status':'ok','data':[]}"));
        QCOMPARE(errorOf(api().partialClose("1", 0.1)), QString("Partial close failed"));
    }

    // --- actions go out once ----------------------------------------------------------------

    void everyActionCarriesItsOwnIdempotencyKey() {
        // Gives an undefined value when the header is absent, which is how the reads below are
        // told from actions.
        const auto keyOf = [this](const QString& path) {
            return sim->lastRequest(path).value("headers").toObject().value("idempotency-key");
        };
        testing::await(api().getTradeHistory(accountId));
        testing::await(api().getBulkPrices({"EURUSD"}, std::nullopt));
        QVERIFY(keyOf("/trades/history").isUndefined());
        QVERIFY(keyOf("/feed/bulk").isUndefined());

        QStringList keys;
        // The order id does not exist, so the back end refuses each press. A refusal settles the
        // action, and the second press must therefore get a fresh key although its content is the
        // same.
        for (int press = 0; press < 2; ++press) {
            errorOf(api().cancelOrder("999999"));
            keys << keyOf("/trades/cancel").toString();
        }
        // A random 128-bit key in hexadecimal.
        static const QRegularExpression uuid("^[0-9a-f]{32}$");
        QVERIFY2(uuid.match(keys[0]).hasMatch(), qPrintable(keys[0]));
        QVERIFY2(keys[0] != keys[1], "a refused action is over: the same again is a new one");
        // Cancelling an alert is a DELETE on another path; it shows that the key does not depend
        // on the order endpoints.
        testing::await(api().cancelAlert(999999, userId));
        QVERIFY(uuid.match(keyOf("/app/alerts/999999").toString()).hasMatch());
    }

    // An answer that is not the back end's own proves nothing: the action may or may not have
    // been carried out. The user's retry is then the same action to the back end, done once.
    void anAnswerThatIsNotTheBackEndsIsNoSuccess_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("fault");
        const QList<std::pair<const char*, QJsonObject>> faults{
            {"an HTML page", {{"kind", "html"}, {"status", 200}}},
            // The stand-in cannot send an empty body: one blank is as empty to a reader.
            {"an empty 200", {{"status", 200}, {"body", " "}}},
            {"a plain OK", {{"status", 200}, {"body", "OK"}, {"contentType", "text/plain"}}},
            {"a 204", {{"kind", "statusError"}, {"status", 204}}},
            {"an empty object", {{"status", 200}, {"body", "{}"}}},
        };
        // Each of the five answers is tried with both operations, which makes ten rows with names
        // such as "open: an HTML page".
        for (const char* operation : {"open", "close"}) {
            for (const auto& [name, fault] : faults)
                QTest::newRow(qPrintable(QString("%1: %2").arg(operation, name)))
                    << operation << fault;
        }
    }
    void anAnswerThatIsNotTheBackEndsIsNoSuccess() {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, fault);
        // The terminal's own copy waits: the press again must find the attempt still open, however
        // slowly the case runs.
        const testing::ResendPauses pauses(std::chrono::minutes(1), std::chrono::minutes(1));
        const bool open = operation == "open";
        const QString path = open ? "/trades/open" : "/trades/close";
        QString tradeId;
        // Closing needs a position to close, so one is opened first while the back end still
        // answers normally.
        if (!open) {
            testing::await(api().openTrade(accountId, "EURUSD", "BUY", 0.01, {}, {}));
            tradeId = records::openTrade::id(openPositions().last().toObject()).value_or("");
            QVERIFY(!tradeId.isEmpty());
        }
        const auto keyOf = [this](const QString& at) {
            return sim->lastRequest(at).value("headers").toObject().value("idempotency-key");
        };
        const auto act = [&] {
            return open ? api().openTrade(accountId, "EURUSD", "BUY", 0.01, {}, {})
                        : api().closeTrade(tradeId);
        };
        // This reading must come before the fault is injected. For "open", the read of the
        // positions uses the same path as the order and would use up the single fault itself.
        const qsizetype before = openPositions().size();
        fault.insert("path", path);
        fault.insert("count", 1);
        QVERIFY(sim->injectFault(fault) > 0);

        try {
            testing::await(act());
            QFAIL("an answer that is not the back end's was taken as done");
        } catch (const ApiException& e) {
            // The exception must not claim a definite refusal, because the order may have been
            // carried out. That open outcome is what lets the next press use the same key again.
            QVERIFY2(!e.isDefiniteRefusal(), qPrintable(e.message()));
        }
        const QJsonValue firstKey = keyOf(path);
        QVERIFY(firstKey.isString());
        // The fault replaced the back end's own handling, so nothing has changed yet. This read
        // also shows that the fault is used up, since it shares the order's path when opening.
        QCOMPARE(openPositions().size(), before);

        // The second press meets the real back end, goes out under the first key and is carried
        // out now: one position more after opening, one fewer after closing.
        QCOMPARE(errorOf(act()), QString("<no error>"));
        QCOMPARE(keyOf(path), firstKey);
        QCOMPARE(openPositions().size(), before + (open ? 1 : -1));
        // Done: the same order once more is a new one.
        if (open) {
            // The success has ended the first action, so an identical order gets a new key and
            // opens a second position, two more than at the start.
            QCOMPARE(errorOf(act()), QString("<no error>"));
            QVERIFY(keyOf(path) != firstKey);
            QCOMPARE(openPositions().size(), before + 2);
        }
    }

    // An answer that trickles in restarts the receive limit at every byte; the whole-call limit
    // still ends the action, whose outcome is then unknown.
    void aTricklingAnswerEndsAtTheActionsDeadline() {
        // Bytes come 200 ms apart, well within the 2000 ms receive limit, and the 60000 ms limit
        // is far away. The last value, 1500 ms for an action, is therefore the one that runs out.
        api().mainClient().setTimeouts(
            {std::chrono::milliseconds(2000), std::chrono::milliseconds(2000),
             std::chrono::milliseconds(2000), std::chrono::milliseconds(60000),
             std::chrono::milliseconds(1500)});
        const auto cleanup =
            qScopeGuard([] { api().mainClient().setTimeouts(ApiService::mainTimeouts); });
        TricklingServer trickle(std::chrono::milliseconds(200));
        // The service is sent to the trickling server here, so the simulated back end never sees
        // this order and no position comes of it.
        testing::useBaseUrl(trickle.baseUrl(), sim->apiKey());
        const auto restore = qScopeGuard([this] { testing::useBackend(*sim); });
        try {
            testing::await(api().openTrade(accountId, "EURUSD", "BUY", 0.01, {}, {}));
            QFAIL("a trickled answer was taken as done");
        } catch (const ApiException& e) {
            QVERIFY2(!e.isDefiniteRefusal(), qPrintable(e.message()));
            QCOMPARE(e.message(), QString("Trade Failed"));
        }
        // The answer was still coming when the limit ended it.
        QVERIFY(trickle.bytesSent() > 0);
        QVERIFY(!trickle.finished());
    }

    // A proxy loses the answer after the back end has acted; Qt resends the request on a new
    // connection by itself, and the back end must recognise it.
    void anActionWhoseAnswerIsLostIsDoneOnce_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("drops");
        QTest::addColumn<QString>("expected");
        // With one answer lost, Qt's own resend gets through and the user sees success. With two
        // lost, the resend fails as well and the action reports its fixed message, although the
        // back end has acted.
        QTest::newRow("open trade, one answer lost: the resend is told the first answer")
            << "open" << 1 << "<no error>";
        QTest::newRow("open trade, two answers lost: the fixed failure")
            << "open" << 2 << "Trade Failed";
        QTest::newRow("transfer, one answer lost") << "transfer" << 1 << "<no error>";
        QTest::newRow("transfer, two answers lost") << "transfer" << 2 << "Transfer Failed";
    }
    void anActionWhoseAnswerIsLostIsDoneOnce() {
        QFETCH(QString, operation);
        QFETCH(int, drops);
        QFETCH(QString, expected);
        const qsizetype positionsBefore = openPositions().size();
        const double walletBefore = balanceOf(walletId);
        // The wallet must cover the transfer of 10. The check also fails on NaN, so a wallet that
        // was not found stops the case here.
        QVERIFY(walletBefore >= 10);

        testing::DroppingProxy proxy(sim->port());
        testing::useBaseUrl(proxy.baseUrl(), sim->apiKey());
        // The proxy sees paths as they travel, with the "/api" prefix that the simulated back
        // end's own log and faults leave out.
        const QByteArray path = operation == "open" ? "/api/trades/open" : "/api/app/transfer";
        proxy.dropAnswers(path, drops);
        const QString error =
            operation == "open" ? errorOf(api().openTrade(accountId, "EURUSD", "BUY", 0.01, {}, {}))
                                : errorOf(api().universalTransfer(walletId, accountId, 10.0));
        // Goes back to the direct connection before anything is checked, so the reads below do not
        // depend on the proxy.
        testing::useBackend(*sim);

        QCOMPARE(error, expected);
        // Every attempt that reached the back end was the same action.
        const QList<QByteArray> keys = proxy.keysOf(path);
        // There must be at least as many attempts as lost answers: with two drops, two or more
        // keys. Otherwise the equality check below would prove less than it seems to.
        QVERIFY2(keys.size() > drops - 1, qPrintable(QString::number(keys.size())));
        QVERIFY(!keys.first().isEmpty());
        QVERIFY(std::all_of(keys.begin(), keys.end(),
                            [&](const auto& k) { return k == keys.first(); }));
        if (operation == "open") {
            // One more position is expected in both open rows, even the one that reported "Trade
            // Failed", because the back end had acted and the repeats with the same key added
            // nothing.
            QCOMPARE(openPositions().size(), positionsBefore + 1);
        } else {
            // The wallet must be down by 10 exactly once: 1000 would become 990, while a repeated
            // transfer would leave 980. The tiny tolerance only absorbs floating-point rounding.
            QVERIFY2(std::abs(balanceOf(walletId) - (walletBefore - 10.0)) < 1e-9,
                     qPrintable(QString::number(balanceOf(walletId), 'f', 2)));
        }
    }

    // A page that asks how an attempt ended just after it ended (while it read its data
    // again) is told at once; one that asks of a key never sent is told nothing.
    void anAttemptsEndIsToldAlsoJustAfterIt() {
        using namespace std::chrono_literals;
        // Short pauses let the service's own later copies of the order go out soon after the
        // failure, so the attempt can be settled within the wait below.
        const testing::ResendPauses pauses(100ms, 200ms);
        testing::DroppingProxy proxy(sim->port());
        testing::useBaseUrl(proxy.baseUrl(), sim->apiKey());
        const auto restore = qScopeGuard([this] { testing::useBackend(*sim); });
        // Two lost answers use up the first request and Qt's resend, so the call itself fails. A
        // later copy then gets through the proxy and learns how the order ended.
        proxy.dropAnswers("/api/trades/open", 2);
        auto call = api().openTrade(accountId, "EURUSD", "BUY", 0.01, {}, {});
        // The call has begun by now, so its key is the latest one. It must be read before any
        // other action starts, as that would replace it.
        const QByteArray key = ActionKeys::instance().lastBegun().key;
        QCOMPARE(errorOf(std::move(call)), QString("Trade Failed"));
        // The failure message does not end the attempt. The key stays open until a later copy
        // brings a clear answer, and only then is the question below asked "just after".
        QTRY_VERIFY(!ActionKeys::instance().isOpen(key));

        QObject page;
        QList<ActionKeys::Settled> told;
        const auto tell = [&](ActionKeys::Settled how, const QString&) { told << how; };
        ActionKeys::instance().whenSettled(&page, key, tell);
        // Checked directly after the call and without a wait, so the callback must run inside
        // whenSettled itself. The end is "done", although the user was shown a failure.
        QCOMPARE(told, QList<ActionKeys::Settled>{ActionKeys::Settled::done});
        // For an unknown key the callback must stay silent; the count remaining at 1 shows that no
        // made-up end was reported.
        ActionKeys::instance().whenSettled(&page, "never-sent", tell);
        QCOMPARE(told.size(), 1);
    }

    void actionsAndQueuedReadsDoNotWaitForConnectionsBusyWithReads() {
        // Short limits, so that a request still waiting for a connection would fail fast on
        // the connect limit if that limit ran while it waits.
        api().mainClient().setTimeouts({std::chrono::milliseconds(1000),
                                        std::chrono::milliseconds(2000),
                                        std::chrono::milliseconds(6000),
                                        {}});
        const auto cleanup =
            qScopeGuard([] { api().mainClient().setTimeouts(ApiService::mainTimeouts); });
        // Qt's network manager opens at most six HTTP/1.1 connections to one host at a time, so
        // six delayed reads leave none for a seventh.
        const int held = 6;
        QVERIFY(sim->injectFault(
                    {{"path", "/trades/history"}, {"delayMs", 3000}, {"count", held}}) > 0);
        // The tasks run from their creation, so filling the list sends all six reads before any of
        // them is awaited.
        std::vector<QCoro::Task<QJsonArray>> reads;
        for (int i = 0; i < held; ++i)
            reads.push_back(api().getTradeHistory(accountId));
        // Every read connection is taken once the back end holds all six.
        QTRY_VERIFY(sim->control("GET", "/faults")["faults"].toArray().isEmpty());
        // One more read queues for a connection; an order goes out at once on its own.
        auto queuedRead = api().getOpenTradesStrict(accountId);
        // The fault covers the history path only, so nothing delays the order at the back end; if
        // it were late, it would have been waiting for a connection.
        QCOMPARE(errorOf(api().openTrade(accountId, "EURUSD", "BUY", 0.01, {}, {})),
                 QString("<no error>"));
        // Compares the order of events instead of measuring time, which keeps the check meaningful
        // on a slow machine.
        QVERIFY2(std::none_of(reads.begin(), reads.end(), [](auto& r) { return r.isReady(); }),
                 "the order went out while every read was still held");
        // The queued read waited longer than the connect limit and still went through.
        QVERIFY(testing::await(std::move(queuedRead)).has_value());
        for (auto& read : reads)
            QVERIFY(testing::await(std::move(read)).has_value());
    }

    // --- reading answers -------------------------------------------------------------------

    void readersOnCannedAnswers_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected"); // compact JSON of the result, or "raise: ..."

        // The list is turned into an object keyed by symbol. An element that lacks the symbol is
        // dropped and the others are kept.
        QTest::newRow("bulk list keyed by symbol, element without symbol skipped")
            << "bulk"
            << "/feed/bulk" << 200
            << J("{'data':[{'symbol':'EURUSD','bid':1.1,'ask':1.2},{'bid':2}]}")
            << J("{'EURUSD':{'ask':1.2,'bid':1.1,'symbol':'EURUSD'}}");
        // Both elements have the key "A", so the second overwrites the first and the bid ends up
        // as 2.
        QTest::newRow("bulk later duplicate wins")
            << "bulk"
            << "/feed/bulk" << 200 << J("{'data':[{'symbol':'A','bid':1},{'symbol':'A','bid':2}]}")
            << J("{'A':{'bid':2,'symbol':'A'}}");
        // Data that is already an object is taken as it stands. Neither the HTTP status 201 nor
        // the status "error" in the body is looked at for prices.
        QTest::newRow("bulk object copied without status test")
            << "bulk"
            << "/feed/bulk" << 201 << J("{'status':'error','data':{'X':{'bid':3}}}")
            << J("{'X':{'bid':3}}");
        // A symbol of the wrong type is worse than a missing one: the whole result becomes empty,
        // including the valid quote for "A".
        QTest::newRow("bulk symbol not text fails all")
            << "bulk"
            << "/feed/bulk" << 200 << J("{'data':[{'symbol':'A','bid':1},{'symbol':5}]}") << "{}";
        QTest::newRow("bulk without data") << "bulk"
                                           << "/feed/bulk" << 200 << J("{'x':1}") << "{}";
        // Unlike prices, candles need status "ok"; the bars in this refused answer are ignored.
        QTest::newRow("history not ok")
            << "history"
            << "/charts/EURUSD" << 200 << J("{'status':'error','data':[{'t':1}]}") << "[]";
        QTest::newRow("history without data")
            << "history"
            << "/charts/EURUSD" << 200 << J("{'status':'ok'}") << "[]";
        // One element that is not an object discards the whole list, so callers never see a series
        // with a bar silently missing.
        QTest::newRow("history with a text element")
            << "history"
            << "/charts/EURUSD" << 200 << J("{'status':'ok','data':[{'t':1},'x']}") << "[]";
        QTest::newRow("daily candle is the last bar")
            << "daily"
            << "/charts/EURUSD" << 200 << J("{'status':'ok','data':[{'t':1},{'t':2}]}")
            << J("{'t':2}");
        // Without bars there is no daily candle; the reader gives an empty optional, which the
        // case below writes as "null".
        QTest::newRow("daily candle empty list")
            << "daily"
            << "/charts/EURUSD" << 200 << J("{'status':'ok','data':[]}") << "null";
        QTest::newRow("instruments without data")
            << "instruments"
            << "/instruments" << 200 << J("{'status':'ok'}") << "[]";
        // A 404 has a message of its own, and the server's error text is not shown. Other failures
        // of this call share the general message.
        QTest::newRow("details 404") << "details"
                                     << "/app/instruments/EURUSD/details" << 404
                                     << J("{'error':'nope'}") << "raise: Instrument not found";
        // Null data is accepted as empty details, whereas data of the wrong type, the list two
        // rows further on, raises.
        QTest::newRow("details 200 data null")
            << "details"
            << "/app/instruments/EURUSD/details" << 200 << J("{'data':null}") << "{}";
        QTest::newRow("details 500")
            << "details"
            << "/app/instruments/EURUSD/details" << 500 << J("{'error':'boom'}")
            << "raise: Failed to load instrument details";
        QTest::newRow("details data list")
            << "details"
            << "/app/instruments/EURUSD/details" << 200 << J("{'data':[]}")
            << "raise: Failed to load instrument details";
        // The lenient read wants exactly HTTP 200; a 201 gives an empty list even though it
        // carries data.
        QTest::newRow("open trades 201 with data")
            << "open"
            << "/trades/open" << 201 << J("{'data':[{'id':1}]}") << "[]";
        QTest::newRow("open trades 200 data null")
            << "open"
            << "/trades/open" << 200 << J("{'data':null}") << "[]";
        // The strict reads raise where the lenient ones return an empty list, and the message
        // names the call and the status.
        QTest::newRow("strict 200 data null")
            << "openStrict"
            << "/trades/open" << 200 << J("{'data':null}")
            << "raise: getOpenTradesStrict: bad response (status 200)";
        QTest::newRow("strict 201 with data")
            << "pendingStrict"
            << "/trades/pending" << 201 << J("{'data':[{'id':1}]}")
            << "raise: getPendingOrdersStrict: bad response (status 201)";
        // An HTTP failure keeps the client's own description here; the "bad response" wording is
        // for answers that arrived but could not be used.
        QTest::newRow("strict passes transport failures through")
            << "openStrict"
            << "/trades/open" << 503 << J("{'error':'down'}")
            << "raise: Request failed with status 503 (Service Unavailable)";
        // The account id is known only at run time, so the table holds a placeholder that the case
        // replaces before it injects the fault.
        QTest::newRow("overview data list")
            << "overview"
            << "/app/accounts/{id}/overview" << 200 << J("{'data':[]}") << "{}";
        QTest::newRow("partial close ok without data")
            << "partial"
            << "/trades/close-partial" << 200 << J("{'status':'ok'}") << "{}";
        QTest::newRow("alerts data object")
            << "alerts"
            << "/app/alerts" << 200 << J("{'data':{'id':1}}") << "[]";
        QTest::newRow("alerts list with text")
            << "alerts"
            << "/app/alerts" << 200 << J("{'data':[{'id':1},'x']}") << "[]";
        QTest::newRow("alerts without status test")
            << "alerts"
            << "/app/alerts" << 200 << J("{'data':[{'id':1}]}") << J("[{'id':1}]");
        // A 404 and a refusal in the body both mean "not changed" and give false. An answer
        // without content proves neither outcome and raises instead.
        QTest::newRow("update alert 404")
            << "updateAlert"
            << "/app/alerts/5" << 404 << J("{'error':'gone'}") << "false";
        // One blank: the stand-in cannot send an empty body. Nothing of the back end's own
        // says that the alert was changed.
        QTest::newRow("update alert without body") << "updateAlert"
                                                   << "/app/alerts/5" << 200 << " "
                                                   << "raise: No answer from the server";
        QTest::newRow("update alert refused")
            << "updateAlert"
            << "/app/alerts/5" << 200 << J("{'status':'error'}") << "false";
        QTest::newRow("created alert without data object")
            << "createAlert"
            << "/app/alerts" << 201 << J("{'status':'ok','data':[1]}") << "null";
        // The data object looks usable, but the refusing status wins and no alert is returned.
        QTest::newRow("created alert refused")
            << "createAlert"
            << "/app/alerts" << 200 << J("{'status':'error','data':{'id':3}}") << "null";
        // A server error is not turned into false: it raises with the server's own error text, so
        // that the caller does not take it for a plain "no".
        QTest::newRow("cancel alert 500")
            << "cancelAlert"
            << "/app/alerts/5" << 500 << J("{'error':'x'}") << "raise: x";
    }
    void readersOnCannedAnswers() {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        path.replace("{id}", QString::number(accountId));
        QVERIFY(sim->injectFault(
                    {{"path", path}, {"status", status}, {"body", body}, {"count", 1}}) > 0);

        QString result;
        try {
            // A new operation name in the table needs a branch below. Without one the value stays
            // null, and a row that expects "null" would pass without making a call.
            QJsonValue value;
            if (operation == "bulk")
                value = *testing::await(api().getBulkPrices({"EURUSD"}, std::nullopt));
            else if (operation == "history")
                value = *testing::await(api().getHistory("EURUSD", "1h"));
            else if (operation == "daily") {
                // The inner optional becomes JSON null when empty, so "no candle" can be compared
                // as text like the other results.
                const auto candle = *testing::await(api().getDailyCandle("EURUSD"));
                value = candle ? QJsonValue(*candle) : QJsonValue();
            } else if (operation == "instruments")
                value = *testing::await(api().getInstruments());
            else if (operation == "details")
                value = *testing::await(api().getInstrumentDetails("EURUSD"));
            else if (operation == "open")
                value = *testing::await(api().getOpenTrades(accountId));
            else if (operation == "openStrict")
                value = *testing::await(api().getOpenTradesStrict(accountId));
            else if (operation == "pendingStrict")
                value = *testing::await(api().getPendingOrdersStrict(accountId));
            else if (operation == "overview")
                value = *testing::await(api().getAccountOverview(accountId));
            else if (operation == "partial")
                value = *testing::await(api().partialClose("1", 0.1));
            else if (operation == "alerts")
                value = *testing::await(api().getAlerts(userId));
            else if (operation == "updateAlert")
                value = *testing::await(api().updateAlert(5, userId, 1.2, "ABOVE"));
            else if (operation == "cancelAlert")
                value = *testing::await(api().cancelAlert(5, userId));
            else if (operation == "createAlert") {
                const auto created = *testing::await(api().createAlert(userId, "x", 1, "ABOVE"));
                value = created ? QJsonValue(*created) : QJsonValue();
            }
            result = compact(value);
        } catch (const ApiException& e) {
            // The prefix keeps an exception apart from a returned value, so one text column can
            // describe both outcomes.
            result = "raise: " + e.message();
        }
        QCOMPARE(result, expected);
    }

    // --- requests as sent ------------------------------------------------------------------

    void bodiesAreSentByteExact() {
        const auto bodyOf = [this](const QString& path) {
            return sim->lastRequest(path).value("body").toString();
        };
        const QString acc = QString::number(accountId);

        testing::await(api().openTrade(accountId, "EURUSD", "BUY", 0.01, {}, {}));
        // Compared as text because the order of the keys counts here, and parsing would lose it. A
        // QJsonObject would sort them by name. Levels that were not given are sent as null when a
        // trade is opened.
        QCOMPARE(bodyOf("/trades/open"),
                 J("{'accountId':") + acc +
                     J(",'symbol':'EURUSD','side':'BUY','volumeLots':0.01,'sl':null,'tp':null}"));
        try {
            testing::await(
                api().openTrade(accountId, "EURUSD", "SELL", 0.02, 1.5, 0.5, 1.25, "LIMIT"));
        } catch (const ApiException&) {
            // Whether the stand-in takes this order does not matter here.
        }
        // The order type and entry price are added at the end only when they are given; the market
        // order above has neither key.
        QCOMPARE(bodyOf("/trades/open"),
                 J("{'accountId':") + acc +
                     J(",'symbol':'EURUSD','side':'SELL','volumeLots':0.02,'sl':1.5,'tp':0.5,"
                       "'orderType':'LIMIT','entryPrice':1.25}"));

        // Trade 77 does not exist at the back end, so the answer is prepared and only the request
        // matters. A level that is not given is left out here, not sent as null as it is on
        // opening.
        cannedAnswer("/trades/modify", 200, J("{'status':'ok'}"));
        testing::await(api().modifyTrade("77", {}, 1.2));
        QCOMPARE(bodyOf("/trades/modify"), QString(J("{'tradeId':'77','tp':1.2}")));
        cannedAnswer("/trades/modify", 200, J("{'status':'ok'}"));
        // Zero is a value that was given and must be sent; testing the level for being nonzero
        // instead of present would lose it.
        testing::await(api().modifyTrade("77", 0.0, {}));
        QCOMPARE(bodyOf("/trades/modify"), QString(J("{'tradeId':'77','sl':0}")));

        cannedAnswer("/trades/modify-pending", 200, J("{'status':'ok'}"));
        testing::await(api().modifyPending("88", 1.0875, {}, {}));
        QCOMPARE(bodyOf("/trades/modify-pending"),
                 QString(J("{'orderId':'88','entryPrice':1.0875}")));

        // A null string for the account type leaves the key out, while "RAW" in the next call adds
        // it after the symbols.
        testing::await(api().getBulkPrices({"EURUSD", "XAUUSD"}, QString()));
        QCOMPARE(bodyOf("/feed/bulk"), QString(J("{'symbols':['EURUSD','XAUUSD']}")));
        testing::await(api().getBulkPrices({"EURUSD", "XAUUSD"}, QString("RAW")));
        QCOMPARE(bodyOf("/feed/bulk"),
                 QString(J("{'symbols':['EURUSD','XAUUSD'],'accountType':'RAW'}")));

        cannedAnswer("/app/alerts", 201, J("{'status':'ok','data':{'id':1}}"));
        // The symbol is passed in lower case on purpose: the expected body shows that the service
        // converts it to upper case before sending.
        testing::await(api().createAlert(userId, "eurusd", 1.1, "BELOW"));
        QCOMPARE(bodyOf("/app/alerts"),
                 QString(J("{'userId':%1,'symbol':'EURUSD','targetPrice':1.1,'direction':'BELOW'}"))
                     .arg(userId));
    }

    void pathsAndQueriesAsSent() {
        cannedAnswer("/app/alerts/7", 200, J("{'status':'ok'}"));
        // The user id of a DELETE travels in the query, and the body must stay empty.
        QVERIFY(*testing::await(api().cancelAlert(7, 12)));
        const QJsonObject cancel = sim->lastRequest("/app/alerts/7");
        QCOMPARE(cancel.value("method").toString(), QString("DELETE"));
        QCOMPARE(cancel.value("query").toObject().value("userId").toString(), QString("12"));
        QVERIFY(cancel.value("body").toString().isEmpty());

        // The caller gives only the symbol and timeframe; the limit of 1000 bars is added by the
        // service.
        testing::await(api().getHistory("XAUUSD", "15m"));
        const QJsonObject history = sim->lastRequest("/charts/XAUUSD");
        QCOMPARE(history.value("method").toString(), QString("GET"));
        QCOMPARE(history.value("query").toObject(),
                 QJsonObject({{"timeframe", "15m"}, {"limit", "1000"}}));

        // A symbol holding "/" and "?" stays one segment on the wire.
        testing::await(api().getHistory("EUR/USD?x", "1h"));
        // Looks at the raw target, where the escapes are still visible. The "?" that belongs to
        // the symbol is escaped, and the one that starts the query is not.
        QCOMPARE(sim->lastRequest("/charts/EUR%2FUSD%3Fx").value("target").toString(),
                 QString("/api/charts/EUR%2FUSD%3Fx?timeframe=1h&limit=1000"));
        // A dot segment is never sent: it would name another resource.
        QCOMPARE(testing::await(api().getHistory("..", "1h"))->size(), 0);
        // Both forms are looked up, because "/charts/.." may be logged as it is or reduced to "/"
        // on the way. Neither may have arrived.
        QVERIFY(sim->lastRequest("/charts/..").isEmpty());
        QVERIFY(sim->lastRequest("/").isEmpty());
    }

    // --- end to end against the stand-in ---------------------------------------------------

    void marketData() {
        const QJsonObject quotes =
            *testing::await(api().getBulkPrices({"EURUSD", "XAUUSD"}, QString("STANDARD")));
        QVERIFY(records::quote::bid(quotes.value("EURUSD").toObject()).value_or(0) > 0);
        QVERIFY(records::quote::ask(quotes.value("XAUUSD").toObject()).value_or(0) > 0);

        const QJsonArray candles = *testing::await(api().getHistory("EURUSD", "1h"));
        QVERIFY(!candles.isEmpty());
        // Bars come oldest first. The daily candle depends on this order, since it takes the last
        // bar of the list.
        QVERIFY(records::candle::time(candles.first().toObject()) <
                records::candle::time(candles.last().toObject()));
        // There are two optionals here: the outer one says whether the call finished in time, the
        // inner one whether there was a candle.
        QVERIFY(testing::await(api().getDailyCandle("EURUSD"))->has_value());
        QVERIFY(!testing::await(api().getInstruments())->isEmpty());
        QCOMPARE(testing::await(api().getInstrumentDetails("EURUSD"))->value("symbol").toString(),
                 QString("EURUSD"));
        QCOMPARE(errorOf(api().getInstrumentDetails("NOPE")), QString("Instrument not found"));
    }

    void tradingRoundTrip() {
        // A still market: a moving price could trigger or refuse the levels set below.
        sim->freeze(true);
        // Runs on every way out, including a failed check that returns early, so later cases do
        // not inherit a frozen market.
        const auto thaw = qScopeGuard([this] { sim->freeze(false); });
        // The stand-in keeps levels on the symbol's grid of digits.
        const int digits =
            testing::await(api().getInstrumentDetails("EURUSD"))->value("digits").toInt();
        // A missing "digits" field reads as 0, which would make the grid step 1 and the levels
        // below meaningless.
        QVERIFY(digits > 0);
        // With 5 digits the step is 0.00001, so onGrid turns 1.234567 into 1.23457.
        const double point = std::pow(10.0, -digits);
        const auto onGrid = [point](double price) { return std::round(price / point) * point; };
        // Half a step of tolerance absorbs floating-point error yet still tells neighbouring grid
        // prices apart. A missing level never matches.
        const auto isAt = [point](std::optional<double> price, double expected) {
            return price && qAbs(*price - expected) < point / 2;
        };

        // Open at market, find it among the positions (earlier cases may have left some).
        QStringList before;
        for (const QJsonValue& p : openPositions())
            before << records::openTrade::id(p.toObject()).value_or(QString());
        testing::await(api().openTrade(accountId, "EURUSD", "BUY", 0.2, {}, {}));
        // The strict read raises on a bad answer, so a failed read cannot pass for a list of the
        // wrong length.
        const QJsonArray strict = *testing::await(api().getOpenTradesStrict(accountId));
        QCOMPARE(strict.size(), before.size() + 1);
        QJsonObject position;
        // The new position is the one whose id was not there before; its place in the list is not
        // relied on.
        for (const QJsonValue& p : strict) {
            if (!before.contains(records::openTrade::id(p.toObject()).value_or(QString())))
                position = p.toObject();
        }
        const QString tradeId = records::openTrade::id(position).value_or(QString());
        QCOMPARE(records::openTrade::symbol(position), QString("EURUSD"));
        const double open = records::openTrade::openPrice(position).value_or(0);
        QVERIFY(open > 0);
        // Reads the positions again on each call and gives an empty object once the trade is gone,
        // which is also how the full close is checked.
        const auto current = [&]() {
            for (const QJsonValue& p : openPositions()) {
                if (records::openTrade::id(p.toObject()) == tradeId)
                    return p.toObject();
            }
            return QJsonObject();
        };

        // Levels, then a partial close and the full close.
        const double sl = onGrid(open - 0.01);
        // For a buy the stop lies below the opening price and the target above it. Both are put on
        // the grid first, so the back end has nothing left to round.
        const double tp = onGrid(open + 0.01);
        testing::await(api().modifyTrade(tradeId, sl, tp));
        const QJsonObject modified = current();
        QVERIFY2(isAt(records::openTrade::sl(modified), sl), qPrintable(compact(modified)));
        QVERIFY2(isAt(records::openTrade::tp(modified), tp), qPrintable(compact(modified)));
        testing::await(api().partialClose(tradeId, 0.05));
        // 0.2 lots minus the 0.05 just closed leaves 0.15 under the same trade id.
        QCOMPARE(records::openTrade::volume(current()), std::optional<double>(0.15));
        testing::await(api().closeTrade(tradeId));
        QVERIFY(current().isEmpty());
        // Closing it again is refused with the back end's own words.
        const QString again = errorOf(api().closeTrade(tradeId));
        // "<no error>" would mean that the trade was closed twice, and "Close Failed" that the
        // back end's explanation was replaced by the fixed text.
        QVERIFY(again != "<no error>" && again != "Close Failed");

        // A pending order: placed, moved, read and cancelled.
        const auto pendingIds = [&]() {
            QStringList ids;
            const QJsonArray orders = *testing::await(api().getPendingOrdersStrict(accountId));
            for (const QJsonValue& o : orders)
                ids << records::pendingOrder::id(o.toObject()).value_or(QString());
            return ids;
        };
        const QStringList pendingBefore = pendingIds();
        // A buy limit at 90% of the opening price lies well below the frozen market, so the order
        // waits instead of being filled at once.
        testing::await(
            api().openTrade(accountId, "EURUSD", "BUY", 0.1, {}, {}, open * 0.9, "LIMIT"));
        QStringList pendingAfter = pendingIds();
        QCOMPARE(pendingAfter.size(), pendingBefore.size() + 1);
        // Taking away the ids seen before leaves the new order alone in the list.
        for (const QString& id : pendingBefore)
            pendingAfter.removeOne(id);
        const QString orderId = pendingAfter.value(0);
        const auto order = [&]() {
            const QJsonArray orders = *testing::await(api().getPendingOrders(accountId));
            for (const QJsonValue& o : orders) {
                if (records::pendingOrder::id(o.toObject()) == orderId)
                    return o.toObject();
            }
            return QJsonObject();
        };
        QVERIFY(records::pendingOrder::isLimit(order()));
        // The new entry at 80% is still below the market, so the order stays pending, and it
        // differs from the first entry by far more than the tolerance.
        const double entry = onGrid(open * 0.8);
        testing::await(api().modifyPending(orderId, entry, {}, {}));
        QVERIFY(isAt(records::pendingOrder::entryPrice(order()), entry));
        testing::await(api().cancelOrder(orderId));
        // An empty object means that the order is no longer listed after the cancellation.
        QVERIFY(order().isEmpty());

        // The closed trade shows in the history; figures and accounts read.
        const QJsonArray history = *testing::await(api().getTradeHistory(accountId));
        QVERIFY(!history.isEmpty());
        const QJsonObject overview = *testing::await(api().getAccountOverview(accountId));
        QVERIFY(records::overview::balance(overview).has_value());
        QVERIFY(records::overview::equity(overview).has_value());
        const QJsonArray accounts = *testing::await(api().getUserAccounts(userId));
        bool found = false;
        for (const QJsonValue& a : accounts)
            found = found || records::account::id(a.toObject()) == accountId;
        QVERIFY(found);
    }

    void alertRoundTrip() {
        const auto created = *testing::await(api().createAlert(userId, "gbpusd", 1.5, "ABOVE"));
        // Must hold before the next line, which reads through the optional without a check of its
        // own.
        QVERIFY(created.has_value());
        const qint64 alertId = *records::alert::id(*created);
        // Changes both the price and the direction, so the list read below shows whether each of
        // them was stored.
        QVERIFY(*testing::await(api().updateAlert(alertId, userId, 1.6, "BELOW")));
        QJsonObject listed;
        const QJsonArray alerts = *testing::await(api().getAlerts(userId));
        for (const QJsonValue& a : alerts) {
            if (records::alert::id(a.toObject()) == alertId)
                listed = a.toObject();
        }
        // Created as "gbpusd" but listed in upper case, so the conversion survives the trip
        // through the back end and the update.
        QCOMPARE(records::alert::symbol(listed), QString("GBPUSD"));
        QCOMPARE(records::alert::targetPrice(listed), std::optional<double>(1.6));
        QCOMPARE(records::alert::direction(listed), QString("BELOW"));
        QVERIFY(*testing::await(api().cancelAlert(alertId, userId)));
        // Only this alert's absence is checked, not an empty list, as the shared user may have
        // alerts from other cases.
        const QJsonArray remaining = *testing::await(api().getAlerts(userId));
        for (const QJsonValue& a : remaining)
            QVERIFY(records::alert::id(a.toObject()) != alertId);
    }
};

BRENVOX_TEST_MAIN(TestApiService)

} // namespace api_service_suite

#include "tst_api_service.moc"
