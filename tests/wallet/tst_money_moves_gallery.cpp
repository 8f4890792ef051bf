// Renders the wallet's money movements at the phone size against the stand-in into
// $BRENVOX_GALLERY_DIR, dark, light and Arabic: the page with its action bar and the pending-
// deposit banner, the transfer and deposit sheets, the payment details and the cancel question.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "screens/wallet/wallet_screen.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "wallet/withdrawal_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>

namespace money_moves_gallery_suite {

using namespace withdrawal_testing;

namespace {

// Both the variable and the fallback match those of the wallet page's gallery, so the two sets
// land in one folder and only the row names keep them apart.
QString movesGalleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Each picture is reached by clicking through the page as a user would. The scene's name says how
// far to go: deposit_sheet stops at the filled form, deposit_payment at the payment details, and
// the pending and cancel scenes press one button more.
class TestMoneyMovesGallery : public QObject {
    Q_OBJECT
    WithdrawalFixture f;

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(54));
        AppTheme::installStyle();
    }
    // Language and layout direction belong to the whole process. cleanup() runs even after a
    // failed check has left render() early, so an Arabic row cannot carry over into what follows.
    void cleanup() {
        i18n::setLanguage("en");
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // Five scenes in three variants give fifteen rows; Arabic is rendered in the dark theme only.
    // The suffix ends the file name, e.g. transfer_sheet_phone_dark_arabic.png.
    void render_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        const char* scenes[] = {"wallet_pending_deposit", "transfer_sheet", "deposit_sheet",
                                "deposit_payment", "deposit_cancel"};
        for (const char* scene : scenes) {
            for (const auto& [suffix, dark, language] :
                 {std::tuple{"dark", true, "en"}, std::tuple{"light", false, "en"},
                  std::tuple{"dark_arabic", true, "ar"}})
                QTest::newRow(qPrintable(QStringLiteral("%1_phone_%2").arg(scene, suffix)))
                    << QString::fromLatin1(scene) << dark << QString::fromLatin1(language);
        }
    }

    void render() {
        QFETCH(QString, scene);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        // Language and direction are set before the page exists, so its texts and layouts are
        // built under them from the start.
        i18n::setLanguage(language);
        QGuiApplication::setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        f.freshRun();
        QVERIFY(f.signInWith());
        // The balance is set before the page is opened, so its first read already shows it; it
        // also covers the 250 typed into the transfer sheet.
        f.setWalletBalance(2480.5);

        auto nav = testing::showNavigator(QSize(390, 844));
        auto* page = new WalletScreen;
        nav->push(page);
        QTRY_COMPARE(page->view(), WalletScreen::View::accounts);
        if (scene == "transfer_sheet") {
            QTest::mouseClick(visibleButton(page, "transferAction"), Qt::LeftButton);
            QTRY_VERIFY(page->transferSheet());
            page->transferSheet()
                ->content()
                ->findChild<QLineEdit*>("transferAmount")
                ->setText("250");
        } else {
            // The other four scenes share this path. The 50 is above the $10 minimum, so
            // generating an address is not refused.
            QTest::mouseClick(visibleButton(page, "depositAction"), Qt::LeftButton);
            QTRY_VERIFY(page->depositSheet());
            QWidget* content = page->depositSheet()->content();
            content->findChild<QLineEdit*>("depositAmount")->setText("50");
            if (scene != "deposit_sheet") {
                QTest::mouseClick(content->findChild<QAbstractButton*>("generateAddress"),
                                  Qt::LeftButton);
                // The payment details appear only some time after the click, so the buttons inside
                // them must not be looked up before this wait.
                QTRY_VERIFY(page->paymentDetails());
            }
            // Hiding the details does not cancel the deposit: it stays pending, and the page
            // behind is what gets pictured.
            if (scene == "wallet_pending_deposit")
                QTest::mouseClick(
                    page->paymentDetails()->findChild<QAbstractButton*>("hidePayment"),
                    Qt::LeftButton);
            // The question is left unanswered, so that it is still open when the picture is taken.
            if (scene == "deposit_cancel")
                QTest::mouseClick(
                    page->paymentDetails()->findChild<QAbstractButton*>("cancelPayment"),
                    Qt::LeftButton);
        }
        testing::drainEvents(10);
        const QImage image = nav->grab().toImage();
        const QString file =
            QDir(movesGalleryDir()).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
        QVERIFY2(image.save(file), qPrintable(file));
        // As painted under the application's direction: every text in its place.
        QVERIFY(language != QLatin1String("ar") || testing::readsRight(nav.get()));
        // The snack bar is found through the navigator, so it has to be cleared while that still
        // exists.
        SnackBar::clear(nav.get());
        nav.reset();
        testing::drainEvents();
    }
};

BRENVOX_TEST_MAIN(TestMoneyMovesGallery)

} // namespace money_moves_gallery_suite

#include "tst_money_moves_gallery.moc"
