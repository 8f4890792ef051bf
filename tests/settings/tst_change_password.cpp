// The password change page at the phone size, with input events, against the stand-in back
// end: the local checks in their order, passwords sent exactly as typed, the page closing on
// success, the failure texts and the in-flight guard.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "screens/profile/change_password_screen.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "settings/settings_page_fixture.h"
#include "shared_state/shared_state_fixture.h"
#include "support/resend_pauses.h"
#include "support/session_fixture.h"
#include "support/short_deadlines.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

namespace change_password_suite {

using namespace shared_state_testing;
using settings_testing::ConsoleLog;
using settings_testing::SettingsPageFixture;
using testing::child;

namespace {

const QString path = QStringLiteral("/auth/change-password");

} // namespace

class TestChangePassword : public QObject, public SettingsPageFixture<ChangePasswordScreen> {
    Q_OBJECT

    void fill(const QString& oldPassword, const QString& newPassword, const QString& confirm) {
        const std::pair<const char*, QString> fields[] = {{"oldPasswordInput", oldPassword},
                                                          {"newPasswordInput", newPassword},
                                                          {"confirmPasswordInput", confirm}};
        for (const auto& [name, text] : fields) {
            QLineEdit* edit = child<QLineEdit>(page, name);
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            edit->clear();
            QTest::keyClicks(edit, text);
            QCOMPARE(edit->text(), text);
        }
    }
    QAbstractButton* button() const { return child<QAbstractButton>(page, "updatePasswordButton"); }
    void submit() { QTest::mouseClick(button(), Qt::LeftButton); }
    QJsonObject sentBody() {
        return QJsonDocument::fromJson(sim->lastRequest(path)["body"].toString().toUtf8()).object();
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(start(108));
    }
    void init() {
        freshRun();
        QVERIFY(signIn());
    }
    void cleanup() { closeRun(); }
    void cleanupTestCase() { stop(); }

    // The comparison comes before the length, and neither sends anything.
    void localChecks_data() {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "Password must be at least 6 characters";
        QTest::newRow("short and different") << "abc"
                                             << "abd"
                                             << "New passwords do not match";
        QTest::newRow("short and equal") << "abc"
                                         << "abc"
                                         << "Password must be at least 6 characters";
        QTest::newRow("a blank more") << "secret12"
                                      << "secret12 "
                                      << "New passwords do not match";
        QTest::newRow("five and a blank is six") << "abcd "
                                                 << "abcd "
                                                 << "Password must be at least 6 characters";
    }
    void localChecks() {
        QFETCH(QString, newPassword);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        open();
        RequestCounter counter(*sim, path);
        counter.arm();
        fill("", newPassword, confirm);
        submit();
        QCOMPARE(notice(), message);
        QCOMPARE(noticeColor(), AppColors::current().negative);
        QVERIFY(!page->isSubmitting());
        QCOMPARE(counter.seen(), 0);
    }

    // A new password with blanks goes out as typed; the page closes with its notice, the user
    // stays signed in, and the new password signs in while the old one no longer does.
    void changeWithBlanksKept() {
        ConsoleLog::lines.clear();
        ConsoleLog log;
        open();
        const QString oldPassword = user["password"].toString();
        const QString newPassword = QStringLiteral(" secret12 ");
        fill(oldPassword, newPassword, newPassword);
        submit();
        QTRY_VERIFY(!page);
        QCOMPARE(notice(), QString("Password updated successfully!"));
        QCOMPARE(noticeColor(), AppColors::current().positive);
        const QJsonObject body = sentBody();
        // The log keeps no password: the sign-ins below show which ones went out.
        QCOMPARE(body["newPassword"].toString(), QString("[redacted]"));
        QCOMPARE(body["oldPassword"].toString(), QString("[redacted]"));
        QCOMPARE(body["userId"].toInteger(), userId());
        QVERIFY(scope->read(authProvider).hasSession());
        QVERIFY(!sim->signIn(user["email"].toString(), newPassword).isEmpty());
        QVERIFY(sim->signIn(user["email"].toString(), oldPassword).isEmpty());
        // Neither password reaches the console.
        for (const QString& line : ConsoleLog::lines)
            QVERIFY2(!line.contains("secret12") && !line.contains(oldPassword), qPrintable(line));
    }

