// The workspace's state without widgets: the start-up loads of the chart tabs and the pane
// sizes, opening, activating and closing tabs, the grid window, the split, what is stored when,
// the layout reset, and the drag arithmetic of the pane handles.

#include "platform/preferences.h"
#include "screens/desktop/shell/desktop_layout_prefs.h"
#include "screens/desktop/shell/desktop_shell_state.h"
#include "support/suite_registry.h"

#include <QStandardPaths>
#include <QtTest>

namespace shell_state_suite {

using platform::Preferences;

namespace {

// The store, once the writes handed to it have run.
Preferences& prefs() {
    // Writes may still be queued when a state method returns, so a read straight after it could
    // see the old value. The checks call prefs() again for each read instead of keeping the
    // reference, which runs the queue every time.
    QCoreApplication::processEvents();
    return Preferences::instance();
}

// A state as a new workspace makes it: both loads applied.
struct Loaded {
    DesktopShellState state;
    int changes = 0;
    Loaded() {
        // The callback holds a pointer to this very object, so a Loaded must stay where it was
        // built: a copy would go on counting into the original.
        state.onChanged = [this] { ++changes; };
        state.loadPrefs();
        state.loadLastSymbol();
        // Changes reported by the loads are dropped, so a test counts only the steps it takes
        // itself.
        changes = 0;
    }
};

// Tabs A.. in order, the given one active, at a split.
void openTabs(DesktopShellState& s, const QStringList& symbols, int active, int split = 1) {
    // The symbols are added to the tabs already loaded. On an empty store EURUSD is tab 0, so
    // passing B and C gives three tabs, with C at index 2.
    for (const QString& symbol : symbols)
        s.onSymbolSelected(symbol);
    // The split cycles 1, 2, 4 and back to 1. Any other value asked for here would never be
    // reached and the loop would not end.
    while (s.split() != split)
        s.cycleSplit();
    // Comes last because opening a symbol makes its tab the active one.
    s.activateChart(active);
}

// Both ends are included: range(1, 4) gives 1, 2, 3, 4. A start beyond the end gives an empty
// list.
QList<int> range(int from, int to) {
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

} // namespace

// Every test starts on a cleared store. The events run in cleanup() let writes still queued by one
// test land before the next one clears the store.
class TestShellState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Test mode points QStandardPaths away from the user's own folders, and is set before the
        // store is reset so that nothing done afterwards starts from the normal locations.
        QStandardPaths::setTestModeEnabled(true);
        Preferences::resetInstance();
    }
    void init() { prefs().clear(); }
    void cleanup() { QCoreApplication::processEvents(); }

    // ---- start-up load of the tabs ----------------------------------------------------------

