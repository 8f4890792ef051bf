// The settings page at the phone size against the stand-in back end: the stored preferences it
// shows, the appearance sheet and the theme, the language row, the screenshot switch, the legal
// links, the account-deletion dialogs and the logout from every device.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "platform/app_version.h"
#include "providers/theme_provider.h"
#include "screens/profile/language_screen.h"
#include "screens/profile/settings_kit.h"
#include "screens/profile/settings_screen.h"
#include "screens/profile/two_factor_auth_screen.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "settings/settings_page_fixture.h"
#include "shared_state/shared_state_fixture.h"
#include "support/resend_pauses.h"
#include "support/session_fixture.h"
#include "support/short_deadlines.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

namespace settings_screen_suite {

using namespace shared_state_testing;
using settings_testing::SettingsPageFixture;
using testing::child;

namespace {

const QString deletionPath = QStringLiteral("/app/account/request-deletion");
const QString logoutPath = QStringLiteral("/auth/logout-all");

// Stands in for the browser: the addresses are seen rather than launched.
class SettingsLinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

class TestSettingsScreen : public QObject, public SettingsPageFixture<SettingsScreen> {
    Q_OBJECT

    SettingsLinkCatcher links;

    QAbstractButton* row(const QString& name) const {
        return child<QAbstractButton>(page, "row_" + name);
    }
    QString rowValue(const QString& name) const {
        auto* value = page->findChild<QWidget*>("row_" + name)->findChild<QLabel*>("rowValue");
        return value && value->isVisibleTo(page) ? value->text() : QString();
    }
    void tap(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The open dialog of that name, once it shows.
    ui_kit::ConfirmDialog* dialog(const QString& name) {
        ui_kit::ConfirmDialog* found = nullptr;
        [[maybe_unused]] const bool shown = QTest::qWaitFor(
            [&] {
                for (auto* d : navigator->findChildren<ui_kit::ConfirmDialog*>(name)) {
                    if (!d->isFinished() && d->isVisible())
                        found = d;
                }
                return found != nullptr;
            },
            10000);
        return found;
    }
    QString dialogText(ui_kit::ConfirmDialog* d) const {
        return d->findChild<QLabel*>("dialogBody")->text();
    }
    ui_kit::BottomSheet* appearanceSheet() const {
        for (auto* sheet : navigator->findChildren<ui_kit::BottomSheet*>()) {
            if (!sheet->isFinished())
                return sheet;
        }
        return nullptr;
    }
    // Whether each appearance tile is marked, in the order light, dark, device.
    QList<bool> marks() const {
        QList<bool> marked;
        for (const char* label : {"Always Light", "Always Dark", "Device Settings"}) {
            auto* tile = appearanceSheet()->findChild<QAbstractButton*>(
                QStringLiteral("appearance_") + label);
            // A marked tile draws its label bold.
            marked << (tile && tile->property("marked").toBool());
        }
        return marked;
    }
    QString email() const { return platform::BackendSettings::current().supportEmail; }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(start(104));
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(scheme, &links, "open");
    }
    void init() {
        freshRun();
        QVERIFY(signIn());
        links.opened.clear();
    }
    void cleanup() {
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        closeRun();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
        stop();
    }

    // An empty store: English, always dark, screenshots blocked; the version is the program's.
    void emptyStoreDefaults() {
        open();
        QCOMPARE(rowValue("language"), QString("English"));
        QCOMPARE(rowValue("appearance"), QString("Always Dark"));
        QVERIFY(child<QAbstractButton>(page, "screenshotsSwitch")->isChecked());
        QVERIFY(page->screenshotsDisabled());
        QCOMPARE(rowValue("notifications"), QString("Manage"));
        QCOMPARE(rowValue("two_factor"), QString("Manage"));
        QCOMPARE(rowValue("password"), QString());
        QCOMPARE(rowValue("version"), platform::appVersion());
        QVERIFY(platform::appVersion() != "1.0.0");
        // The danger row's title is drawn in the negative colour, the others' in the primary
        // text colour (rows are buttons, whose children would otherwise take the button text).
        const auto ink = [this](const QString& rowName, const QString& text) {
            for (QLabel* label :
                 page->findChild<QWidget*>("row_" + rowName)->findChildren<QLabel*>()) {
                if (label->text() == text)
                    return label->palette().color(label->foregroundRole());
            }
            return QColor();
        };
        QCOMPARE(ink("delete", "Delete Account"), AppColors::current().negative);
        QCOMPARE(ink("terms", "Terms of Service"), AppColors::current().textPrimary);
        QCOMPARE(ink("language", "English"), AppColors::current().textSecondary);
    }

