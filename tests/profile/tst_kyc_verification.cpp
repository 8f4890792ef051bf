// Identity verification below the page: reading a level, judging the upload's answer, and the
// form as it reaches the stand-in back end.

#include "kyc_fixture.h"
#include "support/suite_registry.h"

#include "screens/profile/kyc_verification.h"
#include "services/api_service.h"

#include <QtTest>

namespace kyc_verification_suite {

using namespace kyc_testing;

// Checks identity verification at three depths: reading a level out of loose JSON, judging replies
// built by hand, and sending a document through the main client to the back end. The first two are
// table-driven and send nothing. The two sending cases each call freshSignedIn first, because the
// document counts they compare rely on starting from none. One fixture serves the whole suite,
// started before the first case and stopped after the last.
class TestKycVerification : public QObject {
    Q_OBJECT

    KycFixture f;

private slots:
    void initTestCase() { QVERIFY(f.startSuite()); }
    void cleanupTestCase() { f.stopSuite(); }

    // Zero is the answer for a value that is no usable level, so a caller needs no separate error
    // path. Text follows the same rule as a number: "1" reads as 1, but "1.5" gives 0 and is not
    // cut down to 1. A boolean true does not count as 1 either.
    void levelIsAWholeNumber_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("level");
        QTest::newRow("number") << QJsonValue(2) << 2;
        QTest::newRow("integral double") << QJsonValue(1.0) << 1;
        QTest::newRow("text") << QJsonValue("1") << 1;
        QTest::newRow("fraction") << QJsonValue(1.5) << 0;
        QTest::newRow("fraction as text") << QJsonValue("1.5") << 0;
        QTest::newRow("word") << QJsonValue("two") << 0;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0;
        QTest::newRow("true") << QJsonValue(true) << 0;
        QTest::newRow("negative") << QJsonValue(-1) << 0;
        // 1e12 is a whole number but lies beyond the 2147483647 a 32-bit int can hold; it has to
        // become 0, not a wrapped or clamped level.
        QTest::newRow("beyond int") << QJsonValue(1e12) << 0;
    }
    void levelIsAWholeNumber() {
        QFETCH(QJsonValue, value);
        QFETCH(int, level);
        QCOMPARE(kyc::readLevel(value), level);
    }

