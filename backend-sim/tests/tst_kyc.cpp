// Identity verification in the simulated broker: reading a multipart form in the order sent,
// recognising pictures by content, and the order of the upload's checks.

#include "api_error.h"
#include "broker.h"
#include "kyc.h"
#include "support/suite_registry.h"

#include <QCryptographicHash>
#include <QTest>

#include <memory>

using namespace sim;

namespace {

constexpr qint64 kNow = 1715774400000;

// The eight-byte PNG signature followed by 16 bytes of filler. Recognition goes by the leading
// bytes, so no real picture is needed.
const QByteArray png("\x89PNG\r\n\x1A\n-rest-of-picture", 24);

// Builds the raw body of a multipart form with the parts in the order given, which a map would not
// preserve. Only the part called "document" gets a file name and a content type. The final
// boundary carries two extra dashes, which mark the end of the form.
QByteArray form(const QList<QPair<QByteArray, QByteArray>>& parts, const QByteArray& fileName,
                const QByteArray& boundary = "b0undary") {
    QByteArray body;
    for (const auto& [name, value] : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + '"';
        if (name == "document")
            body += "; filename=\"" + fileName + "\"\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n" + value + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

// Submits the parts and returns the outcome as text, "accepted" or status and message. An accepted
// upload is stored, so later calls with the same user build on it.
QString refusal(KycDesk& desk, User& user, const QVector<FormPart>& parts) {
    try {
        desk.submit(user, parts, QStringLiteral("multipart/form-data"), kNow);
    } catch (const ApiError& e) {
        return QString::number(e.status()) + QLatin1Char(' ') + e.message();
    }
    return QStringLiteral("accepted");
}

// Without a file name the part is a plain field, with one it is an uploaded file; the optional
// keeps "no name" apart from an empty name.
FormPart part(const char* name, QByteArray content, std::optional<QString> file = {}) {
    return FormPart{QString::fromLatin1(name), std::move(file), {}, std::move(content)};
}

} // namespace

// The parser and the picture check are tested on bytes alone; the upload rules are tested on parts
// built by part(), without going through the parser.
class TestKyc : public QObject {
    Q_OBJECT

private slots:
    void formKeepsOrderAndBinaryContent() {
        // The picture contains a line break, dashes and the start of the boundary, broken by a
        // zero byte. A parser that stops at a zero byte or at a partial boundary would cut it
        // short. The length 13 is given because the literal would otherwise end at that zero.
        const QByteArray picture = png + QByteArray("\r\n--b0und\0ary", 13);
        const auto parts = parseMultipartForm(
            "multipart/form-data; boundary=\"b0undary\"",
            form({{"userId", "42"}, {"level", "1"}, {"document", picture}}, "id card.png"));
        QVERIFY(parts);
        QCOMPARE(parts->size(), 3);
        QCOMPARE((*parts)[0].name, QString("userId"));
        QCOMPARE((*parts)[0].content, QByteArray("42"));
        QCOMPARE((*parts)[1].name, QString("level"));
        QCOMPARE((*parts)[2].fileName.value_or("<none>"), QString("id card.png"));
        QCOMPARE((*parts)[2].content, picture);

        // Three inputs that give no result at all: a different content type, a multipart type
        // without a boundary, and a body that breaks off inside the part's headers.
        QVERIFY(!parseMultipartForm("application/json", "{}"));
        QVERIFY(!parseMultipartForm("multipart/form-data", "--x\r\n"));
        QVERIFY(!parseMultipartForm("multipart/form-data; boundary=b0undary",
                                    "--b0undary\r\nContent-Disposition: form-data; name=\"a\""));
    }

    void picturesAreKnownByContent_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0rest") << "image/jpeg";
        QTest::newRow("png") << png << "image/png";
        // The length is needed because the four size bytes contain zeros. RIFF is a container
        // shared by several formats, so the name at bytes 8 to 11 decides: WEBP is a picture, WAVE
        // in the next row is not.
        QTest::newRow("webp") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << "image/webp";
        QTest::newRow("riff but wave") << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << "";
        QTest::newRow("text named .png") << QByteArray("just some text") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void picturesAreKnownByContent() {
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        // An empty type means the content is not an accepted picture; empty input gives the same
        // answer.
        QCOMPARE(documentType(content), type);
    }

    void uploadChecksComeInOrder() {
        Broker broker(1, kNow);
        NewUser n;
        n.email = QStringLiteral("kyc@example.com");
        n.password = QStringLiteral("password-1");
        User& user = broker.createUser(n, false, kNow);
        KycDesk& desk = broker.kyc;
        const QByteArray id = QByteArray::number(user.id);
        // Starts with a valid signature and is 24 bytes over the limit, so size is its only fault.
        const QByteArray big = png + QByteArray(KycDesk::maxDocumentBytes, 'x');
        // A name shaped like a path, to check that it is returned unchanged and does not affect
        // the upload.
        const QString file = QStringLiteral("../../etc/passwd");

        QCOMPARE(desk.statusOf(user), (QJsonObject{{"status", "NOT_SUBMITTED"}, {"level", 0}}));
        // Another user's id wins over every other fault, a bad level over a bad file, a file
        // that is no picture over its size.
        QCOMPARE(refusal(desk, user, {part("userId", "999"), part("level", "7")}), "403 Forbidden");
        // A missing user id is treated like someone else's.
        QCOMPARE(refusal(desk, user, {part("level", "1")}), "403 Forbidden");
        // The level is checked as text: "1.0" is refused although its value is 1. The document is
        // missing as well, but the level is reported first.
        QCOMPARE(refusal(desk, user, {part("userId", id), part("level", "1.0")}),
                 "400 Invalid level");
        // Level 2 builds on level 1, and nothing has been submitted for this user yet.
        QCOMPARE(refusal(desk, user,
                         {part("userId", id), part("level", "2"), part("document", png, file)}),
                 "400 Submit the identity document first");
        QCOMPARE(refusal(desk, user, {part("userId", id), part("level", "1")}),
                 "400 Document is required");
        QCOMPARE(
            refusal(desk, user,
                    {part("userId", id), part("level", "1"), part("document", "x" + big, file)}),
            "400 Unsupported file type");
        QCOMPARE(refusal(desk, user,
                         {part("userId", id), part("level", "1"), part("document", big, file)}),
                 "413 File too large (10 MB at most)");
        // None of the refusals above may leave a document behind or change the status.
        QCOMPARE(desk.documentsOf(user.id).size(), 0);
        QCOMPARE(user.kycStatus, QString("NONE"));

        QCOMPARE(refusal(desk, user,
                         {part("userId", id), part("level", "1"), part("document", png, file)}),
                 "accepted");
        QCOMPARE(desk.statusOf(user), (QJsonObject{{"status", "PENDING"}, {"level", 1}}));
        const QJsonObject doc = desk.documentsOf(user.id).first().toObject();
        QCOMPARE(doc["name"].toString(), file); // kept as data only
        QVERIFY(doc["id"].toString().startsWith("kyc-"));
        // The digest is taken over the document's bytes alone, so it can be recomputed from the
        // picture.
        QCOMPARE(doc["sha256"].toString(),
                 QString(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex()));
        // The same request that was refused earlier now passes. Having submitted level 1 is
        // enough; it is still PENDING, not approved.
        QCOMPARE(refusal(desk, user,
                         {part("userId", id), part("level", "2"), part("document", png, file)}),
                 "accepted");
        QCOMPARE(desk.levelOf(user), 2);
    }

    // Documents stay in memory: a user cannot store more than a fixed number of them.
    void documentsPerUserAreBounded() {
        Broker broker(1, kNow);
        // The explicit User& return type matters: without it the lambda would return a copy, and
        // the desk would not be working on the broker's own user. The first reference is used
        // after the second user is created, so it must stay valid across createUser().
        const auto newUser = [&](const char* email) -> User& {
            NewUser n;
            n.email = QString::fromLatin1(email);
            n.password = QStringLiteral("password-1");
            return broker.createUser(n, false, kNow);
        };
        User& user = newUser("many@example.com");
        User& other = newUser("other@example.com");
        const auto submit = [&](User& u) {
            return refusal(broker.kyc, u,
                           {part("userId", QByteArray::number(u.id)), part("level", "1"),
                            part("document", png, QStringLiteral("id.png"))});
        };
        // The same level and picture may be sent repeatedly, and each one counts towards the
        // limit.
        for (int i = 0; i < KycDesk::maxDocumentsPerUser; ++i)
            QCOMPARE(submit(user), "accepted");
        QCOMPARE(submit(user), "409 Too many documents (20 at most per account)");
        QCOMPARE(broker.kyc.documentsOf(user.id).size(), KycDesk::maxDocumentsPerUser);
        // The limit belongs to each user, so one full account does not block another.
        QCOMPARE(submit(other), "accepted");
    }

    void controlSetsAnyStatusAndLevel() {
        Broker broker(1, kNow);
        User& demo = *broker.users.find(broker.demoUserId());
        QCOMPARE(broker.kyc.statusOf(demo), (QJsonObject{{"status", "VERIFIED"}, {"level", 2}}));
        // setStatus() stores what it is given without checking it: the lower-case status and the
        // level 1.5 come back unchanged from statusOf(), while levelOf() answers 0 for them.
        broker.kyc.setStatus(demo, QStringLiteral("verified"), 1.5);
        QCOMPARE(broker.kyc.statusOf(demo), (QJsonObject{{"status", "verified"}, {"level", 1.5}}));
        QCOMPARE(broker.kyc.levelOf(demo), 0);
        // An undefined level makes the "level" key disappear from the answer, which is different
        // from a level of 0.
        broker.kyc.setStatus(demo, QStringLiteral("APPROVED"), QJsonValue::Undefined);
        QCOMPARE(broker.kyc.statusOf(demo), (QJsonObject{{"status", "APPROVED"}}));
    }
};

// As the class is defined in this .cpp file, its generated moc code is included after it.
BRENVOX_TEST_GUILESS_MAIN(TestKyc)
#include "tst_kyc.moc"
