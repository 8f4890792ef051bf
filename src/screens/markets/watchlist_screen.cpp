/*
 * Builds a pager with one page of quote rows per market category, keeps those rows current, and
 * runs the dialogs that set and delete price alerts. Provider watchers store the newest quotes,
 * candles and accounts in members; pages in view are repainted from them at once, hidden ones when
 * they are revealed. Chip taps and swipes both end in publishSymbols, which tells the feed what to
 * quote. Alert actions are coroutines that call the back end, re-read the list into alerts_ and
 * hand it to the open form. An action whose outcome is unknown is followed by its attempt key
 * until it settles.
 */
#include "screens/markets/watchlist_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "providers/selected_account.h"
#include "screens/markets/alert_dialogs.h"
#include "screens/markets/market_catalogue.h"
#include "screens/markets/markets_header.h"
#include "screens/markets/price_alerts.h"
#include "screens/markets/quote_row.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "services/notification_service.h"
#include "state/poll_clock.h"
#include "state/provider_scope.h"
#include "widgets/modal_dialogs.h"
#include "widgets/page_view.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_kit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>

#include <QDebug>

namespace {

// Milliseconds an alert result stays on screen. The notice that a result is still unknown uses
// outcome::stillUnknownMs instead.
constexpr int alertSnackMs = 3000;

// The order must match markets::categories(): a chip's index is looked up there and also serves as
// the page number. The labels are translated on each call, so calling this again after a language
// change gives the new texts.
QStringList marketChipLabels() {
    return {i18n::tr("favorites"), i18n::tr("forex"), i18n::tr("crypto"), i18n::tr("indices"),
            i18n::tr("commodities")};
}

} // namespace

