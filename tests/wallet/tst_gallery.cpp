// Renders the wallet page at the phone size, dark and light, against the stand-in into
// $BRENVOX_GALLERY_DIR: the trading tab with a bonus credit and an archived account, the demo
// tab, the archive view, and the set-up and error views of a user without a wallet.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "screens/wallet/wallet_screen.h"
#include "shared_state/shared_state_fixture.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/segmented_tabs.h"

#include <QDir>

namespace gallery_suite {

using namespace shared_state_testing;
using View = WalletScreen::View;

namespace {

// An empty variable counts the same as an unset one and falls back to brenvox-gallery under the
// temp folder. The folder is made on each call, so image.save() does not fail just because nobody
// created it beforehand.
QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestWalletGallery : public QObject {
    Q_OBJECT
    SharedStateFixture f;

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(50));
    }
    void cleanupTestCase() { f.stop(); }

    // Five scenes in two themes give ten rows. The row's name doubles as the file name, e.g.
    // wallet_demo_phone_dark.png, so names must stay unique and valid as file names.
    void render_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("dark");
        for (const char* scene : {"trading", "demo", "archived", "setup", "error"})
            for (bool dark : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("wallet_%1_phone_%2")
                                             .arg(QLatin1String(scene), dark ? "dark" : "light")))
                    << QString::fromLatin1(scene) << dark;
    }

    void render() {
        QFETCH(QString, scene);
        QFETCH(bool, dark);
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        f.freshRun();
        // The set-up and error scenes start from a user without a wallet; the other three need
        // one, and their accounts are changed below.
        const bool withWallet = scene != "setup" && scene != "error";
        f.user = f.sim->createUser({{"wallet", withWallet}});
        QVERIFY(testing::await(
                    f.scope->notifier(authProvider)
                        .loginWithEmail(f.user["email"].toString(), f.user["password"].toString()))
                    .value_or(false));
        const QJsonArray accounts = f.user["accounts"].toArray();
        if (withWallet) {
            f.sim->control(
                "POST", "/account",
                {{"accountId", accounts[0]["id"]}, {"balance", 2480.5}, {"credit", 120}});
            f.sim->control("POST", "/account",
                           {{"accountId", f.accountId("RAW")}, {"archived", true}});
        }
        // Holding the creation request keeps the page in its loading view for the picture. Like
        // the fault below, the hold must be in place before the page is pushed, or the first
        // requests would slip past it.
        if (scene == "setup")
            f.sim->hold("/app/wallets/create", "POST");
        if (scene == "error")
            f.sim->injectFault({{"path", "/app/wallets"}, {"status", 500}});

        auto nav = testing::showNavigator(QSize(390, 844));
        auto* page = new WalletScreen;
        nav->push(page);
        // These are the views the page must settle in before anything is clicked or grabbed; demo
        // and archived begin in the accounts view and are reached by a click from there.
        const View expected = scene == "setup"   ? View::loading
                              : scene == "error" ? View::retry
                                                 : View::accounts;
        QTRY_COMPARE(page->view(), expected);
        // The tabs are looked up in every scene, since the animation check below uses them even
        // when the loading or retry view is showing.
        auto* tabs = page->findChild<ui_kit::SegmentedTabs*>("accountTabs");
        if (scene == "demo")
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        if (scene == "archived")
            QTest::mouseClick(page->findChild<QAbstractButton*>("archiveEye"), Qt::LeftButton);
        // A click on a tab starts an animation; a grab before its end would catch the tabs halfway
        // between two positions.
        QTRY_VERIFY(!tabs->isAnimating());
        testing::drainEvents(5);
        const QImage image = nav->grab().toImage();
        const QString file =
            QDir(galleryDir()).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
        QVERIFY2(image.save(file), qPrintable(file));
        // The page background of the theme shows at the bottom edge.
        QCOMPARE(image.pixelColor(2, image.height() - 2).rgb(),
                 AppColors::current().pageBackground.rgb());
        // The navigator goes before the faults are cleared, so requests let through by that no
        // longer meet an open page.
        nav.reset();
        f.sim->clearFaults();
        testing::drainEvents();
        f.finish();
    }
};

BRENVOX_TEST_MAIN(TestWalletGallery)

} // namespace gallery_suite

#include "tst_gallery.moc"
