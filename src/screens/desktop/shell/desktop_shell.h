#pragma once

// The desktop workspace: the navigation rail, the markets sidebar, the chart centre, the order
// ticket and, under them across the whole width, the trades pane. It keeps the pane sizes and
// the chart tabs (DesktopShellState), one chart window per open symbol, which it moves between
// the single-chart stack, the grid cells and full screen so that the window keeps its zoom, pan
// and selection; a window that stops being shown is destroyed and comes back fresh.
//
// While it is shown, the quote feed polls the markets catalogue (34 instruments): the ticket, the
// trades pane and the charts need quotes of any of them, whether the sidebar is open or not.

#include "screens/desktop/shell/chart_tabs.h"
#include "screens/desktop/shell/desktop_shell_state.h"
#include "screens/desktop/shell/nav_rail.h"
#include "screens/desktop/shell/resize_handle.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <chrono>

class DesktopBuySellPanel;
class DesktopChartScreen;
class DesktopWatchlistSidebar;

class DesktopShell : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds updateCheckDelay{10000};

    explicit DesktopShell(QWidget* parent = nullptr);
    ~DesktopShell() override;

    // The active chart's symbol, handed to the panes that follow it.
    QString selectedSymbol() const;
    // Opens or brings forward the symbol's chart; the markets sidebar and the trades table call
    // it with the symbol the user picked.
    void onSymbolSelected(const QString& symbol);

    DesktopShellState& state() { return state_; }
    const DesktopShellState& state() const { return state_; }
    bool isFullscreen() const { return fullscreen_; }

    // The chart window of an open symbol while one exists.
    DesktopChartScreen* chartWindow(const QString& symbol) const;
    int chartWindowCount() const;
    // Chart windows still to be made: when a change shows several new charts at once, the
    // active one is made with it and each other follows on its own turn of the event loop.
    bool chartWindowsPending() const { return windowQueued_; }

    workspace::NavRail* navRail() const { return rail_; }
    workspace::CenterArea* centerArea() const { return centre_; }
    workspace::CollapsibleSide* watchlistSide() const { return watchlistSide_; }
    workspace::CollapsibleSide* rightSide() const { return rightSide_; }
    workspace::CollapsibleSide* bottomSide() const { return bottomSide_; }
    workspace::ResizeHandle* navHandle() const { return navHandle_; }
    workspace::ResizeHandle* watchlistHandle() const { return watchlistHandle_; }
    workspace::ResizeHandle* rightHandle() const { return rightHandle_; }
    workspace::ResizeHandle* bottomHandle() const { return bottomHandle_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What each pane shows; each builds a fresh pane whenever its area (re)appears.
    QWidget* buildMarketsPane();
    QWidget* buildTicketPane();
    QWidget* buildTradesPane();
    QWidget* buildHistoryPage();
    void openSettings();

    // Brings the widgets in line with the state.
    void sync();
    void syncFrame();
    void buildFrame();
    void layoutFrame();
    // A drag along the row, turned into the reading direction: in a right-to-left layout the
    // panes widen the other way.
    double alongReading(double dx) const;
    void syncHandles();
    // Hands the panes what they follow of the shell's state.
    void syncPanes();
    DesktopChartScreen* windowAt(int index);
    bool hasWindow(int index) const;
    // Asks for the next missing chart window on the next turn of the event loop.
    void queueWindow();
    // Destroys every chart window whose key is not in `keep`.
    void dropWindows(const QSet<QString>& keep);
    void chartPressed(DesktopChartScreen* window);
    void askForUpdateCheck();

    DesktopShellState state_;
    bool fullscreen_ = false;
    bool ready_ = false;
    bool syncing_ = false;
    bool syncAgain_ = false;
    bool updateAsked_ = false;
    bool windowQueued_ = false;
    int windowAllowance_ = 0; // windows besides the active one that this sync may make
    QHash<QString, QPointer<DesktopChartScreen>> windows_; // by identity key

    QPointer<QWidget> frame_;
    QPointer<workspace::NavRail> rail_;
    QPointer<workspace::ResizeHandle> navHandle_;
    QPointer<workspace::CollapsibleSide> watchlistSide_;
    QPointer<workspace::ResizeHandle> watchlistHandle_;
    QPointer<workspace::CenterArea> centre_;
    QPointer<workspace::ResizeHandle> rightHandle_;
    QPointer<workspace::CollapsibleSide> rightSide_;
    QPointer<workspace::ResizeHandle> bottomHandle_;
    QPointer<workspace::CollapsibleSide> bottomSide_;
    QPointer<DesktopChartScreen> fullscreenWindow_;
    // The panes that follow the active chart's symbol, while they are shown.
    QPointer<DesktopWatchlistSidebar> sidebar_;
    QPointer<DesktopBuySellPanel> ticket_;
    QPointer<QObject> updateTimer_;
};
