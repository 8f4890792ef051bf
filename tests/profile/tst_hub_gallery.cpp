// Renders the profile hub at the phone size against the stand-in back end into
// $BRENVOX_GALLERY_DIR: dark, light and Arabic, the end of the page, the picture slide, and the
// help, contact and legal sheets.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "screens/profile/profile_screen.h"
#include "shared_state/shared_state_fixture.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/page_view.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QtTest>

namespace hub_gallery_suite {

using namespace shared_state_testing;

namespace {

// An unset and an empty variable both read as an empty string, and both lead to a folder under the
// system's temporary directory. mkpath creates missing parents and accepts a folder that exists
// already. Its result is not looked at here: a folder that cannot be made shows up when render
// saves its picture.
QString hubGalleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// One data-driven test makes all the pictures. The server behind `sim` is started once for the
// suite, while each row begins its own run and signs in again.
class TestHubGallery : public QObject, public SharedStateFixture {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(start(62));
        AppTheme::installStyle();
    }
    // Runs after every row, failed ones included. Language and layout direction belong to the
    // whole process, so without this an Arabic row would carry over into whatever runs next.
    void cleanup() {
        i18n::setLanguage("en");
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        finish();
    }
    void cleanupTestCase() { stop(); }

    // The row name becomes the picture's file name, so it has to be unique and fit for a file
    // system. `view` picks the branch in render(); an empty one leaves the hub as it opens, at the
    // top.
    void render_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("view"); // "", "end", "picture", "help", "contact", "legal"
        QTest::newRow("profile_hub_phone_dark") << true << "en"
                                                << "";
        QTest::newRow("profile_hub_phone_dark_end") << true << "en"
                                                    << "end";
        QTest::newRow("profile_hub_phone_light") << false << "en"
                                                 << "";
        QTest::newRow("profile_hub_phone_light_end") << false << "en"
                                                     << "end";
        QTest::newRow("profile_hub_phone_dark_arabic") << true << "ar"
                                                       << "";
        QTest::newRow("profile_hub_phone_dark_arabic_end") << true << "ar"
                                                           << "end";
        QTest::newRow("profile_hub_picture_phone_dark") << true << "en"
                                                        << "picture";
        QTest::newRow("profile_help_phone_dark") << true << "en"
                                                 << "help";
        QTest::newRow("profile_help_phone_light") << false << "en"
                                                  << "help";
        QTest::newRow("profile_contact_phone_dark") << true << "en"
                                                    << "contact";
        QTest::newRow("profile_contact_phone_light") << false << "en"
                                                     << "contact";
        QTest::newRow("profile_legal_phone_dark") << true << "en"
                                                  << "legal";
        QTest::newRow("profile_legal_phone_light") << false << "en"
                                                   << "legal";
    }
    void render() {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, view);
        // Theme, language and direction are settled before the page exists, so it is built with
        // them from the start.
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        i18n::setLanguage(language);
        QGuiApplication::setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        freshRun();
        // An await that ends without a value counts as a failed login.
        QVERIFY(
            testing::await(
                scope->notifier(authProvider).loginWithEmail(sim->demoEmail(), sim->demoPassword()))
                .value_or(false));
        auto nav = testing::showNavigator(QSize(390, 844));
        auto* page = new ProfileScreen;
        nav->push(page);
        // The three waits cover the data that arrives after the page opens: the promotions, the
        // picture of the third slide and the wallet total, which starts with '$' only once its
        // placeholder is gone. Grabbing earlier would put built-in slides or placeholders into the
        // picture.
        QTRY_COMPARE(page->slides().first().title, QStringLiteral("Deposit bonus"));
        QTRY_VERIFY(!page->slidePicture(2).isNull());
        QTRY_VERIFY(page->findChild<QWidget*>("statTotalAssets")
                        ->findChild<QLabel*>("statValue")
                        ->text()
                        .startsWith('$'));
        // Index 2 is the slide whose picture was waited for above.
        if (view == "picture")
            page->findChild<PageView*>()->jumpToPage(2);
        if (view == "end") {
            auto* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
            bar->setValue(bar->maximum());
        }
        if (view == "help") {
            page->showHelpCenter();
            // Lets the newly opened sheet settle, so that the click lands on the tile where it
            // finally lies.
            testing::drainEvents(5);
            auto* tile = nav->findChild<QWidget*>("faq_2");
            QVERIFY(tile);
            QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
            auto* fade = qobject_cast<QGraphicsOpacityEffect*>(
                tile->findChild<QLabel*>("faqAnswer")->graphicsEffect());
            QVERIFY(fade);
            // The answer fades in. Waiting for full opacity keeps a half-transparent text out of
            // the picture.
            QTRY_COMPARE(fade->opacity(), 1.0);
        }
        if (view == "contact")
            page->openLiveChat();
        if (view == "legal")
            page->showLegalDocs();
        testing::drainEvents(5);
        // Grabs the navigator rather than the page, because the sheets are shown over the page and
        // are found under the navigator.
        const QImage image = nav->grab().toImage();
        // For example, the first row is written to profile_hub_phone_dark.png; a later run
        // replaces it.
        const QString file =
            QDir(hubGalleryDir()).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
        QVERIFY2(image.save(file), qPrintable(file));
        // As painted under the application's direction: every text in its place.
        QVERIFY(language != QLatin1String("ar") || testing::readsRight(nav.get()));
    }
};

BRENVOX_TEST_MAIN(TestHubGallery)

} // namespace hub_gallery_suite

#include "tst_hub_gallery.moc"
