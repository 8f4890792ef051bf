// Renders the withdrawal pages at the phone size against the stand-in into
// $BRENVOX_GALLERY_DIR, dark, light and Arabic: the whitelist with an address in every review
// state, its empty state and add sheet, and the withdraw sheet, its confirmation and the
// "No Approved Address" and "Withdrawal Failed" dialogs.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "screens/wallet/wallet_screen.h"
#include "screens/wallet/withdrawal_addresses_screen.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "wallet/withdrawal_fixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>

namespace withdrawal_gallery_suite {

using namespace shared_state_testing;
using namespace withdrawal_testing;

namespace {

// Each data row pairs one scene with one look. render() rebuilds that state through the shared
// fixture, opens the page in a 390 by 844 navigator, drives it with clicks to the wanted sheet or
// dialog and saves a grab named after the row. The order matters: look, fresh run, sign-in,
// balance and whitelist all come before the page. No pixels are compared. A row fails when an
// awaited state does not appear, the image cannot be written or an Arabic page does not read
// right.
QString withdrawalGalleryDir() {
    // Unset and set-but-empty both give an empty string, so both fall back to the temporary
    // folder.
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestWithdrawalGallery : public QObject {
    Q_OBJECT
    WithdrawalFixture f;

    // One address in every state the page tells apart.
    void fillWhitelist() {
        // Runs after sign-in. The second address gets no review call, so it stays in the state
        // addAddress() gives it.
        f.approvedAddress(tronAddress('A'), "Binance");
        f.addAddress(tronAddress('B'), "Ledger");
        f.review(f.addAddress("0x52908400098527886E0F7030069857D2E4169EE7", "", "usdterc20"),
                 "ADMIN_REVIEW");
        // The braces fill the third parameter so that the reason lands in the fourth.
        f.review(f.addAddress(tronAddress('C'), "Old exchange"), "REJECTED", {},
                 "Address belongs to a high-risk exchange");
        f.review(f.addAddress("bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", "", "btc"), "EXPIRED");
    }

private slots:
    // When a check fails in initTestCase(), Qt Test runs none of the rows.
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(53));
        AppTheme::installStyle();
    }
    // Runs after every row, even one that a failed check ended early. Language and direction
    // belong to the whole application and would otherwise outlast the row.
    void cleanup() {
        i18n::setLanguage("en");
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    void render_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        // The names steer render(): the prefixes "address" and "withdraw_" choose the page and the
        // whitelist, so a new scene has to fit them.
        const char* scenes[] = {"addresses",      "addresses_empty",  "address_add",
                                "withdraw_sheet", "withdraw_confirm", "withdraw_no_address",
                                "withdraw_failed"};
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
        i18n::setLanguage(language);
        QGuiApplication::setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        f.freshRun();
        QVERIFY(f.signInWith());
        f.setWalletBalance(2480.5);
        if (scene == "addresses" ||
            (scene.startsWith("withdraw_") && scene != "withdraw_no_address"))
            fillWhitelist();
        // 6000 plus the 1.00 fee needs 6001, more than the 2480.50 set above. With 12000 the
        // amount passes the local check, and the refusal comes from the back end.
        if (scene == "withdraw_failed")
            f.setWalletBalance(12000);

        auto nav = testing::showNavigator(QSize(390, 844));
        if (scene.startsWith("address")) {
            auto* page = new WithdrawalAddressesScreen;
            nav->push(page);
            QTRY_VERIFY(page->view() != WithdrawalAddressesScreen::View::loading);
            if (scene == "address_add") {
                auto* sheet = page->showAddDialog();
                sheet->content()->findChild<QLineEdit*>("addressField")->setText(tronAddress('D'));
                sheet->content()->findChild<QLineEdit*>("labelField")->setText("Trezor");
            }
        } else {
            auto* page = new WalletScreen;
            nav->push(page);
            QTRY_COMPARE(page->view(), WalletScreen::View::accounts);
            page->showWithdrawModal(f.mainWallet());
            // Opening ends in the sheet or, without an approved address, in the dialog; one wait
            // covers both.
            QTRY_VERIFY(page->withdrawSheet() ||
                        nav->findChild<ui_kit::ConfirmDialog*>("noApprovedAddress"));
            if (scene != "withdraw_no_address") {
                QWidget* content = page->withdrawSheet()->content();
                content->findChild<QLineEdit*>("withdrawAmount")
                    ->setText(scene == "withdraw_failed" ? "6000" : "15.01");
            }
            // The failed scene passes through the confirmation too, so it shares this click.
            if (scene == "withdraw_confirm" || scene == "withdraw_failed") {
                QTest::mouseClick(page->withdrawSheet()->content()->findChild<QAbstractButton*>(
                                      "reviewWithdrawal"),
                                  Qt::LeftButton);
                QTRY_VERIFY(page->withdrawConfirmation());
            }
            if (scene == "withdraw_failed") {
                QTest::mouseClick(
                    page->withdrawConfirmation()->findChild<QAbstractButton*>("confirmWithdrawal"),
                    Qt::LeftButton);
                QTRY_VERIFY(nav->findChild<ui_kit::ConfirmDialog*>("withdrawalFailed"));
            }
        }
        testing::drainEvents(10);
        const QImage image = nav->grab().toImage();
        const QString file = QDir(withdrawalGalleryDir())
                                 .filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
        QVERIFY2(image.save(file), qPrintable(file));
        // As painted under the application's direction: every text in its place.
        QVERIFY(language != QLatin1String("ar") || testing::readsRight(nav.get()));
        // Needs the navigator alive, so it precedes the reset; the last drain then handles events
        // left by the teardown.
        SnackBar::clear(nav.get());
        nav.reset();
        f.sim->clearFaults();
        testing::drainEvents();
    }
};

BRENVOX_TEST_MAIN(TestWithdrawalGallery)

} // namespace withdrawal_gallery_suite

#include "tst_withdrawal_gallery.moc"
