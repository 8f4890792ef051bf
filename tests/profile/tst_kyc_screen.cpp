// The identity-verification page at the phone size against the stand-in back end: the status
// it reads, the two uploads with what reaches the server, refusals, cancelling, and closing the
// page while an upload runs.

#include "kyc_fixture.h"
#include "support/answer_counter.h"
#include "support/resend_pauses.h"
#include "support/suite_registry.h"

#include "services/api_service.h"

#include <QtTest>

namespace kyc_screen_suite {

using namespace kyc_testing;
using shared_state_testing::J;

// All slots share one fixture: the suite is started once, each slot or data row begins with a
// fresh sign-in, and the page is closed afterwards. Tests set up the simulated server through
// f.sim and the file choice through f.picker, act by tapping a step, and then compare what the
// page shows with what the server received.
class TestKycScreen : public QObject {
    Q_OBJECT

    KycFixture f;

private slots:
    void initTestCase() { QVERIFY(f.startSuite()); }
    void cleanupTestCase() { f.stopSuite(); }
    // Qt Test calls this before every slot and every data row, so a row does not build on the
    // session of the one before it.
    void init() { QVERIFY(f.freshSignedIn()); }
    // Runs after a failed check too, which matters because a QVERIFY or QCOMPARE that fails
    // returns from the slot before its own tidying.
    void cleanup() {
        f.closePage();
        // The client belongs to a singleton that outlives the test. Without this, the 800 ms
        // time-outs some tests set would carry over into later ones.
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
    }

    // Both uploads run in one session because the address step is offered only after the identity
    // document has been submitted.
    void newUserUploadsIdentityThenAddress() {
        f.openPage();
        QCOMPARE(f.statusLine(), QString("Not Verified"));
        QCOMPARE(f.statusColor(), AppColors::current().negative);
        // Step 1 is complete for a new user before any document is sent, so progress starts at 1
        // and each accepted document adds one.
        QCOMPARE(f.progress(), QString("1/3 steps complete"));
        QCOMPARE(f.stepEnd(1), QString("completed"));
        QCOMPARE(f.stepEnd(2), QString("start"));
        QCOMPARE(f.stepEnd(3), QString()); // the last row carries no lock

        // The space in the name must come through the form unchanged; the server's record is
        // compared with it below.
        const QString identity = f.pngFile("passport scan.png");
        f.picker.next = identity;
        f.tapStart(2);
        // The macro keeps the event loop running until the text appears or 15 seconds pass. The
        // plain comparisons after it do not wait, so they require the page to show its new status
        // by the time the message is up.
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), QString("Document Submitted!"), 15000);
        QCOMPARE(f.statusLine(), QString("Pending Review"));
        QCOMPARE(f.statusColor(), QColor(0xFF, 0x98, 0x00));
        QCOMPARE(f.progress(), QString("2/3 steps complete"));
        QCOMPARE(f.offered(), QString("3"));
        QCOMPARE(f.stepEnd(2), QString("completed"));

        // What went out: a multipart form, typed by itself, with the parts in order.
        const QJsonObject sent = f.sim->lastRequest("/kyc/submit");
        const QString type = sent["headers"]["content-type"].toString();
        // The boundary has to be in the header, or the server could not split the form into its
        // parts.
        QVERIFY2(type.startsWith("multipart/form-data; boundary="), qPrintable(type));
        QVERIFY(!type.contains("json"));
        const QJsonArray docs = f.documents();
        QCOMPARE(docs.size(), 1);
        // Array comparison checks the order as well as the names, so moving a part in the upload
        // code fails here.
        QCOMPARE(docs[0]["parts"].toArray(), (QJsonArray{"userId", "level", "document"}));
        // The level sent is one less than the step number on the page: step 2 sends level 1 and
        // step 3 sends level 2.
        QCOMPARE(docs[0]["level"].toInt(), 1);
        QCOMPARE(docs[0]["name"].toString(), QString("passport scan.png"));
        QCOMPARE(docs[0]["contentType"].toString(), QString("image/png"));
        // Digest and size are taken from the file on disk, which shows that the bytes arrived
        // unaltered.
        QCOMPARE(docs[0]["sha256"].toString(), KycFixture::sha256Of(identity));
        QCOMPARE(docs[0]["size"].toInteger(), QFileInfo(identity).size());
        QCOMPARE(f.sim->lastRequest("/kyc/status").value("query")["userId"].toString(),
                 QString::number(f.userId()));

