/*
 * Builds the widgets of the trades tab once and then refills them from provider state. Provider,
 * theme and language changes ask for a build through scheduleBuild(), while tab, sort, swipe and
 * tap changes write their fields and run build() at once. build() reads the providers, buildFrom()
 * derives the shown account, positions, pending orders and figures from them, and fillDashboard()
 * and fillLists() put the result on screen. The build reads the tab index and sort order from
 * fields, so a setter must store its values before it builds. A ProviderScope has to be current
 * during construction and during each build.
 */
#include "screens/trades/trades_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "platform/haptics.h"
#include "providers/account_overview.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/trades/trades_dashboard.h"
#include "screens/trades/trades_item_list.h"
#include "services/api_service.h"
#include "state/poll_clock.h"
#include "widgets/line_icons.h"
#include "widgets/phone_labels.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace trades_tab {

using ui_kit::plainLabel;
using ui_kit::setLabelColour;
using ui_kit::toneColour;

namespace {

constexpr QRgb gold = 0xFFFFD700;
// The shortest time refresh() takes, and with it the time the pull waits for its task.
constexpr auto refreshHold = 500ms;

// An icon of an empty list: a chart line, or a clock for orders that wait.
class EmptyIcon : public QWidget {
public:
    EmptyIcon(bool orders, QWidget* parent)
        : QWidget(parent)
        , orders_(orders) {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The colour is read at paint time, so a repaint is enough to follow a change of theme.
        const QColor colour = withOpacity(AppColors::current().textSecondary, 0.5);
        if (!orders_) {
            line_icons::paintGlyph(p, line_icons::Glyph::lineChart, QRectF(rect()), colour);
            return;
        }
        line_icons::IconGrid grid(p, QRectF(rect()), colour, 1.6);
        // The ring has radius 9 around (12, 12), so it spans 3 to 21 on both axes. The hands are
        // one polyline: from the top down to the centre, then out to the lower right.
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF{QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)});
    }

private:
    bool orders_;
};

// Centres an icon and a text between two equal stretches. The orders flag selects both the object
// name and the drawing of the icon.
QWidget* emptyState(bool orders, const QString& text, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(orders ? QStringLiteral("pendingEmpty") : QStringLiteral("positionsEmpty"));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new EmptyIcon(orders, box), 0, Qt::AlignHCenter);
    column->addSpacing(10);
    auto* label = plainLabel(text, AppTheme::font(13), box);
    // fillLists() finds the label by this name to colour it on each build, so the two strings must
    // stay equal.
    label->setObjectName(QStringLiteral("emptyText"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addStretch(1);
    return box;
}

// What the lists show when the account could not be read at all: an empty list there would
// tell the user that nothing is open.
QWidget* readFailedState(QAbstractButton** retry, QWidget* parent) {
    // Returns the page and hands its button out through retry, which must not be null. The caller
    // connects the button, so this helper needs to know nothing of the providers.
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("tradesReadFailed"));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    auto* label = plainLabel(QStringLiteral("Could not load your trades"),
                             AppTheme::font(14, QFont::DemiBold), box);
    // fillLists() looks the label up by this name to give it the negative colour of the current
    // theme.
    label->setObjectName(QStringLiteral("readFailedText"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addSpacing(12);
    auto* button = new QPushButton(QStringLiteral("Retry"), box);
    button->setObjectName(QStringLiteral("readFailedRetry"));
    button->setCursor(Qt::PointingHandCursor);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    *retry = button;
    return box;
}

} // namespace

} // namespace trades_tab

using namespace trades_tab;

// ---------------------------------------------------------------------------------------------
// Page

namespace {} // namespace

