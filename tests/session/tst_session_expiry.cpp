// A session the back end stops accepting while the terminal runs: a 401 to any request sent
// with the token in force signs out as logout does and brings back the sign-in page with its
// message; 401s to requests without a token or with another token leave the session alone.

#include "shared_state/shared_state_fixture.h"
#include "support/suite_registry.h"

#include "app/auth_wrapper.h"
#include "providers/desktop_selected_account.h"
#include "providers/desktop_trading_streams.h"
#include "providers/market_providers.h"
#include "services/token_store.h"
#include "widgets/snack_bar.h"

#include <QNetworkReply>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

namespace session_expiry_suite {

using namespace std::chrono_literals;
using shared_state_testing::SharedStateFixture;

namespace {

// Counts the answers, on every connection of both clients, to requests that carried this
// bearer token.
class TokenUse {
public:
    explicit TokenUse(const QString& token)
        : header_("Bearer " + token.toUtf8()) {
        for (ApiClient* client :
             {&ApiService::instance().mainClient(), &ApiService::instance().feedClient()}) {
            for (QNetworkAccessManager* manager :
                 {&client->manager(), &client->actionManager(), &client->transferManager()})
                QObject::connect(
                    manager, &QNetworkAccessManager::finished, &guard_,
                    [this](QNetworkReply* reply) {
                        if (reply->request().rawHeader("Authorization") != header_)
                            return;
                        ++count_;
                        ++byPath_[reply->url().path().section('/', -2)];
                        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() ==
                            401)
                            ++refused_;
                    });
        }
    }
    int count() const { return count_; }
    // Of those, the answers on a path (its last two segments: "feed/bulk") and the refusals.
    int count(const QString& path) const { return byPath_.value(path); }
    int refused() const { return refused_; }
    void reset() {
        count_ = 0;
        refused_ = 0;
        byPath_.clear();
    }

private:
    QByteArray header_;
    int count_ = 0;
    int refused_ = 0;
    QHash<QString, int> byPath_;
    QObject guard_;
};

} // namespace

class TestSessionExpiry : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    AuthState session() { return f.scope->read(authProvider); }

    // A request of the signed-in user's own, sent with the given "Authorization" (none when
    // empty).
    ApiReply sendWith(const QByteArray& authorization) {
        ApiClient& client = ApiService::instance().mainClient();
        QNetworkRequest request = client.newRequest(
            client.urlFor(ApiRequest::get(QStringLiteral("/app/accounts"))
                              .query(QStringLiteral("userId"), QString::number(f.userId()))));
        if (authorization.isEmpty())
            request.setRawHeader("Authorization", QByteArray());
        else
            request.setRawHeader("Authorization", authorization);
        return testing::await(client.send(std::move(request), "GET")).value_or(ApiReply());
    }

    // How many requests wait on a hold of the stand-in.
    int heldBy(qint64 hold) {
        const QJsonArray faults = f.sim->control("GET", "/faults").toObject()["faults"].toArray();
        for (const QJsonValue& fault : faults) {
            if (fault["id"].toInteger() == hold)
                return fault["waiting"].toInt();
        }
        return -1;
    }