// The widgets are built before the provider watches are set up, because the watch handlers use
// header_, rows_ and pages_. Any new watcher belongs after them for the same reason.
WatchlistScreen::WatchlistScreen(SymbolTap onSymbolTap, QWidget* parent)
    : QWidget(parent)
    , onSymbolTap_(std::move(onSymbolTap))
    , selectedCategory_(markets::favoritesCategory)
    , favorites_(markets::defaultFavorites()) {
    setObjectName(QStringLiteral("watchlistScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new markets::MarketsHeader(this);
    column->addWidget(header_);
    strip_ = new markets::CategoryStrip(marketChipLabels(), this);
    column->addWidget(strip_);

    // 1. The pager, on its first page.
    pages_ = new PageView(this);
    pages_->setObjectName(QStringLiteral("categoryPages"));
    const QStringList& categories = markets::categories();
    // Sized before the loop because fillPage indexes rows_ directly; pageContents_ likewise gets
    // its entry before fillPage(i) runs.
    rows_.resize(std::size_t(categories.size()));
    for (int i = 0; i < categories.size(); ++i) {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("page:") + categories[i]);
        auto* list = new QVBoxLayout(content);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        // The stretch stays the last item and pushes the rows to the top. fillPage inserts its
        // rows at positions 0, 1, 2 and so on, which keeps them in front of it.
        list->addStretch(1);
        pageContents_.push_back(content);
        // Every page can be pulled, a short one too.
        auto* pull = new ui_kit::PullToRefresh(ui_kit::scroller(content, nullptr),
                                               [this] { return refresh(); });
        pull->setObjectName(QStringLiteral("pull:") + categories[i]);
        pages_->addPage(pull);
        // Comes after addPage, since fillPage asks the pager whether this page is visible.
        fillPage(i);
    }
    column->addWidget(pages_, 1);

    connect(strip_, &markets::CategoryStrip::chipTapped, this,
            [this](int index) { onTabSelected(markets::categories().value(index)); });
    connect(pages_, &PageView::pageChanged, this, &WatchlistScreen::onPageSwiped);
    // Quotes and candles that arrive while a page is hidden do not touch its rows. This connection
    // brings them up to date from the stored maps when the page comes into view.
    connect(pages_, &PageView::pageRevealed, this, &WatchlistScreen::updatePage);
    connect(header_, &markets::MarketsHeader::accountTapped, this,
            &WatchlistScreen::showAccountSwitch);
    connect(header_, &markets::MarketsHeader::editTapped, this,
            &WatchlistScreen::showEditWatchlist);
    connect(header_, &markets::MarketsHeader::addAlertTapped, this,
            &WatchlistScreen::showAddAlertDialog);
    connect(header_, &markets::MarketsHeader::searchTapped, this,
            &WatchlistScreen::showSearchSheet);
    connect(header_, &markets::MarketsHeader::inboxTapped, this,
            &WatchlistScreen::showNotifications);
    // paintEvent reads the current colours at each paint, so a repaint is enough to follow a theme
    // change. qOverload<> picks the update() without arguments.
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));

    // 2. The inbox and the alerts, not waited for; 3. the first announcement check.
    loadAlerts();
    NotificationService::instance().checkAnnouncements();
    // 4 and 5. The two periodic loops, for as long as the tab exists.
    auto& clock = state::PollClock::current();
    announcementTimer_ = clock.every(this, announcementPeriod,
                                     [] { NotificationService::instance().checkAnnouncements(); });
    // A tick that falls into a running read is dropped by alertsRefreshing_. If the read begun at
    // 10 s takes 12 s, the tick at 20 s returns at once and the one at 30 s reads again.
    alertsTimer_ = clock.every(this, alertsPeriod, [this] { refreshAlertsFromServer(); });

    auto& scope = state::ProviderScope::current();
    // A feed value without data becomes an empty map, so the rows are then worked out without
    // quotes rather than from the previous ones.
    scope.watch(marketFeedProvider, this, [this](const state::AsyncValue<QuoteMap>& feed) {
        takeQuotes(feed.data.value_or(QuoteMap()));
    });
    // Goes to the rows of all pages, hidden ones too, unlike quotes and candles: updatePage does
    // not set the stale mark, so revealing a page would not catch up on it. The member is kept for
    // rows that fillPage builds later.
    scope.watch(feedHealthProvider, this, [this](const FeedHealth& health) {
        pricesStale_ = health.stale;
        for (const auto& rows : rows_) {
            for (markets::QuoteRow* row : rows)
                row->setPricesStale(pricesStale_);
        }
    });
    scope.watch(dailyCandlesProvider, this,
                [this](const state::AsyncValue<DailyCandleMap>& candles) {
                    takeCandles(candles.data.value_or(DailyCandleMap()));
                });
    scope.watch(userAccountsProvider, this, [this](const state::AsyncValue<QJsonArray>& list) {
        // Not read yet: no list, and the header asks for an account. A failed read keeps the
        // last list it had.
        accounts_ = list.data;
        updateHeader();
    });
    scope.watch(selectedAccountProvider, this, [this](qint64 id) {
        selectedAccount_ = id;
        updateHeader();
    });
    header_->setEditVisible(true);
    header_->setUnread(NotificationService::instance().unreadCount());
}

// The timers are held by QPointer, so one that is already gone reads as null and the delete does
// nothing. The inbox connection is an empty handle if loading failed before connecting, and
// disconnecting that has no effect either.
WatchlistScreen::~WatchlistScreen() {
    delete announcementTimer_.data();
    delete alertsTimer_.data();
    disconnect(inboxListener_);
}

// Rebuilds one page from scratch: the old rows are deleted, which also takes them out of the
// layout, and new ones are made in the order of pageSymbols. Pointers to the page's earlier rows
// are invalid afterwards.
void WatchlistScreen::fillPage(int index) {
    QWidget* content = pageContents_[std::size_t(index)];
    auto* list = static_cast<QVBoxLayout*>(content->layout());
    auto& rows = rows_[std::size_t(index)];
    qDeleteAll(rows);
    rows.clear();
    const QStringList symbols = pageSymbols(index);
    for (int i = 0; i < symbols.size(); ++i) {
        auto* row = new markets::QuoteRow(symbols[i], content);
        // The old name of a symbol's row, which the home screen's callers look for.
        row->setObjectName(QStringLiteral("symbolRow:") + symbols[i]);
        // A new row has to be told the present state, because the health watcher speaks up on a
        // change and may stay silent for long.
        row->setPricesStale(pricesStale_);
        connect(row, &markets::QuoteRow::tapped, this, [this](const QString& symbol) {
            // The callback may be empty, and calling an empty std::function throws.
            if (onSymbolTap_)
                onSymbolTap_(symbol);
        });
        connect(row, &markets::QuoteRow::longPressed, this,
                [this](const QString& symbol, int digits, double bid) {
                    platform::haptics::mediumImpact();
                    showQuickActions(symbol, digits, bid);
                });
        list->insertWidget(i, row);
        rows << row;
    }
    // New rows have no values yet. A visible page gets them here; a hidden one gets them through
    // pageRevealed.
    if (pages_->isPageVisible(index))
        updatePage(index);
}