TradesScreen::TradesScreen(QWidget* parent)
    : QWidget(parent) {
    // Makes the widget paint its palette's Window colour, which buildFrom() sets to the page
    // background.
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 0);
    column->setSpacing(8);

    dashboard_ = new Dashboard(this);
    column->addWidget(dashboard_);
    dashboard_->onToggle = [this] { setDashboardExpanded(!dashboardExpanded_); };
    connect(dashboard_->account, &QAbstractButton::clicked, this, [this] { showAccountSwitch(); });
    // positions_ is read when the button is clicked, so the sheet gets the list of the latest
    // build in its current sort order.
    connect(dashboard_->close, &QAbstractButton::clicked, this,
            [this] { showSmartCloseSheet(positions_); });
    connect(dashboard_->sort, &QAbstractButton::clicked, this, [this] { openSortDrawer(); });
    connect(dashboard_->add, &QAbstractButton::clicked, this, [this] { openNewOrderDrawer(); });

    ui_kit::SegmentedTabs::Look tabLook;
    tabLook.height = 32;
    tabLook.radius = 10;
    tabLook.padding = 2;
    tabLook.highlight = [](const AppColors& c) { return withOpacity(c.accent, 0.6); };
    tabLook.textPx = 12;
    tabs_ = new ui_kit::SegmentedTabs({i18n::tr("open_positions"), i18n::tr("pending_orders")},
                                      tabLook, this);
    tabs_->setObjectName(QStringLiteral("tradesTabBar"));
    column->addWidget(tabs_);
    // Also a tap on the tab already shown closes what was swiped or expanded.
    connect(tabs_, &ui_kit::SegmentedTabs::tapped, this, [this](int index) { setTabIndex(index); });

    summary_ = new SummaryStrip(this);
    column->addWidget(summary_);
    // The strip starts hidden; buildFrom() shows it once there is more than one position on the
    // first tab.
    summary_->hide();

    // One stack holds the two pullable lists, their two empty pages and the failure page.
    // fillLists() picks the page by pointer, so the order of adding them carries no meaning.
    lists_ = new QStackedWidget(this);
    positionsList_ = new ItemList(lists_);
    pendingList_ = new ItemList(lists_);
    // Only a list with items can be pulled: the empty states stand outside the pull.
    const auto pullable = [this](ItemList* list, const char* name) {
        auto* pull = new ui_kit::PullToRefresh(
            list, [this] { return refresh(); }, lists_);
        pull->setObjectName(QString::fromLatin1(name));
        return pull;
    };
    positionsPull_ = pullable(positionsList_, "positionsList");
    pendingPull_ = pullable(pendingList_, "pendingList");
    positionsEmpty_ = emptyState(false, i18n::tr("no_trades"), lists_);
    pendingEmpty_ = emptyState(true, QStringLiteral("No pending orders"), lists_);
    QAbstractButton* retry = nullptr;
    readFailed_ = readFailedState(&retry, lists_);
    // Asks for the overview alone. The reply comes back through the watch below, and the build
    // that follows decides whether the failure page gives way.
    connect(retry, &QAbstractButton::clicked, this, [] {
        if (state::ProviderScope::hasCurrent())
            state::ProviderScope::current().invalidate(accountOverviewProvider);
    });
    for (QWidget* w : {positionsPull_, pendingPull_, positionsEmpty_, pendingEmpty_, readFailed_})
        lists_->addWidget(w);
    column->addWidget(lists_, 1);

    // Passing this as the owner ties each watch to the screen. The callbacks ignore the value they
    // are given and just request a build, which reads the providers afresh, so several changes in
    // one turn cost one build.
    auto& scope = state::ProviderScope::current();
    scope.watch(userAccountsProvider, this,
                [this](const state::AsyncValue<QJsonArray>&) { scheduleBuild(); });
    scope.watch(selectedAccountProvider, this, [this](qint64) { scheduleBuild(); });
    scope.watch(accountOverviewProvider, this,
                [this](const state::AsyncValue<OverviewSnapshotRecord>&) { scheduleBuild(); });
    scope.watch(marketFeedProvider, this,
                [this](const state::AsyncValue<QuoteMap>&) { scheduleBuild(); });
    scope.watch(feedHealthProvider, this, [this](const FeedHealth& health) {
        // build() does not read the feed's health, so the flag is kept in a field here, before the
        // build that dims the figures by it.
        pricesStale_ = health.stale;
        scheduleBuild();
    });
    // The lists are reset before the build is requested, so that the next fillLists() starts from
    // lists that hold nothing made under the earlier theme.
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        positionsList_->reset();
        pendingList_->reset();
        scheduleBuild();
    });

    loadInstruments();
    // Runs last because it fills widgets created above, and runs directly so that the tab has
    // content before the constructor returns.
    build();
}

