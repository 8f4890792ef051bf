/*
 * Keeps the workspace's widgets matched to DesktopShellState. Clicks, drags and toggles reach the
 * state first; its onChanged calls sync(), which repeats syncFrame() until a pass ends with no
 * further change reported. syncFrame() either shows the active chart alone in full screen,
 * destroying the frame, or builds the frame when it is missing, drops chart windows that are no
 * longer shown, hands the centre its model and lays the parts out. Missing chart windows are made
 * by queued calls that run sync() again. Widgets are held in QPointers, so deleting the frame
 * clears the members that point into it.
 */
#include "screens/desktop/shell/desktop_shell.h"

#include "app/app_theme.h"
#include "providers/chart_fullscreen.h"
#include "providers/desktop_update.h"
#include "providers/market_providers.h"
#include "screens/desktop/chart/desktop_chart_screen.h"
#include "screens/desktop/history/desktop_history_screen.h"
#include "screens/desktop/settings/desktop_settings_dialog.h"
#include "screens/desktop/shell/chart_tabs.h"
#include "screens/desktop/shell/nav_rail.h"
#include "screens/desktop/shell/resize_handle.h"
#include "screens/desktop/sidebar/desktop_watchlist_sidebar.h"
#include "screens/desktop/sidebar/watchlist_model.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel.h"
#include "screens/desktop/trades/desktop_trades_table.h"
#include "state/poll_clock.h"
#include "state/providers.h"
#include "widgets/themed_label.h"

#include <QChildEvent>
#include <QDebug>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>

using namespace workspace;

namespace {

// Reports a press of any button anywhere inside a chart window (its own widgets included, also
// those it adds later) and lets the press go on to the chart.
class PressWatcher : public QObject {
public:
    // The watcher is a child of the window it watches, so it goes when the window goes, and
    // window_ cannot outlive its target.
    PressWatcher(QWidget* window, std::function<void()> onPress)
        : QObject(window)
        , window_(window)
        , onPress_(std::move(onPress)) {
        watch(window);
    }

protected:
    // A press that a child ignores travels on to its parent, which is filtered too, so one click
    // can call onPress_ more than once. The callback has to tolerate that; chartPressed() does,
    // because it ignores the chart that is already active.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* w = qobject_cast<QWidget*>(watched);
            // Menus and dialogs the chart opens are windows of their own.
            if (w && w->window() == window_->window() && onPress_)
                onPress_();
        } else if (event->type() == QEvent::ChildAdded) {
            // The new child may bring a subtree of its own, hence watch() rather than a single
            // installEventFilter(). Without this branch, widgets added after construction would
            // swallow presses unnoticed.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                watch(child);
        }
        return false;
    }

private:
    void watch(QWidget* widget) {
        // findChildren() searches the whole subtree. Installing the same filter twice on an object
        // is harmless: Qt moves the earlier entry instead of adding a second.
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    QWidget* window_;
    std::function<void()> onPress_;
};

} // namespace

DesktopShell::DesktopShell(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("desktopShell"));
    // It fills all of itself: what lies under it need not be painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Connected before the loads, yet their changed() calls do nothing here: sync() returns while
    // ready_ is false, so no frame is built from half-loaded state.
    state_.onChanged = [this] { sync(); };
    // The store reads synchronously: both loads are in place before the first frame.
    state_.loadPrefs();
    state_.loadLastSymbol();
    ready_ = true;
    if (state::ProviderScope::hasCurrent()) {
        state::ProviderScope::current().watch(chartFullscreenProvider, this, [this](bool on) {
            // frame_ is part of the test because the first report may equal the initial false and
            // still has to build the frame. In full screen there is no frame, so a repeated true
            // syncs again.
            if (on == fullscreen_ && frame_)
                return;
            fullscreen_ = on;
            sync();
        });
    } else {
        sync();
    }
    // Once per workspace, if it still stands by then.
    updateTimer_ =
        state::PollClock::current().every(this, updateCheckDelay, [this] { askForUpdateCheck(); });
    // paintEvent() reads the background colour afresh, so a repaint is enough to take on a new
    // theme.
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

DesktopShell::~DesktopShell() {
    // Cut first, so that a state change during teardown cannot call sync() on a shell that is
    // partly destroyed.
    state_.onChanged = nullptr;
}

QString DesktopShell::selectedSymbol() const {
    return state_.selectedSymbol();
}

