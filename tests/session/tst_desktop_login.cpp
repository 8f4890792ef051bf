// The desktop sign-in page, offscreen with input events, against the stand-in back end.

#include "app/app_theme.h"
#include "app/auth_wrapper.h"
#include "app/main_screen.h"
#include "app/navigator.h"
#include "app/startup.h"
#include "platform/preferences.h"
#include "providers/auth_provider.h"
#include "screens/auth/desktop_login_screen.h"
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

namespace desktop_login_suite {

using platform::Preferences;

using testing::child;
using testing::visibleTexts;

// Drives the sign-in form with synthetic key and mouse events, then checks the widgets, the stored
// preferences and the requests the simulated back end has logged. One back end serves the whole
// run, while init and cleanup give every test, and every data row, its own provider scope. Tests
// of the form itself go through showPage and usually type, and those that depend on which page the
// application opens build an AuthWrapper. Replies arrive through the event loop, so results of a
// request are polled for with the QTRY macros before anything that depends on them is read.
class TestDesktopLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    // Declared after sim, so it is destroyed first if both are still alive when the suite object
    // goes.
    std::unique_ptr<state::ProviderScope> scope;

    // The page inside the application root's navigator, shown at a desktop size.
    struct Fixture {
        std::unique_ptr<Navigator> navigator;
        // A plain pointer that this struct never deletes. Treat it, and the accessors that search
        // below it, as unusable once navigator has been reset.
        DesktopLoginScreen* page = nullptr;

        QLineEdit* email() const { return child<QLineEdit>(page, "emailInput"); }
        QLineEdit* password() const { return child<QLineEdit>(page, "passwordInput"); }
        QAbstractButton* button() const { return child<QAbstractButton>(page, "signInButton"); }
        QAbstractButton* remember() const { return child<QAbstractButton>(page, "rememberBox"); }
        QString emailMessage() const { return messageOf("emailField"); }
        QString passwordMessage() const { return messageOf("passwordField"); }

        // Returns the text of the first label under the field that is not hidden relative to the
        // page, so a message label that exists but is hidden counts as no message. With no such
        // label the result is a null string, which compares equal to the empty strings in the data
        // rows.
        QString messageOf(const char* field) const {
            for (QLabel* label : child<QWidget>(page, field)->findChildren<QLabel*>()) {
                if (label->isVisibleTo(page))
                    return label->text();
            }
            return {};
        }
    };

    // The default width lies above the 880 px switch, so tests that pass no size run on the wide
    // layout. Events are drained before returning so that the caller meets a page that has handled
    // its show and layout events.
    Fixture showPage(QSize size = QSize(1280, 800)) {
        Fixture f;
        f.page = new DesktopLoginScreen;
        f.navigator = testing::showNavigator(size, f.page);
        testing::drainEvents();
        return f;
    }

    // Clearing first lets the helper replace earlier text. The text goes in key by key because
    // setText would bypass the key handling and the textEdited signal that real typing causes.
    void type(const Fixture& f, const QString& email, const QString& password) {
        f.email()->clear();
        f.password()->clear();
        QTest::keyClicks(f.email(), email);
        QTest::keyClicks(f.password(), password);
    }

    // Reads through whichever scope is current, so after newRun it reports the new run's state and
    // not the old one's.
    AuthState authState() { return scope->read(authProvider); }
    void forgetRequests() { sim->control("POST", "/requests/clear"); }
    // Gives an empty object when no login has been logged, which is how formChecks recognises that
    // nothing was sent.
    QJsonObject lastLogin() { return sim->lastRequest("/auth/login"); }

    // Imitates a restart inside one process while the back end keeps running. The new scope is
    // made last, so its providers cannot pick up the Preferences instance of the previous run.
    void newRun() {
        scope.reset();
        Preferences::resetInstance();
        scope = std::make_unique<state::ProviderScope>();
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        sim = testing::startBackend(5);
        // A failure here makes Qt Test skip the test functions, so they need not check the back
        // end again.
        QVERIFY(sim->isRunning());
    }

    void init() {
        // The old scope has to go before the state is reset and the new one come after it,
        // otherwise providers could carry values from the previous test into this one.
        scope.reset();
        testing::freshStart(*sim);
        scope = std::make_unique<state::ProviderScope>();
    }

    void cleanup() {
        // Delivers what is still queued while the providers exist; the test's own local widgets
        // are already destroyed by now.
        testing::drainEvents();
        scope.reset();
    }

    void cleanupTestCase() { testing::stopBackend(sim); }

