/*
 * Drives a MainScreen by resizing and clicking it, and checks which layout shows: the desktop
 * shell from a width of 1200 px, the phone tab bar below that. It also follows a tapped symbol
 * from its row to the chart tab, into Preferences under "chart_last_symbol", and back out when
 * another screen is built. Preferences are reset before each test, while one ProviderScope lives
 * as long as the suite object. The helpers count only visible children, because a layout may exist
 * without being shown.
 */
#include "app/main_screen.h"
#include "app/phone_tab_bar.h"
#include "platform/preferences.h"
#include "screens/chart/chart_screen.h"
#include "screens/desktop/shell/desktop_shell.h"
#include "state/provider_scope.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QStackedWidget>
#include <QtTest>

namespace main_screen_suite {

using platform::Preferences;

namespace {

// isVisible() also needs every ancestor to be shown, so this answers false until the screen itself
// has been shown.
bool showsDesktopShell(const MainScreen& screen) {
    for (auto* shell : screen.findChildren<DesktopShell*>()) {
        if (shell->isVisible())
            return true;
    }
    return false;
}

// Gives nullptr when no bar shows, as in the desktop layout or on a sideways chart tab. A test
// that uses the result directly must first have the screen in a state that shows the bar.
PhoneTabBar* visibleTabBar(const MainScreen& screen) {
    for (auto* bar : screen.findChildren<PhoneTabBar*>()) {
        if (bar->isVisible())
            return bar;
    }
    return nullptr;
}

// A top-level window's new size arrives through the window system, on the next turn.
void resize(MainScreen& screen, int width, int height) {
    screen.resize(width, height);
    QCoreApplication::processEvents();
}

// Null if the screen has no ChartScreen. The tests use the result unchecked, and do so only on
// screens 390 px wide.
ChartScreen* chartTab(const MainScreen& screen) {
    return screen.findChild<ChartScreen*>();
}

} // namespace

class TestMainScreen : public QObject {
    Q_OBJECT

    // The application's scope: the workspace's chart windows read the shared state.
    state::ProviderScope scope_;

private slots:
    void initTestCase() { testing::prepareWidgetSuite(); }

    void init() { testing::resetPreferences(); }

    // 1199 and 1200 pin the exact edge, with 1200 itself already desktop; 390 and 1440 stand well
    // clear of it.
    void layoutFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("1200 px: desktop workspace") << 1200 << true;
        QTest::newRow("1199 px: phone layout") << 1199 << false;
        QTest::newRow("1440 px: desktop workspace") << 1440 << true;
        QTest::newRow("390 px: phone layout") << 390 << false;
    }

