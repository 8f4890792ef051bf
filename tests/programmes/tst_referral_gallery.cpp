// Renders the referral programme page at the phone size against the stand-in back end into
// $BRENVOX_GALLERY_DIR: dark, light and Arabic, and the apply-code dialog showing a refusal.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "screens/programmes/referral_program_screen.h"
#include "shared_state/shared_state_fixture.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "support/text_fit.h"
#include "support/widget_helpers.h"
#include "widgets/modal_dialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace referral_gallery_suite {

using namespace shared_state_testing;
using testing::child;

namespace {

// A set and non-empty BRENVOX_GALLERY_DIR wins; otherwise the images go to brenvox-gallery under
// the system's temporary directory. mkpath() also creates missing parents and accepts a directory
// that already exists. Its result is not checked here, so a directory that cannot be made shows up
// as a failed image.save() in render().
QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Qt Test calls initTestCase() once, then render() and cleanup() for each row of render_data().
// Each row signs in afresh and builds its own navigator and page, so rows can be run singly or in
// another order.
class TestReferralGallery : public QObject, public SharedStateFixture {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(start(58));
        AppTheme::installStyle();
    }
    // Runs after each row, also after one that failed halfway. Language and layout direction
    // belong to the whole process, so an Arabic row would otherwise leave them to whatever runs
    // next. The theme needs no reset because render() applies one for each row.
    void cleanup() {
        i18n::setLanguage("en");
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        finish();
    }
    void cleanupTestCase() { stop(); }

    void render_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("withDialog");
        QTest::addColumn<bool>("atEnd"); // scrolled to the end of the page
        // The row name is also the image's file name, so it must be unique and valid as one: a
        // repeated name would overwrite the earlier picture.
        QTest::newRow("referral_phone_dark") << true << "en" << false << false;
        QTest::newRow("referral_phone_dark_end") << true << "en" << false << true;
        QTest::newRow("referral_phone_light") << false << "en" << false << false;
        QTest::newRow("referral_phone_light_end") << false << "en" << false << true;
        QTest::newRow("referral_phone_dark_arabic") << true << "ar" << false << false;
        QTest::newRow("referral_phone_dark_arabic_end") << true << "ar" << false << true;
        QTest::newRow("referral_dialog_error_phone_dark") << true << "en" << true << false;
        QTest::newRow("referral_dialog_error_phone_light") << false << "en" << true << false;
    }
    void render() {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(bool, withDialog);
        QFETCH(bool, atEnd);
        // Theme, language and direction are set before the page is constructed, so its texts and
        // layout start out in them.
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        i18n::setLanguage(language);
        QGuiApplication::setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        freshRun();
        QVERIFY(signIn());
        // A user some way up the ladder, with earnings.
        QVERIFY(sim->injectFault(
                    {{"path", "/referrals/dashboard"},
                     {"kind", "statusError"},
                     {"status", 200},
                     {"body", J("{'status':'ok','data':{'code':'BRX1042','earnings':'312.5',"
                                "'referrals':12,'link':'https://brenvox.test/r/BRX1042',"
                                "'bonus':{'enabled':true,'referrerAmount':50,"
                                "'refereeAmount':25}}}")}}) > 0);
        auto nav = testing::showNavigator(QSize(390, 844));
        auto* page = new ReferralProgramScreen;
        nav->push(page);
        // The code label does not exist until the dashboard has arrived, hence the null test
        // before isVisible() on each retry.
        QTRY_VERIFY(page->findChild<QLabel*>("referralCode") &&
                    page->findChild<QLabel*>("referralCode")->isVisible());
        if (withDialog) {
            QTest::mouseClick(child<QAbstractButton>(page, "addReferralButton"), Qt::LeftButton);
            auto* dialog = nav->findChild<ui_kit::ConfirmDialog*>("applyReferralDialog");
            QVERIFY(dialog);
            QTest::keyClicks(child<QLineEdit>(dialog, "referralCodeInput"), "NOPE0000");
            // Button 1 is the one that applies the code. The refusal comes with the back end's
            // answer, so the next line waits for it rather than checking at once.
            QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
            QTRY_VERIFY(dialog->findChild<QLabel*>("referralCodeError")->isVisible());
        }
        if (atEnd) {
            auto* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
            bar->setValue(bar->maximum());
        }
        testing::drainEvents(5);
        // The navigator is grabbed, not the page, because the dialog is found under the navigator
        // and has to be in the picture.
        const QImage image = nav->grab().toImage();
        const QString file =
            QDir(galleryDir()).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
        QVERIFY2(image.save(file), qPrintable(file));
        // As painted under the application's direction: every text in its place.
        QVERIFY(language != QLatin1String("ar") || testing::readsRight(nav.get()));
        {
            // Checked after the image is saved, so a row that fails for clipped texts still leaves
            // its picture to look at.
            const QStringList clipped = testing::clippedTexts(nav.get());
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        }
    }
};

BRENVOX_TEST_MAIN(TestReferralGallery)

} // namespace referral_gallery_suite

#include "tst_referral_gallery.moc"