void DesktopShell::onSymbolSelected(const QString& symbol) {
    state_.onSymbolSelected(symbol);
}

DesktopChartScreen* DesktopShell::chartWindow(const QString& symbol) const {
    // existingKey() is used instead of keyFor() so that a mere lookup does not create a key for a
    // symbol without a window.
    const QString key = state_.existingKey(symbol);
    return key.isEmpty() ? nullptr : windows_.value(key).data();
}

int DesktopShell::chartWindowCount() const {
    int n = 0;
    // An entry can outlive its window as a null QPointer until the next dropWindows(), so the size
    // of the hash would count too many.
    for (const auto& w : windows_)
        n += w ? 1 : 0;
    return n;
}

void DesktopShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!state::ProviderScope::hasCurrent())
        return;
    // Set again at every showing: another screen may have put its own list in place meanwhile.
    // An unchanged list leaves the feed running as it is.
    auto& scope = state::ProviderScope::current();
    if (scope.read(watchlistSymbolsProvider) != watchlist::allSymbols())
        scope.notifier(watchlistSymbolsProvider).set(watchlist::allSymbols());
}

void DesktopShell::askForUpdateCheck() {
    if (updateAsked_)
        return;
    // Set before the provider check, so the request is made at most once even if the timer fires
    // again or no scope exists.
    updateAsked_ = true;
    if (updateTimer_)
        updateTimer_->deleteLater();
    if (!state::ProviderScope::hasCurrent())
        return;
    // The updater decides whether a check is due; nobody waits for it.
    auto task =
        state::ProviderScope::current().notifier(desktopUpdateProvider).triggerStartupCheck();
    Q_UNUSED(task);
}

// ---- panes -----------------------------------------------------------------------------------

QWidget* DesktopShell::buildMarketsPane() {
    // The QPointer does not own the pane; it lets syncPanes() reach it while it exists and turns
    // null when the pane is destroyed.
    sidebar_ = new DesktopWatchlistSidebar(
        [this](const QString& symbol) { onSymbolSelected(symbol); }, selectedSymbol());
    return sidebar_;
}

QWidget* DesktopShell::buildTicketPane() {
    ticket_ = new DesktopBuySellPanel(selectedSymbol());
    return ticket_;
}

QWidget* DesktopShell::buildTradesPane() {
    // Not kept in a member: the table reports the symbols picked in it but is not told of the
    // active one.
    return new DesktopTradesTable([this](const QString& symbol) { onSymbolSelected(symbol); });
}

QWidget* DesktopShell::buildHistoryPage() {
    return new DesktopHistoryScreen();
}

void DesktopShell::openSettings() {
    showDesktopSettingsDialog(this);
}

// ---- composition -----------------------------------------------------------------------------

void DesktopShell::sync() {
    if (!ready_)
        return;
    // A change made while the widgets are being brought in line is applied right after.
    if (syncing_) {
        // Callbacks fired by syncFrame() may change the state again. Recording that here avoids
        // entering syncFrame() a second time while it is halfway through; the loop below then
        // makes another pass with the latest values.
        syncAgain_ = true;
        return;
    }
    syncing_ = true;
    do {
        syncAgain_ = false;
        syncFrame();
    } while (syncAgain_);
    syncing_ = false;
}