    // Stored texts are shown as stored; the sheet marks the tile of a known appearance only.
    void storedValues_data() {
        QTest::addColumn<QString>("appearanceText");
        QTest::addColumn<QList<bool>>("marked");
        QTest::newRow("light") << "Always Light" << QList<bool>{true, false, false};
        QTest::newRow("device") << "Device Settings" << QList<bool>{false, false, true};
        QTest::newRow("unknown text") << "Sepia" << QList<bool>{false, false, false};
    }
    void storedValues() {
        QFETCH(QString, appearanceText);
        QFETCH(QList<bool>, marked);
        auto& store = platform::Preferences::instance();
        store.setString("app_language", QStringLiteral("Français"));
        store.setString("app_appearance", appearanceText);
        store.setBool("disable_screenshots", false);
        open();
        QCOMPARE(rowValue("language"), QStringLiteral("Français"));
        QCOMPARE(rowValue("appearance"), appearanceText);
        QVERIFY(!child<QAbstractButton>(page, "screenshotsSwitch")->isChecked());
        tap(row("appearance"));
        QTRY_VERIFY(appearanceSheet());
        QCOMPARE(marks(), marked);
        // Closing the sheet any other way changes nothing.
        QTest::keyClick(appearanceSheet(), Qt::Key_Escape);
        QTRY_VERIFY(!appearanceSheet());
        QCOMPARE(rowValue("appearance"), appearanceText);
        QCOMPARE(store.getString("app_appearance"), std::optional(appearanceText));
    }

    // A tile stores the appearance, turns the theme and closes the sheet.
    void appearanceChoice() {
        open();
        QCOMPARE(scope->read(themeProvider), ThemeMode::dark);
        tap(row("appearance"));
        QTRY_VERIFY(appearanceSheet());
        QCOMPARE(marks(), QList<bool>({false, true, false}));
        tap(appearanceSheet()->findChild<QAbstractButton*>("appearance_Always Light"));
        QCOMPARE(rowValue("appearance"), QString("Always Light"));
        QTRY_VERIFY(!appearanceSheet());
        QCOMPARE(platform::Preferences::instance().getString("app_appearance"),
                 std::optional(QString("Always Light")));
        QCOMPARE(scope->read(themeProvider), ThemeMode::light);
    }

    // The switch writes its value; the store is what it shows.
    void screenshotSwitch() {
        open();
        auto* toggle = child<QAbstractButton>(page, "screenshotsSwitch");
        for (const bool expected : {false, true}) {
            tap(toggle);
            QCOMPARE(platform::Preferences::instance().getBool("disable_screenshots"),
                     std::optional(expected));
            QCOMPARE(toggle->isChecked(), expected);
            QCOMPARE(page->screenshotsDisabled(), expected);
        }
    }

    // The picker's back arrow leaves the row; a chosen language shows its own name.
    void languageRow() {
        open();
        tap(row("language"));
        auto* picker = qobject_cast<LanguageScreen*>(navigator->currentWidget());
        QVERIFY(picker);
        tap(child<QAbstractButton>(picker, "backButton"));
        QTRY_COMPARE(navigator->currentWidget(), static_cast<QWidget*>(page.data()));
        QCOMPARE(rowValue("language"), QString("English"));

        tap(row("language"));
        picker = qobject_cast<LanguageScreen*>(navigator->currentWidget());
        QVERIFY(picker);
        tap(picker->row("es"));
        QTRY_COMPARE(navigator->currentWidget(), static_cast<QWidget*>(page.data()));
        QCOMPARE(rowValue("language"), QStringLiteral("Español"));
        i18n::setLanguage("en");
    }

