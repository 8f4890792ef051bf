// The trades tab rendered live against the stand-in at phone size, in the dark and the light
// theme: the demo user with two positions and a pending order, the dashboard collapsed and
// expanded, the pending tab and the new-order sheet. Written to $BRENVOX_GALLERY_DIR.

#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/trades/trades_screen.h"
#include "support/session_fixture.h"

#include "shared_state/shared_state_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QVariantAnimation>

using namespace shared_state_testing;

class TestTradesGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    // The demo user's Standard account (its wallet is 5001).
    static constexpr qint64 demoStandard = 5002;
    bool filled = false;

    void save(QWidget& window, const QString& name) {
        testing::drainEvents();
        // The tab highlight has slid to its place.
        for (auto* slide : window.findChildren<QVariantAnimation*>())
            QTRY_COMPARE(slide->state(), QAbstractAnimation::Stopped);
        const QImage image = window.grab().toImage();
        const QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("trades_tab_%1.png").arg(name))));
        }
        // The dashboard's panel is the same dark violet in both themes.
        const QColor panel = image.pixelColor(16, 12);
        QVERIFY2(panel.blue() > panel.green() && panel.lightness() < 80, qPrintable(panel.name()));
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(45));
    }
    void cleanupTestCase() { f.stop(); }

    void pages_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void pages() {
        QFETCH(bool, dark);
        const QString theme = dark ? "dark" : "light";
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        f.freshRun();
        // The demo user, whose Standard account the first row fills.
        const bool signedIn =
            testing::await(f.scope->notifier(authProvider)
                               .loginWithEmail(f.sim->demoEmail(), f.sim->demoPassword()))
                .value_or(false);
        QVERIFY(signedIn);
        const qint64 account = demoStandard;
        if (!filled) {
            filled = true;
            f.sim->control("POST", "/account", {{"accountId", account}, {"credit", 150}});
            f.sim->setPrice("EURUSD", 1.085);
            f.sim->setPrice("XAUUSD", 2350);
            auto& api = ApiService::instance();
            QVERIFY(testing::await(api.openTrade(account, "EURUSD", "BUY", 0.5, 1.08, 1.095)));
            QVERIFY(testing::await(
                api.openTrade(account, "XAUUSD", "SELL", 0.1, std::nullopt, std::nullopt)));
            QVERIFY(testing::await(api.openTrade(account, "EURUSD", "BUY", 0.2, std::nullopt,
                                                 std::nullopt, 1.07, "LIMIT")));
            f.sim->setPrice("EURUSD", 1.0875);
            f.sim->setPrice("XAUUSD", 2345);
        }
        f.scope->notifier(selectedAccountProvider).select(account);
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD", "XAUUSD"});

        QWidget window;
        window.resize(390, 844);
        auto* page = new TradesScreen(&window);
        page->resize(390, 844);
        window.show();
        f.clock->advance(account_overview::pollPeriod);
        QTRY_COMPARE(page->openPositions().size(), 2);
        QTRY_VERIFY(!f.scope->read(marketFeedProvider).valueOr({}).isEmpty());
        testing::drainEvents();
        save(window, theme + "_collapsed");

        page->setDashboardExpanded(true);
        save(window, theme + "_expanded");

        page->setTabIndex(1);
        QCOMPARE(page->pendingOrders().size(), 1);
        save(window, theme + "_pending");

        page->setTabIndex(0);
        page->openNewOrderDrawer();
        QTest::keyClicks(page->newOrderSheet()->findChild<QLineEdit*>("symbolField"), "EURUSD");
        QTRY_VERIFY(page->newOrderSheet()->findChild<QWidget*>("quoteBox")->isVisible());
        save(window, theme + "_new_order");
        page->closeNewOrderDrawer();
        f.finish();
    }
};

QTEST_MAIN(TestTradesGallery)
#include "tst_trades_gallery.moc"