    void startupLoad_data() {
        QTest::addColumn<QVariant>("list");   // invalid: absent
        QTest::addColumn<QVariant>("active"); // invalid: absent
        QTest::addColumn<QVariant>("split");
        QTest::addColumn<QVariant>("last");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<int>("activeIndex");
        QTest::addColumn<int>("expectedSplit");
        // A default-made QVariant is invalid, and startupLoad() then leaves the key unwritten.
        // QVariant(QStringList{}) is valid, so an empty list really is stored; the two cases stay
        // distinct.
        const QVariant none;
        QTest::newRow("nothing stored")
            << none << none << none << none << QStringList{"EURUSD"} << 0 << 1;
        QTest::newRow("empty list falls back to the last symbol")
            << QVariant(QStringList{}) << none << none << QVariant("XAUUSD")
            << QStringList{"XAUUSD"} << 0 << 1;
        QTest::newRow("absent list, empty last symbol")
            << none << none << none << QVariant("") << QStringList{"EURUSD"} << 0 << 1;
        // Index 7 becomes 2, the last of three tabs. The stored last symbol, XAUUSD, has no say
        // because the list is not empty.
        QTest::newRow("stored index 7 of three is clamped")
            << QVariant(QStringList{"EURUSD", "GBPUSD", "BTCUSD"}) << QVariant(7) << none
            << QVariant("XAUUSD") << QStringList{"EURUSD", "GBPUSD", "BTCUSD"} << 2 << 1;
        QTest::newRow("negative index")
            << QVariant(QStringList{"EURUSD", "GBPUSD"}) << QVariant(-3) << none << none
            << QStringList{"EURUSD", "GBPUSD"} << 0 << 1;
        QTest::newRow("split 3 reads as one chart")
            << QVariant(QStringList{"EURUSD"}) << none << QVariant(3) << none
            << QStringList{"EURUSD"} << 0 << 1;
        QTest::newRow("split 2") << QVariant(QStringList{"EURUSD"}) << none << QVariant(2) << none
                                 << QStringList{"EURUSD"} << 0 << 2;
        QTest::newRow("split 4") << QVariant(QStringList{"EURUSD"}) << none << QVariant(4) << none
                                 << QStringList{"EURUSD"} << 0 << 4;
        // The text "4" is not taken for the number 4: a value of the wrong type counts as absent,
        // and the split falls back to 1.
        QTest::newRow("split of the wrong type")
            << QVariant(QStringList{"EURUSD"}) << none << QVariant("4") << none
            << QStringList{"EURUSD"} << 0 << 1;
        // A damaged list: one tab per symbol, empty entries dropped, the active symbol kept.
        QTest::newRow("repeated and empty entries")
            << QVariant(QStringList{"EURUSD", "", "GBPUSD", "EURUSD", "BTCUSD"}) << QVariant(4)
            << none << none << QStringList{"EURUSD", "GBPUSD", "BTCUSD"} << 2 << 1;
    }
    // Only loadLastSymbol() is called, without loadPrefs(), so tabs, active index and split must
    // all come from that one load. In the row with the damaged list, stored index 4 means BTCUSD;
    // once the empty entry and the second EURUSD are dropped, that symbol stands at index 2, and
    // the active index has to follow it.
    void startupLoad() {
        QFETCH(QVariant, list);
        QFETCH(QVariant, active);
        QFETCH(QVariant, split);
        QFETCH(QVariant, last);
        QFETCH(QStringList, tabs);
        QFETCH(int, activeIndex);
        QFETCH(int, expectedSplit);
        if (list.isValid())
            prefs().setStringList(DesktopShellState::openChartsKey, list.toStringList());
        if (active.isValid())
            prefs().setInt(DesktopShellState::activeChartKey, active.toInt());
        if (split.isValid()) {
            // The type of the variant picks the setter, so a text row puts real text under a key
            // that normally holds a number.
            if (split.typeId() == QMetaType::QString)
                prefs().setString(DesktopShellState::chartSplitKey, split.toString());
            else
                prefs().setInt(DesktopShellState::chartSplitKey, split.toInt());
        }
        if (last.isValid())
            prefs().setString(DesktopShellState::lastSymbolKey, last.toString());

        DesktopShellState s;
        int changes = 0;
        s.onChanged = [&] { ++changes; };
        s.loadLastSymbol();
        QCOMPARE(s.openCharts(), tabs);
        QCOMPARE(s.activeIndex(), activeIndex);
        QCOMPARE(s.selectedSymbol(), tabs[activeIndex]);
        QCOMPARE(s.split(), expectedSplit);
        // Tabs, active index and split arrive in a single notification, so a listener never sees a
        // new list with an old index.
        QCOMPARE(changes, 1); // one step
    }

    // With five tabs and a split of 2, a window left at its start would show 0 and 1 and hide the
    // active tab 4. The load has to slide it to 3 and 4.
    void startupLoadMovesTheGridOntoTheActiveChart() {
        prefs().setStringList(DesktopShellState::openChartsKey, {"A", "B", "C", "D", "E"});
        prefs().setInt(DesktopShellState::activeChartKey, 4);
        prefs().setInt(DesktopShellState::chartSplitKey, 2);
        Loaded l;
        QCOMPARE(l.state.gridIndices(), QList<int>({3, 4}));
    }

    // ---- opening ----------------------------------------------------------------------------

    void openingSymbols() {
        Loaded l;
        DesktopShellState& s = l.state;
        // Starting from the history tab makes the return to the charts visible; from the chart tab
        // the check on tab() would prove nothing.
        s.setTab(DesktopTab::history);
        s.onSymbolSelected("GBPUSD");
        QCOMPARE(s.openCharts(), QStringList({"EURUSD", "GBPUSD"}));
        QCOMPARE(s.activeIndex(), 1);
        QCOMPARE(s.tab(), DesktopTab::chart); // opening switches back to the charts
        // Stored with each open.
        QCOMPARE(prefs().getStringList("desktop_open_charts"), QStringList({"EURUSD", "GBPUSD"}));
        QCOMPARE(prefs().getInt("desktop_active_chart"), 1);
        QCOMPARE(prefs().getString("chart_last_symbol"), QString("GBPUSD"));
        // Opening stores the list, the active index and the last symbol, but leaves the split's
        // key alone.
        QVERIFY(!prefs().contains("desktop_chart_split"));

        // Already open: activated, not added. Lower case is another symbol.
        s.onSymbolSelected("EURUSD");
        QCOMPARE(s.openCharts().size(), 2);
        QCOMPARE(s.activeIndex(), 0);
        QCOMPARE(prefs().getString("chart_last_symbol"), QString("EURUSD"));
        s.onSymbolSelected("eurusd");
        QCOMPARE(s.openCharts(), QStringList({"EURUSD", "GBPUSD", "eurusd"}));
        QCOMPARE(s.activeIndex(), 2);
    }