QStringList WatchlistScreen::pageSymbols(int index) const {
    return markets::pageSymbols(markets::categories().value(index), favorites_);
}

// Searches the page's rows in order and gives null for an index outside the pages as well as for a
// symbol the page does not list, so callers must check the result.
markets::QuoteRow* WatchlistScreen::row(int index, const QString& symbol) const {
    if (index < 0 || std::size_t(index) >= rows_.size())
        return nullptr;
    for (markets::QuoteRow* r : rows_[std::size_t(index)]) {
        if (r->symbol() == symbol)
            return r;
    }
    return nullptr;
}

// Recomputes each row from the stored quotes and candles, so it can be called at any time and in
// any order with takeQuotes and takeCandles. An index outside the pages is ignored.
void WatchlistScreen::updatePage(int index) {
    if (index < 0 || std::size_t(index) >= rows_.size())
        return;
    for (markets::QuoteRow* r : rows_[std::size_t(index)])
        r->setValues(markets::quoteRowValues(r->symbol(), quotes_, candles_, lastPrices_));
}

void WatchlistScreen::takeQuotes(const QuoteMap& quotes) {
    quotes_ = quotes;
    updateVisiblePages();
}

void WatchlistScreen::takeCandles(const DailyCandleMap& candles) {
    candles_ = candles;
    updateVisiblePages();
}

// Asks the pager about each page instead of using selectedIndex_, so that every page the pager
// reports as visible is updated, not just the selected one.
void WatchlistScreen::updateVisiblePages() {
    for (int i = 0; i < pages_->count(); ++i) {
        if (pages_->isPageVisible(i))
            updatePage(i);
    }
}

// Runs after each change of the account list or of the selected id, since the label depends on
// both. When chooseAccount proposes another account, the id is written back to the provider, whose
// watcher then updates selectedAccount_ and the header.
void WatchlistScreen::updateHeader() {
    const markets::AccountChoice choice = markets::chooseAccount(accounts_, selectedAccount_);
    header_->setAccountLabel(choice.label);
    if (!choice.newSelection)
        return;
    // After the build, and only in memory: the stored choice stays what the user picked.
    const qint64 id = *choice.newSelection;
    // Setting the provider right here could re-enter this method through its own watcher, so it
    // waits for the event loop. With this as the context object, the call is dropped if the screen
    // is destroyed first.
    QTimer::singleShot(0, this, [id] {
        state::ProviderScope::current().notifier(selectedAccountProvider).setState(id);
    });
}

// Handles a chip tap. Tapping the chip already selected does not move the pager but still
// publishes its symbols again.
void WatchlistScreen::onTabSelected(const QString& key) {
    const int index = int(markets::categories().indexOf(key));
    if (index >= 0 && index != selectedIndex_)
        pages_->animateToPage(index);
    selectedCategory_ = key;
    // indexOf gives -1 for a key that is not in the list; the clamp keeps selectedIndex_ a valid
    // page number.
    selectedIndex_ = std::max(index, 0);
    strip_->setSelected(selectedIndex_);
    header_->setEditVisible(selectedCategory_ == markets::favoritesCategory);
    publishSymbols(key);
}

// Handles a page change reported by the pager. After a chip tap selectedIndex_ already holds the
// target page, so a report of that page ends at the first check and the symbols are not published
// a second time.
void WatchlistScreen::onPageSwiped(int index) {
    if (index == selectedIndex_)
        return;
    selectedIndex_ = index;
    selectedCategory_ = markets::categories().value(index);
    strip_->setSelected(index);
    header_->setEditVisible(selectedCategory_ == markets::favoritesCategory);
    publishSymbols(selectedCategory_);
}