void DesktopShell::syncFrame() {
    const QStringList& charts = state_.openCharts();
    if (fullscreen_) {
        // Only the active chart, the same window moved out of the frame with its state.
        const QString key = state_.keyFor(state_.selectedSymbol());
        // When no tab is open, selectedSymbol() and windowAt() both fall back to the default
        // symbol, so the key kept here is the one windowAt() looks up.
        dropWindows({key});
        DesktopChartScreen* window = windowAt(state_.activeIndex());
        if (window->parentWidget() != this) {
            // The window must leave the frame before the frame is deleted below, or it would be
            // destroyed along with it and lose its zoom and selection.
            window->setParent(this);
        }
        window->setGeometry(rect());
        // setParent() hides a widget, so it has to be shown explicitly.
        window->show();
        fullscreenWindow_ = window;
        // Takes the rail, sides, handles and centre with it; their QPointers become null, and
        // buildFrame() makes new ones when full screen ends.
        delete frame_;
        return;
    }
    fullscreenWindow_ = nullptr;
    if (!frame_)
        buildFrame();

    rail_->setTab(state_.tab());
    rail_->setExpanded(state_.railExpanded());
    watchlistSide_->set(state_.watchlistCollapsed(), state_.watchlistWidth());
    rightSide_->set(state_.rightCollapsed(), state_.rightWidth());
    bottomSide_->set(state_.bottomCollapsed(), state_.bottomHeight());
    syncHandles();

    CenterArea::Model model;
    model.tab = state_.tab();
    model.charts = charts;
    model.activeIndex = state_.activeIndex();
    model.split = state_.split();
    model.gridIndices = state_.gridIndices();
    // Stays empty on the history tab, so dropWindows() then destroys all chart windows. With a
    // single chart shown, the windows of all open tabs are kept; in a grid, just those in its
    // cells.
    QSet<QString> keep;
    if (model.tab == DesktopTab::chart) {
        if (model.split <= 1) {
            for (const QString& symbol : charts)
                keep.insert(state_.keyFor(symbol));
        } else {
            for (const int i : std::as_const(model.gridIndices)) {
                // A grid can have more cells than there are charts: three charts at a split of 4
                // give indices 0 to 3, and index 3 is skipped.
                if (i < charts.size())
                    keep.insert(state_.keyFor(charts[i]));
            }
        }
    }
    dropWindows(keep);
    // The active chart's window is made at once; any other that is missing follows on a later
    // turn of the event loop, so that a frame showing several new charts (signing in, leaving
    // full screen or the history) is not held up by all of them.
    int lead = state_.activeIndex();
    // Should the active chart lie outside the grid, the first cell's chart is the one made at
    // once.
    if (model.split > 1 && !model.gridIndices.contains(lead) && !model.gridIndices.isEmpty())
        lead = model.gridIndices.first();
    bool missing = false;
    // A null result marks a chart whose window comes later. `missing` is captured by reference and
    // read right after the call, so apply() must not keep this callback beyond it.
    centre_->apply(model, [this, lead, &missing](int i) -> QWidget* {
        if (i == lead || hasWindow(i))
            return windowAt(i);
        if (windowAllowance_ > 0) {
            --windowAllowance_;
            return windowAt(i);
        }
        missing = true;
        return nullptr;
    });
    // An unused allowance must not carry over into the next pass. If four windows are asked for
    // and none exists, this pass makes the lead, and three later turns make one each.
    windowAllowance_ = 0;
    if (missing)
        queueWindow();
    layoutFrame();
    syncPanes();
}

bool DesktopShell::hasWindow(int index) const {
    // value() yields an empty string for an index past the end, which has no key, so the answer is
    // false.
    const QString key = state_.existingKey(state_.openCharts().value(index));
    return !key.isEmpty() && windows_.value(key);
}

void DesktopShell::queueWindow() {
    if (windowQueued_)
        return;
    windowQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before sync(), so that a pass which still finds a window missing can queue
            // the next turn. The call is tied to this object and is dropped if the shell is
            // destroyed first.
            windowQueued_ = false;
            // One window per turn, in the order the charts are shown.
            windowAllowance_ = 1;
            sync();
            // In full screen syncFrame() returns before it resets the allowance, so it is reset
            // here as well.
            windowAllowance_ = 0;
        },
        Qt::QueuedConnection);
}

void DesktopShell::syncPanes() {
    // The markets sidebar and the order ticket follow the active chart's symbol.
    const QString symbol = selectedSymbol();
    if (sidebar_)
        sidebar_->setSelectedSymbol(symbol);
    if (ticket_)
        ticket_->setSymbol(symbol);
}