    // The rows that push the other settings pages.
    void pushedPages() {
        open();
        tap(row("two_factor"));
        QVERIFY(qobject_cast<TwoFactorAuthScreen*>(navigator->currentWidget()));
        navigator->pop();
        tap(row("password"));
        QCOMPARE(navigator->currentWidget()->objectName(), QString("changePasswordPage"));
        navigator->pop();
        tap(row("notifications"));
        QCOMPARE(navigator->currentWidget()->objectName(), QString("notificationSettingsPage"));
    }

    // The legal rows open the web site's pages outside the terminal.
    void legalLinks_data() {
        QTest::addColumn<QString>("rowName");
        QTest::addColumn<QString>("path");
        QTest::newRow("terms") << "terms"
                               << "/legal/terms";
        QTest::newRow("privacy") << "privacy"
                                 << "/legal/privacy";
    }
    void legalLinks() {
        QFETCH(QString, rowName);
        QFETCH(QString, path);
        open();
        tap(row(rowName));
        QCOMPARE(links.opened,
                 QList<QUrl>{QUrl(platform::BackendSettings::current().webSiteUrl + path)});
        QCOMPARE(notice(), QString());
    }

    // An address the system refuses to open is named in the notice.
    void refusedLink() {
        platform::BackendSettings settings = platform::BackendSettings::current();
        const platform::BackendSettings kept = settings;
        settings.webSiteUrl.clear();
        platform::BackendSettings::setCurrent(settings);
        open();
        tap(row("terms"));
        platform::BackendSettings::setCurrent(kept);
        QVERIFY(links.opened.isEmpty());
        QCOMPARE(notice(), QString("Could not open /legal/terms"));
        QCOMPARE(noticeColor(), AppColors::current().negative);
    }

    // Every way out of the two questions short of "Yes, delete" sends nothing.
    void deletionDeclined_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("first dismissed") << "escape first";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("second dismissed") << "escape second";
        QTest::newRow("keep my account") << "keep";
    }
    void deletionDeclined() {
        QFETCH(QString, how);
        open();
        RequestCounter deletions(*sim, deletionPath);
        deletions.arm();
        tap(row("delete"));
        ui_kit::ConfirmDialog* first = dialog("deleteDialog");
        QVERIFY(first);
        if (how == "escape first")
            QTest::keyClick(first, Qt::Key_Escape);
        else if (how == "cancel")
            tap(first->actionButton(0));
        else
            tap(first->actionButton(1));
        if (how.contains("second") || how == "keep") {
            ui_kit::ConfirmDialog* second = dialog("confirmDeletionDialog");
            QVERIFY(second);
            if (how == "keep")
                tap(second->actionButton(0));
            else
                QTest::keyClick(second, Qt::Key_Escape);
        }
        QTRY_VERIFY(navigator->findChildren<ui_kit::ConfirmDialog*>().isEmpty());
        testing::drainEvents();
        QVERIFY(!page->isDeleting());
        QVERIFY(row("delete")->isEnabled());
        QCOMPARE(deletions.seen(), 0);
    }