    // The tabs are EURUSD, GBPUSD, BTCUSD, so index 1 is GBPUSD. Activating stores both the index
    // and the symbol, and like opening it leads back from the history to the charts.
    void activationIsStored() {
        Loaded l;
        openTabs(l.state, {"GBPUSD", "BTCUSD"}, 1);
        QCOMPARE(prefs().getInt("desktop_active_chart"), 1);
        QCOMPARE(prefs().getString("chart_last_symbol"), QString("GBPUSD"));
        l.state.setTab(DesktopTab::history);
        l.state.activateChart(2);
        QCOMPARE(l.state.tab(), DesktopTab::chart);
        QCOMPARE(prefs().getInt("desktop_active_chart"), 2);
    }

    // ---- closing ----------------------------------------------------------------------------

    void closing_data() {
        // Every row starts from A, B, C, D. A tab closed before the active one shifts the active
        // index down by one, a tab closed after it changes nothing, and closing the active one
        // keeps the index unless that was the last, when it steps back by one.
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("close");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("activeSymbol");
        QTest::addColumn<int>("activeIndex");
        QTest::newRow("close the active C: D takes its place")
            << 2 << 2 << QStringList{"A", "B", "D"} << "D" << 2;
        QTest::newRow("close the last and active D: C")
            << 3 << 3 << QStringList{"A", "B", "C"} << "C" << 2;
        QTest::newRow("close A before the active C")
            << 2 << 0 << QStringList{"B", "C", "D"} << "C" << 1;
        QTest::newRow("close D after the active B")
            << 1 << 3 << QStringList{"A", "B", "C"} << "B" << 1;
        QTest::newRow("index out of range")
            << 1 << 9 << QStringList{"A", "B", "C", "D"} << "B" << 1;
    }
    void closing() {
        QFETCH(int, active);
        QFETCH(int, close);
        QFETCH(QStringList, tabs);
        QFETCH(QString, activeSymbol);
        QFETCH(int, activeIndex);
        // The list is stored before the load, so the tabs are exactly these four, without the
        // EURUSD an empty store would bring.
        prefs().setStringList(DesktopShellState::openChartsKey, {"A", "B", "C", "D"});
        Loaded l;
        l.state.activateChart(active);
        l.state.closeChart(close);
        QCOMPARE(l.state.openCharts(), tabs);
        QCOMPARE(l.state.selectedSymbol(), activeSymbol);
        QCOMPARE(l.state.activeIndex(), activeIndex);
        // The store must match the state after each close. In the out-of-range row nothing is
        // closed, and the stored index is still the 1 that activating tab 1 wrote.
        QCOMPARE(prefs().getStringList("desktop_open_charts"), tabs);
        QCOMPARE(prefs().getInt("desktop_active_chart"), activeIndex);
        QCOMPARE(prefs().getString("chart_last_symbol"), activeSymbol);
    }

    // At least one tab always stays open. The refused close reports no change and writes nothing,
    // so the list's key is still absent.
    void closingTheOnlyTabDoesNothing() {
        Loaded l;
        l.state.closeChart(0);
        QCOMPARE(l.state.openCharts(), QStringList({"EURUSD"}));
        QCOMPARE(l.changes, 0);
        QVERIFY(!prefs().contains("desktop_open_charts"));
    }

    // keyFor() makes a key on first use and then returns the same one while the tab is open.
    // Closing the tab forgets it, so a symbol opened again gets a different key, while the tabs
    // that stayed open keep theirs.
    void closedSymbolGetsANewKey() {
        Loaded l;
        DesktopShellState& s = l.state;
        s.onSymbolSelected("GBPUSD");
        const QString eur = s.keyFor("EURUSD"), gbp = s.keyFor("GBPUSD");
        QVERIFY(eur != gbp);
        QCOMPARE(s.keyFor("GBPUSD"), gbp); // remembered
        s.closeChart(1);
        // Asked through existingKey(), which only looks: keyFor() would make a new key here and
        // hide whether the old one was dropped.
        QVERIFY(s.existingKey("GBPUSD").isEmpty());
        s.onSymbolSelected("GBPUSD");
        QVERIFY(s.keyFor("GBPUSD") != gbp);
        QCOMPARE(s.keyFor("EURUSD"), eur);
    }

