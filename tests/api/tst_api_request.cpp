/*
 * Checks how requests become URLs, how reply bodies are decoded, and how a finished reply is
 * judged and put into words, all on values built in memory with no server involved. Table-driven
 * cases come in pairs: the slot ending in _data fills the rows, and the slot of the same name runs
 * once per row and fetches its columns. Reply bodies are built through the same decoder that has
 * its own cases here, so a change in decoding also shows in the later reply and message cases.
 */
#include "services/api_request.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace api_request_suite {

namespace {

// The base has a path of its own, so the expected URLs also prove that "/api" stays in front of
// the pattern instead of being replaced by it.
const QString base = QStringLiteral("https://api.example.com/api");

// Runs the text through the real decoder instead of filling the fields by hand, so cut text gives
// the same malformed body that a broken answer would.
ReplyBody jsonBody(const char* text) {
    return ReplyBody::decode(text, QStringLiteral("application/json; charset=utf-8"));
}

ReplyBody htmlBody() {
    return ReplyBody::decode("<html><body>Bad gateway</body></html>", QStringLiteral("text/html"));
}

} // namespace

class TestApiRequest : public QObject {
    Q_OBJECT

private slots:
    void idsAndSymbolsStayOneSegment_data() {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("expectedUrl");
        QTest::newRow("plain symbol") << "EURUSD" << base + "/charts/EURUSD";
        // An unescaped slash would end the segment and name a different resource, so "EUR/USD"
        // must travel as "EUR%2FUSD".
        QTest::newRow("slash") << "EUR/USD" << base + "/charts/EUR%2FUSD";
        QTest::newRow("question mark") << "EURUSD?x=1" << base + "/charts/EURUSD%3Fx%3D1";
        QTest::newRow("hash") << "A#B" << base + "/charts/A%23B";
        // With its slash escaped, "..%2Fadmin" is one ordinary segment. Its dots need no escape,
        // because the segment is not exactly "..".
        QTest::newRow("traversal inside text") << "../admin" << base + "/charts/..%2Fadmin";
        QTest::newRow("dots within a symbol") << "a..b" << base + "/charts/a..b";
        // A percent sign in the input is data and becomes "%25"; left alone, it could be read as
        // the start of an escape.
        QTest::newRow("space and percent") << "A B%" << base + "/charts/A%20B%25";
        QTest::newRow("non-ascii") << QString::fromUtf8("€") << base + "/charts/%E2%82%AC";
    }
    void idsAndSymbolsStayOneSegment() {
        QFETCH(QString, segment);
        QFETCH(QString, expectedUrl);
        const ApiRequest request = ApiRequest::get("/charts/{}", {segment});
        QVERIFY(request.isValid());
        // Compares the encoded form, since a readable form of the URL may show escapes decoded and
        // hide a missing one.
        QCOMPARE(QString::fromLatin1(request.url(base).toEncoded()), expectedUrl);
    }

    void dotAndEmptySegmentsAreNeverSent_data() {
        QTest::addColumn<QString>("segment");
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
        QTest::newRow("empty") << "";
    }
    // URL handling resolves dot segments away, and an empty segment would leave the address of the
    // whole collection, here under DELETE. Both the request and the URL made from it must
    // therefore be invalid.
    void dotAndEmptySegmentsAreNeverSent() {
        QFETCH(QString, segment);
        const ApiRequest request = ApiRequest::del("/app/alerts/{}", {segment});
        QVERIFY(!request.isValid());
        QVERIFY(!request.url(base).isValid());
    }

    void segmentsFillPlaceholdersInOrderAndQueryIsEncoded() {
        const ApiRequest request = ApiRequest::get("/app/rewards/contests/{}/leaderboard", {"12"})
                                       .query("userId", qint64(7))
                                       .query("since", "2024-01-01T10:00:00+02:00 & more");
        QCOMPARE(request.method(), QByteArray("GET"));
        // In the value, "+" becomes "%2B" because a bare plus is commonly read back as a space,
        // and "&" becomes "%26" because it would otherwise start another parameter.
        QCOMPARE(request.url(base).toEncoded(),
                 QByteArray("https://api.example.com/api/app/rewards/contests/12/leaderboard"
                            "?userId=7&since=2024-01-01T10%3A00%3A00%2B02%3A00%20%26%20more"));
        // A pattern and its segments must match one to one.
        QVERIFY(!ApiRequest::get("/a/{}/b/{}", {"1"}).isValid());
        QVERIFY(!ApiRequest::get("/a/{}", {"1", "2"}).isValid());
    }