    // The back end's refusals read as the operation's fixed text; the fields keep what was
    // typed. Six characters pass the page's check (the stand-in wants eight).
    void refusals_data() {
        QTest::addColumn<bool>("rightOld");
        QTest::addColumn<QString>("newPassword");
        QTest::newRow("wrong old password") << false << "another-secret";
        QTest::newRow("six characters reach the back end") << true << "sixsix";
    }
    void refusals() {
        QFETCH(bool, rightOld);
        QFETCH(QString, newPassword);
        open();
        const QString oldPassword = rightOld ? user["password"].toString() : QString("wrong-one");
        fill(oldPassword, newPassword, newPassword);
        submit();
        QTRY_VERIFY(!page->isSubmitting());
        QCOMPARE(notice(), QString("Failed to change password"));
        QCOMPARE(noticeColor(), AppColors::current().negative);
        QCOMPARE(sentBody()["newPassword"].toString(), QString("[redacted]")); // sent, not kept
        QCOMPARE(child<QLineEdit>(page, "newPasswordInput")->text(), newPassword);
        QCOMPARE(child<QLineEdit>(page, "oldPasswordInput")->text(), oldPassword);
        QVERIFY(button()->isEnabled());
    }

    // A second tap while the change runs sends nothing.
    void doubleTapSendsOnce() {
        open();
        RequestCounter counter(*sim, path);
        counter.arm();
        const qint64 held = sim->hold(path);
        fill(user["password"].toString(), "brand-new-1", "brand-new-1");
        submit();
        QVERIFY(sim->waitUntilHeld(held));
        QVERIFY(page->isSubmitting());
        QVERIFY(!button()->isEnabled());
        submit();
        QMetaObject::invokeMethod(button(), "click");
        testing::drainEvents();
        QCOMPARE(sim->release(held), 1);
        QTRY_VERIFY(!page);
        QCOMPARE(counter.seen(), 1);
    }

    // A change whose answer does not come while the back end stays silent for it: never told
    // as a failure; the page keeps saying that its result is unknown, on top, with the fields
    // kept; a second tap is a retry of the same attempt. Once the back end answers for it, the
    // page says the password was changed and closes.
    void aLostChangeIsReportedOnceAnswered() {
        using namespace std::chrono_literals;
        const testing::ResendPauses pauses(200ms, 1s);
        open();
        fill(user["password"].toString(), "brand-new-2", "brand-new-2");
        const qint64 held = sim->hold(path, "POST", 100);
        testing::ShortDeadlines deadlines;
        submit();
        QVERIFY(sim->waitUntilHeld(held));
        deadlines.restore();
        const QString unknown = outcome::stillUnknown("Password change");
        QTRY_COMPARE_WITH_TIMEOUT(notice(), unknown, 10000);
        QVERIFY(sim->waitUntilHeld(held, 2));
        QCOMPARE(notice(), unknown);
        QVERIFY(testing::isOnTop(SnackBar::current(navigator.get())));
        QVERIFY(page && !page->isSubmitting());
        QCOMPARE(child<QLineEdit>(page, "newPasswordInput")->text(), QString("brand-new-2"));
        const QString firstKey = lastKeyOn(*sim, path);
        // The retry waits for the send of the attempt already on its way.
        submit();
        QTRY_VERIFY(page->isSubmitting());

        QVERIFY(sim->release(held) >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(notice(), QString("Password updated successfully!"), 10000);
        QTRY_VERIFY(!page);
        QCOMPARE(lastKeyOn(*sim, path), firstKey);
        QCOMPARE(ActionKeys::instance().size(), 0);
    }

    // Without a signed-in user nothing is sent.
    void noUser() {
        freshRun();
        open();
        RequestCounter counter(*sim, path);
        counter.arm();
        fill("old-secret", "new-secret", "new-secret");
        submit();
        QTRY_COMPARE(notice(), QString("User not found"));
        QVERIFY(page && !page->isSubmitting());
        QCOMPARE(counter.seen(), 0);
    }
};

BRENVOX_TEST_MAIN(TestChangePassword)

} // namespace change_password_suite

#include "tst_change_password.moc"
