/*
 * Applies the workspace's operations to plain fields and reports them through onChanged. Tab
 * operations follow one pattern: change the list or the active index, shift the grid window so
 * that the active tab lies inside it, call changed(), then queue a store write. The queued writes
 * carry copies of the values and do not touch the object. Drag steps change a size without storing
 * it; the save methods do that when the drag ends. At start-up loadPrefs() and loadLastSymbol()
 * fill the fields from the store, repairing a damaged tab list on the way.
 */
#include "screens/desktop/shell/desktop_shell_state.h"

#include "platform/preferences.h"
#include "screens/desktop/shell/desktop_layout_prefs.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

using platform::Preferences;

namespace {

// Writes are issued on the next turn of the event loop, so that the frame a change shows is not
// held up by the store's flush to disk. They keep their order, and run even when the workspace
// has gone in between.
void later(std::function<void()> write) {
    // No context object is given, so the write is not cancelled when the state is destroyed. For
    // that reason callers must capture values, never `this`.
    QTimer::singleShot(0, std::move(write));
}

} // namespace

// These strings name the stored values; changing one leaves what was saved under the old name
// unread.
const QString DesktopShellState::openChartsKey = QStringLiteral("desktop_open_charts");
const QString DesktopShellState::activeChartKey = QStringLiteral("desktop_active_chart");
const QString DesktopShellState::chartSplitKey = QStringLiteral("desktop_chart_split");
const QString DesktopShellState::lastSymbolKey = QStringLiteral("chart_last_symbol");
// openCharts_ is initialised from this constant, so a DesktopShellState must not be constructed
// during the static initialisation of another source file.
const QString DesktopShellState::defaultSymbol = QStringLiteral("EURUSD");

QString desktopTabName(DesktopTab tab) {
    return tab == DesktopTab::chart ? QStringLiteral("DesktopTab.chart")
                                    : QStringLiteral("DesktopTab.history");
}

void DesktopShellState::changed() const {
    // An empty callback is allowed: the workspace clears it on destruction.
    if (onChanged)
        onChanged();
}

void DesktopShellState::setTab(DesktopTab tab) {
    // Choosing the current tab again causes no sync. The tab is not stored, so a new state starts
    // on the charts.
    if (tab == tab_)
        return;
    tab_ = tab;
    changed();
}

// ---- panes -----------------------------------------------------------------------------------

void DesktopShellState::loadPrefs() {
    navWidth_ = DesktopLayoutPrefs::loadNavWidth();
    watchlistWidth_ = DesktopLayoutPrefs::loadWatchlistWidth();
    rightWidth_ = DesktopLayoutPrefs::loadRightWidth();
    bottomHeight_ = DesktopLayoutPrefs::loadBottomHeight();
    rightCollapsed_ = DesktopLayoutPrefs::loadRightCollapsed();
    bottomCollapsed_ = DesktopLayoutPrefs::loadBottomCollapsed();
    watchlistCollapsed_ = DesktopLayoutPrefs::loadFlag(DesktopLayoutPrefs::watchlistCollapsedKey);
    prefsLoaded_ = true;
    // Reported once after the last field, so that listeners do not see a mix of loaded and default
    // values.
    changed();
}

void DesktopShellState::onNavDrag(double delta) {
    // railExpanded() is derived from this width: going from 110 to 100 turns the labels off, as
    // 100 itself does not count as expanded.
    navWidth_ = DesktopLayoutPrefs::navWidth.clamp(navWidth_ + delta);
    changed();
}

void DesktopShellState::onWatchlistDrag(double delta) {
    watchlistWidth_ = DesktopLayoutPrefs::watchlistWidth.clamp(watchlistWidth_ + delta);
    changed();
}

void DesktopShellState::onRightDrag(double delta) {
    // The ticket lies right of its handle: dragging left widens it.
    rightWidth_ = DesktopLayoutPrefs::rightWidth.clamp(rightWidth_ - delta);
    changed();
}

void DesktopShellState::onBottomDrag(double delta) {
    // The trades pane lies below its handle: dragging up makes it taller.
    bottomHeight_ = DesktopLayoutPrefs::bottomHeight.clamp(bottomHeight_ - delta);
    changed();
}