private slots:
    void initTestCase() { QVERIFY(f.start(41)); }
    void cleanupTestCase() { f.stop(); }
    void init() {
        f.freshRun();
        QVERIFY(f.signIn());
    }
    void cleanup() { f.finish(); }

    // Revoked at the back end while the workspace polls: one poll later the sign-in page says
    // why, the stored session is gone, and the old token is never sent again.
    void revokedSessionReturnsToSignIn() {
        f.scope->notifier(desktopSelectedAccountProvider).set(f.accountId("STANDARD"));
        AuthWrapper wrapper;
        wrapper.resize(1280, 800);
        wrapper.show();
        QTRY_COMPARE_WITH_TIMEOUT(wrapper.page(), AuthWrapper::Page::main, 10000);
        const QString token = session().token;
        // The quotes and the positions flow before the session ends.
        QObject watcher;
        f.scope->watch(marketFeedProvider, &watcher, [](const auto&) {});
        f.scope->watch(desktopOpenTradesProvider, &watcher, [](const auto&) {});
        f.clock->advance(1s);
        testing::drainEvents(5);

        // Counted from before the revocation: a poll may meet it while the revocation is sent.
        TokenUse oldToken(token);
        QVERIFY(testing::await(ApiService::instance().logoutFromAllDevices(f.userId()))
                    .value_or(false));
        f.clock->advance(desktop_streams::pollPeriod);
        QTRY_COMPARE_WITH_TIMEOUT(wrapper.page(), AuthWrapper::Page::login, 10000);
        QCOMPARE(session().token, QString());
        QCOMPARE(session().error, QStringLiteral("Your session has ended. Please sign in again."));
        QTRY_VERIFY_WITH_TIMEOUT(SnackBar::current(&wrapper), 10000);
        QCOMPARE(SnackBar::current(&wrapper)->message(),
                 QStringLiteral("Your session has ended. Please sign in again."));
        QTRY_COMPARE_WITH_TIMEOUT(testing::await(TokenStore::instance().getToken()).value(),
                                  std::optional<QString>(), 10000);
        QVERIFY(oldToken.count() >= 1);

        // Whatever was in flight has come back; from here on nothing goes out with the token.
        testing::drainEvents(10);
        oldToken.reset();
        for (int i = 0; i < 10; ++i) {
            f.clock->advance(1s);
            testing::drainEvents(3);
        }
        QCOMPARE(oldToken.count(), 0);
        // Nothing else covers the page's message: the ended session's requests say nothing.
        QCOMPARE(SnackBar::current(&wrapper)->message(),
                 QStringLiteral("Your session has ended. Please sign in again."));
        QCOMPARE(wrapper.page(), AuthWrapper::Page::login);
    }

    // The first 401 ends the session before anything else runs, even while the answers' bodies
    // wait for a decoding thread (a loaded machine): the next quote poll carries no token.
    void firstRefusalEndsTheSessionBeforeTheNextPoll() {
        f.scope->notifier(desktopSelectedAccountProvider).set(f.accountId("STANDARD"));
        AuthWrapper wrapper;
        wrapper.resize(1280, 800);
        wrapper.show();
        QTRY_COMPARE_WITH_TIMEOUT(wrapper.page(), AuthWrapper::Page::main, 10000);
        QObject watcher;
        f.scope->watch(marketFeedProvider, &watcher, [](const auto&) {});
        f.scope->watch(desktopOpenTradesProvider, &watcher, [](const auto&) {});
        testing::drainEvents(5);
        TokenUse oldToken(session().token);

        // Both decoding threads busy; a body that does not squeeze is read on one of them.
        // Shared: a thread may take its turn only after this test has returned.
        const auto decodingFree = std::make_shared<QSemaphore>();
        for (int i = 0; i < 2; ++i)
            decodePool().start([decodingFree] { decodingFree->acquire(); });
        QByteArray noise(kOffThreadDecodeBytes * 2, Qt::Uninitialized);
        quint32 seed = 1;
        for (char& c : noise) {
            seed = seed * 1103515245u + 12345u;
            c = char('a' + (seed >> 16) % 26);
        }
        const auto unblock = qScopeGuard([decodingFree] { decodingFree->release(2); });
        // The positions poll is refused once its round's quote poll has been answered; that
        // answer waits until then, so no quote poll is on its way when it comes.
        QVERIFY(f.sim->injectFault({{"path", "/trades/open"},
                                    {"status", 401},
                                    {"body", QString::fromLatin1(noise)}}) != 0);
        const qint64 positions = f.sim->hold(QStringLiteral("/trades/open"));
        oldToken.reset();
        f.clock->advance(desktop_streams::pollPeriod);
        QVERIFY(f.sim->waitUntilHeld(positions));
        QTRY_VERIFY_WITH_TIMEOUT(oldToken.count("feed/bulk") >= 1, 10000);
        f.sim->control("POST", "/requests/clear");
        QVERIFY(f.sim->release(positions) >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(oldToken.refused() >= 1, 10000);

        f.clock->advance(market::feedPeriod);
        QTRY_VERIFY_WITH_TIMEOUT(!f.sim->lastRequest("/feed/bulk").isEmpty(), 10000);
        QVERIFY(!f.sim->lastRequest("/feed/bulk")["headers"].toObject().contains("authorization"));
        QCOMPARE(session().error, QStringLiteral("Your session has ended. Please sign in again."));
    }

    // 401s that do not speak for the session in force.
    void otherRefusalsKeepTheSession_data() {
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("no token") << QByteArray();
        QTest::newRow("an older token") << QByteArray("Bearer a-token-from-before");
    }
    void otherRefusalsKeepTheSession() {
        QFETCH(QByteArray, authorization);
        const AuthState before = session();
        const ApiReply reply = sendWith(authorization);
        QCOMPARE(reply.status, 401);
        testing::drainEvents(5);
        QCOMPARE(session(), before);
        QVERIFY(sendWith("Bearer " + before.token.toUtf8()).isDelivered());
    }

    // A wrong password at sign-in is the answer to the sign-in, not the end of a session.
    void refusedSignInKeepsTheSession() {
        const QString token = session().token;
        QVERIFY(!testing::await(f.scope->notifier(authProvider)
                                    .loginWithEmail(f.user["email"].toString(), "wrong-password"))
                     .value_or(true));
        testing::drainEvents(5);
        QCOMPARE(session().token, token);
        QVERIFY(session().hasSession());
    }
};

BRENVOX_TEST_MAIN(TestSessionExpiry)

} // namespace session_expiry_suite

#include "tst_session_expiry.moc"
