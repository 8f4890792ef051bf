// The referral programme page at the phone size against the stand-in back end: the dashboard and
// its fallbacks, the copy actions, the banner that follows the session, and the apply-code dialog
// with its refusals, its single request and its success.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "platform/clipboard.h"
#include "screens/programmes/referral_program_screen.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "shared_state/shared_state_fixture.h"
#include "support/resend_pauses.h"
#include "support/short_deadlines.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/modal_dialogs.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace referral_program_screen_suite {

using namespace shared_state_testing;
using testing::child;

namespace {

constexpr QSize kPhone(390, 844);
const QString kDashboard = QStringLiteral("/referrals/dashboard");
const QString kApply = QStringLiteral("/app/referrals/apply");

QString textOf(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(QLatin1String(name));
    return label && label->isVisibleTo(root) ? label->text() : QString();
}

} // namespace

class TestReferralProgramScreen : public QObject, public SharedStateFixture {
    Q_OBJECT

    std::unique_ptr<Navigator> nav;
    ReferralProgramScreen* page = nullptr;

    // Opens the page; `waitForData` waits until the dashboard shows.
    void open(bool waitForData = true) {
        nav = testing::showNavigator(kPhone);
        page = new ReferralProgramScreen;
        nav->push(page);
        if (waitForData)
            QTRY_VERIFY(!textOf(page, "referralCode").isEmpty());
    }

    ui_kit::ConfirmDialog* dialog() const {
        return nav->findChild<ui_kit::ConfirmDialog*>("applyReferralDialog");
    }

    // Opens the apply-code dialog from the banner and types `code`.
    ui_kit::ConfirmDialog* openDialog(const QString& code) {
        auto* add = child<QAbstractButton>(page, "addReferralButton");
        if (!add || !add->isVisible())
            return nullptr;
        QTest::mouseClick(add, Qt::LeftButton);
        ui_kit::ConfirmDialog* d = dialog();
        if (!d)
            return nullptr;
        auto* input = child<QLineEdit>(d, "referralCodeInput");
        if (!input || !input->hasFocus())
            return nullptr;
        QTest::keyClicks(input, code);
        return d;
    }

    QString fieldError(ui_kit::ConfirmDialog* d) const { return textOf(d, "referralCodeError"); }

    // Every dashboard read answers this record.
    void serveDashboard(const QString& data) {
        QVERIFY(sim->injectFault({{"path", kDashboard},
                                  {"kind", "statusError"},
                                  {"status", 200},
                                  {"body", J("{'status':'ok','data':" + data + "}")}}) > 0);
    }

    void setUser(const QJsonObject& user) {
        auto& auth = scope->notifier(authProvider);
        auth.setState(scope->read(authProvider).copyWith(std::nullopt, user));
    }

    QString otherUsersCode() {
        return sim->createUser()["user"].toObject()["referral_code"].toString();
    }

private slots:
    void initTestCase() {
        QVERIFY(start(58));
        AppTheme::installStyle();
        i18n::setLanguage("en");
    }
    void init() {
        freshRun();
        QVERIFY(signIn());
    }
    void cleanup() {
        nav.reset();
        page = nullptr;
        finish();
    }
    void cleanupTestCase() { stop(); }

    void dashboardOfTheStandIn() {
        RequestCounter reads(*sim, kDashboard);
        reads.arm();
        open();
        const QString code = user["user"].toObject()["referral_code"].toString();
        QVERIFY(!code.isEmpty());
        QCOMPARE(textOf(page, "referralCode"), code);
        // The user's id goes out as the record holds it.
        QCOMPARE(sim->lastRequest(kDashboard)["query"].toObject()["userId"].toString(),
                 QString::number(userId()));
        QCOMPARE(textOf(page, "bonusYouGet"), QStringLiteral("$50"));
        QCOMPARE(textOf(page, "bonusFriendGets"), QStringLiteral("$25"));
        QCOMPARE(textOf(page, "levelName"), QStringLiteral("Starter"));
        QCOMPARE(textOf(page, "levelNext"), QStringLiteral("Next: Silver"));
        QCOMPARE(textOf(page, "levelFriends"), QStringLiteral("0 friends"));
        QCOMPARE(textOf(page, "levelTarget"), QStringLiteral("5 target"));
        QCOMPARE(textOf(page, "totalEarned"), QStringLiteral("$0.00"));
        QCOMPARE(textOf(page, "activeTraders"), QStringLiteral("0"));
        QCOMPARE(reads.seen(), 1);

        // Closing the page drops the dashboard; opening it again reads it afresh.
        nav->pop();
        QTRY_VERIFY(!scope->contains(referralDataProvider));
        page = new ReferralProgramScreen;
        nav->push(page);
        QTRY_COMPARE(textOf(page, "referralCode"), code);
        QCOMPARE(reads.seen(), 2);
    }