void DesktopShellState::saveNav() const {
    // The value is copied now, so a drag that starts before the write runs does not alter what is
    // stored.
    later([value = navWidth_] { DesktopLayoutPrefs::saveNavWidth(value); });
}

void DesktopShellState::saveWatchlist() const {
    later([value = watchlistWidth_] { DesktopLayoutPrefs::saveWatchlistWidth(value); });
}

void DesktopShellState::saveRight() const {
    later([value = rightWidth_] { DesktopLayoutPrefs::saveRightWidth(value); });
}

void DesktopShellState::saveBottom() const {
    later([value = bottomHeight_] { DesktopLayoutPrefs::saveBottomHeight(value); });
}

void DesktopShellState::toggleWatchlistCollapsed() {
    watchlistCollapsed_ = !watchlistCollapsed_;
    changed();
    // Captures the flag after the flip. Two quick toggles queue two writes, and the later one
    // stands.
    later([value = watchlistCollapsed_] {
        DesktopLayoutPrefs::saveFlag(DesktopLayoutPrefs::watchlistCollapsedKey, value);
    });
}

void DesktopShellState::toggleRightCollapsed() {
    rightCollapsed_ = !rightCollapsed_;
    changed();
    later([value = rightCollapsed_] { DesktopLayoutPrefs::saveRightCollapsed(value); });
}

void DesktopShellState::toggleBottomCollapsed() {
    bottomCollapsed_ = !bottomCollapsed_;
    changed();
    later([value = bottomCollapsed_] { DesktopLayoutPrefs::saveBottomCollapsed(value); });
}

// ---- chart tabs ------------------------------------------------------------------------------

int DesktopShellState::activeIndex() const {
    // std::clamp needs a lower bound no greater than the upper one; an empty list would give 0 and
    // -1.
    if (openCharts_.isEmpty())
        return 0;
    return std::clamp(activeChart_, 0, int(openCharts_.size()) - 1);
}

QList<int> DesktopShellState::gridIndices() const {
    const int n = int(openCharts_.size());
    // With five tabs, a split of 2 and a start of 4, the start becomes 3 and the result is 3 and
    // 4. With fewer tabs than cells it is 0.
    const int start = std::clamp(gridStart_, 0, std::max(0, n - split_));
    QList<int> indices;
    for (int i = 0; i < split_; ++i)
        indices.append(start + i);
    return indices;
}

QString DesktopShellState::selectedSymbol() const {
    if (openCharts_.isEmpty())
        return defaultSymbol;
    return openCharts_.at(activeIndex());
}

void DesktopShellState::onSymbolSelected(const QString& symbol) {
    // An empty symbol would otherwise open a tab without a name.
    if (symbol.isEmpty())
        return;
    int index = int(openCharts_.indexOf(symbol));
    if (index < 0) {
        openCharts_.append(symbol);
        index = int(openCharts_.size()) - 1;
    }
    activeChart_ = index;
    // Must follow the append, because ensureVisible() limits the grid's start by the current
    // number of tabs.
    ensureVisible(index);
    tab_ = DesktopTab::chart;
    changed();
    persistCharts();
}

void DesktopShellState::activateChart(int index) {
    if (index < 0 || index >= openCharts_.size())
        return;
    activeChart_ = index;
    ensureVisible(index);
    tab_ = DesktopTab::chart;
    changed();
    persistCharts();
}

void DesktopShellState::closeChart(int index) {
    // The last tab cannot be closed, so this method never empties the list.
    if (openCharts_.size() <= 1 || index < 0 || index >= openCharts_.size())
        return;
    // A symbol opened again later gets a new window.
    chartKeys_.remove(openCharts_.takeAt(index));
    // Keeps the same symbol active when a tab before it goes: with A, B, C and C active, closing A
    // moves the index from 2 to 1. Closing the active tab leaves the index in place, so its right
    // neighbour takes over, or the new last tab if there is none.
    if (index < activeChart_)
        --activeChart_;
    else if (activeChart_ > int(openCharts_.size()) - 1)
        activeChart_ = int(openCharts_.size()) - 1;
    // The list is shorter now, so the grid's start may have to move back.
    ensureVisible(activeIndex());
    changed();
    persistCharts();
}

void DesktopShellState::cycleSplit() {
    setSplit(split_ == 1 ? 2 : split_ == 2 ? 4 : 1);
}