    // "Continue", then "Yes, delete": the request without a body, the row busy meanwhile, the
    // confirmation, and the user still signed in on this page. A second request is refused.
    void deletionRequested() {
        open();
        const QString address = email();
        QVERIFY(!address.isEmpty());
        const qint64 held = sim->hold(deletionPath);
        tap(row("delete"));
        ui_kit::ConfirmDialog* first = dialog("deleteDialog");
        QVERIFY(first);
        QVERIFY(dialogText(first).contains("• Once processed, this cannot be undone."));
        QCOMPARE(first->actionButton(0)->text(), QString("Cancel"));
        tap(first->actionButton(1));
        ui_kit::ConfirmDialog* second = dialog("confirmDeletionDialog");
        QVERIFY(second);
        QVERIFY(dialogText(second).endsWith("For any questions, email " + address + "."));
        tap(second->actionButton(1));
        QVERIFY(sim->waitUntilHeld(held));
        QVERIFY(page->isDeleting());
        QVERIFY(!row("delete")->isEnabled());
        QCOMPARE(sim->release(held), 1);
        ui_kit::ConfirmDialog* done = dialog("deletionSubmittedDialog");
        QVERIFY(done);
        QVERIFY(dialogText(done).endsWith("If this was a mistake, contact " + address +
                                          " right away."));
        const QJsonObject request = sim->lastRequest(deletionPath);
        QCOMPARE(request["method"].toString(), QString("POST"));
        QVERIFY(request["body"].toString().isEmpty());
        tap(done->actionButton(0));
        QTRY_VERIFY(navigator->findChildren<ui_kit::ConfirmDialog*>().isEmpty());
        QCOMPARE(navigator->currentWidget(), static_cast<QWidget*>(page.data()));
        QVERIFY(scope->read(authProvider).hasSession());
        QVERIFY(!page->isDeleting());

        // The stand-in refuses a second request (409).
        tap(row("delete"));
        tap(dialog("deleteDialog")->actionButton(1));
        tap(dialog("confirmDeletionDialog")->actionButton(1));
        QTRY_COMPARE(notice(),
                     "Could not submit request. Please try again or email " + address + ".");
        QCOMPARE(noticeColor(), AppColors::current().negative);
        QVERIFY(row("delete")->isEnabled());
    }

    // The logout ends every session on the back end, signs out here and leaves the sign-in
    // page alone; a second tap meanwhile sends nothing.
    void logout() {
        open();
        navigator->push(new QWidget); // a page over the settings is closed too
        navigator->setCurrentWidget(page);
        const QString oldToken = scope->read(authProvider).token;
        RequestCounter logouts(*sim, logoutPath);
        logouts.arm();
        const qint64 held = sim->hold(logoutPath);
        auto* button = child<QAbstractButton>(page, "logoutButton");
        tap(button);
        QVERIFY(sim->waitUntilHeld(held));
        QVERIFY(page->isLoggingOut());
        QVERIFY(!button->isEnabled());
        tap(button);
        QMetaObject::invokeMethod(button, "click");
        QCOMPARE(sim->release(held), 1);
        QTRY_COMPARE(navigator->depth(), 1);
        QTRY_VERIFY(!scope->read(authProvider).hasSession());
        QCOMPARE(logouts.seen(), 1);
        QCOMPARE(QJsonDocument::fromJson(sim->lastRequest(logoutPath)["body"].toString().toUtf8())
                     .object(),
                 QJsonObject({{"userId", userId()}}));

        // The old token no longer opens anything.
        QNetworkAccessManager network;
        QNetworkRequest request(
            QUrl(sim->baseUrl() + "/app/accounts?userId=" + QString::number(userId())));
        request.setRawHeader("x-api-key", sim->apiKey().toUtf8());
        request.setRawHeader("Authorization", "Bearer " + oldToken.toUtf8());
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    }