    void copyActions() {
        open();
        const QString code = user["user"].toObject()["referral_code"].toString();
        const QColor themeDefault = SnackBar(QString(), {}, nullptr).background();

        QTest::mouseClick(child<QAbstractButton>(page, "copyCodeButton"), Qt::LeftButton);
        QCOMPARE(platform::clipboard::text(), code);
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->message(), QStringLiteral("Code Copied!"));
        QCOMPARE(SnackBar::current(page)->background(), themeDefault);

        // The second message replaces the first at once rather than waiting behind it.
        QTest::mouseClick(child<QAbstractButton>(page, "shareLinkButton"), Qt::LeftButton);
        QCOMPARE(platform::clipboard::text(), QStringLiteral("https://brenvox.test/r/") + code);
        QTRY_COMPARE(SnackBar::current(page)->message(), QStringLiteral("Link Copied!"));
        QCOMPARE(SnackBar::current(page)->background(), themeDefault);
    }

    void spinnerWhileReading() {
        const qint64 hold = sim->hold(kDashboard);
        open(false);
        QVERIFY(sim->waitUntilHeld(hold));
        QVERIFY(child<Spinner>(page, "loadingSpinner")->isVisible());
        QVERIFY(!page->findChild<QLabel*>("referralCode"));
        sim->release(hold);
        QTRY_VERIFY(!textOf(page, "referralCode").isEmpty());
        QTRY_VERIFY(!page->findChild<Spinner*>("loadingSpinner"));
    }

    // A read that fails shows the page's error, never a dashboard of zero referrals and "$0.00"
    // that the back end never reported.
    void failedReadShowsTheError() {
        QVERIFY(sim->injectFault({{"path", kDashboard}, {"status", 500}}) > 0);
        open(false);
        QTRY_VERIFY(page->findChild<QLabel*>("loadError"));
        QVERIFY(page->findChild<QLabel*>("loadError")->isVisible());
        QCOMPARE(textOf(page, "loadError"), QStringLiteral("Error loading data"));
        QVERIFY(!page->findChild<QLabel*>("totalEarned"));
        QVERIFY(!page->findChild<QLabel*>("referralCode"));
    }

    void servedDashboards_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("expected"); // objectName=text; "=" alone: absent
        QTest::addColumn<double>("bar");
        QTest::newRow("4 referrals")
            << "{'code':'ABC','referrals':4}"
            << QStringList{"levelName=Starter", "levelNext=Next: Silver", "levelFriends=4 friends",
                           "levelTarget=5 target", "activeTraders=4"}
            << 0.8;
        QTest::newRow("50 referrals: the top")
            << "{'referrals':50}"
            << QStringList{"levelName=Diamond", "levelNext=MAX TIER ACHIEVED",
                           "levelTarget=", "levelFriends=50 friends"}
            << 1.0;
        QTest::newRow("referrals as the text 7")
            << "{'referrals':'7'}"
            << QStringList{"activeTraders=7", "levelName=Silver", "levelNext=Next: Gold"} << 0.2;
        QTest::newRow("enabled as the text true hides the bonus")
            << "{'bonus':{'enabled':'true','referrerAmount':50,'refereeAmount':25}}"
            << QStringList{"bonusYouGet=", "bonusFriendGets="} << 0.0;
        QTest::newRow("enabled without amounts")
            << "{'bonus':{'enabled':true}}" << QStringList{"bonusYouGet=$10", "bonusFriendGets=$10"}
            << 0.0;
        QTest::newRow("earnings two decimals")
            << "{'earnings':12.5}" << QStringList{"totalEarned=$12.50"} << 0.0;
    }
    void servedDashboards() {
        QFETCH(QString, data);
        QFETCH(QStringList, expected);
        QFETCH(double, bar);
        serveDashboard(data);
        open();
        for (const QString& pair : expected) {
            const QString name = pair.section('=', 0, 0);
            QCOMPARE(textOf(page, qPrintable(name)), pair.section('=', 1));
        }
        QCOMPARE(child<QWidget>(page, "levelBar")->property("progress").toDouble(), bar);
    }

    void bannerFollowsTheReferrer_data() {
        QTest::addColumn<QJsonValue>("referrer"); // undefined: the key is absent
        QTest::addColumn<bool>("shown");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << true;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("an id") << QJsonValue(17) << false;
        QTest::newRow("a text") << QJsonValue("x") << false;
    }
    void bannerFollowsTheReferrer() {
        QFETCH(QJsonValue, referrer);
        QFETCH(bool, shown);
        open();
        auto* banner = child<QWidget>(page, "orphanReferrerBanner");
        QVERIFY(banner->isVisible()); // the stand-in's new user has none
        QJsonObject record = *scope->read(authProvider).dbUser;
        record.remove("referrer_id");
        if (!referrer.isUndefined())
            record.insert("referrer_id", referrer);
        setUser(record);
        QTRY_COMPARE(banner->isVisible(), shown);
    }

    void applyingACode() {
        RequestCounter reads(*sim, kDashboard);
        reads.arm();
        open();
        const QString other = otherUsersCode();
        const qint64 hold = sim->hold(kApply);
        RequestCounter applies(*sim, kApply);
        applies.arm();

        ui_kit::ConfirmDialog* d = openDialog("  " + other + "  ");
        QVERIFY(d);
        auto* apply = d->actionButton(1);
        QTest::mouseClick(apply, Qt::LeftButton);
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(sim->waitUntilHeld(hold));
        // While it runs: both actions off, a spinner in place of the label, no closing outside.
        QVERIFY(!apply->isEnabled());
        QVERIFY(!d->actionButton(0)->isEnabled());
        QVERIFY(child<Spinner>(apply, "applySpinner")->isVisible());
        QVERIFY(apply->text().isEmpty());
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!d->isFinished());
        QTest::mouseClick(apply, Qt::LeftButton);

        QPointer<ui_kit::ConfirmDialog> guard(d);
        sim->release(hold);
        QTRY_VERIFY(!guard || guard->isFinished());
        QCOMPARE(applies.seen(), 1);
        // The log keeps no code.
        QCOMPARE(sim->lastRequest(kApply)["body"].toString(), J("{'code':'[redacted]'}"));
        QCOMPARE(scope->read(authProvider).dbUser->value("referrer_id"), QJsonValue(-1));
        QVERIFY(!child<QWidget>(page, "orphanReferrerBanner")->isVisible());
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->message(),
                 QStringLiteral("Referral code applied successfully!"));
        QCOMPARE(SnackBar::current(page)->background(), QColor::fromRgba(0xFF4CAF50));
        // The record changes in memory only: the dashboard is not read again and the stored
        // session keeps what the back end sent.
        QCOMPARE(reads.seen(), 1);
        const auto& stored =
            dynamic_cast<platform::MemorySecureStorage&>(platform::SecureStorage::instance());
        QVERIFY(!stored.values().empty());
        for (const auto& [key, value] : stored.values())
            QVERIFY2(!value.contains(QLatin1String("\"referrer_id\":-1")), qPrintable(key));
    }

    void refusals_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown code") << "unknown"
                                      << "Invalid referral code";
        QTest::newRow("second code") << "second"
                                     << "A referral code has already been applied";
        // No answer: the user record, read again, shows no referrer, so the form says the
        // result is not known (while the code is asked for again) and offers another try.
        QTest::newRow("dropped connection") << "drop"
                                            << "Result unknown: Referral code %1 — asking the "
                                               "server again for a few seconds";
        QTest::newRow("no error text") << "silent"
                                       << "Unknown error";
    }
    void refusals() {
        QFETCH(QString, situation);
        QFETCH(QString, error);
        open();
        QString code = otherUsersCode();
        if (situation == "unknown") {
            code = "NOPE0000";
        } else if (situation == "second") {
            // Applied elsewhere: the back end knows, the record in memory does not yet.
            const auto first =
                testing::await(ApiService::instance().applyReferralCode(otherUsersCode()));
            QCOMPARE(first->value("success"), QJsonValue(true));
        } else if (situation == "drop") {
            QVERIFY(sim->injectFault({{"path", kApply}, {"kind", "drop"}}) > 0);
        } else {
            QVERIFY(sim->injectFault({{"path", kApply},
                                      {"kind", "statusError"},
                                      {"status", 200},
                                      {"body", J("{'status':'error'}")}}) > 0);
        }
        if (error.contains("%1"))
            error = error.arg(code);
        ui_kit::ConfirmDialog* d = openDialog(code);
        QVERIFY(d);
        QTest::mouseClick(d->actionButton(1), Qt::LeftButton);
        QTRY_COMPARE(fieldError(d), error);
        // The dialog stays for another try, its actions back (after no answer, once the user
        // record has been read again: the form says so while it reads).
        QVERIFY(!d->isFinished());
        QTRY_VERIFY(d->actionButton(0)->isEnabled());
        QVERIFY(d->actionButton(1)->isEnabled());
        QCOMPARE(fieldError(d), error);
        QCOMPARE(d->actionButton(1)->text(), QStringLiteral("Apply"));
        QVERIFY(child<QWidget>(page, "orphanReferrerBanner")->isVisible());
        // The error line fits in the card.
        const auto* errorLine = d->findChild<QLabel*>("referralCodeError");
        QTRY_VERIFY(
            d->panelRect().contains(errorLine->mapTo(d, QPoint(1, errorLine->height() - 1))));
    }

    void blanksOnlyAreNotSent() {
        open();
        ui_kit::ConfirmDialog* d = openDialog("   ");
        QVERIFY(d);
        QTest::mouseClick(d->actionButton(1), Qt::LeftButton);
        QCOMPARE(fieldError(d), QStringLiteral("Code required"));
        QVERIFY(sim->lastRequest(kApply).isEmpty());
        // A tap outside closes the dialog while nothing runs.
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(d->isFinished());
    }

    // A code whose answer does not come while the back end stays silent for it: the form says
    // that the result is unknown until the back end answers for the attempt, then the dialog
    // closes as after an immediate success.
    void aLostApplyIsReportedOnceAnswered() {
        using namespace std::chrono_literals;
        const testing::ResendPauses pauses(200ms, 1s);
        open();
        const QString code = otherUsersCode();
        // Deleted once finished.
        QPointer<ui_kit::ConfirmDialog> d = openDialog(code);
        QVERIFY(d);
        const qint64 held = sim->hold(kApply, "POST", 100);
        testing::ShortDeadlines deadlines;
        QTest::mouseClick(d->actionButton(1), Qt::LeftButton);
        QVERIFY(sim->waitUntilHeld(held));
        deadlines.restore();
        const QString unknown = outcome::stillUnknown("Referral code " + code);
        QTRY_COMPARE_WITH_TIMEOUT(fieldError(d), unknown, 10000);
        QVERIFY(sim->waitUntilHeld(held, 2));
        QVERIFY(!d->isFinished());

        QVERIFY(sim->release(held) >= 2);
        QTRY_VERIFY_WITH_TIMEOUT(!d || d->isFinished(), 10000);
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->message(),
                 QStringLiteral("Referral code applied successfully!"));
        QCOMPARE(scope->read(authProvider).dbUser->value("referrer_id"), QJsonValue(-1));
        QCOMPARE(ActionKeys::instance().size(), 0);
    }

    // Closing the page while the request runs loses nothing: the session still learns of it.
    void pageClosedWhileApplying() {
        open();
        const qint64 hold = sim->hold(kApply);
        ui_kit::ConfirmDialog* d = openDialog(otherUsersCode());
        QVERIFY(d);
        QTest::mouseClick(d->actionButton(1), Qt::LeftButton);
        QVERIFY(sim->waitUntilHeld(hold));
        nav->pop();
        page = nullptr;
        testing::drainEvents();
        sim->release(hold);
        QTRY_COMPARE(scope->read(authProvider).dbUser->value("referrer_id"), QJsonValue(-1));
    }
};

BRENVOX_TEST_MAIN(TestReferralProgramScreen)

} // namespace referral_program_screen_suite

#include "tst_referral_program_screen.moc"
