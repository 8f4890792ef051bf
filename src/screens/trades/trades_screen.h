#pragma once

// The trades tab of the phone layout: the selected account's dashboard, a bar of two tabs
// (open positions, pending orders), a one-line summary of the positions and the list of the
// active tab. It polls nothing itself: it rebuilds whenever the accounts, the selected account,
// the account overview or the quotes change, once per event-loop turn.
//
// The tab also owns its new-order sheet and sends the orders placed there, one at a time.

#include "screens/trades/new_order_sheet.h"
#include "screens/trades/trade_card.h"
#include "screens/trades/trades_values.h"
#include "state/coalesced_call.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace ui_kit {
class BottomSheet;
class SegmentedTabs;
class SpinnerDialog;
} // namespace ui_kit

namespace trades_tab {
class Dashboard;
class PendingEditSheet;
class ItemList;
class ModifySheet;
class SummaryStrip;
} // namespace trades_tab

class TradesScreen : public QWidget {
    Q_OBJECT
public:
    explicit TradesScreen(QWidget* parent = nullptr);
    ~TradesScreen() override;

    // What the last build showed.
    QString accountLabel() const { return shown_.label; }
    const QJsonObject& shownAccount() const { return shown_.record; }
    const trades_tab::Figures& figures() const { return figures_; }
    const QList<QJsonObject>& openPositions() const { return positions_; }
    const QList<QJsonObject>& pendingOrders() const { return pending_; }
    const QStringList& instruments() const { return instruments_; }

    // The tab's own state.
    int tabIndex() const { return tabIndex_; }
    void setTabIndex(int index);
    bool isDashboardExpanded() const { return dashboardExpanded_; }
    void setDashboardExpanded(bool expanded);
    QString sortKey() const { return sortKey_; }
    bool sortAscending() const { return sortAscending_; }
    void setSort(const QString& key, bool ascending);
    // The one card whose details show, and the one swiped open ("left" or "right").
    std::optional<QString> expandedId() const { return expandedId_; }
    void setExpandedId(std::optional<QString> id);
    std::optional<QString> swipedId() const { return swipedId_; }
    std::optional<QString> swipeSide() const { return swipeSide_; }
    void setSwiped(std::optional<QString> id, std::optional<QString> side);
    // A tap on a card: closes an open swipe, else opens or closes the card's details.
    void onTapTrade(const QString& id);
    void resetSwipe();
    // The long-press menu of a card's record, at a global position.
    void showCopyMenu(const QJsonObject& item, const QPoint& globalPos);
    // Pushes the chart page of `symbol` over the tab.
    void openChart(const QString& symbol);

    // Opens the new-order sheet (each opening starts empty); the open sheet, if any.
    void openNewOrderDrawer();
    trades_tab::NewOrderSheet* newOrderSheet() const { return sheet_; }
    void closeNewOrderDrawer();

    // Pull to refresh: asks the overview and the accounts again and completes half a second
    // later (on the poll clock).
    QCoro::Task<> refresh();
    // Sends one order; a press while one is out sends nothing.
    QCoro::Task<> executeTrade(trades_tab::OrderRequest order);
    // The Edit sheet of a pending order while it is open (trades_pending_actions.cpp).
    trades_tab::PendingEditSheet* pendingEditSheet() const;

    // The position actions (trades_position_actions.cpp). The Modify sheet sends one request at
    // a time and closes only on success; a refusal keeps what was typed.
    trades_tab::ModifySheet* modifySheet() const;
    QCoro::Task<> executeModify(QString id, QString symbol, double sl, double tp);
    QCoro::Task<> executePartialClose(QJsonObject trade, double lots);
    // Closes the group's positions one after the other once the user confirms; nothing while
    // another smart close runs.
    QCoro::Task<> execMultiClose(QList<QJsonObject> trades, QString label);

protected:
    // The sheets the header opens.
    virtual void showAccountSwitch();
    virtual void openSortDrawer();
    // The "Close Positions" sheet of the positions given (smart_close.cpp); nothing while a
    // smart close runs.
    virtual void showSmartCloseSheet(const QList<QJsonObject>& positions);

    // One list item each.
    virtual QWidget* tradeCard(const QJsonObject& position, const trades_tab::QuoteMap& quotes,
                               QWidget* parent);
    virtual QWidget* pendingCard(const QJsonObject& order, const trades_tab::QuoteMap& quotes,
                                 QWidget* parent);

