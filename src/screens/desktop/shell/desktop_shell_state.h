#pragma once

// The workspace's own state, free of widgets: the centre destination, the pane extents and
// collapse flags with their drag and toggle handlers, and the chart tabs (open symbols in tab
// order, the active one, the split of the chart area and the window of the 2- or 4-chart grid).
// Every operation that changes a field calls onChanged, upon which the workspace brings its
// widgets in line. Each change is handed to the store as it is made; the write itself runs on the
// next turn of the event loop, so that no frame waits for the store's flush to disk.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

enum class DesktopTab { chart, history };

// "DesktopTab.chart", "DesktopTab.history".
QString desktopTabName(DesktopTab tab);

class DesktopShellState {
public:
    static const QString openChartsKey;
    static const QString activeChartKey;
    static const QString chartSplitKey;
    static const QString lastSymbolKey;
    static const QString defaultSymbol;

    std::function<void()> onChanged;

    // ---- destination -------------------------------------------------------------------------
    DesktopTab tab() const { return tab_; }
    void setTab(DesktopTab tab);

    // ---- panes -------------------------------------------------------------------------------
    double navWidth() const { return navWidth_; }
    double watchlistWidth() const { return watchlistWidth_; }
    double rightWidth() const { return rightWidth_; }
    double bottomHeight() const { return bottomHeight_; }
    bool rightCollapsed() const { return rightCollapsed_; }
    bool bottomCollapsed() const { return bottomCollapsed_; }
    bool watchlistCollapsed() const { return watchlistCollapsed_; }
    bool prefsLoaded() const { return prefsLoaded_; }
    // Labels in the rail: strictly wider than 100.
    bool railExpanded() const { return navWidth_ > 100; }

    // Reads the seven pane values from the store in one step.
    void loadPrefs();

    // One drag update: the movement along the drag direction (right and down positive). The
    // clamped result is the base of the next update.
    void onNavDrag(double delta);
    void onWatchlistDrag(double delta);
    void onRightDrag(double delta);
    void onBottomDrag(double delta);
    // The end of a drag: the current value is stored.
    void saveNav() const;
    void saveWatchlist() const;
    void saveRight() const;
    void saveBottom() const;

    void toggleWatchlistCollapsed();
    void toggleRightCollapsed();
    void toggleBottomCollapsed();

    // ---- chart tabs --------------------------------------------------------------------------
    const QStringList& openCharts() const { return openCharts_; }
    // As set; readers use activeIndex().
    int activeChart() const { return activeChart_; }
    // The active tab clamped to the list.
    int activeIndex() const;
    int split() const { return split_; }
    int gridStart() const { return gridStart_; }
    // The indices the grid shows from its (clamped) start: `split` of them, some possibly past
    // the list's end (empty cells).
    QList<int> gridIndices() const;

    // The active tab's symbol; "EURUSD" when no tab is open.
    QString selectedSymbol() const;
    // Opens the symbol's tab (exact, case-sensitive match) or activates it, and shows the charts.
    void onSymbolSelected(const QString& symbol);
    void activateChart(int index);
    // Closes a tab; nothing while only one is open.
    void closeChart(int index);
    // 1 -> 2 -> 4 -> 1.
    void cycleSplit();
    // Puts the chart area at a split directly (2 or 4; anything else is 1), with the grid
    // window moved onto the active chart; stored as a press of the layout button stores it.
    void setSplit(int split);
    // Moves the grid window so that `index` lies inside it.
    void ensureVisible(int index);
    // Stores the list, the active index and the selected symbol.
    void persistCharts() const;
    // The identity of the symbol's chart window, made on first use and kept until its tab
    // closes.
    QString keyFor(const QString& symbol);
    // The key already made for a symbol, empty when none.
    QString existingKey(const QString& symbol) const { return chartKeys_.value(symbol); }
    // The start-up load of the tabs and the split.
    void loadLastSymbol();

private:
    void changed() const;
    void persistSplit() const;

    DesktopTab tab_ = DesktopTab::chart;
    double navWidth_ = 160;
    double watchlistWidth_ = 280;
    double rightWidth_ = 320;
    double bottomHeight_ = 200;
    bool rightCollapsed_ = false;
    bool bottomCollapsed_ = false;
    bool watchlistCollapsed_ = false;
    bool prefsLoaded_ = false;

    QStringList openCharts_{defaultSymbol};
    int activeChart_ = 0;
    int split_ = 1;
    int gridStart_ = 0;
    QHash<QString, QString> chartKeys_;
    quint64 nextKey_ = 0;
};