// Favourites come from this screen's own list, which the user can change; the other categories
// come from the fixed lookup in the catalogue.
void WatchlistScreen::publishSymbols(const QString& category) {
    const QStringList symbols =
        category == markets::favoritesCategory ? favorites_ : markets::categorySymbols(category);
    state::ProviderScope::current().notifier(watchlistSymbolsProvider).set(symbols);
}

// An equal list, order included, changes nothing, which spares the rebuild and the publishing. A
// list with the same symbols in another order counts as a change, so reordering takes effect.
void WatchlistScreen::setFavorites(const QStringList& favorites) {
    if (favorites == favorites_)
        return;
    // Stored before fillPage, which reads favorites_ through pageSymbols. Page 0 has to be the
    // favourites page, so that category must stay first in markets::categories().
    favorites_ = favorites;
    fillPage(0);
    if (selectedCategory_ == markets::favoritesCategory)
        publishSymbols(selectedCategory_);
}

// Reads nothing itself: the invalidated providers deliver their new values through the watchers
// set up in the constructor. The pages' pull widgets receive this task from their callback.
QCoro::Task<> WatchlistScreen::refresh() {
    platform::haptics::mediumImpact();
    auto& scope = state::ProviderScope::current();
    scope.invalidate(marketFeedProvider);
    scope.invalidate(userAccountsProvider);
    scope.invalidate(dailyCandlesProvider);
    // The indicator stays a moment; the new data come when they come.
    co_await state::waitFor(this, refreshHold);
}

void WatchlistScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::current().pageBackground);
}

void WatchlistScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        strip_->setLabels(marketChipLabels());
    QWidget::changeEvent(event);
}

void WatchlistScreen::onNotiChange() {
    header_->setUnread(NotificationService::instance().unreadCount());
}

// Started by the constructor and awaited by nobody, so everything it throws must be caught here.
// The listener is connected after load(), which is why onNotiChange is then called by hand to show
// the loaded count.
QCoro::Task<> WatchlistScreen::loadAlerts() {
    try {
        NotificationService::instance().load();
        inboxListener_ =
            connect(&NotificationService::instance(), &NotificationService::changesChanged, this,
                    &WatchlistScreen::onNotiChange);
        onNotiChange();
        co_await refreshAlertsFromServer();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[watchlist_screen] inbox load failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "[watchlist_screen] inbox load failed";
    }
}

// Without a signed-in user it leaves alerts_ as it is. A failed read is swallowed and also keeps
// the previous list, so callers can pass alerts_ on afterwards without checking for an error.
QCoro::Task<> WatchlistScreen::refreshAlertsFromServer() {
    const std::optional<qint64> userId =
        state::ProviderScope::current().read(authProvider).userId();
    if (!userId || alertsRefreshing_)
        co_return;
    alertsRefreshing_ = true;
    // The screen may be destroyed during the network call. From the co_await on, members may be
    // touched only after checking this pointer.
    QPointer<WatchlistScreen> self(this);
    try {
        const QJsonArray records = co_await ApiService::instance().getAlerts(*userId);
        if (self)
            alerts_ = price_alerts::alertMaps(records);
    } catch (...) {
        // A refresh that fails leaves no trace; the next tick tries again.
    }
    // Stands after the try block so that the flag is cleared on success and on failure alike; left
    // set, it would block every later refresh.
    if (self)
        alertsRefreshing_ = false;
}

// The snack bar is given no colour of its own, unlike the accent of a success and the negative
// colour of a failure, as neither is known yet.
void WatchlistScreen::showAlertNoAnswer() {
    SnackBar::clear(this);
    SnackBar::show(this, outcome::noAnswer(QStringLiteral("alerts")),
                   SnackBar::Options{std::nullopt, alertSnackMs});
}

void WatchlistScreen::followAlertUnknown(const QByteArray& key, const QString& action,
                                         const QString& doneText,
                                         QPointer<markets::ManageAlertsForm> form) {
    ActionKeys& keys = ActionKeys::instance();
    // An attempt that ended while the alerts were read again is told at once by whenSettled.
    if (keys.isOpen(key)) {
        SnackBar::clear(this);
        SnackBar::Options options{std::nullopt, outcome::stillUnknownMs};
        options.owner = this;
        SnackBar::show(this, outcome::stillUnknown(action), options);
    }
    // Settled::done is passed on as (true, false), Settled::refused as (false, true) and any other
    // ending as (false, false). The form is held weakly because its dialog may be closed long
    // before the answer comes.
    keys.whenSettled(this, key, [this, doneText, form](ActionKeys::Settled how, const QString&) {
        settleAlert(how == ActionKeys::Settled::done, how == ActionKeys::Settled::refused, doneText,
                    form);
    });
}