TradesScreen::~TradesScreen() = default;

void TradesScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The tabs hold text that is already translated, so a change of language has to set it
        // again.
        tabs_->setLabel(0, i18n::tr("open_positions"));
        tabs_->setLabel(1, i18n::tr("pending_orders"));
        scheduleBuild();
    }
    QWidget::changeEvent(event);
}

// Fetches the symbol list in the background. A failed request, or a reply that cannot be turned
// into symbols, ends in the fallback list, so the exception does not leave the coroutine.
QCoro::Task<> TradesScreen::loadInstruments() {
    // The screen can be destroyed while the request is out. The result therefore waits in a local
    // variable, and the guard is tested before the first member is touched.
    QPointer<TradesScreen> self(this);
    QStringList symbols;
    try {
        const QJsonArray records = co_await ApiService::instance().getInstruments();
        symbols = trade_symbols::instrumentSymbols(records);
    } catch (...) {
        symbols = trade_symbols::fallbackInstruments();
    }
    if (!self)
        co_return;
    instruments_ = symbols;
}

// Gathers one consistent set of inputs and leaves the derivation to buildFrom(), which can
// therefore be run with given values. overviewFailed_ must be set before that call, because the
// dashboard and the lists read it.
void TradesScreen::build() {
    auto& scope = state::ProviderScope::current();
    const auto accounts = scope.read(userAccountsProvider);
    const qint64 selected = scope.read(selectedAccountProvider);
    const auto overview = scope.read(accountOverviewProvider);
    const auto snapshot = account_overview::snapshotFor(overview, selected);
    // Only a failure with nothing read before for this account: a later failed poll keeps the
    // last snapshot on show.
    overviewFailed_ = !snapshot && overview.hasError();
    // Until the feed has a value, an empty quote map stands in, so the account and its positions
    // can be shown before the first price.
    const auto feed = scope.read(marketFeedProvider);
    buildFrom(accounts.data, selected, snapshot, feed.hasValue() ? feed.value() : QuoteMap{});
}

void TradesScreen::buildFrom(const std::optional<QJsonArray>& accounts, qint64 selected,
                             const std::optional<OverviewSnapshotRecord>& snapshot,
                             const QuoteMap& quotes) {
    // resolveAccount() decides which account is shown and whether the selection has to move to it.
    // The label and record it returns feed the dashboard and computeFigures() below.
    shown_ = resolveAccount(accounts, selected, snapshot);
    if (shown_.choose) {
        // After the build, and through the state alone: an automatic choice is not stored.
        const qint64 chosen = shown_.shownId;
        // Setting the provider here would notify its watchers, this screen among them, in the
        // middle of a build. The queued call runs on a later pass of the event loop. It is dropped
        // if the screen is gone, and it checks the scope because that may have gone too.
        QMetaObject::invokeMethod(
            this,
            [chosen] {
                if (!state::ProviderScope::hasCurrent())
                    return;
                state::ProviderScope::current().notifier(selectedAccountProvider).setState(chosen);
            },
            Qt::QueuedConnection);
    }

    // Without a snapshot both lists come out empty; overviewFailed_ then tells fillLists() whether
    // to show the failure page instead.
    const QJsonArray open = snapshot ? snapshot->openTrades : QJsonArray{};
    positions_ = sortedPositions(open, sortKey_, sortAscending_);
    // The loop appends, so the list is emptied first or each build would repeat the orders. Orders
    // keep the snapshot's sequence, as the sort choice applies to positions.
    pending_.clear();
    if (snapshot) {
        for (const QJsonValue& v : snapshot->pendingOrders)
            pending_ << v.toObject();
    }
    figures_ = computeFigures(shown_.record, open, quotes);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::current().pageBackground);
    setPalette(pal);

    fillDashboard();
    tabs_->setCount(0, int(positions_.size()));
    tabs_->setCount(1, int(pending_.size()));
    tabs_->setCurrentIndex(tabIndex_);
    // With one position the strip would only repeat its card, so it needs at least two, and the
    // first tab.
    summary_->setVisible(tabIndex_ == 0 && positions_.size() > 1);
    // isVisibleTo() asks whether the strip would show if this screen did. isVisible() would be
    // false while the screen itself is hidden, as in the constructor's build, and the summary
    // would stay unfilled.
    if (summary_->isVisibleTo(this))
        summary_->setSummary(summarize(positions_), pricesStale_);
    fillLists(quotes);
}