void DesktopShell::buildFrame() {
    frame_ = new QWidget(this);
    frame_->setObjectName(QStringLiteral("workspaceFrame"));
    // eventFilter() answers the frame's resizes with layoutFrame(), so the parts follow its size
    // without a layout object.
    frame_->installEventFilter(this);
    rail_ = new NavRail([this](DesktopTab tab) { state_.setTab(tab); }, [this] { openSettings(); },
                        frame_);
    // Drag steps change the state and thereby the layout, while the store is written once, at the
    // end of the drag. Unlike the pane handles, this one lives as long as the frame.
    navHandle_ = new ResizeHandle(
        HandleAxis::vertical, [this](double d) { state_.onNavDrag(alongReading(d)); },
        [this] { state_.saveNav(); }, frame_);
    navHandle_->setObjectName(QStringLiteral("navHandle"));
    watchlistSide_ = new CollapsibleSide(
        SideKind::leading, [this] { return buildMarketsPane(); },
        [this] { state_.toggleWatchlistCollapsed(); }, frame_);
    watchlistSide_->setObjectName(QStringLiteral("watchlistSide"));
    centre_ = new CenterArea(
        ChartTabsBar::Callbacks{[this](int i) { state_.activateChart(i); },
                                [this](int i) { state_.closeChart(i); },
                                [this] { state_.cycleSplit(); }},
        [this] { return buildHistoryPage(); }, frame_);
    rightSide_ = new CollapsibleSide(
        SideKind::trailing, [this] { return buildTicketPane(); },
        [this] { state_.toggleRightCollapsed(); }, frame_);
    rightSide_->setObjectName(QStringLiteral("rightSide"));
    bottomSide_ = new CollapsibleSide(
        SideKind::bottom, [this] { return buildTradesPane(); },
        [this] { state_.toggleBottomCollapsed(); }, frame_);
    bottomSide_->setObjectName(QStringLiteral("bottomSide"));
    // Attached after all the parts exist: layoutFrame() uses the rail, centre and sides without
    // null checks, and the set() calls below may report an extent.
    for (CollapsibleSide* side : {watchlistSide_.data(), rightSide_.data(), bottomSide_.data()})
        side->onExtentChanged = [this] { layoutFrame(); };
    // The first extents are taken as they are, without an animation.
    watchlistSide_->set(state_.watchlistCollapsed(), state_.watchlistWidth(), false);
    rightSide_->set(state_.rightCollapsed(), state_.rightWidth(), false);
    bottomSide_->set(state_.bottomCollapsed(), state_.bottomHeight(), false);
    frame_->setGeometry(rect());
    frame_->show();
}

void DesktopShell::syncHandles() {
    // A pane's handle exists only while the pane is unfolded.
    const auto ensure = [this](QPointer<ResizeHandle>& handle, bool wanted, HandleAxis axis,
                               const QString& name, std::function<void(double)> onDrag,
                               std::function<void()> onEnd) {
        if (!wanted) {
            delete handle;
            return;
        }
        // An existing handle is left alone because a drag runs through sync() at each step;
        // replacing the handle would break off the drag it is reporting.
        if (handle)
            return;
        handle = new ResizeHandle(axis, std::move(onDrag), std::move(onEnd), frame_);
        handle->setObjectName(name);
        // A child added to a parent that is already visible stays hidden until it is shown.
        handle->show();
    };
    ensure(
        watchlistHandle_, !state_.watchlistCollapsed(), HandleAxis::vertical,
        QStringLiteral("watchlistHandle"),
        [this](double d) { state_.onWatchlistDrag(alongReading(d)); },
        [this] { state_.saveWatchlist(); });
    ensure(
        rightHandle_, !state_.rightCollapsed(), HandleAxis::vertical, QStringLiteral("rightHandle"),
        [this](double d) { state_.onRightDrag(alongReading(d)); }, [this] { state_.saveRight(); });
    // Vertical movement does not depend on the reading direction, so the delta is passed on
    // unturned.
    ensure(
        bottomHandle_, !state_.bottomCollapsed(), HandleAxis::horizontal,
        QStringLiteral("bottomHandle"), [this](double d) { state_.onBottomDrag(d); },
        [this] { state_.saveBottom(); });
}

double DesktopShell::alongReading(double dx) const {
    // In a right-to-left layout the rail lies on the right, so dragging its handle 10 to the left
    // arrives as -10 and becomes +10, which widens it.
    return isRightToLeft() ? -dx : dx;
}

