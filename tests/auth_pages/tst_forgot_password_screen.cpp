// The password reset page, offscreen with input events, against the stand-in back end. The
// resend countdown runs on a clock the tests move by hand.

#include "app/app_theme.h"
#include "app/my_app.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "platform/preferences.h"
#include "providers/locale_provider.h"
#include "screens/auth/auth_kit.h"
#include "screens/auth/desktop_login_screen.h"
#include "screens/auth/forgot_password_screen.h"
#include "state/poll_clock.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/widget_helpers.h"
#include "widgets/custom_title_bar.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace forgot_password_screen_suite {

using platform::Preferences;
using namespace std::chrono_literals;

using testing::child;

// Walks the password reset page through its three steps (address, mailed code, new password) with
// simulated keys and clicks, and checks the notices, steps, countdown and requests that follow.
// One back end serves the whole suite, while init gives a test its own provider scope and manual
// clock before a page is built. A test gets a Fixture from showPage and finds widgets in it by
// object name; reachPasswordStep goes on to the last step with the code from the back end's
// outbox. Page timers move through clock->advance, whereas answers from the back end are awaited
// in real time.
class TestForgotPasswordScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    // Rebuilt by init and dropped by cleanup, so provider state does not pass from one test to the
    // next.
    std::unique_ptr<state::ProviderScope> scope;
    // state::PollClock is handed the bare pointer of this object, so it has to be told to let go
    // before the clock is destroyed.
    std::unique_ptr<state::ManualPollClock> clock;

    // Owns the navigator and merely watches the page. As a local of the test body it is destroyed
    // before cleanup runs, so the widgets go while the scope and the clock still exist.
    struct Fixture {
        std::unique_ptr<Navigator> navigator;
        // Turns null when the page is deleted, which is how the tests see that it has closed. A
        // bare pointer would dangle at that point.
        QPointer<ForgotPasswordScreen> page;

        QLineEdit* input(const char* name) const { return child<QLineEdit>(page, name); }
        QAbstractButton* button(const char* name) const {
            return child<QAbstractButton>(page, name);
        }
        // Clears first, so the text replaces what an earlier step left behind. The keys arrive one
        // by one, so the input's own filtering meets them as it would a user's typing.
        void type(const char* name, const QString& text) const {
            input(name)->clear();
            QTest::keyClicks(input(name), text);
        }
        void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
        // Gives an empty text when no bar is up, so it can be polled in a QTRY macro before the
        // notice appears.
        QString notice() const {
            SnackBar* bar = SnackBar::current(navigator.get());
            return bar ? bar->message() : QString();
        }
        // Also false when no bar is up, so a test for a good outcome has to compare the text of
        // the notice as well.
        bool noticeIsError() const {
            SnackBar* bar = SnackBar::current(navigator.get());
            return bar && bar->background() == AppColors::current().negative;
        }
    };

    // The page is pushed over the navigator's first one, so the depth is 2 while it is open and
    // falls to 1 when it closes. The tests use that to recognise closing.
    Fixture showPage() {
        Fixture f;
        f.navigator = testing::showNavigator(QSize(390, 844));
        f.page = new ForgotPasswordScreen;
        f.navigator->push(f.page);
        testing::drainEvents();
        return f;
    }

    // An object given to deleteLater goes when its DeferredDelete event is delivered, and ordinary
    // event processing may put that off until control returns to an outer loop. Sending those
    // events here makes the deletions happen now, so timer counts and the page pointer can be
    // checked on the next line.
    static void flushDeletions() {
        testing::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The code of the last reset mail to `email`.
    QString mailedCode(const QString& email) {
        QString code;
        for (const QJsonValue& mail : sim->outbox()) {
            const QJsonObject m = mail.toObject();
            // Only the address asked for is lower-cased, so the match relies on the outbox holding
            // addresses in lower case. There is no break: with codes 111111 and then 222222 in the
            // list, the second is returned. Without a match the result is empty.
            if (m["to"].toString() == email.toLower() && m["kind"] == "password-reset")
                code = m["code"].toString();
        }
        return code;
    }
    // Counts the reset mails to all addresses, so a caller takes a base number first and compares
    // later counts with it.
    int resetMails() {
        int count = 0;
        for (const QJsonValue& mail : sim->outbox())
            count += mail.toObject()["kind"] == "password-reset" ? 1 : 0;
        return count;
    }

    // Steps 0 and 1 for a fresh user; returns the user.
    QJsonObject reachPasswordStep(const Fixture& f) {
        const QJsonObject user = sim->createUser();
        const QString email = user["email"].toString();
        f.type("emailInput", email);
        f.click("sendCodeButton");
        // The QTRY macros leave a failing function with a bare return, which does not fit a method
        // that returns an object. This waits with qWaitFor instead and reports failure as an empty
        // object, which callers must check.
        if (!QTest::qWaitFor([&] { return f.page->step() == 1; }, 5000))
            return {};
        f.type("codeInput", mailedCode(email));
        f.click("verifyCodeButton");
        // The step is read right after the click without a wait, so moving on from the code has to
        // happen within the click itself.
        return f.page->step() == 2 ? user : QJsonObject();
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        sim = testing::startBackend(17);
        // A failure here makes Qt Test skip the test functions, so they do not run without a back
        // end.
        QVERIFY(sim->isRunning());
    }

    void init() {
        // A scope that is still there goes before the fresh start, and the new one is made last.
        // Providers in it are therefore created with the back end's state and the manual clock
        // already in place.
        scope.reset();
        testing::freshStart(*sim);
        clock = std::make_unique<state::ManualPollClock>();
        state::PollClock::setCurrent(clock.get());
        scope = std::make_unique<state::ProviderScope>();
    }

    void cleanup() {
        // Pending events are handled while the scope and the clock they may use still exist. Then
        // the scope goes, the current clock is unset, and only after that is the clock destroyed;
        // another order could leave a provider or the global pointer with a dead clock.
        testing::drainEvents();
        scope.reset();
        state::PollClock::setCurrent(nullptr);
        clock.reset();
        // The language lives outside the scope. Without this, tests after the Arabic one would
        // compare English texts with translated ones.
        i18n::setLanguage("en");
    }

    void cleanupTestCase() { testing::stopBackend(sim); }

    // The whole road: the mailed code and a new password (blanks kept) reset the account; the
    // page closes 800 ms after its notice, the button spinning until then; the new password
    // signs in and the old one no longer does.
    void resetWithTheMailedCode() {
        const QJsonObject user = sim->createUser();
        const QString email = user["email"].toString();
        Fixture f = showPage();
        // The blanks around the address test the trimming: the logged request must carry the bare
        // address.
        f.type("emailInput", "  " + email + " ");
        f.click("sendCodeButton");
        QTRY_COMPARE_WITH_TIMEOUT(f.page->step(), 1, 5000);
        // The log holds the request body as text, so it is parsed before a value can be compared.
        const QJsonObject sent =
            QJsonDocument::fromJson(
                sim->lastRequest("/auth/forgot-password")["body"].toString().toUtf8())
                .object();
        QCOMPARE(sent["email"].toString(), email);
        QCOMPARE(child<auth_ui::SpanText>(f.page, "codeSentTo")->text(),
                 "We sent a 6-digit code to " + email);
        QVERIFY(child<QWidget>(f.page, "codeStep")->isVisible());
        QCOMPARE(f.page->countdown(), 60);

        const QString code = mailedCode(email);
        QCOMPARE(code.size(), 6);
        f.type("codeInput", code);
        f.click("verifyCodeButton");
        QCOMPARE(f.page->step(), 2);

        // A trim anywhere on the way would change this password, and the sign-in with the exact
        // text at the end would then fail.
        const QString fresh = QStringLiteral("  fresh-pass  ");
        f.type("newPasswordInput", fresh);
        f.type("confirmPasswordInput", fresh);
        f.click("resetPasswordButton");
        // The answer arrives in real time while the closing delay hangs on the manual clock, so
        // the page cannot close during this wait, however long it takes.
        QTRY_COMPARE_WITH_TIMEOUT(f.notice(), QStringLiteral("Password updated! Please sign in."),
                                  5000);
        QVERIFY(!f.noticeIsError());
        // A disabled button also keeps a second reset from being sent while the notice is being
        // read.
        QVERIFY(!f.button("resetPasswordButton")->isEnabled());
        // The page stays 800 ms after the answer, and no longer.
        clock->advance(std::chrono::milliseconds(799));
        testing::drainEvents();
        QVERIFY(f.page);
        // The delay is due at 799 + 1 = 800 ms. The deletion may need more turns of the event
        // loop, so the pointer is polled rather than read once.
        clock->advance(std::chrono::milliseconds(1));
        QTRY_VERIFY_WITH_TIMEOUT(!f.page, 5000);
        QCOMPARE(f.navigator->depth(), 1);

        QVERIFY(!sim->signIn(email, fresh).isEmpty());
        QVERIFY(sim->signIn(email, user["password"].toString()).isEmpty());
    }

    // Each step's own checks stop it before anything is sent.
    void checksBeforeSending() {
        Fixture f = showPage();
        // The first text has no @, the second is empty once trimmed.
        for (const QString& email : {QStringLiteral("user.example.com"), QStringLiteral("   ")}) {
            f.type("emailInput", email);
            f.click("sendCodeButton");
            QCOMPARE(f.notice(), QStringLiteral("Enter a valid email"));
            QVERIFY(f.noticeIsError());
        }
        // A request could still be waiting for the event loop, so events are drained before an
        // empty log is taken as proof that nothing was sent.
        testing::drainEvents();
        QVERIFY(sim->lastRequest("/auth/forgot-password").isEmpty());
        QCOMPARE(f.page->step(), 0);

        // The same page goes on from here, so the refused addresses must have left it usable.
        const QJsonObject user = reachPasswordStep(f);
        QVERIFY(!user.isEmpty());
        // From the password step, back leads to the code step and not to the first one.
        f.click("backButton");
        f.type("codeInput", "12345");
        f.click("verifyCodeButton");
        QCOMPARE(f.notice(), QStringLiteral("Enter the 6-digit code"));
        QCOMPARE(f.page->step(), 1);
        f.type("codeInput", mailedCode(user["email"].toString()));
        f.click("verifyCodeButton");
        QCOMPARE(f.page->step(), 2);

        struct Case {
            QString password, confirmation, notice;
        };
        // The first pair matches but has five characters, one short of six. The other two pass the
        // length check and differ in the last letter or by a trailing blank, so the comparison
        // must not trim.
        for (const Case& c : {Case{"abcde", "abcde", "Password must be at least 6 characters"},
                              Case{"abcdef", "abcdeg", "Passwords do not match"},
                              Case{"abcdef", "abcdef ", "Passwords do not match"}}) {
            f.type("newPasswordInput", c.password);
            f.type("confirmPasswordInput", c.confirmation);
            f.click("resetPasswordButton");
            QCOMPARE(f.notice(), c.notice);
        }
        testing::drainEvents();
        QVERIFY(sim->lastRequest("/auth/reset-password").isEmpty());
    }

    // The rows follow the typing: the length as typed, and an exact, non-empty match.
    void checkRowsFollowTheTyping() {
        Fixture f = showPage();
        QVERIFY(!reachPasswordStep(f).isEmpty());
        // Takes a row as met when its first label has the theme's positive colour, since the
        // colour is what tells the user.
        const auto met = [&](const char* row) {
            return child<QWidget>(f.page, row)
                       ->findChild<QLabel*>()
                       ->palette()
                       .color(QPalette::WindowText) == AppColors::current().positive;
        };
        // Two empty inputs are equal, yet the match row must stay unmet.
        QVERIFY(!met("lengthCheck") && !met("matchCheck"));
        // Six blanks count as six characters, as the length is taken without trimming.
        QTest::keyClicks(f.input("newPasswordInput"), "      ");
        QVERIFY(met("lengthCheck") && !met("matchCheck"));
        QTest::keyClicks(f.input("confirmPasswordInput"), "      ");
        QVERIFY(met("matchCheck"));
        // Five blanks now stand against six, so one key breaks both rules. The match row must
        // therefore react to the first input too, not just to the confirmation.
        QTest::keyClick(f.input("newPasswordInput"), Qt::Key_Backspace);
        QVERIFY(!met("lengthCheck") && !met("matchCheck"));
    }

    void codeInputTakesSixDigitsOnly() {
        Fixture f = showPage();
        QLineEdit* code = f.input("codeInput");
        // The letters, the dash and the blank are dropped as they are typed, which leaves 1, 2, 3
        // and 4.
        QTest::keyClicks(code, "1a2b-3 c4");
        QCOMPARE(code->text(), QStringLiteral("1234"));
        // Filtering must come before cutting to length: 9x8y7 gives 9, 8 and 7, and the two free
        // places take 9 and 8. Cutting the raw paste to two characters first would have let in the
        // 9 alone.
        code->insert("9x8y7"); // a paste
        QCOMPARE(code->text(), QStringLiteral("123498"));
        QTest::keyClicks(code, "5");
        QCOMPARE(code->text(), QStringLiteral("123498"));
    }

    // A refusal shows the server's text; only "expired" or "Invalid code" (in that case) send
    // the user back to the code, which stays in its input.
    void refusedReset_data() {
        QTest::addColumn<bool>("wrongCode");
        QTest::addColumn<QString>("serverText"); // injected; empty: the back end's own answer
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("step");
        // This answer contains "expired" but not "Invalid code", so the first phrase alone must
        // lead back to step 1.
        QTest::newRow("wrong code") << true << ""
                                    << "long-enough-1"
                                    << "Invalid or expired code" << 1;
        // Six characters pass the page's own minimum, so the request goes out and the back end,
        // which wants eight, refuses it. The code is not at fault and the page stays at step 2.
        QTest::newRow("password the back end refuses")
            << false << ""
            << "short1"
            << "The password must have at least 8 characters" << 2;
        QTest::newRow("Invalid code") << false << "Invalid code for this account"
                                      << "long-enough-1"
                                      << "Invalid code for this account" << 1;
        // The capital E does not match "expired", so the user stays at the password step.
        QTest::newRow("Expired, other case") << false << "Code Expired"
                                             << "long-enough-1"
                                             << "Code Expired" << 2;
    }

    void refusedReset() {
        QFETCH(bool, wrongCode);
        QFETCH(QString, serverText);
        QFETCH(QString, newPassword);
        QFETCH(QString, notice);
        QFETCH(int, step);
        Fixture f = showPage();
        QVERIFY(!reachPasswordStep(f).isEmpty());
        if (wrongCode) {
            const QString mailed = f.input("codeInput")->text();
            // Picks a code that differs from the mailed one: 000000, or 111111 if 000000 was
            // mailed. It is changed after the code step has been passed, so the refusal has to
            // come with the reset request.
            f.input("codeInput")->setText(mailed == "000000" ? "111111" : "000000");
        }
        if (!serverText.isEmpty()) {
            // The count of 1 limits the fault to a single request to this path.
            QVERIFY(sim->injectFault(
                {{"path", "/auth/reset-password"},
                 {"status", 400},
                 {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"error", serverText}})
                                                .toJson(QJsonDocument::Compact))},
                 {"count", 1}}));
        }
        // Takes the countdown from 60 to 55, so the check for 55 at the end would notice a refusal
        // that restarted it.
        clock->advance(5s);
        const QString codeBefore = f.input("codeInput")->text();
        f.type("newPasswordInput", newPassword);
        f.type("confirmPasswordInput", newPassword);
        f.click("resetPasswordButton");
        QTRY_COMPARE_WITH_TIMEOUT(f.notice(), notice, 5000);
        QVERIFY(f.noticeIsError());
        QCOMPARE(f.page->step(), step);
        QCOMPARE(f.input("codeInput")->text(), codeBefore);
        QCOMPARE(f.page->countdown(), 55);
        // Unlike after a successful reset, the button must be usable again so that the user can
        // retry.
        QVERIFY(f.button("resetPasswordButton")->isEnabled());
    }

    // The link counts down from 60 s and turns active at the sixtieth tick; a resend restarts
    // it, and so does a new request after going back to the first step.
    void resendCountdown() {
        const QJsonObject user = sim->createUser();
        const QString email = user["email"].toString();
        Fixture f = showPage();
        f.type("emailInput", email);
        f.click("sendCodeButton");
        QTRY_COMPARE_WITH_TIMEOUT(f.page->step(), 1, 5000);
        QAbstractButton* link = f.button("resendLink");
        QCOMPARE(link->text(), QStringLiteral("Resend code in 60s"));
        // A base count, so the next check sees just what the press on the inactive link added.
        const int mails = resetMails();
        QTest::mouseClick(link, Qt::LeftButton);
        testing::drainEvents();
        QCOMPARE(resetMails(), mails);

        clock->advance(59s);
        QCOMPARE(link->text(), QStringLiteral("Resend code in 1s"));
        clock->advance(1s);
        QCOMPARE(f.page->countdown(), 0);
        QCOMPARE(link->text(), QStringLiteral("Resend Code"));
        // A timer that has finished may still be waiting for its deferred deletion, so this has to
        // run before the active ones are counted.
        flushDeletions();
        QCOMPARE(clock->activeTimers(), 0);

        // A second press while the first request is out sends nothing.
        QTest::mouseClick(link, Qt::LeftButton);
        QTest::mouseClick(link, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.notice(), "New code sent to " + email, 5000);
        QVERIFY(!f.noticeIsError());
        testing::drainEvents();
        QCOMPARE(resetMails(), mails + 1);
        QCOMPARE(f.page->countdown(), 60);

        // Back to the e-mail: the code input is emptied, the countdown keeps running.
        f.type("codeInput", "123456");
        clock->advance(10s);
        f.click("backButton");
        QCOMPARE(f.page->step(), 0);
        QCOMPARE(f.input("codeInput")->text(), QString());
        QCOMPARE(f.input("emailInput")->text(), email);
        QCOMPARE(f.page->countdown(), 50);
        // Sent with 50 s left on the countdown, which holds back the link but not this button.
        f.click("sendCodeButton");
        QTRY_COMPARE_WITH_TIMEOUT(f.page->step(), 1, 5000);
        QCOMPARE(f.page->countdown(), 60);
        // Had the old timer gone on beside the new one, this second would have counted twice and
        // left 58.
        clock->advance(1s);
        QCOMPARE(f.page->countdown(), 59); // one timer only
        flushDeletions();
        QCOMPARE(clock->activeTimers(), 1);

        // Closing the page stops the countdown.
        f.click("backButton");
        // The first press went from step 1 to step 0; this one closes the page.
        f.click("backButton");
        QCOMPARE(f.navigator->depth(), 1);
        flushDeletions();
        QVERIFY(!f.page);
        QCOMPARE(clock->activeTimers(), 0);
    }

    void refusedRequestStaysOnTheFirstStep() {
        // The injected answer replaces the back end's own, so it does not matter that no account
        // was made for the address typed below.
        QVERIFY(sim->injectFault({{"path", "/auth/forgot-password"},
                                  {"status", 429},
                                  {"body", R"({"error":"Too many requests"})"},
                                  {"count", 1}}));
        Fixture f = showPage();
        f.type("emailInput", "someone@example.com");
        f.click("sendCodeButton");
        QTRY_COMPARE_WITH_TIMEOUT(f.notice(), QStringLiteral("Too many requests"), 5000);
        QVERIFY(f.noticeIsError());
        QCOMPARE(f.page->step(), 0);
        // A countdown still at 0 shows that it starts with an accepted request, not with the
        // click.
        QCOMPARE(f.page->countdown(), 0);
        QVERIFY(f.button("sendCodeButton")->isEnabled());
    }

    // Chosen in Arabic, the reset page opened from the desktop sign-in page is mirrored and
    // translated; the title bar stays left to right.
    void arabicPageFromTheDesktopSignIn() {
        MyApp app;
        // The desktop sign-in page is looked up further down, so the window has to be wide enough
        // for the app to choose it; the other tests use a width of 390.
        app.resize(1280, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // The provider takes the language's own name rather than a code such as "en", and the
        // preference must hold that same name.
        QVERIFY(scope->notifier(localeProvider).setLanguage(QStringLiteral("العربية")));
        QCOMPARE(Preferences::instance().getString("app_language").value(),
                 QStringLiteral("العربية"));
        DesktopLoginScreen* login = nullptr;
        // The search is repeated until the page exists. The inner brackets mark the assignment as
        // intended and keep the pointer for later use.
        QTRY_VERIFY((login = app.findChild<DesktopLoginScreen*>()));
        QTest::mouseClick(child<QAbstractButton>(login, "forgotPassword"), Qt::LeftButton);
        ForgotPasswordScreen* page = nullptr;
        QTRY_VERIFY((page = app.findChild<ForgotPasswordScreen*>()) && page->isVisible());
        testing::drainEvents();

        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(app.findChild<CustomTitleBar*>()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(child<QAbstractButton>(page, "sendCodeButton")->text(),
                 QStringLiteral("إرسال رمز إعادة التعيين"));
        // The back arrow sits at the right edge, and an input's icon at its right end.
        auto* back = child<QWidget>(page, "backButton");
        // The position is mapped into the page's coordinates, because the button's own x is
        // relative to its parent.
        QVERIFY(back->mapTo(page, QPoint(0, 0)).x() > page->width() / 2);
        QLineEdit* email = child<QLineEdit>(page, "emailInput");
        QWidget* field = email->parentWidget();
        // Takes the field's first direct child widget as the icon, which depends on the order of
        // creation; the next check makes sure it is not the input itself.
        QWidget* icon = field->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first();
        QVERIFY(icon != email);
        // Both widgets are children of the field, so their left edges can be compared directly.
        QVERIFY(icon->geometry().left() > email->geometry().left());

        // Back at step 0 closes the page over the sign-in page.
        QTest::mouseClick(back, Qt::LeftButton);
        // This pointer was fetched before the reset page opened, so the sign-in page must have
        // lived on underneath it.
        QTRY_VERIFY(login->isVisible());
    }
};

BRENVOX_TEST_MAIN(TestForgotPasswordScreen)

} // namespace forgot_password_screen_suite

#include "tst_forgot_password_screen.moc"