// Writes the fields of the last build into the dashboard. Two states change the look: pricesStale_
// fades what follows the quotes, and overviewFailed_ replaces the profit figure.
void TradesScreen::fillDashboard() {
    const AppColors& c = AppColors::current();
    const Figures& f = figures_;
    dashboard_->account->setText(shown_.label);
    dashboard_->account->updateGeometry();
    dashboard_->pnl->setText(signedMoney(f.floatingPnl));
    // Zero counts as positive: a result of 0 takes the positive colour, and -0.01 the negative
    // one.
    setLabelColour(dashboard_->pnl,
                   staleFaded(f.floatingPnl >= 0 ? c.positive : c.negative, pricesStale_));
    if (overviewFailed_) {
        // No total of positions that were never read.
        dashboard_->pnl->setText(QStringLiteral("—"));
        setLabelColour(dashboard_->pnl, withOpacity(c.textSecondary, 0.8));
    }
    dashboard_->close->setVisible(!positions_.isEmpty());

    const QColor plain = withOpacity(c.textSecondary, 0.8);
    // Balance, Bonus, Credit and Margin are the back end's; the rest follow the quotes.
    const QColor live = staleFaded(plain, pricesStale_);
    // A missing value becomes a dash rather than 0, which would read as a real amount.
    const auto amount = [](const std::optional<double>& v) {
        return v ? money(*v) : QStringLiteral("—");
    };
    using Row = Dashboard::Row;
    // Balance and Equity are fixed rows; Bonus and Credit join when above zero. With a bonus of 50
    // and a credit of 0 the left column has three rows.
    QList<Row> left{{QStringLiteral("Balance"), money(f.balance), plain, false},
                    {QStringLiteral("Equity"), money(f.equity), live, true}};
    if (f.bonus > 0)
        left << Row{QStringLiteral("Bonus"), money(f.bonus), QColor::fromRgba(gold), false};
    if (f.credit > 0)
        left << Row{QStringLiteral("Credit"), money(f.credit), QColor::fromRgba(gold), false};
    // Tests for a value before comparing, so an absent free margin shows as a dash in the plain
    // live colour. A free margin of -12.50 takes the negative colour, faded when prices are stale.
    const bool freeNegative = f.freeMargin && *f.freeMargin < 0;
    QList<Row> right{{QStringLiteral("Margin"), amount(f.margin), plain, false},
                     {QStringLiteral("Free Margin"), amount(f.freeMargin),
                      freeNegative ? staleFaded(c.negative, pricesStale_) : live, false},
                     {QStringLiteral("Margin Level"), marginLevelText(f.marginLevel),
                      staleFaded(toneColour(marginLevelTone(f.marginLevel), 0.8), pricesStale_),
                      false}};
    dashboard_->setFigures(left, right);
    // The figures are new, so the open or closed state is applied again from the field, which
    // outlives the build.
    dashboard_->setExpanded(dashboardExpanded_);
}