    // ---- grid window ------------------------------------------------------------------------

    void gridWindow() {
        // The window moves only as far as it must to hold the active tab. With EURUSD, B, C, D on
        // show at split 4, opening E at index 4 shifts the start from 0 to 1, not further.
        Loaded l;
        DesktopShellState& s = l.state;
        // Split 4 with tabs 0..3, a fifth opened: it is active and the grid shows 1..4.
        openTabs(s, {"B", "C", "D"}, 0, 4);
        QCOMPARE(s.gridIndices(), range(0, 3));
        s.onSymbolSelected("E");
        QCOMPARE(s.activeIndex(), 4);
        QCOMPARE(s.gridIndices(), range(1, 4));

        // Split 2 with five tabs from the start: activate 4 shows 3 and 4, then 0 shows 0 and 1.
        Loaded m;
        openTabs(m.state, {"B", "C", "D", "E"}, 0, 2);
        QCOMPARE(m.state.gridIndices(), range(0, 1));
        m.state.activateChart(4);
        QCOMPARE(m.state.gridIndices(), range(3, 4));
        m.state.activateChart(0);
        QCOMPARE(m.state.gridIndices(), range(0, 1));
        // Inside the window: it stays.
        m.state.activateChart(1);
        QCOMPARE(m.state.gridIndices(), range(0, 1));
        // Closing pulls the window back inside the list.
        m.state.activateChart(4);
        // Five tabs become four, so a window on 3 and 4 would reach past the end. It moves back to
        // 2 and 3, where the new active tab 3 still shows.
        m.state.closeChart(4);
        QCOMPARE(m.state.activeIndex(), 3);
        QCOMPARE(m.state.gridIndices(), range(2, 3));
    }

    // Each step stores the new split and places the window around the active tab. With three tabs
    // and tab 2 active, split 2 shows 1 and 2. Split 4 starts again at 0 and gives 0 to 3,
    // although there is no tab 3: code that uses these indices has to check them against the
    // number of tabs.
    void cyclingTheSplit() {
        Loaded l;
        DesktopShellState& s = l.state;
        openTabs(s, {"B", "C"}, 2);
        QCOMPARE(s.split(), 1);
        s.cycleSplit();
        QCOMPARE(s.split(), 2);
        QCOMPARE(s.gridIndices(), range(1, 2));
        QCOMPARE(prefs().getInt("desktop_chart_split"), 2);
        s.cycleSplit();
        QCOMPARE(s.split(), 4);
        // Three charts and one empty cell.
        QCOMPARE(s.gridIndices(), range(0, 3));
        QCOMPARE(prefs().getInt("desktop_chart_split"), 4);
        s.cycleSplit();
        QCOMPARE(s.split(), 1);
        QCOMPARE(prefs().getInt("desktop_chart_split"), 1);
    }

    // The split is stored on its own: on a store that was empty, cycling it must not write the
    // default tab or its index.
    void cyclingStoresOnlyTheSplit() {
        Loaded l;
        l.state.cycleSplit();
        QCOMPARE(prefs().getInt("desktop_chart_split"), 2);
        QVERIFY(!prefs().contains("desktop_open_charts"));
        QVERIFY(!prefs().contains("desktop_active_chart"));
        // Set directly: only 2 and 4 stand, the grid moves onto the active chart.
        openTabs(l.state, {"B", "C", "D", "E"}, 4, 2);
        // 3 is not a split the grid has, so it becomes 1, and that 1 is what gets stored, not the
        // 3 passed in.
        l.state.setSplit(3);
        QCOMPARE(l.state.split(), 1);
        QCOMPARE(prefs().getInt("desktop_chart_split"), 1);
        l.state.setSplit(4);
        // Tab 4 is active among five, so four cells have to start at 1 to include it.
        QCOMPARE(l.state.gridIndices(), range(1, 4));
        QCOMPARE(prefs().getInt("desktop_chart_split"), 4);
    }

    // ---- pane sizes -------------------------------------------------------------------------