        const QString bill = f.pngFile("bill.png", Qt::darkGreen);
        f.picker.next = bill;
        f.tapStart(3);
        // Waits on the progress, not on the message: the first upload left the same "Document
        // Submitted!" text, which could match before the second upload has finished.
        QTRY_COMPARE_WITH_TIMEOUT(f.progress(), QString("3/3 steps complete"), 15000);
        QCOMPARE(f.snack(), QString("Document Submitted!"));
        const QJsonArray both = f.documents();
        QCOMPARE(both.size(), 2);
        QCOMPARE(both[1]["level"].toInt(), 2);
        QCOMPARE(both[1]["sha256"].toString(), KycFixture::sha256Of(bill));
        QCOMPARE(f.statusLine(), QString("Pending Review"));
        // With level 2 submitted no step can be started, even though the review is still pending.
        QCOMPARE(f.offered(), QString());
    }

    // The file column holds a name and, after a colon, how to make the file. No suffix means a
    // real picture, "text" means plain text, "gone" means no file, and a number is how many filler
    // bytes follow a PNG header.
    void refusedUploadKeepsTheStepOpen_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("message");
        const QByteArray pngHeader("\x89PNG\r\n\x1A\n", 8);
        // 12 * 1024 * 1024 is 12582912 filler bytes, above the 10 MB limit, behind a valid PNG
        // header so that the size and not the type is the reason for refusal.
        QTest::newRow("12 MB picture")
            << "big.png:" + QString::number(12 * 1024 * 1024) << QJsonObject()
            << "Upload Failed: File too large (10 MB at most)";
        // The extension alone does not make a file acceptable; its content is plain text.
        QTest::newRow("text named .png")
            << "notes.png:text" << QJsonObject() << "Upload Failed: Unsupported file type";
        // The HTTP status reports success, so the page has to look at the status field in the
        // body; the error text X ends up in the message.
        QTest::newRow("refusal in a 200")
            << "id.png"
            << QJsonObject{{"status", 200}, {"body", J("{'status':'error','error':'X'}")}}
            << "Upload Failed: X";
        // The path is handed to the picker without a file being written there, so opening it fails
        // at upload time.
        QTest::newRow("file gone before the upload")
            << "missing.png:gone" << QJsonObject() << "Upload Failed: No such file or directory";
    }
    void refusedUploadKeepsTheStepOpen() {
        QFETCH(QString, file);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, message);
        f.openPage();
        QString path;
        // For "big.png:12582912" this gives the name big.png and the kind 12582912; for "id.png"
        // the kind is empty.
        const QString name = file.section(':', 0, 0), kind = file.section(':', 1);
        if (kind.isEmpty())
            path = f.pngFile(name);
        else if (kind == "text")
            path = f.rawFile(name, "just some notes, not a picture\n");
        else if (kind == "gone")
            path = f.files.filePath(name);
        else // a PNG header and then as many bytes as asked
            path =
                f.rawFile(name, QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(kind.toInt(), 'x'));
        const bool held = fault.value("kind") == QLatin1String("hold");
        if (held) {
            ApiService::instance().mainClient().setTimeouts({std::chrono::seconds(8),
                                                             std::chrono::seconds(5),
                                                             std::chrono::milliseconds(800),
                                                             {}});
            QVERIFY(f.sim->hold("/kyc/submit", "POST") > 0);
        } else if (!fault.isEmpty()) {
            // Rows describe only the answer; the path ties it to the upload, so that the status
            // read at opening is not affected.
            fault.insert("path", "/kyc/submit");
            QVERIFY(f.sim->injectFault(fault) > 0);
        }

        f.picker.next = path;
        f.tapStart(2);
        // Compares the beginning only, so the message may carry further detail after the expected
        // text.
        QTRY_VERIFY_WITH_TIMEOUT(f.snack().startsWith(message), 20000);
        QCOMPARE(f.statusLine(), QString("Not Verified"));
        QCOMPARE(f.progress(), QString("1/3 steps complete"));
        // Step 2 must still be on offer so that the user can try again with another file.
        QCOMPARE(f.offered(), QString("2"));
        f.sim->clearFaults(); // a held upload goes on to the server now
        if (!held)
            QCOMPARE(f.documents().size(), 0);
        // A file the back end would refuse for its size is not sent at all.
        if (name == QLatin1String("big.png"))
            QVERIFY(f.sim->lastRequest("/kyc/submit").isEmpty());
    }

    // No answer that tells whether the document was stored, or one that is not the back end's:
    // the page says so, never "Document Submitted!", and reads the status again. The upload goes
    // out again with its key until the back end answers, and the page then says what became of
    // it: stored once. Once that is known, the same file sent again on purpose is a new upload.
    void aLostUploadIsCheckedAndStoredOnce_data() {
        QTest::addColumn<QJsonObject>("fault"); // none: the answer is held past the time-out
        QTest::newRow("answer held past the time-out") << QJsonObject();
        QTest::newRow("500 without a record")
            << QJsonObject{{"status", 500}, {"body", "oops"}, {"contentType", "text/plain"}};
        QTest::newRow("HTML page in a 200") << QJsonObject{{"kind", "html"}, {"status", 200}};
    }
    void aLostUploadIsCheckedAndStoredOnce() {
        QFETCH(QJsonObject, fault);
        // An empty fault selects the time-out case; the other rows get a canned answer instead.
        const bool timeOut = fault.isEmpty();
        // A named local on purpose: it lives until the slot ends and so covers the resend, while
        // an unnamed temporary would be destroyed at the end of this statement.
        const testing::ResendPauses pauses(std::chrono::milliseconds(300), std::chrono::seconds(1));
        f.openPage();
        const QString path = f.pngFile("id.png");
        qint64 held = 0;
        if (timeOut) {
            // Short limits let the held upload run out within the waits below.
            ApiService::instance().mainClient().setTimeouts({std::chrono::seconds(8),
                                                             std::chrono::seconds(5),
                                                             std::chrono::milliseconds(800),
                                                             {}});
            // The hold must catch just the first upload. The resend has to get through while that
            // one is still held, since it is released after the outcome is shown.
            held = f.sim->hold("/kyc/submit", "POST", 1);
            QVERIFY(held > 0);
        } else {
            fault.insert("path", "/kyc/submit");
            // One faulty answer, for the same reason: the resend must reach the real handler.
            fault.insert("count", 1);
            QVERIFY(f.sim->injectFault(fault) > 0);
        }
        // Set up after the page has opened and before the tap, so that it watches for the status
        // read that follows the lost answer.
        testing::AnswerCounter statusReads(QStringLiteral("/kyc/status"));
        f.picker.next = path;
        f.tapStart(2);
        if (timeOut) {
            QVERIFY(f.sim->waitUntilHeld(held));
            // Restored once the first upload is known to be held, so that the resend runs under
            // the usual limits and is not cut off as well.
            ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        }
        QTRY_VERIFY(!f.sim->lastRequest("/kyc/submit").isEmpty());
        const QByteArray firstKey = f.sim->lastRequest("/kyc/submit")["headers"]
                                        .toObject()["idempotency-key"]
                                        .toString()
                                        .toUtf8();
        // Without this check, two uploads that both lacked the header would compare as equal
        // further down.
        QVERIFY(!firstKey.isEmpty());
        const QString noAnswer("No answer from the server — checking your documents…");
        const QString submitted("Document Submitted!");
        // The upload goes out again with its key as soon as the status read is answered, so the
        // notice of the lost answer may already have given way to the outcome.
        QTRY_VERIFY_WITH_TIMEOUT(f.snack() == noAnswer || f.snack() == submitted, 20000);
        QTRY_VERIFY(statusReads.count() >= 1);

        // The final message has to come from the resend: in the time-out row the first upload is
        // still being held at this point.
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), submitted, 15000);
        if (timeOut)
            QCOMPARE(f.sim->release(held), 1);
        QTRY_COMPARE(f.statusLine(), QString("Pending Review"));
        // The resend must carry the first key, which is how the server can tell that it is the
        // same upload.
        QCOMPARE(f.sim->lastRequest("/kyc/submit")["headers"]
                     .toObject()["idempotency-key"]
                     .toString()
                     .toUtf8(),
                 firstKey);
        // One document although the upload went out more than once. In the time-out row this is
        // checked after the held request has been let go too.
        QCOMPARE(f.documents().size(), 1);
    }

    void cancellingThePickerSendsNothing() {
        f.openPage();
        // An empty choice stands for a user who closes the file dialog without picking anything.
        f.picker.next.reset();
        f.tapStart(2);
        // Proves that the tap did open the picker; otherwise the checks for silence below would
        // also pass if the tap had done nothing.
        QTRY_COMPARE(f.picker.asked, 1);
        // Gives a wrongly started request the chance to go out before its absence is checked.
        testing::drainEvents();
        QVERIFY(f.sim->lastRequest("/kyc/submit").isEmpty());
        QCOMPARE(f.offered(), QString("2"));
        QCOMPARE(f.snack(), QString());
    }

    void spinnerDuringUploadAndClosingDropsTheAnswer() {
        f.openPage();
        const qint64 hold = f.sim->hold("/kyc/submit", "POST");
        QVERIFY(hold > 0);
        f.picker.next = f.pngFile("id.png");
        f.tapStart(2);
        // From here the upload is certainly under way and unanswered, so the spinner can be
        // checked without racing the answer.
        QVERIFY(f.sim->waitUntilHeld(hold));
        QCOMPARE(f.stepEnd(2), QString("spinner"));
        // No step is offered while one uploads, which keeps a second upload from being started
        // beside it.
        QCOMPARE(f.offered(), QString());

        QVERIFY(f.navigator->pop());
        // The page must really be destroyed, not just hidden, before the answer is released;
        // otherwise the late answer would still find a receiver.
        QTRY_VERIFY(f.page.isNull());
        QCOMPARE(f.sim->release(hold), 1);
        // The upload completes on the server although nobody is left to hear of it.
        QTRY_COMPARE_WITH_TIMEOUT(f.documents().size(), 1, 15000);
        // Lets the late answer be delivered after the page is gone, so that a callback still
        // reaching for it would show up within this test.
        testing::drainEvents(10);
    }

    void statusAsRead_data() {
        QTest::addColumn<QJsonObject>("set");    // through the control call
        QTest::addColumn<QJsonObject>("answer"); // or a canned answer
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("offered");
        // An empty object marks a column as unused; each row fills either set or answer.
        const QJsonObject none;
        QTest::newRow("pending, level 1")
            << QJsonObject{{"status", "PENDING"}, {"level", 1}} << none << "Pending Review"
            << "2/3"
            << "3";
        QTest::newRow("verified, level 2")
            << QJsonObject{{"status", "VERIFIED"}, {"level", 2}} << none << "Fully Verified"
            << "3/3"
            << "";
        // APPROVED reads like VERIFIED. The "Fully Verified" wording goes with level 2, as in the
        // row above.
        QTest::newRow("approved, level 1")
            << QJsonObject{{"status", "APPROVED"}, {"level", 1}} << none << "Verified"
            << "2/3"
            << "3";
        // The comparison is case-sensitive, so this status counts as unknown.
        QTest::newRow("lower-case verified")
            << QJsonObject{{"status", "verified"}, {"level", 0}} << none << "Not Verified"
            << "1/3"
            << "2";
        // A fractional level is not cut down to 1, which would give 2/3; it counts as no level at
        // all.
        QTest::newRow("level 1.5")
            << QJsonObject{{"status", "PENDING"}, {"level", 1.5}} << none << "Pending Review"
            << "1/3"
            << "2";
        // Status line and steps are read independently: the line says verified while step 2 is
        // still open.
        QTest::newRow("no level") << QJsonObject{{"status", "VERIFIED"}} << none << "Verified"
                                  << "1/3"
                                  << "2";
        // Whole numbers given as text are accepted, so "1" has the same effect as 1.
        QTest::newRow("level as text")
            << QJsonObject{{"status", "PENDING"}, {"level", "1"}} << none << "Pending Review"
            << "2/3"
            << "3";
        // The outer status is an error, so the verified status and level 2 inside data must both
        // be ignored.
        QTest::newRow("status not ok")
            << none
            << QJsonObject{{"status", 200},
                           {"body", J("{'status':'error','data':{'status':'VERIFIED','level':2}}")}}
            << "Not Verified"
            << "1/3"
            << "2";
        QTest::newRow("ok without data")
            << none << QJsonObject{{"status", 200}, {"body", J("{'status':'ok'}")}}
            << "Not Verified"
            << "1/3"
            << "2";
        QTest::newRow("failed read") << none << QJsonObject{{"status", 500}} << "Not Verified"
                                     << "1/3"
                                     << "2";
        // The reverse of the row without a level: the level still advances the steps to 2/3
        // although no status can be shown.
        QTest::newRow("no status in data")
            << none
            << QJsonObject{{"status", 200}, {"body", J("{'status':'ok','data':{'level':1}}")}}
            << "Not Verified"
            << "2/3"
            << "3";
    }
    void statusAsRead() {
        QFETCH(QJsonObject, set);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, line);
        QFETCH(QString, progress);
        QFETCH(QString, offered);
        // The record and the canned answer are put in place before openPage because the page reads
        // its status on opening.
        if (!set.isEmpty())
            f.setKyc(set);
        if (!answer.isEmpty()) {
            answer.insert("path", "/kyc/status");
            QVERIFY(f.sim->injectFault(answer) > 0);
        }
        f.openPage();
        QCOMPARE(f.statusLine(), line);
        QCOMPARE(f.progress(), progress + " steps complete");
        QCOMPARE(f.offered(), offered);
        QCOMPARE(f.snack(), QString()); // a failed read says nothing
    }

    void withoutSessionNothingIsAsked() {
        // Waits for the logout to finish, so that the page opens with no user left whose id it
        // could send.
        QVERIFY(testing::await(f.scope->notifier(authProvider).logout()));
        f.openPage(false);
        f.picker.next = f.pngFile("id.png");
        f.tapStart(2);
        // The picker still opens without a session; it is the upload after it that must not
        // happen.
        QTRY_COMPARE(f.picker.asked, 1);
        testing::drainEvents(10);
        QVERIFY(f.sim->lastRequest("/kyc/status").isEmpty());
        QVERIFY(f.sim->lastRequest("/kyc/submit").isEmpty());
        // With nothing read, the page keeps its initial state and shows no message about the
        // missing session.
        QCOMPARE(f.statusLine(), QString("Not Verified"));
        QCOMPARE(f.snack(), QString());
    }
};

BRENVOX_TEST_MAIN(TestKycScreen)

} // namespace kyc_screen_suite

#include "tst_kyc_screen.moc"
