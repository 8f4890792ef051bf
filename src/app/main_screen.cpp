/*
 * Shows the signed-in home in one of two layouts, chosen by this widget's width: a desktop shell
 * or a phone page with a tab bar. The selected tab and the last symbol are kept here, outside the
 * layouts, and refreshMobile copies them into the phone widgets after a change. Showing and
 * resizing lead through updateLayout, which rebuilds only when the width crosses the breakpoint.
 * The chosen symbol is also stored in the preferences and read back after construction.
 */
#include "app/main_screen.h"

#include "app/phone_tab_bar.h"
#include "app/translations.h"
#include "platform/preferences.h"
#include "screens/chart/chart_screen.h"
#include "screens/desktop/shell/desktop_shell.h"
#include "screens/history/history_screen.h"
#include "screens/markets/watchlist_screen.h"
#include "screens/profile/profile_screen.h"
#include "screens/trades/trades_screen.h"
#include "widgets/snack_bar.h"
#include "widgets/update_dialog_hook.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString lastSymbolKey = QStringLiteral("chart_last_symbol");
constexpr int chartTab = 1;

// The order must match the pages added in buildMobileLayout, and chartTab must stay the index of
// the chart in both.
QStringList tabLabels() {
    return {i18n::tr("markets"), i18n::tr("chart"), i18n::tr("trades"), i18n::tr("history"),
            i18n::tr("profile")};
}

} // namespace

MainScreen::MainScreen(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Not awaited: the stored symbol replaces the default once it has been read.
    QTimer::singleShot(0, this, [this] { loadLastSymbol(); });
    // After the first frame, once per home page.
    QTimer::singleShot(0, this, [this] { maybeShowAndroidUpdateDialog(this); });
}

void MainScreen::loadLastSymbol() {
    const auto stored = platform::Preferences::instance().getString(lastSymbolKey);
    // A missing, empty or unchanged value leaves the present symbol and needs no refresh.
    if (stored && !stored->isEmpty() && *stored != lastSymbol_) {
        lastSymbol_ = *stored;
        refreshMobile();
    }
}

void MainScreen::onWatchlistTap(const QString& symbol) {
    // Symbol and tab are both set before the single refresh, so the chart opens already on the
    // tapped symbol.
    lastSymbol_ = symbol;
    tab_ = chartTab;
    refreshMobile();
    // Not waited for.
    QTimer::singleShot(
        0, [symbol] { platform::Preferences::instance().setString(lastSymbolKey, symbol); });
}

void MainScreen::selectTab(int index) {
    if (index == tab_)
        return;
    tab_ = index;
    refreshMobile();
}

void MainScreen::showEvent(QShowEvent*) {
    // The phone layout's orientation is that of the whole window.
    if (window() != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        // When this widget is itself the window, its own resizeEvent already covers the change and
        // no filter is needed.
        if (watchedWindow_ != this)
            watchedWindow_->installEventFilter(this);
    }
    updateLayout();
}

void MainScreen::changeEvent(QEvent* event) {
    // A newly chosen language shows in the tab labels at once.
    if (event->type() == QEvent::LanguageChange && tabBar_)
        tabBar_->setLabels(tabLabels());
    QWidget::changeEvent(event);
}

bool MainScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Resize)
        refreshMobile();
    return false;
}

void MainScreen::resizeEvent(QResizeEvent*) {
    updateLayout();
}

void MainScreen::updateLayout() {
    // Exactly the breakpoint width counts as desktop. The result is 0 or 1 to compare with
    // desktop_, where 0 stands for the phone layout.
    const int wantDesktop = width() >= desktopBreakpoint ? 1 : 0;
    if (wantDesktop == desktop_) {
        refreshMobile();
        return;
    }
    // Set before the build and the refresh, because refreshMobile relies on it to leave the phone
    // widgets alone in the desktop layout.
    desktop_ = wantDesktop;
    // Each switch builds the other layout afresh.
    if (layout_) {
        layout()->removeWidget(layout_);
        layout_->hide();
        layout_->deleteLater();
    }
    layout_ = desktop_ ? new DesktopShell(this) : buildMobileLayout();
    layout()->addWidget(layout_);
    // A new phone layout starts with its own defaults; this restores the tab and symbol chosen
    // before the switch.
    refreshMobile();
}

QWidget* MainScreen::buildMobileLayout() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("mobileLayout"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    tabs_ = new QStackedWidget(page);
    // Every tab stays built, so each keeps its state while another is shown.
    tabs_->addWidget(new WatchlistScreen([this](const QString& s) { onWatchlistTap(s); }, tabs_));
    chart_ = new ChartScreen(lastSymbol_, false, tabs_);
    tabs_->addWidget(chart_);
    tabs_->addWidget(new TradesScreen(tabs_));
    tabs_->addWidget(new HistoryScreen(tabs_));
    tabs_->addWidget(new ProfileScreen(tabs_));
    // Repeated on each build, since the former stack is deleted with its layout.
    SnackBar::setHost(tabs_);
    column->addWidget(tabs_, 1);

    tabBar_ = new PhoneTabBar(tabLabels(), page);
    connect(tabBar_, &PhoneTabBar::tabTapped, this, &MainScreen::selectTab);
    column->addWidget(tabBar_);
    return page;
}

void MainScreen::refreshMobile() {
    // Callers need not check the layout: without a phone page on show this does nothing, and the
    // values kept here are applied when one is built.
    if (!tabs_ || desktop_ != 0)
        return;
    tabs_->setCurrentIndex(tab_);
    tabBar_->setCurrentIndex(tab_);
    // Runs on every refresh, window resizes included, so the symbol passed is often the one
    // already shown.
    chart_->setSymbol(lastSymbol_);
    // Sideways with the chart selected, the chart gets the whole height.
    const QSize view = window()->size();
    const bool sideways = view.width() > view.height();
    // A window of 800 by 400 hides the bar on the chart tab but keeps it on the others; a square
    // one counts as upright and keeps it. With the bar hidden, turning the window upright brings
    // it back through the resize filter.
    tabBar_->setVisible(!(sideways && tab_ == chartTab));
}