    void bodiesDecodeByDeclaredContentType_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("malformed");
        const int none = int(ReplyBody::Kind::none);
        const int json = int(ReplyBody::Kind::json);
        const int text = int(ReplyBody::Kind::text);
        QTest::newRow("json object")
            << QByteArray(R"({"status":"ok"})") << "application/json" << json << false;
        QTest::newRow("json with charset")
            << QByteArray("[1,2]") << "application/json; charset=utf-8" << json << false;
        QTest::newRow("json scalar") << QByteArray("\"hi\"") << "application/json" << json << false;
        // An empty or blank body is of kind none, not broken JSON, although the declared type
        // promises JSON.
        QTest::newRow("empty") << QByteArray("") << "application/json" << none << false;
        QTest::newRow("whitespace only")
            << QByteArray(" \n") << "application/json" << none << false;
        // The declared type decides, not the look of the text, so valid JSON sent as HTML stays
        // text and is not marked malformed.
        QTest::newRow("json text under html type")
            << QByteArray(R"({"error":"X"})") << "text/html" << text << false;
        // JSON that does not parse is kept as text with the malformed mark, which sets it apart
        // from a body that was declared as text.
        QTest::newRow("cut json") << QByteArray("{\"status\":\"ok\",\"da") << "application/json"
                                  << text << true;
        QTest::newRow("two values") << QByteArray("1,2") << "application/json" << text << true;
    }
    void bodiesDecodeByDeclaredContentType() {
        QFETCH(QByteArray, raw);
        QFETCH(QString, contentType);
        QFETCH(int, kind);
        QFETCH(bool, malformed);
        const ReplyBody body = ReplyBody::decode(raw, contentType);
        QCOMPARE(int(body.kind), kind);
        QCOMPARE(body.malformed, malformed);
        QCOMPARE(body.raw, raw);
    }

    void successTests() {
        const ApiReply ok = ApiReply::delivered(200, jsonBody(R"({"status":"ok","data":[]})"));
        const ApiReply created = ApiReply::delivered(201, jsonBody(R"({"status":"ok","data":[]})"));
        const ApiReply noStatus = ApiReply::delivered(200, jsonBody(R"({"data":[]})"));
        const ApiReply statusNotText = ApiReply::delivered(200, jsonBody(R"({"status":true})"));
        // The body says "ok" but the HTTP status does not; the checks below want the HTTP failure
        // to win over the body.
        const ApiReply failed = ApiReply::httpError(400, jsonBody(R"({"status":"ok"})"), "bad");

        QVERIFY(isStatusOk(ok) && isHttp200(ok) && isDelivered(ok));
        QVERIFY(isStatusOk(created) && !isHttp200(created) && isDelivered(created));
        QVERIFY(!isStatusOk(noStatus) && isHttp200(noStatus));
        QVERIFY(!isStatusOk(statusNotText));
        QVERIFY(!isStatusOk(failed) && !isHttp200(failed) && !isDelivered(failed));

        // A refusal needs a status that is present, not null and not "ok". A missing or null
        // status is no refusal, while "error" and the boolean true are.
        QVERIFY(!isRefusal(ok));
        QVERIFY(!isRefusal(noStatus));
        QVERIFY(isRefusal(ApiReply::delivered(200, jsonBody(R"({"status":"error"})"))));
        QVERIFY(isRefusal(statusNotText));
        QVERIFY(!isRefusal(ApiReply::delivered(200, jsonBody(R"({"status":null})"))));

        // A JSON null counts as no data, while an empty list is data and must come back as such.
        QVERIFY(!dataOf(ApiReply::delivered(200, jsonBody(R"({"data":null})"))));
        QCOMPARE(dataOf(ok)->toArray(), QJsonArray());
    }

    void failureRules_data() {
        QTest::addColumn<FailureRule>("rule");
        QTest::addColumn<int>("kind"); // 0 delivered, 1 http error, 2 no reply
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("bodyKind"); // "json:<text>", "html", "none"
        QTest::addColumn<QString>("expected");

        const auto rof = FailureRule::replyOrFixed;
        const auto roa = FailureRule::replyOrAlternative;
        const auto oro = FailureRule::objectReplyOrFixed;
        const auto fix = FailureRule::fixed;
        const auto pass = FailureRule::passedThrough;
        const QString err = R"(json:{"error":"X"})";
        const QString empty = "json:{}";

        // This rule takes the error text first, then the client's own description if a body came
        // with the HTTP error, and the fixed text if none did. So a 500 with HTML gives CLIENT,
        // and a 502 without a body gives FIXED.
        QTest::newRow("reply-or-fixed 400 error text") << rof << 1 << 400 << err << "X";
        QTest::newRow("reply-or-fixed 400 object without error")
            << rof << 1 << 400 << empty << "CLIENT";
        QTest::newRow("reply-or-fixed 500 html") << rof << 1 << 500 << "html"
                                                 << "CLIENT";
        QTest::newRow("reply-or-fixed 502 no body") << rof << 1 << 502 << "none"
                                                    << "FIXED";
        QTest::newRow("reply-or-fixed list body") << rof << 1 << 400 << "json:[1]"
                                                  << "CLIENT";
        QTest::newRow("reply-or-fixed refused connection") << rof << 2 << 0 << "none"
                                                           << "FIXED";
        QTest::newRow("reply-or-fixed unreadable 2xx") << rof << 0 << 200 << "cut"
                                                       << "FIXED";
        QTest::newRow("reply-or-fixed refusal with error")
            << rof << 0 << 200 << R"(json:{"status":"error","error":"Y"})"
            << "Y";
        QTest::newRow("reply-or-fixed refusal without error")
            << rof << 0 << 200 << R"(json:{"status":"error"})"
            << "FIXED";

        // Here the alternative text stands where the rule above would use the client's
        // description; without a body it is again the fixed text.
        QTest::newRow("reply-or-alternative error text") << roa << 1 << 404 << err << "X";
        QTest::newRow("reply-or-alternative empty object") << roa << 1 << 400 << empty << "ALT";
        QTest::newRow("reply-or-alternative html") << roa << 1 << 500 << "html"
                                                   << "ALT";
        QTest::newRow("reply-or-alternative no body") << roa << 1 << 500 << "none"
                                                      << "FIXED";
        QTest::newRow("reply-or-alternative unreachable") << roa << 2 << 0 << "none"
                                                          << "FIXED";

        // HTML does not count as a usable reply under this rule and gives the fixed text, while an
        // object without an error still gives the client's description.
        QTest::newRow("object-reply-or-fixed error text") << oro << 1 << 400 << err << "X";
        QTest::newRow("object-reply-or-fixed object without error")
            << oro << 1 << 400 << empty << "CLIENT";
        QTest::newRow("object-reply-or-fixed html") << oro << 1 << 500 << "html"
                                                    << "FIXED";
        QTest::newRow("object-reply-or-fixed unreachable") << oro << 2 << 0 << "none"
                                                           << "FIXED";

        QTest::newRow("fixed ignores the error text") << fix << 1 << 400 << err << "FIXED";
        QTest::newRow("fixed ignores a refusal's error")
            << fix << 0 << 200 << R"(json:{"status":"error","error":"Y"})"
            << "FIXED";

        // The client's description wins even over an error text in the body. A delivered refusal
        // has no such description, so its own error text is used.
        QTest::newRow("passed-through status") << pass << 1 << 400 << err << "CLIENT";
        QTest::newRow("passed-through unreachable") << pass << 2 << 0 << "none"
                                                    << "CLIENT";
        QTest::newRow("passed-through refusal")
            << pass << 0 << 200 << R"(json:{"status":"no","error":"Z"})"
            << "Z";
    }
    void failureRules() {
        QFETCH(FailureRule, rule);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, bodyKind);
        QFETCH(QString, expected);

        // Stays as constructed for "none", which has no branch below.
        ReplyBody body;
        if (bodyKind.startsWith("json:"))
            body = jsonBody(bodyKind.mid(5).toUtf8().constData());
        else if (bodyKind == "html")
            body = htmlBody();
        else if (bodyKind == "cut")
            body = jsonBody("{\"status\":\"ok\"");

        ApiReply reply;
        if (kind == 0)
            reply = ApiReply::delivered(status, body);
        else if (kind == 1)
            reply = ApiReply::httpError(status, body, "CLIENT");
        else
            reply = ApiReply::noReply("CLIENT");

        // CLIENT, FIXED and ALT are distinct markers, so the result tells which source the rule
        // picked.
        const FailurePolicy policy{rule, "FIXED", "ALT"};
        QCOMPARE(failureMessage(policy, reply), expected);
    }
};

BRENVOX_TEST_MAIN(TestApiRequest)

} // namespace api_request_suite

#include "tst_api_request.moc"