// Takes its text by value, since a coroutine outlives the call that started it and a reference
// could dangle. A refusal is announced before the re-read. A success with text keeps the old
// notice until the list is read and then replaces it; a success without text, or any other ending,
// just clears the notice.
QCoro::Task<> WatchlistScreen::settleAlert(bool done, bool refused, QString doneText,
                                           QPointer<markets::ManageAlertsForm> form) {
    QPointer<WatchlistScreen> self(this);
    if (refused)
        showAlertFailure();
    else if (!done || doneText.isEmpty())
        SnackBar::clear(this);
    co_await refreshAlertsFromServer();
    if (!self)
        co_return;
    if (form)
        form->setAlerts(alerts_);
    if (done && !doneText.isEmpty()) {
        SnackBar::clear(this);
        SnackBar::show(this, doneText,
                       SnackBar::Options{AppColors::current().accent, alertSnackMs});
    }
}

void WatchlistScreen::showAlertFailure() {
    SnackBar::clear(this);
    SnackBar::show(this, QStringLiteral("Failed to set alert. Try again."),
                   SnackBar::Options{AppColors::current().negative, alertSnackMs});
}

// The form starts with the alerts known now; after that, creating, deleting and settling hand it a
// new list. The scroll area's minimum height is the screen height less 260, held between 240 and
// 540: a height of 700 gives 440, 400 gives 240 and 900 gives 540.
ui_kit::ConfirmDialog* WatchlistScreen::showAddAlertDialog() {
    auto* form = new markets::ManageAlertsForm;
    form->setAlerts(alerts_);
    auto* scroll = ui_kit::scroller(form, nullptr);
    scroll->setObjectName(QStringLiteral("manageAlertsScroll"));
    // Tall enough for the form, the open suggestions and a few alerts on a phone.
    scroll->setMinimumHeight(std::min(540, std::max(240, height() - 260)));
    std::vector<ui_kit::ConfirmDialog::Action> actions;
    actions.push_back({.text = QStringLiteral("Close"),
                       .color = [](const AppColors& c) { return c.accent; },
                       .style = ui_kit::DialogButton::Style::text,
                       .bold = true,
                       .result = false});
    auto* dialog = ui_kit::ConfirmDialog::open(this, QStringLiteral("Manage Alerts"), QString(),
                                               scroll, actions, ui_kit::ConfirmDialog::Look());
    dialog->setObjectName(QStringLiteral("manageAlertsDialog"));
    // The handlers start coroutines that can outlast the dialog, so they get a guarded pointer
    // that turns null when the form is destroyed.
    QPointer<markets::ManageAlertsForm> guard(form);
    connect(form, &markets::ManageAlertsForm::setAlertPressed, this,
            [this, guard] { createFromManageDialog(guard); });
    connect(form, &markets::ManageAlertsForm::deletePressed, this,
            [this, guard](const QJsonObject& alert) { deleteFromManageDialog(guard, alert); });
    return dialog;
}