    void layoutFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(bool, desktop);
        MainScreen screen;
        // The size is set before show(), so the first layout is already chosen for this width and
        // no extra event turn is needed.
        screen.resize(width, 900);
        screen.show();
        QCOMPARE(showsDesktopShell(screen), desktop);
        PhoneTabBar* bar = visibleTabBar(screen);
        // Exactly one of the two layouts shows: the bar is missing whenever the shell is there.
        QCOMPARE(bar != nullptr, !desktop);
        if (bar) {
            // The order fixes the indexes used by the other tests: 0 is Markets, 1 Chart, 3
            // History, 4 Profile.
            const QStringList labels{"Markets", "Chart", "Trades", "History", "Profile"};
            QCOMPARE(bar->count(), labels.size());
            for (int i = 0; i < labels.size(); ++i)
                QCOMPARE(bar->label(i), labels[i]);
            QCOMPARE(bar->currentIndex(), 0);
        }
    }

    // Crossing 1200 px switches at once, and the tab state outlives the switch.
    void resizingAcrossTheBreakpointSwitchesAtOnce() {
        MainScreen screen;
        screen.resize(1100, 900);
        screen.show();
        QTest::mouseClick(visibleTabBar(screen), Qt::LeftButton, {},
                          visibleTabBar(screen)->itemRect(3).center());
        QCOMPARE(screen.currentTab(), 3);
        resize(screen, 1250, 900);
        QVERIFY(showsDesktopShell(screen));
        QVERIFY(!visibleTabBar(screen));
        resize(screen, 1199, 900);
        QVERIFY(!showsDesktopShell(screen));
        QVERIFY(visibleTabBar(screen));
        // The bar is looked up again rather than kept from before, so the check holds even if the
        // switch built a new one.
        QCOMPARE(visibleTabBar(screen)->currentIndex(), 3);
    }

    void tappingASymbolOpensItOnTheChartTab() {
        MainScreen screen;
        screen.resize(390, 844);
        screen.show();
        // Rows are found by object name, "symbolRow:" followed by the symbol. Hidden rows would be
        // found too, hence the visibility check before the click.
        auto* row = screen.findChild<QWidget*>("symbolRow:GBPUSD");
        QVERIFY(row && row->isVisible());
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(screen.currentTab(), 1);
        QCOMPARE(screen.findChild<QStackedWidget*>()->currentWidget(), chartTab(screen));
        QCOMPARE(chartTab(screen)->symbol(), QStringLiteral("GBPUSD"));
        QCOMPARE(visibleTabBar(screen)->currentIndex(), 1);
        // Stored without being waited for, so that the next home page starts with it.
        QTRY_COMPARE(Preferences::instance().getString("chart_last_symbol").value_or(""),
                     QStringLiteral("GBPUSD"));
        // A second screen built from the same store takes over the symbol but not the tab, which
        // starts at 0 again.
        MainScreen next;
        next.resize(390, 844);
        next.show();
        testing::drainEvents();
        QCOMPARE(chartTab(next)->symbol(), QStringLiteral("GBPUSD"));
        QCOMPARE(next.currentTab(), 0);
    }

    void storedSymbol_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("absent") << QVariant() << "EURUSD";
        // An empty stored text counts like an absent one and gives the default EURUSD.
        QTest::newRow("empty") << QVariant("") << "EURUSD";
        QTest::newRow("a symbol") << QVariant("XAUUSD") << "XAUUSD";
    }

    void storedSymbol() {
        QFETCH(QVariant, stored);
        QFETCH(QString, symbol);
        if (stored.isValid())
            Preferences::instance().setString("chart_last_symbol", stored.toString());
        MainScreen screen;
        screen.resize(390, 844);
        screen.show();
        // The stored symbol is read after the screen is up, so pending events must run before the
        // comparison.
        testing::drainEvents();
        QCOMPARE(screen.lastSymbol(), symbol);
        QCOMPARE(chartTab(screen)->symbol(), symbol);
    }

    void tappingTheSelectedTabDoesNothing() {
        MainScreen screen;
        screen.resize(390, 844);
        screen.show();
        PhoneTabBar* bar = visibleTabBar(screen);
        QSignalSpy taps(bar, &PhoneTabBar::tabTapped);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(0).center());
        QCOMPARE(taps.count(), 0);
        // The second tap shows that the spy does receive taps, so the zero above means that none
        // was sent.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(4).center());
        QCOMPARE(taps.count(), 1);
        QCOMPARE(screen.currentTab(), 4);
    }

    // Sideways, the chart tab takes the whole height; upright the bar comes back.
    void sidewaysChartHidesTheTabBar() {
        MainScreen screen;
        // 844 px is under 1200, so this is still the phone layout, only wider than it is high. The
        // bar stays on the first tab and goes once the chart tab opens.
        screen.resize(844, 390);
        screen.show();
        QVERIFY(visibleTabBar(screen));
        QTest::mouseClick(screen.findChild<QWidget*>("symbolRow:EURUSD"), Qt::LeftButton);
        QCOMPARE(screen.currentTab(), 1);
        QVERIFY(!visibleTabBar(screen));
        resize(screen, 390, 844);
        QVERIFY(visibleTabBar(screen));
    }
};

BRENVOX_TEST_MAIN(TestMainScreen)

} // namespace main_screen_suite

#include "tst_main_screen.moc"