    // Done only on the back end's own answer; a 2xx that is not it proves nothing and, like no
    // answer or a server error, leaves the upload unknown, never "Document Submitted!".
    void uploadAnswerIsJudged_data() {
        QTest::addColumn<int>("kind"); // 0 delivered, 1 HTTP error, 2 no reply
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<QString>("error");
        const QString notAccepted = "The server did not accept the document";
        QTest::newRow("ok") << 0 << 200 << QByteArray(R"({"status":"ok"})") << true << false << "";
        // A body without "status" is accepted here on its data record, while the bare {} with the
        // same 201 in the next row is not.
        QTest::newRow("record without status")
            << 0 << 201 << QByteArray(R"({"data":{"documentId":"kyc-1"}})") << true << false << "";
        QTest::newRow("empty object")
            << 0 << 201 << QByteArray("{}") << false << true << notAccepted;
        QTest::newRow("HTML page")
            << 0 << 200 << QByteArray("<html>Welcome</html>") << false << true << notAccepted;
        QTest::newRow("empty 200") << 0 << 200 << QByteArray() << false << true << notAccepted;
        QTest::newRow("plain OK") << 0 << 200 << QByteArray("OK") << false << true << notAccepted;
        QTest::newRow("204") << 0 << 204 << QByteArray() << false << true << notAccepted;
        // A refusal in the back end's own words is a known outcome, so both flags are false even
        // though the HTTP status is 200. Its "error" text is passed on; the next row has none and
        // falls back to the general sentence.
        QTest::newRow("refusal in a 200")
            << 0 << 200 << QByteArray(R"({"status":"error","error":"X"})") << false << false << "X";
        QTest::newRow("refusal without error")
            << 0 << 200 << QByteArray(R"({"status":"no"})") << false << false << notAccepted;
        QTest::newRow("error with text")
            << 1 << 413 << QByteArray(R"({"status":"error","error":"Too big"})") << false << false
            << "Too big";
        // Unlike the 413 above, this error record does not settle the matter: a request still in
        // progress may yet store the document, so the result stays unknown while keeping the back
        // end's text.
        QTest::newRow("in progress")
            << 1 << 409 << QByteArray(R"({"status":"error","error":"Request in progress"})")
            << false << true << "Request in progress";
        QTest::newRow("error without record") << 1 << 502 << QByteArray("<html/>") << false << true
                                              << "Request failed with status 502";
        QTest::newRow("no reply") << 2 << 0 << QByteArray() << false << true
                                  << "Connection refused";
    }
    void uploadAnswerIsJudged() {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(bool, unknown);
        QFETCH(QString, error);
        // The content type follows the first byte: a body opening with a brace is decoded as JSON,
        // while "OK", the pages and the empty bodies are decoded as text/html.
        const ReplyBody decoded =
            ReplyBody::decode(body, body.startsWith('{') ? "application/json" : "text/html");
        const ApiReply reply =
            kind == 0 ? ApiReply::delivered(status, decoded)
            : kind == 1
                ? ApiReply::httpError(status, decoded,
                                      "Request failed with status " + QString::number(status))
                : ApiReply::noReply("Connection refused");
        const kyc::UploadResult result = kyc::readUploadReply(reply);
        QCOMPARE(result.ok, ok);
        // Compared apart from ok, since ok is false both for a definite refusal and for an upload
        // whose fate is open.
        QCOMPARE(result.unknown, unknown);
        QCOMPARE(result.error, error);
    }

    // Quotes and line breaks in a file name cannot end the part's header early: they reach the
    // server percent-encoded, and the name is the base name only.
    void fileNameStaysInsideItsHeader() {
        QVERIFY(f.freshSignedIn());
        // The subfolder gives the path a directory part, so the next checks can show that it is
        // dropped from the name.
        QDir(f.files.path()).mkdir("sub");
        const QString path = f.pngFile("sub/a\"b\r\nX-Injected: yes\r\n\r\nc.png");
        // The name is still raw at this point; the escaping seen in the stored record below is
        // applied later, on the way out. There the quote becomes %22, CR %0D and LF %0A, while
        // colons and spaces stay as they are.
        QCOMPARE(kyc::documentFileName(path), QString("a\"b\r\nX-Injected: yes\r\n\r\nc.png"));
        const auto result = testing::await(
            kyc::submitDocument(ApiService::instance().mainClient(), f.userId(), 1, path));
        QVERIFY(result);
        QVERIFY2(result->ok, qPrintable(result->error));
        const QJsonArray docs = f.documents();
        QCOMPARE(docs.size(), 1);
        QCOMPARE(docs[0]["name"].toString(),
                 QString("a%22b%0D%0AX-Injected: yes%0D%0A%0D%0Ac.png"));
        // Equal hashes show that the file's content arrived whole, undisturbed by the odd name in
        // the part's header.
        QCOMPARE(docs[0]["sha256"].toString(), KycFixture::sha256Of(path));
    }

    void anotherUsersIdIsRefused() {
        QVERIFY(f.freshSignedIn());
        // The client carries the signed-in user's session but the form names the next id, so the
        // refusal must come from comparing the two.
        const auto result = testing::await(kyc::submitDocument(
            ApiService::instance().mainClient(), f.userId() + 1, 1, f.pngFile("id.png")));
        QVERIFY(result);
        QCOMPARE(result->ok, false);
        QCOMPARE(result->error, QString("Forbidden"));
        QCOMPARE(f.documents().size(), 0);
    }
};

BRENVOX_TEST_MAIN(TestKycVerification)

} // namespace kyc_verification_suite

#include "tst_kyc_verification.moc"
