// The workspace on screen (offscreen, against the stand-in back end): the chart tabs and the
// split grid with their chart windows, the panes with their handles and edge strips, the rail,
// the update hooks and full screen.

#include "support/suite_registry.h"
#include "workspace_fixture.h"

#include "platform/preferences.h"
#include "providers/chart_fullscreen.h"
#include "providers/desktop_update.h"

#include <QChildEvent>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

namespace desktop_shell_suite {

using namespace workspace;
using namespace workspace_testing;
using chart::DesktopChartCanvas;
using platform::Preferences;

namespace {

// The store, once the writes handed to it have run.
Preferences& prefs() {
    // Preference writes run from the event queue, so a read straight after a click could still see
    // the old value. Draining first makes each check below compare against what has really been
    // stored, and lets a check that a key is absent catch a write still waiting.
    testing::drainEvents();
    return Preferences::instance();
}

// One entry per cell, in cell order. qobject_cast gives null for a cell without a window as well
// as for another kind of widget, so both come out as "-": a grid of four with three charts reads
// EURUSD, GBPUSD, XAUUSD, "-".
QStringList cellSymbols(ChartGrid* grid) {
    QStringList out;
    for (ChartCell* cell : grid->cells()) {
        auto* w = qobject_cast<DesktopChartScreen*>(cell->window());
        out << (w ? w->symbol() : QStringLiteral("-"));
    }
    return out;
}

// The chart windows made while it lives, in the order they are made.
class Made : public QObject {
public:
    // A filter on the application object sees the events of the objects in its thread, so no
    // parent has to be known beforehand. It must be in place before the shell is built, or the
    // first window is missed. QObject's destructor takes the filter off again.
    Made() { qApp->installEventFilter(this); }

    // The type is tested here and not in the filter, because a child announced by ChildAdded may
    // still be inside its base class constructor, where the cast to the screen class would fail.
    // Objects destroyed since then have null pointers and drop out of the list.
    QStringList symbols() const {
        QStringList out;
        for (const QPointer<QObject>& o : made_) {
            if (auto* w = qobject_cast<DesktopChartScreen*>(o.data()))
                out << w->symbol();
        }
        return out;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            // A widget given a new parent is announced again, for instance when a window moves
            // between the layout's containers. Keeping the first sighting alone means the order is
            // that of creation, not of the last move.
            if (!made_.contains(child))
                made_ << child;
        }
        // Returning false lets the event go on to its receiver; the filter watches without
        // changing what the shell does.
        return false;
    }

private:
    // QPointer turns null when its object dies, so short-lived children seen by the filter leave
    // no dangling pointers behind.
    QList<QPointer<QObject>> made_;
};

// A set of size one proves the image is a single flat colour: one glyph or one smoothed edge pixel
// adds a second entry.
QSet<QRgb> distinctColours(const QImage& image) {
    QSet<QRgb> out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            out.insert(image.pixel(x, y));
    }
    return out;
}

// Candles arrive through the event loop, which qWaitFor keeps running for up to ten seconds; it
// returns false on a timeout. The window must outlive the wait, as the lambda holds a plain
// pointer to it.
bool candlesIn(DesktopChartScreen* w) {
    return QTest::qWaitFor([w] { return !w->canvas()->state().candles.isEmpty(); }, 10000);
}

} // namespace

// QtTest runs initTestCase once, and init and cleanup around every case and every data row. A case
// that needs a stored layout or width writes it between init and the building of the shell, since
// the checks expect the shell to come up with those values.
class TestDesktopShell : public QObject {
    Q_OBJECT

