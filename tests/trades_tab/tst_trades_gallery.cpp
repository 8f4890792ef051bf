// The trades tab rendered live against the stand-in at phone size, in the dark and the light
// theme: the demo user with two positions and a pending order, the dashboard collapsed and
// expanded, the pending tab and the new-order sheet. Written to $BRENVOX_GALLERY_DIR.

#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/trades/card_values.h"
#include "screens/trades/trades_screen.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "widgets/bottom_sheet.h"

#include "shared_state/shared_state_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QVariantAnimation>

namespace trades_gallery_suite {

using namespace shared_state_testing;

// Walks one trades page through its states and takes a picture of each, once per theme. The first
// row to run fills the demo account, and the second finds the same trades there. save() waits for
// the page to settle, grabs the window and checks a pixel of the dashboard; saveImage() writes the
// file. The states follow one another on the same page, so each step has to undo what the next
// picture must not show.
class TestTradesGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    // The demo user's Standard account (its wallet is 5001).
    static constexpr qint64 demoStandard = 5002;
    // Set by the first row. Filling the account again for the second theme would open two more
    // positions, and the check for exactly two would fail.
    bool filled = false;

    // Without the environment variable nothing is written, but the pages are still built and
    // checked. The name takes in theme and state, as in trades_tab_dark_cards.png.
    void saveImage(const QImage& image, const QString& name) {
        const QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("trades_tab_%1.png").arg(name))));
        }
    }

    void save(QWidget& window, const QString& name) {
        testing::drainEvents();
        // The tab highlight has slid to its place.
        for (auto* slide : window.findChildren<QVariantAnimation*>())
            QTRY_COMPARE(slide->state(), QAbstractAnimation::Stopped);
        const QImage image = window.grab().toImage();
        saveImage(image, name);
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

    // The row name doubles as the label in the test output; the value picks the theme.
    void pages_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void pages() {
        QFETCH(bool, dark);
        const QString theme = dark ? "dark" : "light";
        // The theme is applied before the widgets are made, so they are built with its colours
        // from the start.
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        // There are no init() and cleanup() slots here, so the test begins its run itself and ends
        // it on its last line.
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
            // Prices are set before the trades are opened, so the entries are near known figures.
            f.sim->setPrice("EURUSD", 1.085);
            f.sim->setPrice("XAUUSD", 2350);
            auto& api = ApiService::instance();
            QVERIFY(testing::await(api.openTrade(account, "EURUSD", "BUY", 0.5, 1.08, 1.095)));
            QVERIFY(testing::await(
                api.openTrade(account, "XAUUSD", "SELL", 0.1, std::nullopt, std::nullopt)));
            // A buy limit at 1.07 is below the price of 1.085 and below the later 1.0875, so it
            // stays pending for the pending tab's pictures.
            QVERIFY(testing::await(api.openTrade(account, "EURUSD", "BUY", 0.2, std::nullopt,
                                                 std::nullopt, 1.07, "LIMIT")));
            // Both positions now show a gain, leaving spread aside: EURUSD (1.0875 - 1.085) * 0.5
            // * 100000 = 125, and the gold sell (2350 - 2345) * 0.1 * 100 = 50.
            f.sim->setPrice("EURUSD", 1.0875);
            f.sim->setPrice("XAUUSD", 2345);
        }
        f.scope->notifier(selectedAccountProvider).select(account);
        // Both traded symbols are watched before the page is built; the new-order sheet further
        // down also needs the EURUSD quote.
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD", "XAUUSD"});

        QWidget window;
        window.resize(390, 844);
        auto* page = new TradesScreen(&window);
        page->resize(390, 844);
        window.show();
        // One poll period on the test clock brings the account's next poll without real waiting.
        f.clock->advance(account_overview::pollPeriod);
        QTRY_COMPARE(page->openPositions().size(), 2);
        // The feed reads as empty until quotes arrive, and a picture taken earlier would lack
        // prices.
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
        // Typed key by key, as a user would, so the field's change handling runs and the quote box
        // appears.
        QTest::keyClicks(page->newOrderSheet()->findChild<QLineEdit*>("symbolField"), "EURUSD");
        QTRY_VERIFY(page->newOrderSheet()->findChild<QWidget*>("quoteBox")->isVisible());
        save(window, theme + "_new_order");
        // The sheet and the expanded dashboard are put away, because the next pictures are of the
        // cards.
        page->closeNewOrderDrawer();
        page->setDashboardExpanded(false);

        // The cards: one expanded, one swiped open on each side, and the copy menu.
        const QString first = trades_tab::idText(page->openPositions()[0]);
        const QString second = trades_tab::idText(page->openPositions()[1]);
        // Expansion and swipes are set through the page directly, since the picture needs the
        // state and not the gesture.
        page->setExpandedId(first);
        page->setSwiped(second, "left");
        save(window, theme + "_cards");
        page->setTabIndex(1);
        const QString order = trades_tab::idText(page->pendingOrders()[0]);
        page->setSwiped(order, "right");
        save(window, theme + "_pending_swiped");
        // The order is still swiped open from the last picture and has to be closed before it is
        // shown expanded.
        page->resetSwipe();
        page->setExpandedId(order);
        save(window, theme + "_pending_expanded");
        page->setTabIndex(0);

        // The menu takes a position on the screen, so the point in the window is converted first.
        page->showCopyMenu(page->openPositions()[0], window.mapToGlobal(QPoint(60, 300)));
        auto* menu = page->findChild<QMenu*>("copyMenu");
        QTRY_VERIFY(menu && menu->isVisible());
        // The menu is a window of its own and not part of the main window's picture. It is grabbed
        // separately and skips save(), whose pixel check is for the dashboard.
        saveImage(menu->grab().toImage(), theme + "_copy_menu");
        menu->close();

        QTest::mouseClick(page->findChild<QWidget*>("sortAction"), Qt::LeftButton);
        QWidget* sheet = nullptr;
        // The sheet is looked up anew at each try, because it may not exist yet just after the
        // click.
        QTRY_VERIFY((sheet = window.findChild<QWidget*>("sortSheet")) && sheet->isVisible());
        save(window, theme + "_sort_sheet");
        ui_kit::BottomSheet::of(sheet)->close();
        // Waits until the sheet has left the widget tree, so it can't cover the label clicked next
        // or appear in the next picture.
        QTRY_VERIFY(!window.findChild<QWidget*>("sortSheet"));

        QTest::mouseClick(page->findChild<QWidget*>("accountLabel"), Qt::LeftButton);
        QTRY_VERIFY((sheet = window.findChild<QWidget*>("accountSwitch")) && sheet->isVisible());
        // The sheet can be visible before its accounts have been read; without this wait the
        // picture might show no rows.
        QTRY_VERIFY(!sheet->findChildren<QWidget*>("accountRow").isEmpty());
        save(window, theme + "_account_sheet");
        ui_kit::BottomSheet::of(sheet)->close();
        f.finish();
    }
};

BRENVOX_TEST_MAIN(TestTradesGallery)

} // namespace trades_gallery_suite

#include "tst_trades_gallery.moc"