    // What the cards' buttons run. The position and order actions only close the swipe here.
    virtual void openEditModal(const QJsonObject& position);
    virtual void confirmClose(const QString& id, const QString& side, const QString& symbol,
                              double volume);
    virtual void openEditPendingModal(const QJsonObject& order);
    virtual void confirmCancelOrder(const QString& id);
    virtual void executePendingNow(const QJsonObject& order);

    void changeEvent(QEvent* event) override;

    // One build from what build() reads of the providers: the accounts list (none while it
    // loads), the selected id, the selected account's snapshot and the quotes.
    void buildFrom(const std::optional<QJsonArray>& accounts, qint64 selected,
                   const std::optional<OverviewSnapshotRecord>& snapshot,
                   const trades_tab::QuoteMap& quotes);

private:
    // The pending-order actions: one per order at a time, found by the order's id.
    QCoro::Task<> updatePendingOrder(QString id);
    QCoro::Task<> cancelOrder(QString id);
    QCoro::Task<> executePending(QJsonObject order);
    QCoro::Task<> settleUnknownExecution(QString id, QPointer<ui_kit::SpinnerDialog> spinner);

    QCoro::Task<> loadInstruments();
    QCoro::Task<> closePosition(QString id, QString side, QString symbol, double lots);
    // After a modify or partial close whose outcome is unknown: the positions are read again
    // while the sheet waits, then the sheet gives way to the cards.
    QCoro::Task<> settleUnknown(QPointer<ui_kit::BottomSheet> frame);
    void scheduleBuild() { rebuild_.request(); }
    void build();
    void fillDashboard();
    void fillLists(const trades_tab::QuoteMap& quotes);
    trades_tab::ItemCard* makeCard(trades_tab::ItemCard::Kind kind, const QJsonObject& item,
                                   const trades_tab::QuoteMap& quotes, QWidget* parent);
    void refreshCard(trades_tab::ItemCard* card, const QJsonObject& item,
                     const trades_tab::QuoteMap& quotes);

    // Fields that survive from one build to the next.
    std::optional<QString> expandedId_;
    QString sortKey_ = QStringLiteral("time");
    bool sortAscending_ = false;
    bool dashboardExpanded_ = false;
    int tabIndex_ = 0;
    QStringList instruments_;
    std::optional<QString> swipedId_;
    std::optional<QString> swipeSide_;

    // What the last build derived. `overviewFailed_`: the selected account's overview failed
    // before anything was read for it (set by build() before buildFrom).
    bool overviewFailed_ = false;
    // The feed has fallen silent: every figure that follows the quotes is dimmed.
    bool pricesStale_ = false;
    trades_tab::ShownAccount shown_;
    trades_tab::Figures figures_;
    QList<QJsonObject> positions_;
    QList<QJsonObject> pending_;
    // One build per event-loop turn, however many changes came in it.
    state::CoalescedCall rebuild_{this, [this] { build(); }};
    bool orderInFlight_ = false;

    trades_tab::Dashboard* dashboard_ = nullptr;
    ui_kit::SegmentedTabs* tabs_ = nullptr;
    trades_tab::SummaryStrip* summary_ = nullptr;
    QStackedWidget* lists_ = nullptr;
    trades_tab::ItemList* positionsList_ = nullptr;
    trades_tab::ItemList* pendingList_ = nullptr;
    QWidget* positionsPull_ = nullptr;
    QWidget* pendingPull_ = nullptr;
    QWidget* positionsEmpty_ = nullptr;
    QWidget* pendingEmpty_ = nullptr;
    QWidget* readFailed_ = nullptr;
    QPointer<trades_tab::NewOrderSheet> sheet_;
    QPointer<ui_kit::BottomSheet> sheetFrame_;
    QPointer<trades_tab::ModifySheet> modifySheet_;
    QPointer<ui_kit::BottomSheet> modifyFrame_;
    bool modifyInFlight_ = false;
    QSet<QString> closing_; // positions whose close is out
    bool multiCloseInFlight_ = false;
    QSet<QString> pendingBusy_; // ids of the orders with a request out
    QPointer<trades_tab::PendingEditSheet> pendingSheet_;
    QPointer<ui_kit::BottomSheet> pendingSheetFrame_;
};