    void layoutFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // This row and the next sit on either side of the switch: 879 is still narrow, and 880
        // itself is already wide.
        QTest::newRow("879 px: one column") << 879 << false;
        QTest::newRow("880 px: brand panel beside the form") << 880 << true;
        QTest::newRow("1440 px") << 1440 << true;
    }

    void layoutFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        Fixture f = showPage(QSize(width, 800));
        QCOMPARE(f.page->isWideLayout(), wide);
        const QStringList texts = visibleTexts(f.page);
        // The two captions exclude each other: at 879 only this one is visible, at 880 only the
        // next.
        QCOMPARE(texts.contains("Desktop terminal"), !wide);
        QCOMPARE(texts.contains(QString::fromUtf8("Trading terminal · Windows")), wide);
        QCOMPARE(texts.contains("Welcome back"), true);
        QVERIFY(f.button()->isVisible());

        // What was typed survives a change of layout.
        QTest::keyClicks(f.email(), "kept@example.com");
        // Each row crosses the switch in its own direction: 1440 shrinks to 700, and 879 grows to
        // 1200.
        f.navigator->resize(wide ? 700 : 1200, 800);
        testing::drainEvents();
        QCOMPARE(f.page->isWideLayout(), !wide);
        QVERIFY(f.email()->isVisible());
        QCOMPARE(f.email()->text(), QStringLiteral("kept@example.com"));
    }

    // Messages are computed on submission only; a form that fails its checks sends nothing.
    void formChecks_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailMessage");
        QTest::addColumn<QString>("passwordMessage");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Invalid email"
                                    << "Password is required";
        QTest::newRow("address without @") << "user.example.com"
                                           << "secret"
                                           << "Invalid email"
                                           << "";
        QTest::newRow("empty password") << "user@example.com"
                                        << ""
                                        << ""
                                        << "Password is required";
        // Together with the row lacking an @, this shows that nothing is required after the sign
        // for the address to pass.
        QTest::newRow("a@ passes") << "a@"
                                   << "secret"
                                   << ""
                                   << "";
        // The password is tested for emptiness without trimming, so three blanks count as a
        // password.
        QTest::newRow("blanks-only password passes") << "user@example.com"
                                                     << "   "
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
        // Holds even for rows whose address is already invalid, such as user.example.com, because
        // nothing has been submitted yet.
        QCOMPARE(f.emailMessage(), QString());
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QCOMPARE(f.emailMessage(), emailMessage);
        QCOMPARE(f.passwordMessage(), passwordMessage);

        // Derived from the expected messages: the a@ row expects two empty ones and goes on to
        // wait for a reply, while the other kind of row ends inside the branch below.
        const bool passes = emailMessage.isEmpty() && passwordMessage.isEmpty();
        if (!passes) {
            testing::drainEvents();
            QVERIFY(lastLogin().isEmpty());
            // A submission stopped by the form's checks must not store the remember choice either.
            QVERIFY(!Preferences::instance().contains("desktop_remember_session"));
            // The messages stay while typing, until the next submission.
            QTest::keyClicks(f.email(), "x");
            QCOMPARE(f.emailMessage(), emailMessage);
            return;
        }
        // A notice appears once the login has been answered, so from here on the request is in the
        // log and can be read.
        QTRY_VERIFY_WITH_TIMEOUT(SnackBar::current(f.page), 10000);
        // The password goes out exactly as typed.
        const QJsonObject body =
            QJsonDocument::fromJson(lastLogin()["body"].toString().toUtf8()).object();
        QCOMPARE(body["email"].toString(), email);
        QCOMPARE(body["password"].toString(), QString("[redacted]")); // the log keeps no password
    }

    // A refusal shows the session's text on the negative colour; the inputs keep their text and
    // the remember choice is stored all the same.
    void refusalShowsTheErrorAndStoresTheChoice() {
        // The account exists and its password is right, but it is unverified, so the refusal comes
        // from the account's state and not from a typing mistake.
        const QJsonObject user = sim->createUser({{"verified", false}});
        Fixture f = showPage();
        type(f, user["email"].toString(), user["password"].toString());
        // The box starts ticked, so one click clears it.
        QTest::mouseClick(f.remember(), Qt::LeftButton);
        QVERIFY(!f.remember()->isChecked());
        QTest::mouseClick(f.button(), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(SnackBar::current(f.page), 10000);
        QCOMPARE(SnackBar::current(f.page)->message(), QStringLiteral("VERIFY_REQUIRED"));
        QCOMPARE(SnackBar::current(f.page)->background(), AppColors::current().negative);
        // Comparing against an optional tells a stored false from a key that was never written.
        QCOMPARE(Preferences::instance().getBool("desktop_remember_session"),
                 std::optional<bool>(false));
        QCOMPARE(f.email()->text(), user["email"].toString());
        QCOMPARE(f.password()->text(), user["password"].toString());
        QVERIFY(f.button()->isEnabled());

        // A second refusal replaces the notice rather than queueing behind it.
        QVERIFY(sim->injectFault({{"path", "/auth/login"},
                                  {"status", 401},
                                  {"body", R"({"error":"Bad credentials"})"},
                                  {"count", 1}}));
        // The inputs still hold the same credentials, so this click submits the form again. The
        // injected error text differs from the first one, which keeps the two notices
        // distinguishable.
        QTest::mouseClick(f.button(), Qt::LeftButton);
        // The first notice may have run out meanwhile on a slow machine.
        const auto shown = [&] {
            // Looked up again on every poll, since the bar can vanish or be replaced between two
            // polls; an empty string simply keeps the polling going.
            const SnackBar* bar = SnackBar::current(f.page);
            return bar ? bar->message() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringLiteral("Bad credentials"), 10000);
    }

    // Signing in through the page: the home replaces it, with the e-mail trimmed and the choice
    // stored.
    void signInThroughThePageOpensTheHome() {
        AuthWrapper wrapper;
        wrapper.resize(1280, 800);
        wrapper.show();
        QTRY_COMPARE(wrapper.page(), AuthWrapper::Page::login);
        auto* page = qobject_cast<DesktopLoginScreen*>(wrapper.currentPage());
        QVERIFY(page);
        auto* email = child<QLineEdit>(page, "emailInput");
        auto* password = child<QLineEdit>(page, "passwordInput");
        // Two blanks before and one after the address make the trimming visible in the logged
        // request body.
        QTest::keyClicks(email, "  " + sim->demoEmail() + " ");
        // Return in the e-mail field only moves the focus on; Return in the password field
        // submits.
        QTest::keyClick(email, Qt::Key_Return);
        QVERIFY(password->hasFocus());
        QTest::keyClicks(password, sim->demoPassword());
        QTest::keyClick(password, Qt::Key_Return);

        QTRY_COMPARE_WITH_TIMEOUT(wrapper.page(), AuthWrapper::Page::main, 10000);
        QVERIFY(qobject_cast<MainScreen*>(wrapper.currentPage()));
        const QJsonObject body =
            QJsonDocument::fromJson(lastLogin()["body"].toString().toUtf8()).object();
        QCOMPARE(body["email"].toString(), sim->demoEmail());
        QCOMPARE(Preferences::instance().getBool("desktop_remember_session"),
                 std::optional<bool>(true));
    }

    // An unticked box: the session works now, and the next start erases it and asks nothing.
    void notRememberedSessionEndsAtTheNextStart() {
        Fixture f = showPage();
        type(f, sim->demoEmail(), sim->demoPassword());
        QTest::mouseClick(f.remember(), Qt::LeftButton);
        QTest::mouseClick(f.button(), Qt::LeftButton);
        // The session exists although the box is unticked, so the choice affects only later
        // starts.
        QTRY_VERIFY_WITH_TIMEOUT(authState().hasSession(), 10000);
        QTRY_COMPARE(Preferences::instance().getBool("desktop_remember_session"),
                     std::optional<bool>(false));
        // The page goes before newRun drops the scope it signed in through.
        f.navigator.reset();

        newRun();
        // Empties the log so that the final check sees only requests made after the simulated
        // restart.
        forgetRequests();
        // Must finish before the wrapper is built, so that the wrapper chooses its page after the
        // session has been erased.
        QVERIFY(testing::await(app::applyRememberSession()));
        AuthWrapper wrapper;
        QTRY_COMPARE(wrapper.page(), AuthWrapper::Page::login);
        testing::drainEvents();
        QVERIFY(sim->lastRequest("/auth/me").isEmpty());
    }

    // While a request runs neither the button nor Enter starts another; the reset link works.
    void busyPageSendsOnceButStillOpensTheResetPage() {
        // Held back while the second attempts below meet it still running.
        const qint64 login = sim->hold("/auth/login");
        Fixture f = showPage();
        type(f, sim->demoEmail(), sim->demoPassword());
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QVERIFY(sim->waitUntilHeld(login));
        // The arrival time identifies this request: a second login would become the last one
        // logged and carry another time, which the comparison after the release would catch.
        const QJsonValue firstArrival = lastLogin()["time"];
        QVERIFY(authState().isLoading);
        QVERIFY(!f.button()->isEnabled());

        QTest::keyClick(f.password(), Qt::Key_Return);
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QTest::mouseClick(child<QAbstractButton>(f.page, "forgotPassword"), Qt::LeftButton);
        QCOMPARE(f.navigator->depth(), 2);
        QCOMPARE(f.navigator->currentWidget()->objectName(), QStringLiteral("passwordResetPage"));

        QCOMPARE(sim->release(login), 1);
        QTRY_VERIFY_WITH_TIMEOUT(authState().hasSession(), 10000);
        QCOMPARE(lastLogin()["time"], firstArrival);
        // The sign-in page stays alive beneath the reset page and takes its button out of the busy
        // state when the reply arrives.
        QVERIFY(f.button()->isEnabled());

        // The stand-in reset page leads back.
        auto* back = f.navigator->currentWidget()->findChild<QAbstractButton*>();
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(f.navigator->depth(), 1);
    }

    void eyeButtonShowsAndHidesThePassword() {
        Fixture f = showPage();
        QCOMPARE(f.password()->echoMode(), QLineEdit::Password);
        auto* eye = child<QAbstractButton>(f.page, "passwordToggle");
        // Two clicks are needed to prove a toggle: the first reveals the text, the second has to
        // mask it again.
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(f.password()->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(f.password()->echoMode(), QLineEdit::Password);
    }
};

BRENVOX_TEST_MAIN(TestDesktopLogin)

} // namespace desktop_login_suite

#include "tst_desktop_login.moc"