// The screen and the form can each disappear during a wait, so both are checked again after every
// co_await. The form's creating state blocks a second press while the first is under way.
QCoro::Task<> WatchlistScreen::createFromManageDialog(QPointer<markets::ManageAlertsForm> form) {
    if (!form || form->isCreating())
        co_return;
    QPointer<WatchlistScreen> self(this);
    bool unknown = false;
    QByteArray attempt;
    QString action;
    try {
        const QString symbol = form->chosenSymbol();
        const double target = price_alerts::parseTarget(form->targetEdit()->text());
        // Written as !(target > 0) rather than target <= 0 so that a NaN is turned away too.
        if (symbol.isEmpty() || !(target > 0))
            co_return;
        const std::optional<qint64> userId =
            state::ProviderScope::current().read(authProvider).userId();
        if (!userId)
            co_return;
        // Read once: the price the user saw when pressing, not one that moves during the call.
        const double current = price_alerts::currentPrice(quotes_, symbol);
        const QString direction = price_alerts::directionFor(target, current);
        // Set after the input and the user have been checked, so the early returns above leave the
        // form usable. Each path from here on must clear it again while the form exists.
        form->setCreating(true);
        action = QStringLiteral("Alert ") + symbol;
        auto call = ApiService::instance().createAlert(*userId, symbol, target, direction);
        // The key is taken before the co_await: another action may begin during the wait, and
        // lastBegun() would then name that one.
        attempt = ActionKeys::instance().lastBegun().key;
        const std::optional<QJsonObject> created = co_await std::move(call);
        if (!self) {
            if (form)
                form->setCreating(false);
            co_return;
        }
        // An answer without an object means the alert was not created. That is a known outcome, so
        // it is reported at once and needs no following.
        if (!created) {
            if (form)
                form->setCreating(false);
            showAlertFailure();
            co_return;
        }
        co_await refreshAlertsFromServer();
        if (!form)
            co_return;
        // The form is released after the re-read, so the user cannot press again before the list
        // shows the new alert. The inputs are then emptied and the list replaced.
        form->setCreating(false);
        if (self) {
            form->resetAfterCreate();
            form->setAlerts(alerts_);
        }
    } catch (const std::exception& e) {
        // C++ does not allow co_await inside a catch handler, so the unknown case is only recorded
        // here and dealt with after the try block. The form stays busy in that case.
        unknown = outcome::isUnknown(e);
        if (!unknown)
            qWarning().noquote() << "[watchlist_screen] alert create failed:" << e.what();
        if (form && !unknown)
            form->setCreating(false);
    } catch (...) {
        if (form)
            form->setCreating(false);
    }
    // The alert may have been set: the list shows what the back end reads back, and the form
    // stays busy until then.
    if (unknown && self) {
        showAlertNoAnswer();
        co_await refreshAlertsFromServer();
        if (form) {
            form->setCreating(false);
            if (self)
                form->setAlerts(alerts_);
        }
        // The done text is empty because the alert list in the form already shows a success;
        // settleAlert then just clears the notice and reads the list again.
        if (self)
            followAlertUnknown(attempt, action, {}, form);
    }
}

// The alert is taken by value so that the coroutine keeps its own copy across the waits. rawId is
// the id as it stands in the JSON and marks the entry in the form, while alertId is the number
// sent to the back end.
QCoro::Task<> WatchlistScreen::deleteFromManageDialog(QPointer<markets::ManageAlertsForm> form,
                                                      QJsonObject alert) {
    QPointer<WatchlistScreen> self(this);
    const QJsonValue rawId = alert.value(QLatin1String("id"));
    bool unknown = false;
    QByteArray attempt;
    try {
        const std::optional<qint64> alertId = price_alerts::deleteId(alert);
        const std::optional<qint64> userId =
            state::ProviderScope::current().read(authProvider).userId();
        // The check is per alert: a second press on the same entry is ignored while its deletion
        // runs, but another entry can be deleted meanwhile.
        if (!alertId || !userId || (form && form->isDeleting(rawId)))
            co_return;
        if (form)
            form->setDeleting(rawId, true);
        auto call = ApiService::instance().cancelAlert(*alertId, *userId);
        attempt = ActionKeys::instance().lastBegun().key;
        const bool cancelled = co_await std::move(call);
        // The list is read again only after a confirmed cancel. Otherwise the entry is merely
        // released below and stays in the list.
        if (cancelled && self)
            co_await refreshAlertsFromServer();
        if (!form)
            co_return;
        form->setDeleting(rawId, false);
        if (cancelled && self)
            form->setAlerts(alerts_);
    } catch (const std::exception& e) {
        unknown = outcome::isUnknown(e);
        if (form && !unknown)
            form->setDeleting(rawId, false);
    } catch (...) {
        if (form)
            form->setDeleting(rawId, false);
    }
    // As when creating, the re-read happens outside the handler and the entry stays marked until
    // it ends, so the same deletion cannot be sent twice in between.
    if (unknown && self) {
        showAlertNoAnswer();
        co_await refreshAlertsFromServer();
        if (form) {
            form->setDeleting(rawId, false);
            if (self)
                form->setAlerts(alerts_);
        }
        if (self)
            followAlertUnknown(attempt, QStringLiteral("Delete alert"), {}, form);
    }
}

