// The session against the stand-in back end: restore and current-user check, sign-in,
// registration, logout, and the desktop account selection that follows the session.

#include "app/auth_wrapper.h"
#include "platform/preferences.h"
#include "platform/secure_storage.h"
#include "providers/auth_provider.h"
#include "providers/desktop_selected_account.h"
#include "services/api_service.h"
#include "services/token_store.h"
#include "support/answer_counter.h"
#include "support/api_helpers.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include "session_fixtures.h"

#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace auth_session_suite {

using namespace std::chrono_literals;
using platform::MemorySecureStorage;
using platform::Preferences;

using testing::compact;

namespace {

// Asks for the instance at each use, because start() resets it; do not keep the reference across a
// restart.
Preferences& prefs() {
    return Preferences::instance();
}

// Reads the id from the stored record rather than from the session's state, so a test can compare
// the two. No record gives nullopt; a record without a whole-number id gives 0.
std::optional<qint64> storedUserId() {
    const auto text = testing::await(TokenStore::instance().getUser()).value();
    if (!text)
        return std::nullopt;
    return QJsonDocument::fromJson(text->toUtf8()).object().value("id").toInteger();
}

// Two layers are unwrapped here: value() takes the result of the wait and throws if there is none,
// while the optional returned says whether a token is stored.
std::optional<QString> storedToken() {
    return testing::await(TokenStore::instance().getToken()).value();
}

} // namespace

class TestAuthSession : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    // Holds the providers of one run; dropping it ends that run.
    std::unique_ptr<state::ProviderScope> scope;
    // Not owned. freshStart() supplies it anew for each test, so the pointer must not be used
    // before init().
    MemorySecureStorage* secure = nullptr;

    // A new run of the program: a fresh scope whose session restores from the stores.
    void start() {
        // The old run goes first, so that its session is gone before the preference store under it
        // is reset.
        scope.reset();
        Preferences::resetInstance();
        scope = std::make_unique<state::ProviderScope>();
        // The value is not needed: reading the provider is what brings the session to life and
        // begins the restore.
        scope->read(authProvider);
    }
    // Use this when a test is about what comes after the restore. Tests that look at the splash
    // page or at the check itself call start() and wait for their own condition.
    void startAndWaitForRestore() {
        start();
        QTRY_VERIFY_WITH_TIMEOUT(!state().isInitializing, 10000);
    }

    AuthNotifier& auth() { return scope->notifier(authProvider); }
    // Returns a copy, so a snapshot taken by a test does not follow later changes. The method does
    // not hide the state namespace, because a name before :: is looked up among namespaces and
    // types only.
    AuthState state() { return scope->read(authProvider); }

    // Writes through TokenStore, so the session finds the same form that a sign-in would have
    // left.
    void storeSession(const QString& token, const QJsonObject& user) {
        QVERIFY(testing::await(TokenStore::instance().setToken(token)));
        QVERIFY(testing::await(TokenStore::instance().setUser(compact(user))));
    }

    // Gives an empty object if the path was not asked. A check that a header is absent therefore
    // needs a request made just before it, as the logout tests do with getInstruments().
    QJsonObject headersOf(const QString& path) {
        return sim->lastRequest(path).value("headers").toObject();
    }
    bool wasAsked(const QString& path) { return !sim->lastRequest(path).isEmpty(); }
    // Empties the back end's log between two runs of one test; otherwise wasAsked() would still
    // see the first run's requests.
    void forgetRequests() { sim->control("POST", "/requests/clear"); }

    // A wait that brings no result counts as a failed sign-in.
    bool signIn(const QString& email, const QString& password) {
        return testing::await(auth().loginWithEmail(email, password)).value_or(false);
    }

    // The tests of held sign-in and registration answers lower the first two limits, and the held
    // current-user check lowers the third. The limits are static and outlast a session, which is
    // why init() sets them again.
    void setShortTimeouts() { AuthNotifier::setTimeouts({5000ms, 5000ms, 3000ms}); }

