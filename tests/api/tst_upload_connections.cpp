// Uploads go out on connections of their own: a document the back end refuses or cuts off,
// however large, leaves the connections of actions as they were, so the next order or transfer
// goes through on its first try.

#include "shared_state/shared_state_fixture.h"
#include "support/suite_registry.h"

#include "services/api_request.h"

#include <QHttpMultiPart>
#include <QtTest>

namespace upload_connections_suite {

using shared_state_testing::SharedStateFixture;

namespace {

// A multipart form of the identity document upload whose "document" is a PNG of `bytes`.
QHttpMultiPart* documentForm(qint64 userId, qint64 bytes) {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto field = [&](const QByteArray& name, const QByteArray& value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"" + name + "\"");
        part.setBody(value);
        form->append(part);
    };
    field("userId", QByteArray::number(userId));
    field("level", "1");
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.append(QByteArray(bytes - png.size(), '\0'));
    QHttpPart document;
    document.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"document\"; filename=\"passport.png\"");
    document.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
    document.setBody(png);
    form->append(document);
    return form;
}

} // namespace

class TestUploadConnections : public QObject {
    Q_OBJECT

    SharedStateFixture f;

private slots:
    void initTestCase() { QVERIFY(f.start(43)); }
    void cleanupTestCase() { f.stop(); }
    void init() {
        f.freshRun();
        QVERIFY(f.signIn());
    }
    void cleanup() { f.finish(); }

    void oversizedUploadLeavesActionsWorking_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("order"); // else a transfer
        const qint64 mib = 1024 * 1024;
        QTest::newRow("11 MiB, then an order") << 11 * mib << true;
        QTest::newRow("11 MiB, then a transfer") << 11 * mib << false;
        QTest::newRow("40 MiB, then an order") << 40 * mib << true;
        QTest::newRow("40 MiB, then a transfer") << 40 * mib << false;
    }
    void oversizedUploadLeavesActionsWorking() {
        QFETCH(qint64, bytes);
        QFETCH(bool, order);
        ApiClient& client = ApiService::instance().mainClient();
        // An action first, so that the actions' connection is open and kept alive.
        QVERIFY(testing::await(ApiService::instance().openTrade(f.accountId("STANDARD"), "EURUSD",
                                                                "buy", 0.01, {}, {})));

        QNetworkRequest request =
            client.newRequest(client.urlFor(ApiRequest::post(QStringLiteral("/kyc/submit"))));
        const ApiReply upload =
            testing::await(client.send(std::move(request), "POST", documentForm(f.userId(), bytes)),
                           60000)
                .value_or(ApiReply());
        QVERIFY(!(upload.isDelivered() && upload.status >= 200 && upload.status < 300));

        const QString path =
            order ? QStringLiteral("/trades/open") : QStringLiteral("/app/transfer");
        testing::AnswerCounter answers(path);
        if (order) {
            QVERIFY(testing::await(ApiService::instance().openTrade(
                f.accountId("STANDARD"), "EURUSD", "sell", 0.01, {}, {})));
        } else {
            const qint64 wallet = f.user["accounts"].toArray().first()["id"].toInteger();
            QVERIFY(testing::await(ApiService::instance().universalTransfer(
                                       wallet, f.accountId("STANDARD"), 10.0))
                        .has_value());
        }
        QCOMPARE(answers.count(), 1);
    }
};

BRENVOX_TEST_MAIN(TestUploadConnections)

} // namespace upload_connections_suite

#include "tst_upload_connections.moc"