// The fixed format keeps trailing zeros: a price of 1.2 with 5 digits is prefilled as 1.20000. The
// price is also captured for the handler, so the alert's direction is judged against the price the
// dialog was opened with.
ui_kit::ConfirmDialog* WatchlistScreen::showAddAlertForSymbol(const QString& symbol, int digits,
                                                              double price) {
    auto* form = new markets::QuickAlertForm(QString::number(price, 'f', digits));
    std::vector<ui_kit::ConfirmDialog::Action> actions;
    actions.push_back({.text = QStringLiteral("Cancel"),
                       .color = [](const AppColors& c) { return c.textSecondary; },
                       .style = ui_kit::DialogButton::Style::text,
                       .bold = false,
                       .result = false});
    // Without a result: the target is read before the dialog closes.
    actions.push_back({.text = QStringLiteral("SET"),
                       .color = [](const AppColors& c) { return c.accent; },
                       .style = ui_kit::DialogButton::Style::text,
                       .bold = true,
                       .result = QVariant()});
    auto* dialog =
        ui_kit::ConfirmDialog::open(this, QStringLiteral("Alert for ") + symbol, QString(), form,
                                    actions, ui_kit::ConfirmDialog::Look());
    dialog->setObjectName(QStringLiteral("quickAlertDialog"));
    QPointer<ui_kit::ConfirmDialog> guard(dialog);
    QPointer<markets::QuickAlertForm> formGuard(form);
    connect(dialog, &ui_kit::ConfirmDialog::triggered, this,
            [this, guard, formGuard, symbol, digits, price](int index) {
                // Index 1 is SET, by the order of the actions above; Cancel is index 0 and needs
                // nothing here. The isFinished check stops a second press from creating another
                // alert while the dialog closes.
                if (index != 1 || !guard || guard->isFinished() || !formGuard)
                    return;
                // Read before finish(), after which the form may no longer exist. A target that is
                // not above zero closes the dialog without creating an alert.
                const double target = price_alerts::parseTarget(formGuard->targetEdit()->text());
                guard->finish(true);
                if (target > 0)
                    createQuickAlert(symbol, digits, price, target);
            });
    form->targetEdit()->setFocus();
    return dialog;
}

// The dialog is already finished when this runs, so there is no form to update and the result is
// told by snack bar. Its arguments are copies for the same reason as in settleAlert.
QCoro::Task<> WatchlistScreen::createQuickAlert(QString symbol, int digits, double price,
                                                double target) {
    QPointer<WatchlistScreen> self(this);
    bool unknown = false;
    QByteArray attempt;
    QString doneText;
    try {
        const std::optional<qint64> userId =
            state::ProviderScope::current().read(authProvider).userId();
        if (!userId)
            co_return;
        const QString direction = price_alerts::quickDirection(target, price);
        // Built before the call because two paths need it: the immediate success below, and the
        // late one that followAlertUnknown announces once the attempt settles.
        doneText = price_alerts::alertSetMessage(symbol, direction, target, digits);
        auto call = ApiService::instance().createAlert(*userId, symbol, target, direction);
        attempt = ActionKeys::instance().lastBegun().key;
        const std::optional<QJsonObject> created = co_await std::move(call);
        if (!self)
            co_return;
        if (!created) {
            showAlertFailure();
            co_return;
        }
        co_await refreshAlertsFromServer();
        if (!self)
            co_return;
        SnackBar::clear(this);
        SnackBar::show(this, doneText,
                       SnackBar::Options{AppColors::current().accent, alertSnackMs});
    } catch (const std::exception& e) {
        unknown = outcome::isUnknown(e);
        if (!unknown)
            qWarning().noquote() << "[watchlist_screen] quick alert failed:" << e.what();
    } catch (...) {
    }
    if (unknown && self) {
        showAlertNoAnswer();
        co_await refreshAlertsFromServer();
        // The empty form pointer makes settleAlert skip the list update. Here the done text is
        // passed along, since no open list would show the user that the alert was set.
        if (self)
            followAlertUnknown(attempt, QStringLiteral("Alert ") + symbol, doneText, {});
    }
}