void DesktopShell::layoutFrame() {
    // Extent and direction changes can arrive in full screen, when there is no frame to lay out.
    if (!frame_)
        return;
    const int w = frame_->width(), h = frame_->height();
    // Laid out from the leading edge; a right-to-left language mirrors the whole row.
    const auto place = [this](QWidget* widget, const QRect& box) {
        // Mirrors the box within the frame: in a frame 1200 wide, a box at 0 with width 160 moves
        // to 1040.
        widget->setGeometry(QStyle::visualRect(layoutDirection(), frame_->rect(), box));
    };
    const int bottom = bottomSide_ ? qRound(bottomSide_->extent()) : 0;
    const int bottomHandle = bottomHandle_ ? ResizeHandle::thickness : 0;
    const int upper = std::max(0, h - bottom - bottomHandle);

    // The left parts are placed from 0 onwards, the ticket from the far edge inwards, and the
    // centre takes what is left. With a frame width of 1200, a rail of 160 and extents of 280 and
    // 320, the centre runs from 440 plus two handles to 880 minus one.
    int x = 0;
    const int nav = qRound(state_.navWidth());
    place(rail_, QRect(0, 0, nav, upper));
    x += nav;
    place(navHandle_, QRect(x, 0, ResizeHandle::thickness, upper));
    x += ResizeHandle::thickness;
    const int watchlist = qRound(watchlistSide_->extent());
    place(watchlistSide_, QRect(x, 0, watchlist, upper));
    x += watchlist;
    if (watchlistHandle_) {
        place(watchlistHandle_, QRect(x, 0, ResizeHandle::thickness, upper));
        x += ResizeHandle::thickness;
    }
    const int right = qRound(rightSide_->extent());
    int rx = w - right;
    place(rightSide_, QRect(rx, 0, right, upper));
    if (rightHandle_) {
        rx -= ResizeHandle::thickness;
        place(rightHandle_, QRect(rx, 0, ResizeHandle::thickness, upper));
    }
    // The width is held at zero when the side panes need more room than the frame has.
    place(centre_, QRect(x, 0, std::max(0, rx - x), upper));
    if (bottomHandle_)
        bottomHandle_->setGeometry(0, upper, w, ResizeHandle::thickness);
    // The bottom pane and its handle span the full width, so mirroring would not change them.
    bottomSide_->setGeometry(0, upper + bottomHandle, w, bottom);
}

// ---- chart windows ---------------------------------------------------------------------------

DesktopChartScreen* DesktopShell::windowAt(int index) {
    // An index past the end falls back to the selected symbol, which also covers an empty tab
    // list.
    const QString symbol = state_.openCharts().value(index, state_.selectedSymbol());
    const QString key = state_.keyFor(symbol);
    // This is a reference into the hash, so nothing may insert into windows_ before the slot is
    // filled below. It is null for a new key and also when the earlier window was destroyed
    // elsewhere.
    QPointer<DesktopChartScreen>& slot = windows_[key];
    if (!slot) {
        auto* window = new DesktopChartScreen(symbol, this);
        window->setObjectName(QStringLiteral("chartWindow:") + symbol);
        // Kept hidden until the centre or full screen places it; otherwise it could appear at the
        // shell's corner.
        window->hide();
        new PressWatcher(window, [this, window] { chartPressed(window); });
        slot = window;
    }
    return slot;
}

void DesktopShell::dropWindows(const QSet<QString>& keep) {
    for (auto it = windows_.begin(); it != windows_.end();) {
        // Entries whose window is already gone are removed too, even if their key is to be kept;
        // windowAt() then makes a fresh one.
        if (!it.value() || !keep.contains(it.key())) {
            delete it.value();
            it = windows_.erase(it);
        } else {
            ++it;
        }
    }
}

void DesktopShell::chartPressed(DesktopChartScreen* window) {
    // A press selects a chart only where several are visible side by side.
    if (fullscreen_ || state_.tab() != DesktopTab::chart || state_.split() <= 1)
        return;
    const int index = int(state_.openCharts().indexOf(window->symbol()));
    // Skipping the active chart spares a sync and a store write on ordinary clicks within it.
    if (index >= 0 && index != state_.activeIndex())
        state_.activateChart(index);
}

// ---- events ----------------------------------------------------------------------------------

void DesktopShell::paintEvent(QPaintEvent*) {
    // The whole rectangle must be filled, since WA_OpaquePaintEvent tells Qt that nothing beneath
    // needs painting.
    QPainter(this).fillRect(rect(), appColors(this).pageBackground);
}

void DesktopShell::resizeEvent(QResizeEvent*) {
    if (frame_)
        frame_->setGeometry(rect());
    if (fullscreenWindow_)
        fullscreenWindow_->setGeometry(rect());
}

void DesktopShell::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A change of direction leaves the frame's size as it is, so no resize event would trigger the
    // mirroring.
    if (event->type() == QEvent::LayoutDirectionChange)
        layoutFrame();
}

bool DesktopShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frame_ && event->type() == QEvent::Resize)
        layoutFrame();
    return QWidget::eventFilter(watched, event);
}
