// Renders the terminal in Arabic, mirrored as the application sets it for a right-to-left
// language, into $BRENVOX_GALLERY_DIR: the desktop workspace with an open position under the
// title bar, the order ticket, and at the phone size the wallet, the password page, the settings
// page, the sign-in and registration pages and the profile tab with its tab bar, each dark and
// light; none of them cuts a label or button text.

#include "app/main_screen.h"
#include "app/navigator.h"
#include "app/phone_tab_bar.h"
#include "app/translations.h"
#include "desktop/shell/workspace_fixture.h"
#include "providers/desktop_selected_account.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/register_screen.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel.h"
#include "screens/profile/change_password_screen.h"
#include "screens/profile/profile_screen.h"
#include "screens/profile/settings_screen.h"
#include "screens/wallet/wallet_screen.h"
#include "services/api_service.h"
#include "support/suite_registry.h"
#include "support/text_fit.h"
#include "support/widget_helpers.h"
#include "widgets/custom_title_bar.h"
#include "widgets/segmented_tabs.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace arabic_gallery_suite {

using namespace workspace_testing;

class TestArabicGallery : public QObject {
    Q_OBJECT

    WorkspaceFixture f;

    void arabic(bool dark) {
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        i18n::setLanguage(QStringLiteral("ar"));
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    }
    static QString file() {
        return testing::galleryPath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
    }

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(77)); }
    void cleanup() {
        i18n::setLanguage(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppTheme::instance().apply(AppTheme::darkTheme());
        testing::drainEvents();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    static void rows(const char* name) {
        QTest::addColumn<bool>("dark");
        QTest::newRow(qPrintable(QStringLiteral("%1_arabic_dark").arg(QLatin1String(name))))
            << true;
        QTest::newRow(qPrintable(QStringLiteral("%1_arabic_light").arg(QLatin1String(name))))
            << false;
    }

    void workspace_data() { rows("workspace"); }
    void workspace() {
        QFETCH(bool, dark);
        QVERIFY(f.freshSignedIn());
        arabic(dark);
        f.scope->notifier(chart::chartSettingsProvider)
            .setTheme(dark ? chart::ChartTheme::dark : chart::ChartTheme::light);
        const qint64 account = f.accountId("STANDARD");
        f.scope->notifier(desktopSelectedAccountProvider).set(account);
        QVERIFY(testing::await(ApiService::instance().openTrade(account, "EURUSD", "BUY", 0.10,
                                                                std::nullopt, std::nullopt)));

        auto* frame = new QWidget;
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new CustomTitleBar(frame));
        auto* shell = new DesktopShell(frame);
        column->addWidget(shell, 1);
        Host host(frame, QSize(1440, 900));
        DesktopChartScreen* chart = shell->chartWindow(shell->selectedSymbol());
        QVERIFY(chart);
        QTRY_VERIFY_WITH_TIMEOUT(!chart->canvas()->state().candles.isEmpty(), 10000);
        QVERIFY(f.feedUntil([chart] { return chart->canvas()->state().liveBid > 0; }));
        QLabel* total = shell->findChild<QLabel*>("totalPnl");
        QVERIFY(total);
        QTRY_VERIFY_WITH_TIMEOUT(total->isVisible(), 10000);
        testing::drainEvents(5);
        QVERIFY2(host.window->grab().toImage().save(file()), qPrintable(file()));
        // Mirrored, no label or button text is cut off either.
        const QStringList clipped = testing::clippedTexts(host.window.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    }

    void ticket_data() { rows("ticket"); }
    void ticket() {
        QFETCH(bool, dark);
        QVERIFY(f.freshSignedIn());
        arabic(dark);
        auto* panel = new DesktopBuySellPanel(QStringLiteral("EURUSD"));
        Host host(panel, QSize(340, 760));
        QTRY_VERIFY(!panel->isLoadingAccounts());
        QVERIFY(f.feedUntil([panel] { return panel->buyButton()->isEnabled(); }));
        QVERIFY(testing::saveWhenSettled(host.window.get(), file()));
        const QStringList clipped = testing::clippedTexts(host.window.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    }

    void phonePage_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dark");
        for (const char* page :
             {"wallet", "password", "settings", "profile_tab", "login", "register"})
            for (bool dark : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1_arabic_phone_%2")
                                             .arg(QLatin1String(page), dark ? "dark" : "light")))
                    << QString::fromLatin1(page) << dark;
    }
    void phonePage() {
        QFETCH(QString, page);
        QFETCH(bool, dark);
        f.freshRun();
        f.user = f.sim->createUser({{"wallet", true}});
        QVERIFY(testing::await(
                    f.scope->notifier(authProvider)
                        .loginWithEmail(f.user["email"].toString(), f.user["password"].toString()))
                    .value_or(false));
        arabic(dark);
        auto nav = testing::showNavigator(QSize(390, 844));
        if (page == "wallet") {
            auto* wallet = new WalletScreen;
            nav->push(wallet);
            QTRY_COMPARE(wallet->view(), WalletScreen::View::accounts);
            QTRY_VERIFY(!wallet->findChild<ui_kit::SegmentedTabs*>("accountTabs")->isAnimating());
        } else if (page == "password") {
            auto* password = new ChangePasswordScreen;
            nav->push(password);
            // One field typed into (its label floats above the dots), the others at rest.
            auto* old = testing::child<QLineEdit>(password, "oldPasswordInput");
            QTest::mouseClick(old, Qt::LeftButton);
            QTest::keyClicks(old, "secret12");
        } else if (page == "settings") {
            nav->push(new SettingsScreen);
        } else if (page == "login") {
            nav->push(new LoginScreen);
        } else if (page == "register") {
            nav->push(new RegisterScreen);
        } else {
            auto* main = new MainScreen;
            nav->push(main);
            auto* tabs = main->findChild<PhoneTabBar*>();
            QVERIFY(tabs);
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->itemRect(4).center());
            QTRY_COMPARE(main->currentTab(), 4);
            // Once the selection bar has moved over the tab (fully grown, 20 px wide)...
            const QPoint barEnd(tabs->itemRect(4).center().x() + 8, 12);
            QTRY_COMPARE(tabs->grab().toImage().pixelColor(barEnd).rgb(), QColor(0x7C4DFF).rgb());
            // ...the selected label, the widest, ends inside its tab: from the bar's outer edge
            // to just inside the tab, nothing but the bar's fill.
            const QImage bar = tabs->grab().toImage();
            const QRect label = tabs->itemRect(4).adjusted(0, bar.height() / 2, 0, 0);
            const QColor fill = bar.pixelColor(label.left(), label.bottom());
            for (int x = 0; x <= label.left() + 1; ++x)
                for (int y = label.top(); y <= label.bottom(); ++y)
                    QCOMPARE(bar.pixelColor(x, y), fill);
        }
        testing::drainEvents(5);
        QVERIFY(testing::saveWhenSettled(nav.get(), file()));
        // The Arabic texts, often longer than the English ones, are whole.
        const QStringList clipped = testing::clippedTexts(nav.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    }
};

BRENVOX_TEST_MAIN(TestArabicGallery)

} // namespace arabic_gallery_suite

#include "tst_arabic_gallery.moc"