    void paneLoad_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("expected");
        const QVariant absent;
        // Per pane: a stored value under the range, one over it, the two limits, and the width or
        // height used when nothing usable is stored. The initialisers below follow this order.
        const struct {
            const char* key;
            double below, above, min, max, fallback;
        } rows[] = {
            {"desktop_nav_width", 20, 1000, 60, 280, 160},
            {"desktop_watchlist_width", 100, 1000, 220, 380, 280},
            {"desktop_right_width", 100, 1000, 280, 500, 320},
            {"desktop_bottom_height", 20, 1000, 120, 400, 200},
        };
        // Each pane gets five cases: too small and too large go to the nearer limit, absent and
        // text give the fallback, and a value inside the range is kept. The last uses the minimum
        // plus 1.5, such as 61.5 for the rail, so a load that rounded to whole pixels would fail.
        for (const auto& r : rows) {
            const QString k = QString::fromLatin1(r.key);
            QTest::newRow(qPrintable(k + " below")) << k << QVariant(r.below) << r.min;
            QTest::newRow(qPrintable(k + " above")) << k << QVariant(r.above) << r.max;
            QTest::newRow(qPrintable(k + " absent")) << k << absent << r.fallback;
            QTest::newRow(qPrintable(k + " text")) << k << QVariant("wide") << r.fallback;
            QTest::newRow(qPrintable(k + " inside")) << k << QVariant(r.min + 1.5) << r.min + 1.5;
        }
    }
    void paneLoad() {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(double, expected);
        // Text is written as text and a number as a double; an invalid variant writes nothing,
        // which is the absent case.
        if (stored.typeId() == QMetaType::QString)
            prefs().setString(key, stored.toString());
        else if (stored.isValid())
            prefs().setDouble(key, stored.toDouble());
        Loaded l;
        // Picks the getter that belongs to the key; the last branch stands for the bottom height,
        // the only key left.
        const double loaded = key == "desktop_nav_width"         ? l.state.navWidth()
                              : key == "desktop_watchlist_width" ? l.state.watchlistWidth()
                              : key == "desktop_right_width"     ? l.state.rightWidth()
                                                                 : l.state.bottomHeight();
        QCOMPARE(loaded, expected);
        QVERIFY(l.state.prefsLoaded());
    }

    void collapseFlagsLoad() {
        prefs().setBool("desktop_right_collapsed", true);
        prefs().setBool("desktop_watchlist_collapsed", true);
        // Text under a key that should hold a flag is not read as true, so this pane stays
        // unfolded.
        prefs().setString("desktop_bottom_collapsed", "yes");
        Loaded l;
        QVERIFY(l.state.rightCollapsed());
        QVERIFY(l.state.watchlistCollapsed());
        QVERIFY(!l.state.bottomCollapsed());
    }

    // The sign of a drag depends on the side the handle is on: moving right or down is positive,
    // so the rail and the sidebar grow with positive steps, the ticket and the trades pane with
    // negative ones. Each step is clamped at once.
    void dragging() {
        Loaded l;
        DesktopShellState& s = l.state;
        // The sidebar: 200 px right from 280 stops at 380; 10 px back gives 370 at once.
        for (int i = 0; i < 20; ++i)
            s.onWatchlistDrag(10);
        QCOMPARE(s.watchlistWidth(), 380.0);
        s.onWatchlistDrag(-10);
        QCOMPARE(s.watchlistWidth(), 370.0);
        // Nothing is stored during a drag, the value at its end.
        QVERIFY(!prefs().contains("desktop_watchlist_width"));
        // Storing is a separate call for the end of the drag, so the many small moves do not each
        // cause a write.
        s.saveWatchlist();
        QCOMPARE(prefs().getDouble("desktop_watchlist_width"), 370.0);

        // The trades pane: up 50 from 200 is 250.
        s.onBottomDrag(-50);
        QCOMPARE(s.bottomHeight(), 250.0);
        s.saveBottom();
        QCOMPARE(prefs().getDouble("desktop_bottom_height"), 250.0);
        // The ticket: left widens it.
        s.onRightDrag(-30);
        QCOMPARE(s.rightWidth(), 350.0);
        // 350 less 500 would be -150, so the ticket stops at its minimum of 280.
        s.onRightDrag(500);
        QCOMPARE(s.rightWidth(), 280.0);
        // The rail.
        s.onNavDrag(-200);
        // From the default 160, 200 to the left would give -40; the rail stops at 60.
        QCOMPARE(s.navWidth(), 60.0);
        QVERIFY(!s.railExpanded());
        s.onNavDrag(40);
        QCOMPARE(s.navWidth(), 100.0);
        QVERIFY(!s.railExpanded());
        // At exactly 100 the rail is still not expanded; 100.5 is enough. The limit itself belongs
        // to the narrow form.
        s.onNavDrag(0.5);
        QVERIFY(s.railExpanded());
    }

    // The save functions clamp for themselves, with no state involved, so a value outside the
    // range cannot get into the store through them: 1000 is stored as 280 and 1 as 120.
    void savesClamp() {
        DesktopLayoutPrefs::saveNavWidth(1000);
        QCOMPARE(prefs().getDouble("desktop_nav_width"), 280.0);
        DesktopLayoutPrefs::saveBottomHeight(1);
        QCOMPARE(prefs().getDouble("desktop_bottom_height"), 120.0);
    }

    // Unlike a drag, a toggle is stored at once and reports exactly one change. Only the flag
    // flips; the ticket's width stays at 320 while it is folded.
    void toggles() {
        Loaded l;
        DesktopShellState& s = l.state;
        s.toggleRightCollapsed();
        s.toggleBottomCollapsed();
        s.toggleWatchlistCollapsed();
        QCOMPARE(prefs().getBool("desktop_right_collapsed"), true);
        QCOMPARE(prefs().getBool("desktop_bottom_collapsed"), true);
        QCOMPARE(prefs().getBool("desktop_watchlist_collapsed"), true);
        QCOMPARE(l.changes, 3);
        // Folding keeps the extent for the unfold.
        QCOMPARE(s.rightWidth(), 320.0);
        s.toggleRightCollapsed();
        QCOMPARE(prefs().getBool("desktop_right_collapsed"), false);
    }

    // The keys are compared as a list, so their order counts as well. The sidebar's collapsed flag
    // is left out of it on purpose for this check, and a key added to the reset has to be added
    // here too.
    void reset() {
        const QStringList removed{"desktop_nav_width",        "desktop_right_width",
                                  "desktop_bottom_height",    "desktop_right_collapsed",
                                  "desktop_bottom_collapsed", "desktop_watchlist_pinned",
                                  "desktop_watchlist_width"};
        QCOMPARE(DesktopLayoutPrefs::resetKeys(), removed);
        prefs().setDouble("desktop_nav_width", 90);
        prefs().setDouble("desktop_watchlist_width", 300);
        prefs().setDouble("desktop_right_width", 420);
        prefs().setDouble("desktop_bottom_height", 333);
        prefs().setBool("desktop_right_collapsed", true);
        prefs().setBool("desktop_bottom_collapsed", true);
        prefs().setBool("desktop_watchlist_pinned", true);
        prefs().setBool("desktop_watchlist_collapsed", true);
        prefs().setStringList("desktop_open_charts", {"GBPUSD"});
        prefs().setInt("desktop_chart_split", 2);
        // Built before the reset, so it has already taken its values from the store and shows that
        // the reset touches only what is stored.
        Loaded running;
        DesktopLayoutPrefs::reset();
        for (const QString& key : removed)
            QVERIFY2(!prefs().contains(key), qPrintable(key));
        // The open tabs, the split and the sidebar's folding are not part of what a reset clears.
        for (const char* kept :
             {"desktop_watchlist_collapsed", "desktop_open_charts", "desktop_chart_split"})
            QVERIFY2(prefs().contains(kept), kept);
        // The running layout does not move.
        QCOMPARE(running.state.navWidth(), 90.0);
        QCOMPARE(running.state.rightWidth(), 420.0);
        QVERIFY(running.state.rightCollapsed());
        // The next one starts at the defaults, the sidebar still folded.
        Loaded next;
        // A new state finds no stored sizes and falls back to the defaults, the same numbers as in
        // the fallback column of paneLoad_data().
        QCOMPARE(next.state.navWidth(), 160.0);
        QCOMPARE(next.state.watchlistWidth(), 280.0);
        QCOMPARE(next.state.rightWidth(), 320.0);
        QCOMPARE(next.state.bottomHeight(), 200.0);
        QVERIFY(!next.state.rightCollapsed());
        QVERIFY(!next.state.bottomCollapsed());
        QVERIFY(next.state.watchlistCollapsed());
    }

    // The full text, prefix included, is fixed here, so a change to either name shows up as a
    // failure.
    void tabNames() {
        QCOMPARE(desktopTabName(DesktopTab::chart), QString("DesktopTab.chart"));
        QCOMPARE(desktopTabName(DesktopTab::history), QString("DesktopTab.history"));
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestShellState)

} // namespace shell_state_suite

#include "tst_shell_state.moc"