// Hands both lists their items on every build, with one callback that makes a card and one that
// updates a card already there. Then it colours the fixed pages and chooses the visible one.
void TradesScreen::fillLists(const QuoteMap& quotes) {
    const auto refresh = [this](QWidget* card, const QJsonObject& item, const QuoteMap& q) {
        // tradeCard() and pendingCard() are virtual and return a plain QWidget, so a widget of
        // another type is left as it is instead of being cast blindly.
        if (auto* itemCard = qobject_cast<ItemCard*>(card))
            refreshCard(itemCard, item, q);
    };
    positionsList_->setItems(
        positions_, quotes,
        [this](const QJsonObject& p, const QuoteMap& q, QWidget* parent) {
            return tradeCard(p, q, parent);
        },
        refresh);
    pendingList_->setItems(
        pending_, quotes,
        [this](const QJsonObject& o, const QuoteMap& q, QWidget* parent) {
            return pendingCard(o, q, parent);
        },
        refresh);
    const AppColors& c = AppColors::current();
    for (QWidget* empty : {positionsEmpty_, pendingEmpty_}) {
        if (auto* text = empty->findChild<QLabel*>(QStringLiteral("emptyText")))
            setLabelColour(text, withOpacity(c.textSecondary, 0.7));
    }
    if (auto* text = readFailed_->findChild<QLabel*>(QStringLiteral("readFailedText")))
        setLabelColour(text, c.negative);
    // The failure page goes before the tab choice: with the overview unread, neither tab can say
    // that it is empty.
    QWidget* shown = nullptr;
    if (overviewFailed_)
        shown = readFailed_;
    else if (tabIndex_ == 0)
        shown = positions_.isEmpty() ? positionsEmpty_ : positionsPull_;
    else
        shown = pending_.isEmpty() ? pendingEmpty_ : pendingPull_;
    lists_->setCurrentWidget(shown);
}

// An open swipe takes the tap for itself, whichever card was hit. Otherwise the tap toggles: with
// A expanded, a tap on A closes it, and a tap on B moves the details to B.
void TradesScreen::onTapTrade(const QString& id) {
    if (swipedId_) {
        resetSwipe();
        return;
    }
    platform::haptics::selectionClick();
    if (expandedId_ == id)
        expandedId_.reset();
    else
        expandedId_ = id;
    build();
}

void TradesScreen::resetSwipe() {
    setSwiped(std::nullopt, std::nullopt);
}

// Clears the swipe and the expanded card together with the tab change, before the single build, so
// no card state carries over. Tapping the current tab takes the same path.
void TradesScreen::setTabIndex(int index) {
    platform::haptics::selectionClick();
    tabIndex_ = index;
    swipedId_.reset();
    swipeSide_.reset();
    expandedId_.reset();
    build();
}

// Needs no build, since only the dashboard's shape changes; the field lets the next
// fillDashboard() repeat it.
void TradesScreen::setDashboardExpanded(bool expanded) {
    dashboardExpanded_ = expanded;
    dashboard_->setExpanded(expanded);
}

void TradesScreen::setSort(const QString& key, bool ascending) {
    sortKey_ = key;
    sortAscending_ = ascending;
    build();
}

void TradesScreen::setExpandedId(std::optional<QString> id) {
    expandedId_ = std::move(id);
    build();
}

void TradesScreen::setSwiped(std::optional<QString> id, std::optional<QString> side) {
    // One state change, one build.
    swipedId_ = std::move(id);
    swipeSide_ = std::move(side);
    build();
}

// Completes after the hold, not when the replies arrive, so its end says nothing about success.
// New data reaches the screen through the watches.
QCoro::Task<> TradesScreen::refresh() {
    platform::haptics::mediumImpact();
    if (state::ProviderScope::hasCurrent()) {
        auto& scope = state::ProviderScope::current();
        scope.invalidate(accountOverviewProvider);
        scope.invalidate(userAccountsProvider);
    }
    // The spinner stays a moment; the new snapshot follows with the overview's own period.
    co_await state::waitFor(this, refreshHold);
}