void DesktopShellState::setSplit(int split) {
    split_ = split == 2 || split == 4 ? split : 1;
    ensureVisible(activeIndex());
    changed();
    persistSplit();
}

void DesktopShellState::ensureVisible(int index) {
    const int n = int(openCharts_.size());
    const int maxStart = std::max(0, n - split_);
    // Moves the window no further than needed. With six tabs, a split of 2 and a start of 0, index
    // 4 gives a start of 3, showing 3 and 4; index 1 then brings it back to 1.
    int start = gridStart_;
    if (index < start)
        start = index;
    else if (index > start + split_ - 1)
        start = index - split_ + 1;
    gridStart_ = std::clamp(start, 0, maxStart);
}

void DesktopShellState::persistCharts() const {
    // selectedSymbol() is evaluated now, so the three values describe the same moment.
    later([list = openCharts_, active = activeChart_, symbol = selectedSymbol()] {
        Preferences& prefs = Preferences::instance();
        // The values are stored one by one: a failure is logged and the remaining ones are still
        // tried.
        if (!prefs.setStringList(openChartsKey, list))
            qWarning().noquote() << "[desktop_shell] could not store" << openChartsKey;
        if (!prefs.setInt(activeChartKey, active))
            qWarning().noquote() << "[desktop_shell] could not store" << activeChartKey;
        if (!prefs.setString(lastSymbolKey, symbol))
            qWarning().noquote() << "[desktop_shell] could not store" << lastSymbolKey;
    });
}

void DesktopShellState::persistSplit() const {
    later([split = split_] {
        if (!Preferences::instance().setInt(chartSplitKey, split))
            qWarning().noquote() << "[desktop_shell] could not store" << chartSplitKey;
    });
}

QString DesktopShellState::keyFor(const QString& symbol) {
    auto it = chartKeys_.find(symbol);
    if (it == chartKeys_.end())
        it = chartKeys_.insert(symbol, QStringLiteral("chart-%1").arg(++nextKey_));
    return *it;
}

void DesktopShellState::loadLastSymbol() {
    const Preferences& prefs = Preferences::instance();
    const auto stored = prefs.getStringList(openChartsKey);
    const qint64 storedActive = prefs.getInt(activeChartKey).value_or(0);
    const qint64 storedSplit = prefs.getInt(chartSplitKey).value_or(1);
    const auto last = prefs.getString(lastSymbolKey);

    // A hand-edited or damaged list may repeat a symbol or hold empty entries; each symbol
    // opens one tab, and the stored active tab keeps its symbol.
    QStringList list;
    // The stored index counts positions in the raw list, so it is turned into a symbol before
    // duplicates and empty entries drop out. For EURUSD, an empty entry, EURUSD, GBPUSD with index
    // 3, the cleaned list has two tabs and GBPUSD is active at 1.
    QString activeSymbol;
    if (stored) {
        for (qsizetype i = 0; i < stored->size(); ++i) {
            const QString& symbol = stored->at(i);
            if (i == std::clamp<qint64>(storedActive, 0, stored->size() - 1))
                activeSymbol = symbol;
            if (!symbol.isEmpty() && !list.contains(symbol))
                list.append(symbol);
        }
    }
    if (!list.isEmpty()) {
        openCharts_ = list;
        const int at = int(list.indexOf(activeSymbol));
        // If the active entry was empty, it is not in the cleaned list, and the stored index is
        // clamped to that list instead.
        activeChart_ = at >= 0 ? at : int(std::clamp<qint64>(storedActive, 0, list.size() - 1));
    } else if (last && !last->isEmpty()) {
        // Without a usable list the last symbol opens alone; without that either, the default tab
        // from construction stays.
        openCharts_ = QStringList{*last};
        activeChart_ = 0;
    }
    // Compared as a 64-bit number before the cast, so an oversized stored value cannot be cut down
    // to a valid split.
    split_ = storedSplit == 2 || storedSplit == 4 ? int(storedSplit) : 1;
    // A restored grid opens on the active chart.
    gridStart_ = 0;
    // With five tabs, the active one at 3 and a split of 2, the grid starts at 2 and shows 2 and
    // 3.
    ensureVisible(activeIndex());
    changed();
}