    WorkspaceFixture f;

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(11)); }
    void cleanupTestCase() { f.stop(); }
    void init() { QVERIFY(f.freshSignedIn()); }
    void cleanup() {
        // Writes still on their way land in this case's store, not the next one's.
        testing::drainEvents();
        // The order matters: the queue is emptied while this case's store is still in use, and
        // only then is the case closed.
        f.finish();
    }

    // ---- tabs --------------------------------------------------------------------------------

    void oneTabHasNoCloseMark() {
        auto shown = f.showShell();
        ChartTabsBar* bar = shown.shell->centerArea()->tabsBar();
        QCOMPARE(bar->tabs().size(), 1);
        ChartTab* tab = bar->tabs().first();
        QCOMPARE(tab->symbol(), QString("EURUSD"));
        QVERIFY(!tab->isClosable());
        QVERIFY(tab->closeRect().isEmpty());
        // Eight pixels in from the right edge at mid height. With a single chart such a click must
        // not close it, so the list of open charts stays as it was.
        click(tab, QPoint(tab->width() - 8, tab->height() / 2));
        QCOMPARE(shown.shell->state().openCharts(), QStringList({"EURUSD"}));

        // Selecting a symbol that is not open yet adds it at the end and makes it active, hence
        // index 1 in the stored value below. The first tab becomes closable at the same moment, as
        // it is no longer the only one.
        shown.shell->onSymbolSelected("GBPUSD");
        QCOMPARE(bar->tabs().size(), 2);
        QVERIFY(bar->tabs()[0]->isClosable());
        QVERIFY(bar->tabs()[1]->isActive());
        QCOMPARE(shown.shell->selectedSymbol(), QString("GBPUSD"));
        // Split 1: every open symbol has its window in the stack, the active one shows.
        QCOMPARE(shown.shell->chartWindowCount(), 2);
        QCOMPARE(shown.shell->centerArea()->stack()->currentWidget(),
                 shown.shell->chartWindow("GBPUSD"));
        // Stored on opening.
        QCOMPARE(prefs().getStringList("desktop_open_charts"), QStringList({"EURUSD", "GBPUSD"}));
        QCOMPARE(prefs().getInt("desktop_active_chart"), 1);
        QCOMPARE(prefs().getString("chart_last_symbol"), QString("GBPUSD"));

        // A tap on a tab activates it, a tap on its close mark closes it.
        click(bar->tabs()[0]);
        QCOMPARE(shown.shell->selectedSymbol(), QString("EURUSD"));
        ChartTab* gbp = bar->tabs()[1];
        // The tab being closed is the inactive one, since the click before made EURUSD active. Its
        // window has to go with it, which brings the count from 2 back to 1.
        click(gbp, gbp->closeRect().center());
        QCOMPARE(shown.shell->state().openCharts(), QStringList({"EURUSD"}));
        QCOMPARE(shown.shell->chartWindowCount(), 1);
    }

    // The button steps through 1, 2, 4 and back to 1. Its tool tip names the layout now on screen,
    // not the one the next click brings, and each step is stored.
    void layoutButton() {
        auto shown = f.showShell();
        LayoutButton* button = shown.shell->centerArea()->tabsBar()->layoutButton();
        QCOMPARE(button->toolTip(), QString("Layout: Single chart (click to change)"));
        click(button);
        QCOMPARE(shown.shell->state().split(), 2);
        QCOMPARE(button->toolTip(), QString("Layout: 2 charts (click to change)"));
        QCOMPARE(prefs().getInt("desktop_chart_split"), 2);
        click(button);
        QCOMPARE(button->toolTip(), QString("Layout: 4 charts (click to change)"));
        click(button);
        QCOMPARE(shown.shell->state().split(), 1);
        QCOMPARE(prefs().getInt("desktop_chart_split"), 1);
    }

    // ---- one window per symbol ---------------------------------------------------------------

    void windowKeepsItsStateAcrossLayouts() {
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        // A QPointer rather than a plain pointer: if a layout change destroyed the window and made
        // another, this would turn null and the comparisons in the loop would fail.
        QPointer<DesktopChartScreen> eur = shell->chartWindow("EURUSD");
        QVERIFY(eur);
        QVERIFY(candlesIn(eur));
        // The zoom lives in the window and its canvas, so a width other than the default serves as
        // a mark that tells this very window from a fresh one.
        eur->controller().zoomIn();
        const double zoomed = eur->canvas()->state().candleWidth;
        QVERIFY(zoomed > chart::ChartViewport::kDefaultCandleWidth);

        LayoutButton* button = shell->centerArea()->tabsBar()->layoutButton();
        // Starting from a single chart, three clicks give 2, 4 and 1. The same object is handed
        // from the stack to a cell and back each time, and must be visible with its zoom unchanged
        // at every stop.
        for (int split : {2, 4, 1}) {
            click(button);
            QCOMPARE(shell->state().split(), split);
            QCOMPARE(shell->chartWindow("EURUSD"), eur.data());
            QVERIFY(eur->isVisible());
            QCOMPARE(eur->canvas()->state().candleWidth, zoomed);
            // In a grid the window is a direct child of its cell; in the single layout its parent
            // is something else, so the check is left out there.
            if (split > 1)
                QVERIFY(qobject_cast<ChartCell*>(eur->parentWidget()));
        }

        // Closed and opened again: a new window, at the default zoom.
        shell->onSymbolSelected("GBPUSD");
        QPointer<DesktopChartScreen> gbp = shell->chartWindow("GBPUSD");
        // EURUSD is at index 0 and GBPUSD at 1. The pointer is tested with no event processing in
        // between, so closing a chart has to destroy its window at once and not through a deferred
        // delete.
        shell->state().closeChart(1);
        QVERIFY(!gbp);
        shell->onSymbolSelected("GBPUSD");
        QVERIFY(shell->chartWindow("GBPUSD"));
        QCOMPARE(shell->chartWindow("GBPUSD")->canvas()->state().candleWidth,
                 chart::ChartViewport::kDefaultCandleWidth);
        // Another spelling is another tab with its own window.
        shell->onSymbolSelected("eurusd");
        QCOMPARE(shell->state().openCharts().size(), 3);
        // Symbols are compared exactly, without folding case. A lookup by the lower-case name must
        // not return the upper-case window, or two tabs would fight over one widget.
        QVERIFY(shell->chartWindow("eurusd") != eur.data());
        QCOMPARE(shell->chartWindow("EURUSD"), eur.data());
    }

    void gridShowsItsWindow() {
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        shell->onSymbolSelected("GBPUSD");
        shell->onSymbolSelected("XAUUSD");
        // Three charts are open now, XAUUSD at index 2 being active. EURUSD is watched because a
        // grid of two has no room for it.
        QPointer<DesktopChartScreen> eur = shell->chartWindow("EURUSD");
        LayoutButton* button = shell->centerArea()->tabsBar()->layoutButton();

        click(button);
        ChartGrid* grid = shell->centerArea()->grid();
        QVERIFY(grid);
        QVERIFY(!shell->centerArea()->stack());
        // The grid shows a run of neighbouring tabs that contains the active one. With three tabs,
        // active index 2 and two cells, that is indexes 1 and 2, so the active chart sits in cell
        // 1.
        QCOMPARE(cellSymbols(grid), QStringList({"GBPUSD", "XAUUSD"}));
        QVERIFY(grid->cells()[1]->isActive());
        QVERIFY(!grid->cells()[0]->isActive());
        // A window outside the grid's window is gone.
        QVERIFY(!eur);
        QCOMPARE(shell->chartWindowCount(), 2);

        click(button);
        // The grid is fetched again after every layout change instead of trusting the old pointer.
        // With four cells the run starts at index 0, so the active chart is now in cell 2 and the
        // last cell stays empty.
        grid = shell->centerArea()->grid();
        // The window made anew for the grid follows the active one.
        QTRY_COMPARE(cellSymbols(grid), QStringList({"EURUSD", "GBPUSD", "XAUUSD", "-"}));
        QVERIFY(grid->cells()[2]->isActive());
        // The empty cell's hint.
        const QImage cell = grid->cells()[3]->grab().toImage();
        QCOMPARE(cell.pixelColor(2, 2).rgb(), AppColors::current().pageBackground.rgb());

        click(button);
        QVERIFY(shell->centerArea()->stack());
        QVERIFY(!shell->centerArea()->grid());
        // The single layout keeps a window for each open symbol, unlike the grid of two, which
        // kept just the two it showed.
        QCOMPARE(shell->chartWindowCount(), 3);
    }

    // Signing in with four charts in the grid: the active chart is there with the first frame,
    // the others follow in the order of the cells, and a place still waiting for its chart
    // never shows the empty cell's hint.
    void chartWindowsComeActiveFirst() {
        prefs().setStringList("desktop_open_charts", {"EURUSD", "GBPUSD", "XAUUSD", "BTCUSD"});
        prefs().setInt("desktop_active_chart", 2);
        prefs().setInt("desktop_chart_split", 4);
        // Declared before the shell and the window, so it sees every child they add. Locals die in
        // reverse order, so it also outlives both.
        Made made;
        // The shell is built and shown by hand, with no draining or waiting before the first
        // check, so that check sees what exists right after show(). The layout makes the shell a
        // child of the window on the stack, which deletes it at the end of the case.
        auto* shell = new DesktopShell;
        QWidget window;
        (new QVBoxLayout(&window))->addWidget(shell);
        window.resize(1440, 900);
        window.show();

        // Index 2 of the stored list is XAUUSD. Just that one window may exist by now; building
        // the other three up front would delay the first frame.
        QCOMPARE(made.symbols(), QStringList({"XAUUSD"}));
        ChartGrid* grid = shell->centerArea()->grid();
        QVERIFY(shell->chartWindowsPending());
        // The cells other than the active one, index 2. Each must report itself as pending, which
        // is what sets it apart from a cell that has no chart to wait for.
        for (const int i : {0, 1, 3}) {
            ChartCell* cell = grid->cells()[i];
            QVERIFY(cell->isPending());
            // A rim of 3 px is left out on each side, so whatever the cell draws along its edge
            // does not count as a second colour.
            const QImage inside = cell->grab(cell->rect().adjusted(3, 3, -3, -3)).toImage();
            QCOMPARE(distinctColours(inside),
                     QSet<QRgb>{AppColors::current().pageBackground.rgb()});
        }

        QTRY_VERIFY(!shell->chartWindowsPending());
        // The active chart at index 2 comes first, then 0, 1 and 3. The order of creation and the
        // order of the cells differ, which is why the two lists are compared separately.
        QCOMPARE(made.symbols(), QStringList({"XAUUSD", "EURUSD", "GBPUSD", "BTCUSD"}));
        QCOMPARE(cellSymbols(grid), QStringList({"EURUSD", "GBPUSD", "XAUUSD", "BTCUSD"}));
        for (ChartCell* cell : grid->cells()) {
            QVERIFY(!cell->isPending());
            QVERIFY(cell->window()->isVisible());
        }
        QVERIFY(grid->cells()[2]->isActive());
    }

    // One chart at a time with four tabs: a tab chosen while its window is still to come shows
    // its chart at once, ahead of the windows still waiting.
    void aChosenTabDoesNotWaitForTheOthers() {
        prefs().setStringList("desktop_open_charts", {"EURUSD", "GBPUSD", "XAUUSD", "BTCUSD"});
        // No split or active index is stored here, so the shell starts with a single chart and
        // EURUSD in front. The watcher again has to exist before the shell.
        Made made;
        auto* shell = new DesktopShell;
        QWidget window;
        (new QVBoxLayout(&window))->addWidget(shell);
        window.resize(1440, 900);
        window.show();
        const QList<ChartTab*> tabs = shell->centerArea()->tabsBar()->tabs();
        // The click follows show() directly, while windows are still due. BTCUSD is last in the
        // tab order, so without precedence its window would be the last one made.
        QTest::mouseClick(tabs[3], Qt::LeftButton);
        QTRY_VERIFY(shell->chartWindow("BTCUSD"));
        QCOMPARE(shell->centerArea()->stack()->currentWidget(), shell->chartWindow("BTCUSD"));
        QVERIFY(shell->chartWindow("BTCUSD")->isVisible());
        QTRY_VERIFY(!shell->chartWindowsPending());
        const QStringList order = made.symbols();
        QCOMPARE(order.size(), 4);
        QCOMPARE(order.first(), QString("EURUSD"));
        // Just the order of BTCUSD and XAUUSD is fixed. GBPUSD may come on either side of the
        // chosen tab, so demanding a full order would make the case depend on timing.
        QVERIFY2(order.indexOf("BTCUSD") < order.indexOf("XAUUSD"), qPrintable(order.join(' ')));
    }

    void pressOnAnInactiveGridChartActivatesAndPansIt() {
        prefs().setStringList("desktop_open_charts", {"EURUSD", "GBPUSD"});
        prefs().setInt("desktop_active_chart", 1);
        prefs().setInt("desktop_chart_split", 2);
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        DesktopChartScreen* eur = shell->chartWindow("EURUSD");
        QVERIFY(eur);
        QVERIFY(candlesIn(eur));
        DesktopChartCanvas* canvas = eur->canvas();
        // Back in time first, so the pan has room either way.
        QCOMPARE(canvas->state().scrollBars, 0.0);

        const QPoint from(canvas->width() / 2, canvas->height() / 3);
        // The press alone must switch the active chart, before any move or release. It must do so
        // without rebuilding the window: the rest of the gesture goes to this same canvas, and a
        // replaced one would end the drag and leave the pointer dangling.
        chart_window_testing::press(canvas, from);
        QCOMPARE(shell->selectedSymbol(), QString("EURUSD"));
        QVERIFY(shell->centerArea()->grid()->cells()[0]->isActive());
        // The cursor goes 20 px and then 48 px right of the starting point. Dragging to the right
        // moves back in time, so scrollBars rises from 0 to something positive; the exact value is
        // left open.
        QTest::mouseMove(canvas, from + QPoint(20, 0));
        QTest::mouseMove(canvas, from + QPoint(48, 0));
        chart_window_testing::release(canvas, from + QPoint(48, 0));
        QVERIFY(canvas->state().scrollBars > 0);
        QCOMPARE(shell->chartWindow("EURUSD"), eur);

        // A press on the active chart changes nothing.
        chart_window_testing::press(canvas, from);
        chart_window_testing::release(canvas, from);
        QCOMPARE(shell->selectedSymbol(), QString("EURUSD"));
    }

    void historyReplacesTheCharts() {
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        // Switching to History destroys the chart windows instead of hiding them, which this
        // pointer shows by turning null. Returning to the charts makes a new window for the same
        // symbol.
        QPointer<DesktopChartScreen> eur = shell->chartWindow("EURUSD");
        click(shell->navRail()->historyEntry());
        QCOMPARE(shell->state().tab(), DesktopTab::history);
        QVERIFY(shell->centerArea()->historyPage());
        QVERIFY(!shell->centerArea()->tabsBar());
        QVERIFY(!eur);
        QVERIFY(shell->navRail()->historyEntry()->isActive());
        QVERIFY(!shell->navRail()->chartEntry()->isActive());

        click(shell->navRail()->chartEntry());
        QVERIFY(shell->centerArea()->tabsBar());
        QVERIFY(shell->chartWindow("EURUSD"));

        // Opening a symbol from a pane while History shows brings the charts back.
        click(shell->navRail()->historyEntry());
        // Selecting a symbol has to change the tab as well as the chart, otherwise the new chart
        // would be opened behind the History page.
        shell->onSymbolSelected("BTCUSD");
        QCOMPARE(shell->state().tab(), DesktopTab::chart);
        QVERIFY(shell->chartWindow("BTCUSD")->isVisible());
    }

    // ---- panes -------------------------------------------------------------------------------

    void collapsingTheTicket() {
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        CollapsibleSide* side = shell->rightSide();
        // Collapsing deletes the pane's content, and expanding builds it anew. Nothing the content
        // holds by itself survives that, so what must last has to be kept elsewhere.
        QPointer<QWidget> ticket = side->content();
        QVERIFY(ticket);
        QVERIFY(shell->rightHandle());
        QCOMPARE(side->strip()->icon(), StripIcon::chevronRight);
        QCOMPARE(side->strip()->toolTip(), QString("Collapse panel"));

        click(side->strip());
        QVERIFY(shell->state().rightCollapsed());
        QVERIFY(!shell->rightHandle());
        // Handle, content, icon and tool tip are checked before the wait for the size, so they
        // have to change with the click itself. Only the width may take time to reach its end
        // value.
        QVERIFY(!ticket);
        QCOMPARE(side->strip()->icon(), StripIcon::chevronLeft);
        QCOMPARE(side->strip()->toolTip(), QString("Expand panel"));
        QVERIFY(settled(side));
        QCOMPARE(side->width(), 22);
        QCOMPARE(prefs().getBool("desktop_right_collapsed"), true);
        // The centre reaches the strip.
        QCOMPARE(shell->centerArea()->geometry().right() + 1, side->x());

        click(side->strip());
        QVERIFY(side->content());
        QVERIFY(side->content() != ticket.data());
        QVERIFY(shell->rightHandle());
        QVERIFY(settled(side));
        // The strip is 22 px wide when collapsed; expanding brings back the full 320 px, so the
        // width from before the collapse is not lost.
        QCOMPARE(side->width(), 320);
        QCOMPARE(prefs().getBool("desktop_right_collapsed"), false);
    }

    void collapsingTheTradesPane() {
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        CollapsibleSide* side = shell->bottomSide();
        // The shell is 900 px high here, the trades pane 200 and its handle 9, which leaves 691
        // for the centre. Once collapsed, only the 22 px strip remains below, so the centre grows
        // to 878.
        QCOMPARE(shell->centerArea()->height(), 900 - 200 - 9);
        QCOMPARE(side->strip()->icon(), StripIcon::arrowDown);
        click(side->strip());
        QVERIFY(!shell->bottomHandle());
        QCOMPARE(side->strip()->icon(), StripIcon::arrowUp);
        QVERIFY(settled(side));
        QCOMPARE(side->height(), 22);
        QCOMPARE(shell->centerArea()->height(), 900 - 22);
        // The rail ends at the same height as the centre, so the trades pane and its strip run
        // beneath the rail too.
        QCOMPARE(shell->navRail()->height(), 900 - 22);
    }

    void collapsingTheSidebar() {
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        CollapsibleSide* side = shell->watchlistSide();
        QCOMPARE(side->strip()->icon(), StripIcon::chevronLeft);
        // The strip lies on the edge towards the centre.
        QCOMPARE(side->strip()->geometry().right(), side->width() - 1);
        click(side->strip());
        QVERIFY(!shell->watchlistHandle());
        QCOMPARE(side->strip()->icon(), StripIcon::chevronRight);
        QCOMPARE(prefs().getBool("desktop_watchlist_collapsed"), true);
    }

    void draggingTheSidebarHandle() {
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        ResizeHandle* handle = shell->watchlistHandle();
        QPoint at = centreOf(handle);
        mouseAt(handle, QEvent::MouseButtonPress, at);
        QVERIFY(handle->isDragging());
        // Ten moves of 20 px take the cursor 200 px to the right, and the width must end at 380.
        // The single step of 10 px back must then give 370 straight away: travel beyond 380, if
        // there was any, must not have to be walked back first.
        for (int i = 0; i < 10; ++i) {
            at += QPoint(20, 0);
            mouseAt(handle, QEvent::MouseMove, at);
        }
        QCOMPARE(shell->state().watchlistWidth(), 380.0);
        at -= QPoint(10, 0);
        mouseAt(handle, QEvent::MouseMove, at);
        QCOMPARE(shell->state().watchlistWidth(), 370.0);
        // During the drag the width changes in the state alone. The store is written once, on
        // release, rather than for every mouse move.
        QVERIFY(!prefs().contains("desktop_watchlist_width"));
        mouseAt(handle, QEvent::MouseButtonRelease, at);
        QVERIFY(!handle->isDragging());
        QCOMPARE(prefs().getDouble("desktop_watchlist_width"), 370.0);
        QVERIFY(settled(shell->watchlistSide()));
        QCOMPARE(shell->watchlistSide()->width(), 370);
        QCOMPARE(handle->x(), shell->watchlistSide()->geometry().right() + 1);
    }

    void draggingTheTradesHandle() {
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        ResizeHandle* handle = shell->bottomHandle();
        QPoint at = centreOf(handle);
        mouseAt(handle, QEvent::MouseButtonPress, at);
        // Upwards is negative y, and the pane lies below its handle, so moving up by 50 px
        // enlarges it from 200 to 250.
        at -= QPoint(0, 50);
        mouseAt(handle, QEvent::MouseMove, at);
        QCOMPARE(shell->state().bottomHeight(), 250.0);
        QVERIFY(!prefs().contains("desktop_bottom_height"));
        mouseAt(handle, QEvent::MouseButtonRelease, at);
        QCOMPARE(prefs().getDouble("desktop_bottom_height"), 250.0);
        QVERIFY(settled(shell->bottomSide()));
        QCOMPARE(shell->bottomSide()->height(), 250);
    }

    void aCancelledDragStoresNothing() {
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        ResizeHandle* handle = shell->navHandle();
        QPoint at = centreOf(handle);
        mouseAt(handle, QEvent::MouseButtonPress, at);
        at += QPoint(30, 0);
        mouseAt(handle, QEvent::MouseMove, at);
        // From the default 160 px, 30 px to the right gives 190. The state follows the drag as
        // usual, so what sets a cancelled drag apart is what happens to the store.
        QCOMPARE(shell->state().navWidth(), 190.0);
        // Losing the window's activation ends the drag. The release that still arrives afterwards
        // must count for nothing, or it would store a width the user never confirmed.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(handle, &deactivate);
        QVERIFY(!handle->isDragging());
        mouseAt(handle, QEvent::MouseButtonRelease, at);
        QVERIFY(!prefs().contains("desktop_nav_width"));
        QTRY_COMPARE(handle->lineThickness(), 1.0);
    }

    void handleHighlight() {
        auto shown = f.showShell();
        ResizeHandle* handle = shown.shell->rightHandle();
        QCOMPARE(handle->width(), 9);
        QCOMPARE(handle->cursor().shape(), Qt::SizeHorCursor);
        QCOMPARE(shown.shell->bottomHandle()->cursor().shape(), Qt::SizeVerCursor);
        QCOMPARE(handle->lineThickness(), 1.0);
        // The enter event is sent by hand, so the result does not hang on where a real cursor is.
        // The line then grows from 1 to 3 px over some time, hence the retrying comparison.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(handle->mapToGlobal(QPoint(4, 4))));
        QApplication::sendEvent(handle, &enter);
        QTRY_COMPARE(handle->lineThickness(), 3.0);
        const QImage image = handle->grab().toImage();
        // The handle is 9 px wide, with columns 0 to 8, so column 4 is the middle one and lies on
        // the line.
        QCOMPARE(image.pixelColor(4, image.height() / 2).rgb(), QColor(0xFF7C4DFFu).rgb());
    }

    // The three side panes take 280 + 380 + 500 = 1160 px and their handles 3 x 9 = 27, which
    // leaves 1280 - 1187 = 93 for the centre. A change to any pane's limit or to the handle width
    // changes this number.
    void centreWidthAtTheMinimumWindow() {
        prefs().setDouble("desktop_nav_width", 280);
        prefs().setDouble("desktop_watchlist_width", 380);
        prefs().setDouble("desktop_right_width", 500);
        auto shown = f.showShell({1280, 720});
        QCOMPARE(shown.shell->width(), 1280);
        QCOMPARE(shown.shell->centerArea()->width(), 93);
    }

    // ---- rail --------------------------------------------------------------------------------

    void railLabels_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("tip");
        QTest::newRow("100: icons only") << 100.0 << false << "History";
        // 28 px of label cannot hold "History": what is cut short is in the tool tip.
        QTest::newRow("100.5: labels, cut") << 100.5 << true << "History";
        QTest::newRow("160: labels, whole") << 160.0 << true << "";
    }
    void railLabels() {
        QFETCH(double, width);
        QFETCH(bool, expanded);
        QFETCH(QString, tip);
        prefs().setDouble("desktop_nav_width", width);
        auto shown = f.showShell();
        NavRail* rail = shown.shell->navRail();
        NavIcon* history = rail->historyEntry();
        QCOMPARE(history->isExpanded(), expanded);
        QCOMPARE(history->toolTip(), tip);
        if (!tip.isEmpty()) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10),
                              QPointF(history->mapToGlobal(QPoint(10, 10))));
            QApplication::sendEvent(history, &enter);
            // The tip must not show at once on entering, only after a delay, and leaving must take
            // it away again. Rows with an empty tip skip this part, as there is nothing to show.
            QVERIFY(!QToolTip::isVisible());
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), QString("History"));
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(history, &leave);
            QTRY_VERIFY(!QToolTip::isVisible());
        }
    }

    void updateDot() {
        auto shown = f.showShell();
        NavRail* rail = shown.shell->navRail();
        NavIcon* settings = rail->settingsEntry();
        QCOMPARE(settings->label(), QString("Settings"));
        QVERIFY(!settings->showsDot());
        DesktopUpdateState state;
        state.hasUpdate = true;
        f.scope->notifier(desktopUpdateProvider).setState(state);
        // The rail hears of the new state through the event queue, so the label and the dot are
        // read only after it has been emptied.
        testing::drainEvents();
        QCOMPARE(settings->label(), QString("Settings — update available"));
        QVERIFY(settings->showsDot());
        QCOMPARE(settings->dotRect().size(), QSizeF(9, 9));
        QVERIFY(!settings->isActive());
        // Tapping it opens nothing yet and never makes it the active entry.
        click(settings);
        QVERIFY(!settings->isActive());
        QVERIFY(rail->chartEntry()->isActive());
        // The dot is drawn in red.
        const QImage image = settings->grab().toImage();
        const QPoint dot = settings->dotRect().center().toPoint();
        QCOMPARE(image.pixelColor(dot).rgb(), QColor(0xFFFF3B30u).rgb());
    }

    // The long Settings label shows whole at the default width; where even two small lines cannot
    // hold it, what is cut short is the tool tip's whole text. Nothing is painted past the label's
    // box.
    void railLabelFitsItsBox_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("default 160") << 160.0 << true;
        QTest::newRow("widest 280") << 280.0 << true;
        QTest::newRow("narrowest with labels") << 100.5 << false;
    }
    void railLabelFitsItsBox() {
        QFETCH(double, width);
        QFETCH(bool, whole);
        prefs().setDouble("desktop_nav_width", width);
        auto shown = f.showShell();
        NavIcon* settings = shown.shell->navRail()->settingsEntry();
        DesktopUpdateState state;
        state.hasUpdate = true;
        f.scope->notifier(desktopUpdateProvider).setState(state);
        testing::drainEvents();
        const QString label("Settings — update available");
        QCOMPARE(settings->label(), label);

        // The lines and the font are the ones the entry has chosen for its current width, so the
        // measurements below use that font and not the widget's own.
        const NavIcon::ShownLabel text = settings->shownLabel();
        const QRect box = settings->labelRect();
        const QFontMetrics fm(text.font);
        QVERIFY(text.lines.size() <= 2);
        // At most two lines, and together they must leave 8 px of the entry's height free. The
        // loop then holds each line to the width of the box.
        QVERIFY(fm.height() * text.lines.size() <= NavIcon::entryHeight - 8);
        for (const QString& line : text.lines)
            QVERIFY2(fm.horizontalAdvance(line) <= box.width(), qPrintable(line));
        QCOMPARE(text.whole, whole);
        if (whole) {
            // Joining the lines with a space must give back the exact label, so a break may fall
            // only where a space was, never inside a word.
            QCOMPARE(text.lines.join(u' '), label);
            QCOMPARE(settings->toolTip(), QString());
        } else {
            QCOMPARE(settings->toolTip(), label);
        }

        // Right of the label's box the entry shows only its background.
        const QImage image = settings->grab().toImage();
        // The background is sampled at the right edge at mid height. The columns past the box are
        // then compared with it pixel by pixel, leaving out the top and bottom 8 px, so a single
        // stray pixel of text fails the case.
        const QRgb background = image.pixel(image.width() - 1, image.height() / 2);
        for (int x = box.right() + 1; x < image.width(); ++x) {
            for (int y = 8; y < image.height() - 8; ++y)
                QCOMPARE(image.pixel(x, y), background);
        }
    }

    void updateCheckAfterTenSeconds() {
        auto shown = f.showShell();
        const auto requests = [&] {
            return f.scope->notifier(desktopUpdateProvider).checkRequests();
        };
        // The fixture's clock is moved by hand, so the limit is tested to the millisecond without
        // waiting: nothing at 9999, one request at 10000.
        f.clock->advance(std::chrono::milliseconds(9999));
        QCOMPARE(requests(), 0);
        f.clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(requests(), 1);
        f.clock->advance(std::chrono::milliseconds(60000));
        // Draining between the two long steps gives any timer set again from the event queue the
        // chance to exist before time moves on. The count must still be 1, so the check does not
        // repeat.
        testing::drainEvents();
        f.clock->advance(std::chrono::milliseconds(60000));
        QCOMPARE(requests(), 1);

        // A workspace gone by then asks nothing.
        auto second = f.showShell();
        // The second shell is destroyed after 9 of its 10 seconds, and the clock then goes on to
        // 14. A timer that outlived its shell would raise the count to 2; the first shell has
        // already used its one request.
        f.clock->advance(std::chrono::milliseconds(9000));
        second.host.reset();
        f.clock->advance(std::chrono::milliseconds(5000));
        QCOMPARE(requests(), 1);
    }

    // ---- full screen -------------------------------------------------------------------------

    void fullScreenMovesTheActiveWindow() {
        prefs().setStringList("desktop_open_charts", {"EURUSD", "GBPUSD"});
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        QPointer<DesktopChartScreen> eur = shell->chartWindow("EURUSD");
        QVERIFY(candlesIn(eur));
        eur->controller().zoomIn();
        const double zoomed = eur->canvas()->state().candleWidth;
        // These pointers show that full screen destroys the rail and the ticket rather than hiding
        // them, while the active chart window alone is kept and moved.
        QPointer<NavRail> rail = shell->navRail();
        QPointer<QWidget> ticket = shell->rightSide()->content();

        f.scope->notifier(chartFullscreenProvider).set(true);
        testing::drainEvents();
        QVERIFY(shell->isFullscreen());
        QVERIFY(!rail);
        QVERIFY(!ticket);
        QCOMPARE(shell->chartWindow("EURUSD"), eur.data());
        // GBPUSD's window goes as well, so one of the two is left. It fills the whole shell, with
        // its zoom untouched by the move.
        QCOMPARE(shell->chartWindowCount(), 1);
        QCOMPARE(eur->geometry(), shell->rect());
        QVERIFY(eur->isVisible());
        QCOMPARE(eur->canvas()->state().candleWidth, zoomed);

        f.scope->notifier(chartFullscreenProvider).set(false);
        testing::drainEvents();
        QVERIFY(!shell->isFullscreen());
        QVERIFY(shell->navRail());
        QVERIFY(shell->rightSide()->content());
        QCOMPARE(shell->chartWindow("EURUSD"), eur.data());
        QCOMPARE(eur->canvas()->state().candleWidth, zoomed);
        QCOMPARE(shell->centerArea()->stack()->currentWidget(), eur.data());
        // The active window is back in the stack at once, but the other one is made anew a little
        // later, so this count has to be waited for.
        QTRY_COMPARE(shell->chartWindowCount(), 2);
    }

    void openingInFullScreen() {
        // Set before the shell exists, so there is no change for it to react to: it has to read
        // the current value while it is being built, and must not make the rail at all.
        f.scope->notifier(chartFullscreenProvider).set(true);
        auto shown = f.showShell();
        QVERIFY(shown.shell->isFullscreen());
        QVERIFY(!shown.shell->navRail());
        QCOMPARE(shown.shell->chartWindow("EURUSD")->geometry(), shown.shell->rect());
    }
};

BRENVOX_TEST_MAIN(TestDesktopShell)

} // namespace desktop_shell_suite

#include "tst_desktop_shell.moc"
