// Renders the settings page, the language picker, the notification preferences, the password
// change and the authenticator set-up at the phone size in both themes into
// $BRENVOX_GALLERY_DIR, against the stand-in back end; the picker and the settings page also in
// Arabic, under the application-wide direction as the running terminal sets it, each read as
// painted.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "providers/locale_provider.h"
#include "screens/profile/change_password_screen.h"
#include "screens/profile/language_screen.h"
#include "screens/profile/notification_settings_screen.h"
#include "screens/profile/settings_kit.h"
#include "screens/profile/settings_screen.h"
#include "screens/profile/two_factor_auth_screen.h"
#include "shared_state/shared_state_fixture.h"
#include "support/painted_texts.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

#include <optional>

namespace settings_gallery_suite {

using namespace shared_state_testing;

namespace {

// An unset or empty variable falls back to brenvox-gallery under the system's temporary directory.
// mkpath also succeeds when the directory already exists, so calling this for every picture is
// fine.
QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Each data row yields one picture: init signs in on a fresh run, render builds the page in the
// wanted state, and save grabs the whole navigator and writes it under the row's tag. Tags must
// therefore stay unique, or one picture would overwrite another.
class TestSettingsGallery : public QObject, public SharedStateFixture {
    Q_OBJECT

    void save(Navigator& nav, const QString& name) {
        // Pending events run first, so that queued layout and paint work is done before the grab.
        testing::drainEvents(5);
        const QImage image = nav.grab().toImage();
        const QString file = QDir(galleryDir()).filePath(name + ".png");
        // A failed check returns from save only: the row is marked failed, but render carries on
        // and still releases a request it holds.
        QVERIFY2(image.save(file), qPrintable(file));
        if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
            QVERIFY(testing::readsRight(&nav));
        // Cleared only after the grab, so a notice on show is still in the picture.
        SnackBar::clear(&nav);
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(start(60));
    }
    void init() {
        freshRun();
        QVERIFY(signIn());
    }
    void cleanup() {
        testing::drainEvents();
        finish();
        // The French row changes the program-wide language, which would otherwise carry over into
        // the next row.
        i18n::setLanguage("en");
    }
    void cleanupTestCase() { stop(); }

    // Ten pages in two themes make twenty rows; "two_factor_on" in dark, for example, becomes
    // settings_two_factor_on_phone_dark.
    void render_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dark");
        for (const char* page :
             {"language", "language_ar", "notifications", "password", "settings", "settings_ar",
              "settings_appearance", "two_factor", "two_factor_setup", "two_factor_on"})
            for (bool dark : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("settings_%1_phone_%2")
                                             .arg(QLatin1String(page), dark ? "dark" : "light")))
                    << QString::fromLatin1(page) << dark;
    }

    void render() {
        QFETCH(QString, page);
        QFETCH(bool, dark);
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        // Arabic is set before the pages exist, as the running terminal does; it outlives them.
        std::optional<testing::ArabicPages> arabicPages;
        // Declared above nav because locals are destroyed in reverse order: the navigator and its
        // pages go first.
        if (page.endsWith("_ar"))
            arabicPages.emplace();
        auto nav = testing::showNavigator(QSize(390, 844));
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        if (page.startsWith("language")) {
            const bool arabic = page.endsWith("_ar");
            // The provider takes the language's own name, whereas i18n below takes a code such as
            // "fr".
            scope->notifier(localeProvider)
                .setLanguage(arabic ? QStringLiteral("العربية") : QStringLiteral("Français"));
            if (!arabic)
                i18n::setLanguage("fr");
            nav->push(new LanguageScreen);
            save(*nav, name);
        } else if (page == "notifications") {
            auto* screen = new NotificationSettingsScreen;
            nav->push(screen);
            // The switch is clicked only once the preferences have loaded.
            QTRY_VERIFY(!screen->isLoading());
            // A save held in flight: the title-bar spinner shows beside the changed switch.
            const qint64 held = sim->hold("/app/notification-preferences", "PUT");
            QTest::mouseClick(screen->switchFor("email"), Qt::LeftButton);
            // Grabbing before the request is held could miss the spinner.
            QVERIFY(sim->waitUntilHeld(held));
            save(*nav, name);
            // Released and waited for, so that no save is still running when the navigator is
            // destroyed.
            sim->release(held);
            QTRY_VERIFY(!screen->isSaving());
        } else if (page.startsWith("settings")) {
            const bool arabic = page.endsWith("_ar");
            // Stored before the screen is built, so that the page finds it on opening.
            if (arabic)
                platform::Preferences::instance().setString("app_language",
                                                            QStringLiteral("العربية"));
            auto* screen = new SettingsScreen;
            nav->push(screen);
            if (page == "settings_appearance")
                QTest::mouseClick(testing::child<QAbstractButton>(screen, "row_appearance"),
                                  Qt::LeftButton);
            save(*nav, name);
        } else if (page.startsWith("two_factor")) {
            // Written for all three two-factor rows: true for "two_factor_on", false for the
            // others, which start from the disabled page.
            platform::Preferences::instance().setBool("2fa_enabled", page == "two_factor_on");
            auto* screen = new TwoFactorAuthScreen;
            nav->push(screen);
            if (page == "two_factor_setup") {
                QTest::mouseClick(testing::child<QAbstractButton>(screen, "mainButton"),
                                  Qt::LeftButton);
                // The key comes from the back end, so the code is typed only after the answer has
                // put the page into set-up.
                QTRY_VERIFY(screen->isInSetup());
                // Three of the six digits show the field partly filled; nothing is submitted.
                QTest::keyClicks(testing::child<QLineEdit>(screen, "codeInput"), "123");
            }
            save(*nav, name);
        } else {
            // The remaining page is "password": both fields are filled, the new one with just
            // three characters, and the form is not sent.
            auto* screen = new ChangePasswordScreen;
            nav->push(screen);
            QTest::keyClicks(testing::child<QLineEdit>(screen, "oldPasswordInput"), "secret-1");
            QTest::keyClicks(testing::child<QLineEdit>(screen, "newPasswordInput"), "abc");
            save(*nav, name);
        }
    }
};

BRENVOX_TEST_MAIN(TestSettingsGallery)

} // namespace settings_gallery_suite

#include "tst_settings_gallery.moc"
