// The phone-style sign-in page, offscreen with input events, against the stand-in back end.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "providers/auth_provider.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/register_screen.h"
#include "services/api_service.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace login_screen_suite {

using testing::child;

namespace {

// Checks the phone-style sign-in page from the form to the session: its messages, the request it
// sends, the refusal notice, the links and the language of its texts. A test calls showPage, fills
// the form with type and clicks the button, then compares what the page shows with authProvider in
// the shared scope and with the back end's request log, whose bodies are parsed here from text to
// JSON. Requests can be held at the back end, so that a test looks at the page while one is still
// running. The scope and the back end's state are renewed before each test.
QJsonObject bodyOf(const QJsonObject& request) {
    return QJsonDocument::fromJson(request["body"].toString().toUtf8()).object();
}

} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    // The page and the tests look at the same providers through it, so authProvider.isLoading
    // shows the state the page itself acts on.
    std::unique_ptr<state::ProviderScope> scope;

    // The navigator owns the page, so the bare page pointer is valid only as long as the navigator
    // lives and keeps it.
    struct Fixture {
        std::unique_ptr<Navigator> navigator;
        LoginScreen* page = nullptr;

        QLineEdit* email() const { return child<QLineEdit>(page, "emailInput"); }
        QLineEdit* password() const { return child<QLineEdit>(page, "passwordInput"); }
        QAbstractButton* button() const { return child<QAbstractButton>(page, "signInButton"); }
    };

    // The page is the navigator's first one, so the depth is 1 until a link pushes another page
    // over it.
    Fixture showPage() {
        Fixture f;
        f.page = new LoginScreen;
        f.navigator = testing::showNavigator(QSize(390, 844), f.page);
        testing::drainEvents();
        return f;
    }

    // Both inputs are emptied before typing, so the form can be filled again on a page that
    // already holds text.
    void type(const Fixture& f, const QString& email, const QString& password) {
        f.email()->clear();
        f.password()->clear();
        QTest::keyClicks(f.email(), email);
        QTest::keyClicks(f.password(), password);
    }

    // Empty when no sign-in request has been logged, which is how the tests show that nothing was
    // sent.
    QJsonObject lastLogin() { return sim->lastRequest("/auth/login"); }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        sim = testing::startBackend(11);
        QVERIFY(sim->isRunning());
    }

    void init() {
        scope.reset();
        testing::freshStart(*sim);
        i18n::setLanguage("en");
        scope = std::make_unique<state::ProviderScope>();
    }

    void cleanup() {
        testing::drainEvents();
        scope.reset();
        // Reset here and not at the end of the language test, because a failing check leaves the
        // test function early.
        i18n::setLanguage("en");
    }

    void cleanupTestCase() { testing::stopBackend(sim); }

    // Both checks run on submission; a form that fails them sends nothing. The password is
    // measured and sent exactly as typed, only the e-mail is trimmed.
    void formChecks_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailMessage");
        QTest::addColumn<QString>("passwordMessage");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Invalid email"
                                    << "Min 6 characters";
        QTest::newRow("no @ and a short password: both messages") << "user.example.com"
                                                                  << "abc"
                                                                  << "Invalid email"
                                                                  << "Min 6 characters";
        // One character short of the minimum of six; the address is fine, so a single message is
        // expected.
        QTest::newRow("five characters") << "user@example.com"
                                         << "abcde"
                                         << ""
                                         << "Min 6 characters";
        // Six blanks reach the minimum because the password is not trimmed. The address has blanks
        // as well, and those must be gone from the request.
        QTest::newRow("six blanks pass and go out unchanged") << "  user@example.com "
                                                              << "      "
                                                              << ""
                                                              << "";
        // The address check is content with "a@", so a complete domain is not asked for.
        QTest::newRow("blanks around a password are kept") << "a@"
                                                           << " secret "
                                                           << ""
                                                           << "";
    }

    void formChecks() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailMessage);
        QFETCH(QString, passwordMessage);
        Fixture f = showPage();
        type(f, email, password);
        QTest::mouseClick(f.button(), Qt::LeftButton);
        // Read straight after the click without a wait, so the checks have to run within the
        // click.
        QCOMPARE(testing::inputMessage(f.page, "emailField"), emailMessage);
        QCOMPARE(testing::inputMessage(f.page, "passwordField"), passwordMessage);

        // A form with a message must not send. Events are drained first, so a request still
        // waiting in the queue would show up in the log.
        if (!emailMessage.isEmpty() || !passwordMessage.isEmpty()) {
            testing::drainEvents();
            QVERIFY(lastLogin().isEmpty());
            return;
        }
        // The credentials of these rows are not meant to open a session. The bar that reports the
        // refusal tells that the request has gone out and been answered, so the log can be read.
        QTRY_VERIFY_WITH_TIMEOUT(SnackBar::current(f.page), 5000);
        const QJsonObject body = bodyOf(lastLogin());
        QCOMPARE(body["email"].toString(), email.trimmed());
        QCOMPARE(body["password"].toString(), QString("[redacted]")); // the log keeps no password
        // The messages went with the submission that passed.
        QCOMPARE(testing::inputMessage(f.page, "emailField"), QString());
    }

    // A refusal shows the session's text on the negative colour and keeps the inputs; the
    // button is disabled while the request runs and sends once.
    void refusalShowsTheSessionError() {
        // The password is right but the address is unverified, so the refusal comes from the
        // account's state.
        const QJsonObject user = sim->createUser({{"verified", false}});
        // Held back while the checks and the second click below meet it still running.
        const qint64 login = sim->hold("/auth/login");
        Fixture f = showPage();
        type(f, user["email"].toString(), user["password"].toString());
        QTest::mouseClick(f.button(), Qt::LeftButton);
        // Without this wait the checks could run before the request had reached the back end, and
        // there would be no arrival time to read.
        QVERIFY(sim->waitUntilHeld(login));
        // The arrival time identifies the request. Had the second click sent another, the last
        // entry in the log would have a later time at the end of the test.
        const QJsonValue firstArrival = lastLogin()["time"];
        QVERIFY(scope->read(authProvider).isLoading);
        QVERIFY(!f.button()->isEnabled());
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QCOMPARE(sim->release(login), 1);

        QTRY_VERIFY_WITH_TIMEOUT(SnackBar::current(f.page), 10000);
        QCOMPARE(SnackBar::current(f.page)->message(), QStringLiteral("VERIFY_REQUIRED"));
        QCOMPARE(SnackBar::current(f.page)->background(), AppColors::current().negative);
        // The button must come back after the refusal, or the user could not try again.
        QVERIFY(f.button()->isEnabled());
        QCOMPARE(f.email()->text(), user["email"].toString());
        QCOMPARE(f.password()->text(), user["password"].toString());
        QCOMPARE(lastLogin()["time"], firstArrival);
    }

    void signInStoresTheSession() {
        Fixture f = showPage();
        type(f, sim->demoEmail(), sim->demoPassword());
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(scope->read(authProvider).hasSession(), 5000);
        QCOMPARE(scope->read(authProvider).dbUser->value("email").toString(), sim->demoEmail());
        // Success opens the session without a notice; a bar here would mean that an error had been
        // reported.
        QVERIFY(!SnackBar::current(f.page));
    }

    // After the back end stopped taking the session, the sign-in page that opens says why until
    // the user types, and signing in again works.
    void endedSessionIsExplained() {
        Fixture f = showPage();
        type(f, sim->demoEmail(), sim->demoPassword());
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(scope->read(authProvider).hasSession(), 5000);
        // Destroys the first page, so f.page must not be used from here on and the test goes on
        // with a second Fixture.
        f.navigator.reset();

        // The 401 is limited to one request, so it ends the session but does not disturb the
        // sign-in later in the test.
        QVERIFY(sim->injectFault({{"path", "/instruments"}, {"status", 401}, {"count", 1}}) > 0);
        testing::await(ApiService::instance().getInstruments());
        // Checked without polling: the session must already be gone when the awaited call has
        // returned.
        QVERIFY(!scope->read(authProvider).hasSession());
        Fixture again = showPage();
        QTRY_VERIFY_WITH_TIMEOUT(SnackBar::current(again.page), 5000);
        QCOMPARE(SnackBar::current(again.page)->message(),
                 QStringLiteral("Your session has ended. Please sign in again."));
        // A bar with a time limit could vanish before the user has read why the session ended, so
        // this one must stay until it is cleared.
        QCOMPARE(SnackBar::current(again.page)->options().durationMs, SnackBar::untilCleared);
        // A single key is enough to clear the bar. The stray "d" does no harm, since type empties
        // the input before the next sign-in.
        QTest::keyClicks(again.email(), "d");
        QTRY_VERIFY_WITH_TIMEOUT(!SnackBar::current(again.page), 5000);

        type(again, sim->demoEmail(), sim->demoPassword());
        QTest::mouseClick(again.button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(scope->read(authProvider).hasSession(), 5000);
        // The reason for the earlier end of the session must not survive a successful sign-in.
        QCOMPARE(scope->read(authProvider).error, QString());
    }

    // "Forgot Password?" opens the reset page (also while a request runs); "Sign Up" the
    // registration page, whose "Sign In" leads back.
    void linksOpenTheResetAndRegistrationPages() {
        // Holding the request keeps isLoading true for as long as the test needs to press the
        // link.
        const qint64 login = sim->hold("/auth/login");
        Fixture f = showPage();
        type(f, sim->demoEmail(), sim->demoPassword());
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QVERIFY(sim->waitUntilHeld(login));
        QVERIFY(scope->read(authProvider).isLoading);
        QTest::mouseClick(child<QAbstractButton>(f.page, "forgotPassword"), Qt::LeftButton);
        QVERIFY(qobject_cast<ForgotPasswordScreen*>(f.navigator->currentWidget()));
        // The reset page is closed before the request is released, so the sign-in page is on top
        // again when the answer arrives.
        QVERIFY(f.navigator->pop());
        QCOMPARE(sim->release(login), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!scope->read(authProvider).isLoading, 5000);

        QTest::mouseClick(child<QAbstractButton>(f.page, "signUp"), Qt::LeftButton);
        auto* registration = qobject_cast<RegisterScreen*>(f.navigator->currentWidget());
        QVERIFY(registration);
        QTest::mouseClick(child<QAbstractButton>(registration, "signIn"), Qt::LeftButton);
        // A depth of 1 and the same page pointer show that "Sign In" goes back and does not push a
        // second sign-in page.
        QCOMPARE(f.navigator->depth(), 1);
        QCOMPARE(f.navigator->currentWidget(), f.page);
    }

    // Texts come from the table of the current language and follow a change of language.
    void textsFollowTheLanguage() {
        i18n::setLanguage("es");
        Fixture f = showPage();
        const QStringList spanish{i18n::tr("welcome_back"), i18n::tr("no_account")};
        // Guards the test itself: if the lookup fell back to English, the comparisons below would
        // pass without proving a translation.
        QVERIFY(spanish[0] != QStringLiteral("Welcome Back"));
        // Collects the label texts anew at each call, so it can be polled while the page takes on
        // another language.
        const auto shown = [&] {
            QStringList texts;
            for (QLabel* label : f.page->findChildren<QLabel*>())
                texts << label->text();
            return texts;
        };
        for (const QString& text : spanish)
            QVERIFY2(shown().contains(text), qPrintable(text));
        QCOMPARE(child<QAbstractButton>(f.page, "signInButton")->text(), i18n::tr("sign_in"));

        i18n::setLanguage("en");
        // The page stays open during the change and may need turns of the event loop to follow it.
        // Once this text has changed, the others are compared without a wait.
        QTRY_VERIFY(shown().contains(QStringLiteral("Welcome Back")));
        // The blank at the end is part of the text, because the list is searched for whole
        // entries.
        QVERIFY(shown().contains(QStringLiteral("Don't have an account? ")));
        QCOMPARE(f.email()->placeholderText(), QStringLiteral("Email"));
        QCOMPARE(child<QAbstractButton>(f.page, "signUp")->text(), QStringLiteral("Sign Up"));
    }
};

BRENVOX_TEST_MAIN(TestLoginScreen)

} // namespace login_screen_suite

#include "tst_login_screen.moc"