private slots:
    void initTestCase() {
        // Must come before anything asks for a standard path, so that the suite writes to Qt's
        // test locations and not to the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        sim = testing::startBackend(21);
        QVERIFY(sim->isRunning());
    }

    void init() {
        // Ends any session before freshStart() replaces the stores that it works on.
        scope.reset();
        secure = &testing::freshStart(*sim);
        // The registration rows switch this setting on the shared back end, so it is put back for
        // each test.
        sim->control("POST", "/config", {{"emailVerification", true}});
        // The REST client is one object for the whole process and would otherwise carry the token
        // of the previous test.
        ApiService::instance().clearToken();
        setShortTimeouts();
    }

    // Runs after a failed test too, so a session left halfway does not reach into the next one.
    void cleanup() { scope.reset(); }

    void cleanupTestCase() {
        scope.reset();
        testing::stopBackend(sim);
    }

    // --- Sign-in -------------------------------------------------------------------------------

    void signInStoresTheSessionAndArmsTheClient() {
        // Lets the restore finish first, so that the sign-in does not compete with it for the
        // state.
        startAndWaitForRestore();
        QVERIFY(!state().hasSession());
        const QJsonObject user = sim->createUser();
        QVERIFY(signIn(user["email"].toString(), user["password"].toString()));

        const AuthState s = state();
        QVERIFY(s.hasSession());
        QVERIFY(!s.isLoading);
        QVERIFY(s.error.isEmpty());
        // The -1 turns a missing id into an ordinary failed comparison instead of an exception.
        QCOMPARE(s.userId().value_or(-1), user["id"].toInteger());

        // A plain request: exactly the two texts, JSON, no API key. The log keeps no password;
        // the session it opened shows it was the right one.
        const QJsonObject request = sim->lastRequest("/auth/login");
        // The body is compared as text, so the order of the keys and the absence of blanks count
        // too.
        QCOMPARE(request["body"].toString(),
                 QString("{\"email\":\"%1\",\"password\":\"[redacted]\"}")
                     .arg(user["email"].toString()));
        const QJsonObject headers = request["headers"].toObject();
        // Neither the API key nor a bearer token belongs on the request that opens a session.
        QVERIFY(!headers.contains("x-api-key"));
        QVERIFY(!headers.contains("authorization"));
        QCOMPARE(headers["content-type"].toString(), QStringLiteral("application/json"));

        // State and stores must agree after a sign-in, since the next start has only the stores to
        // go by.
        QCOMPARE(secure->values().at("auth_token"), s.token);
        QCOMPARE(storedUserId(), s.userId());

        // Later requests of the REST client carry the bearer token.
        const auto accounts = testing::await(ApiService::instance().getUserAccounts(*s.userId()));
        QVERIFY(accounts && !accounts->isEmpty());
        // The log keeps no token; the accounts that answered show it was the session's.
        QVERIFY(headersOf("/app/accounts").contains("authorization"));
    }

    // The password goes out exactly as typed; only the page trims the e-mail address.
    void passwordIsSentUntrimmed() {
        startAndWaitForRestore();
        const QJsonObject user = sim->createUser({{"password", "  spaced pass  "}});
        QVERIFY(signIn(user["email"].toString(), "  spaced pass  "));
        // The counterpart that gives the line above its meaning: if the back end ignored outer
        // blanks, the first sign-in would succeed even with a trimmed password.
        QVERIFY(!signIn(user["email"].toString(), "spaced pass"));
    }

    void signInFailures_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("password"); // empty: the right one
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("exact"); // otherwise the error only begins with the text

        // Describes a fixed answer to the sign-in request; signInFailures() adds the count that
        // limits its use.
        const auto canned = [](int status, const char* body) {
            return QJsonObject{{"path", "/auth/login"}, {"status", status}, {"body", body}};
        };
        // The flag outranks the error text: the page gets the marker VERIFY_REQUIRED and not
        // "Verify first".
        QTest::newRow("unverified account")
            << canned(403, R"({"error":"Verify first","needsVerification":true})") << ""
            << "VERIFY_REQUIRED" << true;
        QTest::newRow("403 without the verification flag")
            << canned(403, R"({"needsVerification":false,"error":"Account locked"})") << ""
            << "Account locked" << true;
        QTest::newRow("401 with an error text")
            << canned(401, R"({"error":"Bad credentials"})") << ""
            << "Bad credentials" << true;
        // An empty fault lets the back end judge the password itself; here the password is wrong,
        // not the answer.
        QTest::newRow("wrong password, as the back end says it")
            << QJsonObject() << "not-the-password"
            << "Invalid email or password" << true;
        // The error text is looked for first, then the message, then the fixed "Login failed".
        QTest::newRow("message when there is no error")
            << canned(400, R"({"message":"Check your input"})") << ""
            << "Check your input" << true;
        QTest::newRow("neither error nor message") << canned(400, "{}") << ""
                                                   << "Login failed" << true;
        // Success is decided by the token and not by the status alone.
        QTest::newRow("200 without a token") << canned(200, R"({"status":"ok"})") << ""
                                             << "Login failed" << true;
        QTest::newRow("HTML page")
            << QJsonObject{{"path", "/auth/login"}, {"kind", "html"}, {"status", 500}} << ""
            << "Connection Error: FormatException: Server returned HTML instead of JSON." << true;
        // A token alone is not enough. An answer whose user is missing or has an unusable id is
        // reported as a connection error, and none of it may be stored.
        QTest::newRow("token without a user") << canned(200, R"({"token":"abc"})") << ""
                                              << "Connection Error: " << false;
        QTest::newRow("user id that is not an integer")
            << canned(200, R"({"token":"abc","user":{"id":1.5,"email":"a@b.c"}})") << ""
            << "Connection Error: " << false;
        QTest::newRow("user id given as a word")
            << canned(200, R"({"token":"abc","user":{"id":"one","email":"a@b.c"}})") << ""
            << "Connection Error: " << false;
        // 5000 characters are cut to 299 plus an ellipsis, 300 in all. The temporary text behind
        // qPrintable lives until the end of this statement, by which time canned() has copied it.
        QTest::newRow("very long error text")
            << canned(400,
                      qPrintable(
                          QStringLiteral(R"({"error":"%1"})").arg(QString(5000, QLatin1Char('x')))))
            << "" << QString(299, QLatin1Char('x')) + QChar(0x2026) << true;
        QTest::newRow("body that is not JSON")
            << QJsonObject{{"path", "/auth/login"}, {"kind", "malformed"}} << ""
            << "Connection Error: FormatException" << false;
        QTest::newRow("no answer in time")
            << QJsonObject{{"path", "/auth/login"}, {"kind", "hold"}} << ""
            << "Connection Error: The request timed out after 300 ms" << true;
    }

    void signInFailures() {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QFETCH(bool, exact);
        // Only the held answer meets the short limit: a loaded machine may need longer than
        // that for a plain one.
        if (fault.value("kind").toString() == "hold")
            AuthNotifier::setTimeouts({300ms, 300ms, 3000ms});
        // The limits are set before this, so they hold for the whole run of the session.
        startAndWaitForRestore();
        if (!fault.isEmpty()) {
            // Used up by the first attempt, so the second sign-in below reaches the real answer.
            fault.insert("count", 1);
            QVERIFY(sim->injectFault(fault) > 0);
        }
        // The right password is used unless the row names another one, so in those rows the
        // failure comes from the fault alone.
        QVERIFY(!signIn(sim->demoEmail(), password.isEmpty() ? sim->demoPassword() : password));
        // Needed before the second sign-in, which would otherwise run under the 300 ms limit in
        // the held row.
        setShortTimeouts();

        const AuthState s = state();
        if (exact)
            QCOMPARE(s.error, error);
        else
            QVERIFY2(s.error.startsWith(error) && s.error.size() > error.size(),
                     qPrintable(s.error));
        // A failed attempt leaves nothing behind: no loading mark, no half-filled session and
        // nothing in secure storage.
        QVERIFY(!s.isLoading);
        QVERIFY(s.token.isEmpty());
        QVERIFY(!s.dbUser);
        QVERIFY(secure->values().empty());
        // The next attempt starts without the old error.
        QVERIFY(signIn(sim->demoEmail(), sim->demoPassword()));
        QVERIFY(state().error.isEmpty());
    }

    void loadingLastsWhileTheRequestRuns() {
        startAndWaitForRestore();
        // The delay keeps the answer away long enough for the loading mark to be seen.
        QVERIFY(sim->injectFault({{"path", "/auth/login"}, {"delayMs", 300}, {"count", 1}}));
        // Kept without awaiting it: the task runs up to its first wait during the call, so the
        // mark is already set on the next line.
        auto pending = auth().loginWithEmail(sim->demoEmail(), sim->demoPassword());
        QVERIFY(state().isLoading);
        // A task can only be moved, and awaiting it lets the rest of the sign-in run.
        QVERIFY(testing::await(std::move(pending)).value());
        QVERIFY(!state().isLoading);
    }

    // --- Registration --------------------------------------------------------------------------

    void registration_data() {
        QTest::addColumn<bool>("verification");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("result"); // "-": nothing (signed in)
        QTest::addColumn<bool>("exact");

        const auto canned = [](int status, const char* body) {
            return QJsonObject{{"path", "/auth/register"}, {"status", status}, {"body", body}};
        };
        QTest::newRow("waits for e-mail confirmation")
            << true << QJsonObject() << "VERIFY_REQUIRED" << true;
        // With confirmation switched off the back end opens a session at once, and the result is
        // then empty.
        QTest::newRow("signed in at once") << false << QJsonObject() << "-" << true;
        // The pending status outranks the token: the user still has to confirm the address, and
        // the session must not open.
        QTest::newRow("pending although a token came")
            << false << canned(200, R"({"status":"pending","token":"t","user":{"id":1}})")
            << "VERIFY_REQUIRED" << true;
        QTest::newRow("refusal with a message")
            << true << canned(409, R"({"error":"taken","message":"Email already registered"})")
            << "Email already registered" << true;
        // Registration reads only the message, unlike sign-in, which takes the error text first.
        // The row above has both and shows the message.
        QTest::newRow("error text without a message is not read")
            << true << canned(400, R"({"error":"Bad address"})") << "Registration failed" << true;
        // An HTML page gets its own fixed text here, different from the one that sign-in gives.
        QTest::newRow("HTML page")
            << true << QJsonObject{{"path", "/auth/register"}, {"kind", "html"}}
            << "Server Path Error: 404 Not Found" << true;
        QTest::newRow("no answer in time")
            << true << QJsonObject{{"path", "/auth/register"}, {"kind", "hold"}}
            << "Registration Error: The request timed out after 300 ms" << true;
        QTest::newRow("body that is not JSON")
            << true << QJsonObject{{"path", "/auth/register"}, {"kind", "malformed"}}
            << "Registration Error: FormatException" << false;
    }

    void registration() {
        QFETCH(bool, verification);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, result);
        QFETCH(bool, exact);
        if (fault.value("kind").toString() == "hold")
            AuthNotifier::setTimeouts({300ms, 300ms, 3000ms});
        // Chooses for this row whether a new account must confirm its address first.
        sim->control("POST", "/config", {{"emailVerification", verification}});
        if (!fault.isEmpty()) {
            fault.insert("count", 1);
            QVERIFY(sim->injectFault(fault) > 0);
        }
        startAndWaitForRestore();
        // Gives each row its own address, so that none meets an account registered by an earlier
        // row.
        static int serial = 0;
        const QString email = QString("new%1@example.com").arg(++serial);
        // The password has blanks at both ends and inside, to show that registration leaves it
        // alone. The last field, the referral code, is empty but is still sent.
        const Registration details{email, " pass word 1 ", "Ada", "Lovelace", "+44 20", "GB", ""};
        const auto answer = testing::await(auth().registerWithEmail(details));
        // The outer optional says that the wait ended. The inner one carries the text for the
        // page, and is empty when the user is signed in.
        QVERIFY(answer);

        const AuthState s = state();
        QVERIFY(!s.isLoading);
        // Registration hands its failure back as the answer and leaves the error of the state
        // empty; sign-in puts it into the state.
        QVERIFY(s.error.isEmpty());
        if (result == "-") {
            QVERIFY(!answer->has_value());
            QVERIFY(s.hasSession());
            QCOMPARE(s.dbUser->value("email").toString(), email);
            QCOMPARE(storedToken(), std::optional<QString>(s.token));
            // The new account signs in with the password exactly as it was given.
            QVERIFY(!sim->signIn(email, " pass word 1 ").isEmpty());
        } else {
            QVERIFY(answer->has_value());
            if (exact)
                QCOMPARE(**answer, result);
            else
                QVERIFY2((*answer)->startsWith(result), qPrintable(**answer));
            // Waiting for confirmation and a refusal look the same to the session: nobody is
            // signed in and nothing is stored.
            QVERIFY(!s.hasSession());
            QVERIFY(secure->values().empty());
        }
        const QJsonObject request = sim->lastRequest("/auth/register");
        QVERIFY(!request["headers"].toObject().contains("x-api-key"));
        // Compared as text again, so the keys must keep this order. The log hides the password and
        // the referral code.
        QCOMPARE(request["body"].toString(),
                 QString(R"({"email":"%1","password":"[redacted]","firstName":"Ada",)"
                         R"("lastName":"Lovelace","phone":"+44 20","country":"GB",)"
                         R"("referralCode":"[redacted]"})")
                     .arg(email));
    }

    // --- Restore and the current-user check
    // -------------------------------------------------------

    void noStoredSessionSignsOutWithoutAsking() {
        startAndWaitForRestore();
        // Compares the whole state, so a leftover error or loading mark would fail as well.
        QCOMPARE(state(), AuthState::signedOut());
        // Without a token there is nothing to check, so no request may go out.
        QVERIFY(!wasAsked("/auth/me"));
    }

    void incompleteOrUnreadableSessionIsNotRestored_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("user");
        QTest::newRow("token without user") << "tok"
                                            << "";
        QTest::newRow("user without token") << ""
                                            << R"({"id":1})";
        QTest::newRow("user text that is not JSON") << "tok"
                                                    << "{not json";
        QTest::newRow("user text that is not an object") << "tok"
                                                         << "[1]";
    }

    // An empty column means that the entry is not stored. The last check counts what remains: one
    // entry if the token or the user was missing, two if both were there but the user text was
    // unreadable.
    void incompleteOrUnreadableSessionIsNotRestored() {
        QFETCH(QString, token);
        QFETCH(QString, user);
        if (!token.isEmpty())
            secure->setValue("auth_token", token);
        if (!user.isEmpty())
            secure->setValue("auth_user", user);
        startAndWaitForRestore();
        QCOMPARE(state(), AuthState::signedOut());
        QVERIFY(!wasAsked("/auth/me"));
        // What was stored stays as it was.
        QCOMPARE(secure->values().size(), size_t(token.isEmpty() + user.isEmpty() == 1 ? 1 : 2));
    }

    // The home shows at once from the stored record; the check then brings the fresh one.
    void restoreShowsTheHomeAtOnceThenConfirms() {
        const QJsonObject user = sim->createUser();
        const QString token = user["token"].toString();
        // A first name that differs from the back end's record shows which of the two is on
        // display.
        QJsonObject outdated = user["user"].toObject();
        outdated["first_name"] = "Outdated";
        storeSession(token, outdated);
        // Set before the start, so that the check cannot be answered before the test has seen the
        // stored record.
        const qint64 check = sim->hold("/auth/me");

        // Not the waiting variant: the splash page is visible only before the restore has
        // finished.
        start();
        AuthWrapper wrapper;
        QCOMPARE(wrapper.page(), AuthWrapper::Page::splash);
        // The home appears while the check is still held, so it cannot depend on the answer.
        QTRY_COMPARE_WITH_TIMEOUT(wrapper.page(), AuthWrapper::Page::main, 10000);
        QCOMPARE(state().dbUser->value("first_name").toString(), QStringLiteral("Outdated"));
        // The client already carries the restored token.
        QVERIFY(testing::await(ApiService::instance().getUserAccounts(user["id"].toInteger())));
        QVERIFY(headersOf("/app/accounts").contains("authorization")); // answered to the token

        // The request has to have arrived before it is let go; release() then reports how many
        // requests it freed.
        QVERIFY(sim->waitUntilHeld(check));
        QCOMPARE(sim->release(check), 1);
        QTRY_COMPARE_WITH_TIMEOUT(state().dbUser->value("first_name"),
                                  user["user"].toObject().value("first_name"), 10000);
        // Bringing in the fresh record must not send the user back to another page, nor change the
        // token.
        QCOMPARE(wrapper.page(), AuthWrapper::Page::main);
        QCOMPARE(state().token, token);
        const QJsonObject request = sim->lastRequest("/auth/me");
        // The fresh record it answered with shows the restored token went out.
        QVERIFY(request["headers"].toObject().contains("authorization"));
        QVERIFY(!request["headers"].toObject().contains("x-api-key"));
        // The fresh record is what the next start finds.
        const auto storedUser = testing::await(TokenStore::instance().getUser()).value();
        QCOMPARE(QJsonDocument::fromJson(storedUser->toUtf8())["first_name"],
                 user["user"].toObject().value("first_name"));
    }

    // Only a refusal of the token ends the stored session; server faults and silence keep it.
    void checkAnswers_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("rejected");
        // Completes a fault for the check: it adds the path and, unless the row gives its own
        // count, limits it to one use.
        const auto me = [](QJsonObject f) {
            f.insert("path", "/auth/me");
            if (!f.contains("count"))
                f.insert("count", 1);
            return f;
        };
        QTest::newRow("401") << me({{"status", 401}}) << true;
        QTest::newRow("403") << me({{"status", 403}}) << true;
        QTest::newRow("500") << me({{"status", 500}}) << false;
        QTest::newRow("404") << me({{"status", 404}}) << false;
        QTest::newRow("502 HTML page") << me({{"kind", "html"}}) << false;
        QTest::newRow("200 that is not JSON") << me({{"kind", "malformed"}}) << false;
        QTest::newRow("200 that is not an object")
            << me({{"status", 200}, {"body", "[1,2]"}}) << false;
        // The network layer sends a request again once after a dropped reused connection.
        QTest::newRow("dropped connection") << me({{"kind", "drop"}, {"count", 3}}) << false;
        QTest::newRow("no answer in time") << me({{"kind", "hold"}}) << false;
    }

    void checkAnswers() {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, rejected);
        // Only the third limit is lowered, the one for the check; the others keep the values that
        // init() gave them.
        if (fault.value("kind").toString() == "hold")
            AuthNotifier::setTimeouts({5000ms, 5000ms, 300ms});
        const QJsonObject user = sim->createUser();
        const QString token = user["token"].toString();
        QJsonObject stored = user["user"].toObject();
        // A name that the back end does not have, so a kept session can be told from a refreshed
        // one.
        stored["first_name"] = "Stored";
        storeSession(token, stored);
        // Four preferences: the user's own shapes, the guest's shapes, and two settings that are
        // no shapes. A refusal must remove the first two, and any other outcome must leave all
        // four.
        prefs().setString(QString("chart_shapes_%1_EURUSD").arg(user["id"].toInteger()), "[]");
        prefs().setString("chart_shapes_guest_XAUUSD", "[]");
        prefs().setString("chart_last_symbol", "XAUUSD");
        prefs().setString("app_appearance", "light");
        QVERIFY(sim->injectFault(fault) > 0);
        // Created before the start so that it misses no answer.
        testing::AnswerCounter answers("/auth/me");

        start();
        AuthWrapper wrapper;
        QTRY_COMPARE_WITH_TIMEOUT(wrapper.page(), AuthWrapper::Page::main, 10000);
        // The home shows before the check goes out, so reaching that page does not prove that the
        // request was made.
        QTRY_VERIFY_WITH_TIMEOUT(wasAsked("/auth/me"), 10000);
        if (rejected) {
            QTRY_COMPARE_WITH_TIMEOUT(wrapper.page(), AuthWrapper::Page::login, 10000);
            // A token the back end no longer takes ends like any refused session, with the
            // sign-in page's message.
            AuthState signedOut = AuthState::signedOut();
            // A 401 leaves the message for the sign-in page, while a 403 ends the session without
            // one.
            if (fault.value("status").toInt() == 401)
                signedOut.error = AuthNotifier::sessionEndedMessage();
            QTRY_COMPARE_WITH_TIMEOUT(state(), signedOut, 10000);
            // Erasing takes its own time after the state has changed, hence another wait.
            QTRY_VERIFY_WITH_TIMEOUT(secure->values().empty(), 10000);
            QVERIFY(secure->values().empty());
            QCOMPARE(storedToken(), std::nullopt);
            const QStringList keys = prefs().keys();
            QVERIFY(std::none_of(keys.begin(), keys.end(),
                                 [](const QString& k) { return k.startsWith("chart_shapes_"); }));
            QCOMPARE(prefs().getString("chart_last_symbol"), std::optional<QString>("XAUUSD"));
            QCOMPARE(prefs().getString("app_appearance"), std::optional<QString>("light"));
            // Made only so that its headers can be looked at: the client must have dropped the
            // token too.
            testing::await(ApiService::instance().getInstruments());
            QVERIFY(!headersOf("/instruments").contains("authorization"));
        } else {
            // The answer, or the time-out, has been handled.
            QTRY_VERIFY_WITH_TIMEOUT(answers.count() >= 1, 10000);
            // The answer has been counted, but handlers may still be queued; they have to run
            // before the test can claim that nothing changed.
            testing::drainEvents();
            // In the held row the request is still waiting at the back end and is let go here.
            sim->release();
            QCOMPARE(wrapper.page(), AuthWrapper::Page::main);
            QCOMPARE(state().token, token);
            QCOMPARE(state().dbUser->value("first_name").toString(), QStringLiteral("Stored"));
            QCOMPARE(storedToken(), std::optional<QString>(token));
            // The four preferences set above and no others.
            QCOMPARE(prefs().keys().size(), qsizetype(4));
        }
    }

    // The real limit of the check: an answer that takes longer than 8 s is ignored.
    void checkGivesUpAfterEightSeconds() {
        // An empty value brings back the built-in limits in place of the short ones.
        AuthNotifier::setTimeouts({});
        const QJsonObject user = sim->createUser();
        storeSession(user["token"].toString(), user["user"].toObject());
        // With the fault below, the held answer will be a refusal. If the session still listened
        // after its limit, that refusal would sign the user out.
        const qint64 check = sim->hold("/auth/me");
        QVERIFY(sim->injectFault({{"path", "/auth/me"}, {"status", 401}, {"count", 1}}));
        testing::AnswerCounter answers("/auth/me");
        startAndWaitForRestore();
        QVERIFY(state().hasSession());
        // The limit ends the wait; the rejection let go after it finds nobody listening.
        QVERIFY(sim->waitUntilHeld(check));
        // The counter also counts the end by time-out. 12 s leaves room beyond the 8 s limit.
        QTRY_VERIFY_WITH_TIMEOUT(answers.count() == 1, 12000);
        // The request is still held at this point, which shows that the count came from the
        // time-out and not from an answer.
        QCOMPARE(sim->release(check), 1);
        testing::drainEvents();
        QVERIFY(state().hasSession());
        QCOMPARE(storedToken(), std::optional<QString>(user["token"].toString()));
    }

    // An answer for a session that has ended meanwhile changes nothing of the next one.
    void lateCheckAnswerIsDropped_data() {
        QTest::addColumn<int>("status"); // 0: the answer is the (first user's) record
        QTest::newRow("late record of the first user") << 0;
        QTest::newRow("late rejection of the first user") << 401;
    }

    void lateCheckAnswerIsDropped() {
        QFETCH(int, status);
        const QJsonObject first = sim->createUser();
        // Two users, so that a late answer for the first shows up as a wrong id or token in the
        // second's session.
        const QJsonObject second = sim->createUser();
        storeSession(first["token"].toString(), first["user"].toObject());
        const qint64 check = sim->hold("/auth/me", "GET", 1);
        // Status 0 adds no fault, so the held request is answered with the first user's real
        // record.
        if (status)
            QVERIFY(sim->injectFault({{"path", "/auth/me"}, {"status", status}, {"count", 1}}) > 0);
        testing::AnswerCounter answers("/auth/me");

        startAndWaitForRestore();
        QCOMPARE(state().userId().value_or(-1), first["id"].toInteger());
        QVERIFY(sim->waitUntilHeld(check));
        // The first session ends while its check is still unanswered; the second begins before the
        // answer is let go.
        QVERIFY(testing::await(auth().logout()));
        QCOMPARE(state(), AuthState::signedOut());
        QVERIFY(signIn(second["email"].toString(), second["password"].toString()));
        const QString secondToken = state().token;

        // The held answer arrives (unless the logout has ended its wait already).
        QCOMPARE(sim->release(check), 1);
        QTRY_VERIFY_WITH_TIMEOUT(answers.count() >= 1, 10000);
        // Gives a wrongly accepted answer the chance to do its damage before the checks below.
        testing::drainEvents();
        QVERIFY(state().hasSession());
        QCOMPARE(state().token, secondToken);
        QCOMPARE(state().userId().value_or(-1), second["id"].toInteger());
        // The stores are checked besides the state: a late record could overwrite the stored user,
        // or a late refusal erase the token, and it would show only at the next start.
        QCOMPARE(storedToken(), std::optional<QString>(secondToken));
        QCOMPARE(storedUserId().value_or(-1), second["id"].toInteger());
    }

    // --- Logout ----------------------------------------------------------------------------------

    void logoutErasesTheSessionAndTheChartShapesOnly() {
        startAndWaitForRestore();
        QVERIFY(signIn(sim->demoEmail(), sim->demoPassword()));
        const QString id = QString::number(*state().userId());
        // Shapes of the user, of the guest and of another id: the erasing goes by the prefix and
        // not by who is signed in.
        prefs().setString("chart_shapes_" + id + "_EURUSD", "[]");
        prefs().setString("chart_shapes_guest_BTCUSD", "[]");
        prefs().setString("chart_shapes_999_US30", "[]");
        prefs().setString("chart_last_symbol", "EURUSD");
        prefs().setBool("desktop_remember_session", true);

        QVERIFY(testing::await(auth().logout()));
        QCOMPARE(state(), AuthState::signedOut());
        QVERIFY(secure->values().empty());
        // The last symbol and the remember choice belong to the device and survive the logout.
        QCOMPARE(prefs().keys(), (QStringList{"chart_last_symbol", "desktop_remember_session"}));
        testing::await(ApiService::instance().getInstruments());
        QVERIFY(!headersOf("/instruments").contains("authorization"));
        // Logging out is a local matter; the back end is not told.
        QVERIFY(!wasAsked("/auth/logout"));
    }

    // Logout always ends signed out; what could not be erased is erased at the next start.
    void logoutEndsSignedOutWhenErasingFails_data() {
        QTest::addColumn<bool>("secureFails");
        QTest::newRow("secure storage fails") << true;
        QTest::newRow("preference store fails") << false;
    }

    // Lets one of the two stores fail during logout, repairs it, and starts again to see the
    // erasing finished.
    void logoutEndsSignedOutWhenErasingFails() {
        QFETCH(bool, secureFails);
        startAndWaitForRestore();
        QVERIFY(signIn(sim->demoEmail(), sim->demoPassword()));
        prefs().setString("chart_shapes_guest_EURUSD", "[]");
        QTest::ignoreMessage(QtWarningMsg,
                             "[auth_provider] the stored session could not be erased; erasing it "
                             "again at the next start");
        {
            // Its end of life at the closing brace puts the settings folder back, and that must
            // happen before the restart below.
            std::unique_ptr<session_testing::BrokenPreferences> broken;
            if (secureFails) {
                secure->setUnavailable(true);
            } else {
                // With the preference store broken, clearing the shapes fails first and logs a
                // warning of its own, in addition to the one expected in both rows.
                QTest::ignoreMessage(QtWarningMsg, "[auth_provider] shape-clear swallowed");
                broken = std::make_unique<session_testing::BrokenPreferences>();
            }
            // The user must end up signed out even though the erasing has just failed.
            QVERIFY(testing::await(auth().logout()));
            QCOMPARE(state(), AuthState::signedOut());
        }
        // Storage has to work again before the restart, or the second attempt at erasing would
        // fail too.
        secure->setUnavailable(false);

        // The first run's requests would otherwise blur the check that the new start asks nothing.
        forgetRequests();
        startAndWaitForRestore();
        // A token that may still be stored from the failed logout must not bring the session back.
        QCOMPARE(state(), AuthState::signedOut());
        QVERIFY(!wasAsked("/auth/me"));
        QVERIFY(secure->values().empty());
        // The preferences are checked as well, because the user record is kept there when secure
        // storage fails.
        QVERIFY(!prefs().contains("auth_token"));
        QVERIFY(!prefs().contains("auth_user"));
    }

    // --- Storage and the remember choice at start -----------------------------------------------

    void failingSecureStorageKeepsTheSessionForThisRunOnly() {
        secure->setUnavailable(true);
        startAndWaitForRestore();
        QVERIFY(signIn(sim->demoEmail(), sim->demoPassword()));
        QVERIFY(state().hasSession());
        // The token is not written to the preferences when secure storage refuses it; the user
        // record is, as the next check shows.
        QVERIFY(!prefs().contains("auth_token"));
        QCOMPARE(QJsonDocument::fromJson(prefs().getString("auth_user").value_or("").toUtf8())
                     .object()
                     .value("email")
                     .toString(),
                 sim->demoEmail());

        forgetRequests();
        // Secure storage is still unavailable, so this start finds a user without a token and that
        // does not make a session.
        startAndWaitForRestore();
        QCOMPARE(state(), AuthState::signedOut());
        QVERIFY(!wasAsked("/auth/me"));
    }

    // --- The desktop account selection follows the session ---------------------------------------

    void desktopAccountReturnsToNoneWhenTheSessionEnds() {
        // Drives the session by setting its state directly. No sign-in is needed, because the
        // selection reacts to the state alone.
        const QJsonObject user{{"id", 7}};
        scope = std::make_unique<state::ProviderScope>();
        auto& selected = scope->notifier(desktopSelectedAccountProvider);
        auto& session = auth();
        // Lets the restore from the empty stores finish, so that it cannot overwrite the states
        // set by hand below.
        testing::drainEvents();
        // 0 stands for no account selected.
        QCOMPARE(scope->read(desktopSelectedAccountProvider), 0);

        session.setState(AuthState::signedOut().copyWith("tok-a", user));
        selected.set(5002);
        // Changes that keep the session keep the choice.
        session.setState(session.state().copyWith(std::nullopt, std::nullopt, true));
        // A new record with the same id 7 is still the same session, so the choice of 5002 stays.
        session.setState(session.state().copyWith(std::nullopt, QJsonObject{{"id", 7}, {"x", 1}}));
        QCOMPARE(scope->read(desktopSelectedAccountProvider), 5002);

        session.setState(AuthState::signedOut());
        QCOMPARE(scope->read(desktopSelectedAccountProvider), 0);

        session.setState(AuthState::signedOut().copyWith("tok-b", user));
        selected.set(6001);
        // Goes straight from user 7 to user 8 without being signed out in between. The choice must
        // still be cleared, or the new user would start with an account picked by the other.
        session.setState(AuthState::signedOut().copyWith("tok-c", QJsonObject{{"id", 8}}));
        QCOMPARE(scope->read(desktopSelectedAccountProvider), 0);
    }

    // The same rule by the real way: a sign-in at the back end and a logout, instead of states set
    // by hand.
    void desktopAccountReturnsToNoneAtLogout() {
        startAndWaitForRestore();
        QVERIFY(signIn(sim->demoEmail(), sim->demoPassword()));
        scope->notifier(desktopSelectedAccountProvider).set(5002);
        QVERIFY(testing::await(auth().logout()));
        QCOMPARE(scope->read(desktopSelectedAccountProvider), 0);
    }
};

BRENVOX_TEST_MAIN(TestAuthSession)

} // namespace auth_session_suite

#include "tst_auth_session.moc"