    // No answer to the logout from every device: the page says so and reads the session again
    // before anything else. Ended at the back end: this device signs out as always. Not ended
    // (the server fails before acting, then refuses the logout sent again with its key): the
    // page stays signed in and says so.
    void aLostLogoutIsChecked_data() {
        QTest::addColumn<bool>("ended");
        QTest::newRow("ended at the back end") << true;
        QTest::newRow("not ended") << false;
    }
    void aLostLogoutIsChecked() {
        using namespace std::chrono_literals;
        QFETCH(bool, ended);
        const testing::ResendPauses pauses(200ms, 1s);
        open();
        RequestCounter logouts(*sim, logoutPath);
        const qint64 checked = sim->hold("/auth/me", "GET", 1);
        qint64 held = 0;
        if (ended) {
            logouts.arm();
            held = sim->hold(logoutPath, "POST", 1);
            ApiService::instance().mainClient().setTimeouts({std::chrono::milliseconds(2000),
                                                             std::chrono::milliseconds(2000),
                                                             std::chrono::milliseconds(300),
                                                             {}});
        } else {
            logouts.answer(503, J("{'status': 'error', 'error': 'Unavailable'}"));
            logouts.answer(403, J("{'status': 'error', 'error': 'Not allowed'}"));
            logouts.arm();
        }
        auto* button = child<QAbstractButton>(page, "logoutButton");
        tap(button);
        if (ended) {
            QVERIFY(sim->waitUntilHeld(held));
            ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        }
        QVERIFY(sim->waitUntilHeld(checked));
        // The terminal sends the logout again with its key until the back end answers for it:
        // requests after the first that carry its key are that same attempt, not another press.
        const QString firstKey = shared_state_testing::lastKeyOn(*sim, logoutPath);
        QVERIFY(!firstKey.isEmpty());
        QCOMPARE(notice(), QString("No answer from the server — checking your sessions…"));
        QVERIFY(page->isLoggingOut());
        tap(button);
        if (ended) {
            QCOMPARE(sim->release(held), 1);
            // The sessions end at the back end before the check reads them.
            QTRY_VERIFY(testing::await(ApiService::instance().sessionIsActive()) ==
                        std::optional(false));
        }
        QCOMPARE(sim->release(checked), 1);
        if (ended) {
            QTRY_VERIFY(!scope->read(authProvider).hasSession());
        } else {
            QTRY_COMPARE(notice(), QString("Your devices were not logged out. Please try again."));
            QVERIFY(!page->isLoggingOut());
            QVERIFY(scope->read(authProvider).hasSession());
        }
        QVERIFY(logouts.seen() >= 1);
        QCOMPARE(shared_state_testing::lastKeyOn(*sim, logoutPath), firstKey);
    }

    // The logout's answer does not come, and the check finds this session still standing: the
    // page stays, saying that the result is unknown; once the back end carries the logout out
    // and answers for it, this device signs out too.
    void aLogoutLearnedLaterSignsOut() {
        using namespace std::chrono_literals;
        const testing::ResendPauses pauses(200ms, 1s);
        open();
        const qint64 held = sim->hold(logoutPath, "POST", 100);
        testing::ShortDeadlines deadlines;
        tap(child<QAbstractButton>(page, "logoutButton"));
        QVERIFY(sim->waitUntilHeld(held));
        deadlines.restore();
        const QString unknown = outcome::stillUnknown("Log out from all devices");
        QTRY_COMPARE_WITH_TIMEOUT(notice(), unknown, 10000);
        QVERIFY(testing::isOnTop(SnackBar::current(navigator.get())));
        QVERIFY(!page->isLoggingOut());
        QVERIFY(sim->waitUntilHeld(held, 2));
        QCOMPARE(notice(), unknown);
        QVERIFY(scope->read(authProvider).hasSession());

        QVERIFY(sim->release(held) >= 2);
        QTRY_VERIFY_WITH_TIMEOUT(!scope->read(authProvider).hasSession(), 10000);
        QTRY_COMPARE(navigator->depth(), 1);
    }

    // Without a user id there is nothing to end on the back end; the local logout still runs.
    void logoutWithoutUser() {
        freshRun();
        open();
        RequestCounter logouts(*sim, logoutPath);
        logouts.arm();
        tap(child<QAbstractButton>(page, "logoutButton"));
        QTRY_COMPARE(navigator->depth(), 1);
        QCOMPARE(logouts.seen(), 0);
    }

    // With the back end gone the logout still ends on the sign-in page. Runs last: it stops
    // the stand-in.
    void logoutWithBackendStopped() {
        open();
        sim.reset();
        tap(child<QAbstractButton>(page, "logoutButton"));
        QTRY_COMPARE_WITH_TIMEOUT(navigator->depth(), 1, 30000);
        QVERIFY(!scope->read(authProvider).hasSession());
    }
};

BRENVOX_TEST_MAIN(TestSettingsScreen)

} // namespace settings_screen_suite

#include "tst_settings_screen.moc"
