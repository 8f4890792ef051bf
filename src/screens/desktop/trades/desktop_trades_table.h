#pragma once

// The trades pane at the bottom of the desktop workspace: the selected account's summary strip,
// a tab bar with "Open Positions" and "Pending Orders", and the grid of the active tab with its
// row actions (modify, close, cancel) and "Close All".
//
// The pane keeps its own poll of the back end (after its first frame, then every 3 s on the
// poll clock, and at once after each of its own actions) and does not read the chart's trading
// streams. While no account is selected it selects the user's richest trading account itself.
// The summary strip shows the account figures the back end reports (desktopAccountProvider),
// read again every third poll and after each of the pane's own actions.
// Closing a position or cancelling an order happens at once, without a confirmation.

#include "providers/desktop_account_state.h"
#include "providers/market_providers.h"
#include "screens/desktop/trades/trades_kit.h"
#include "screens/desktop/trades/trades_table_state.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <QHash>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;
class Spinner;

namespace trades_table {
class TradesGrid;
class AccountStrip;
class TabBar;
class EmptyState;
} // namespace trades_table

class DesktopTradesTable : public QWidget {
    Q_OBJECT
public:
    using SymbolSelected = std::function<void(const QString&)>;

    enum class Tab { open, pending };

    // How long the pane's own feedback stays.
    static constexpr int kToastMs = 1000;
    // How long the notice of an action without an answer stays.
    static constexpr int kNoticeMs = 4000;

    // `onSymbolSelected` opens or activates the chart of a symbol (a click on a row).
    explicit DesktopTradesTable(SymbolSelected onSymbolSelected, QWidget* parent = nullptr);
    ~DesktopTradesTable() override;

    // --- What the pane holds (read by the workspace's gallery and tests) -----------------------
    const QJsonArray& openTrades() const { return openTrades_; }
    const QJsonArray& pendingOrders() const { return pendingOrders_; }
    bool isLoaded() const { return loaded_; }
    bool isFetching() const { return fetching_; }
    std::optional<QString> error() const { return error_; }
    bool isClosingAll() const { return closingAll_; }
    Tab activeTab() const { return activeTab_; }
    void setActiveTab(Tab tab);
    // The cells of the summary strip as shown; empty while the strip is hidden.
    QList<trades_table::SummaryCell> summaryCells() const;

    trades_table::TradesGrid* positionsGrid() const { return openGrid_; }
    trades_table::TradesGrid* ordersGrid() const { return pendingGrid_; }

    // One poll now, as the timer starts it; dropped while another runs.
    QCoro::Task<> fetchOnce();

    // The row actions of the grids and the tab bar.
    void editOpenTrade(const QJsonObject& trade);
    void editPendingOrder(const QJsonObject& order);
    void closeAllTrades();

signals:
    // A poll has ended (applied, failed, or found no account); a dropped poll sends nothing.
    void pollFinished();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void startPolling();
    void runPoll();
    QCoro::Task<> autoSelectAccount();

    QCoro::Task<> closeTrade(QString tradeId);
    QCoro::Task<> cancelOrder(QString orderId);
    QCoro::Task<trades_kit::ActionEnd> modifyTrade(QString tradeId, std::optional<double> sl,
                                                   std::optional<double> tp);
    QCoro::Task<trades_kit::ActionEnd> partialCloseTrade(QString tradeId, double volume);
    QCoro::Task<trades_kit::ActionEnd> modifyPending(QString orderId, std::optional<double> entry,
                                                     std::optional<double> sl,
                                                     std::optional<double> tp);
    QCoro::Task<> executeCloseSubset(QString label, QJsonArray positions);

    // Tells how an action ended: done (the feedback and a poll), refused (the back end's
    // text), unknown (the notice, then every list read again before it returns, then the
    // follow-up below).
    QCoro::Task<trades_kit::ActionEnd> report(trades_kit::ActionEnd end, QString doneText,
                                              bool reReadAsIs);
    // After the re-read of an unknown end: while the back end has not answered for the attempt,
    // the pane keeps saying that its result is unknown; once it answers, the pane says how it
    // ended and reads its lists again.
    void followUnknown(const trades_kit::ActionEnd& end, const QString& doneText, bool reReadAsIs);
    // After an action of the pane was carried out: the charts read their lists again.
    void chartsReadAgain();
    // A chart's action asked for a read while a poll was under way: one more follows it.
    bool fetchAgain_ = false;
    trades_kit::GestureGuard* guardFor(const QString& key);
    // Reads both lists again now, after a poll under way has ended.
    QCoro::Task<> reReadNow();

    void toast(const QString& message, bool ok);
    void notice(const QString& message, int durationMs = kNoticeMs);
    int digits(const QString& symbol) const;

    // Brings every part of the pane up to date with the state.
    void rebuild();
    void rebuildStrip();
    void rebuildTabBar();
    // Says why a row action cannot act on the position (its figures are out of range) and
    // returns true; false when it can act.
    bool refuseOutOfRange(const QString& tradeId);
    // Names the action just sent after the row it acts on (side, symbol, volume).
    void nameLastAction(const QString& id, bool order) const;
    void rebuildLowerArea();

    SymbolSelected onSymbolSelected_;
    QHash<QString, trades_kit::GestureGuard*> guards_;

    Tab activeTab_ = Tab::open;
    QObject* pollTimer_ = nullptr;
    bool pollingStarted_ = false;
    bool disposed_ = false;
    bool fetching_ = false;
    QJsonArray openTrades_;
    QJsonArray pendingOrders_;
    // The two lists as read once when they change; the strip, the tab bar and the grids work
    // from these, never from the records.
    std::shared_ptr<const trades_table::TradeRows> openRows_;
    std::shared_ptr<const trades_table::TradeRows> pendingRows_;
    // The positions' P/L at the quotes on show, worked out once per quote map and per list: the
    // grid, Total P/L, the strip and the close-all chooser all read this one.
    std::shared_ptr<const trades_table::LivePnl> live_;
    void refreshLive();
    mutable SymbolSpecTable specs_;
    void setOpenTrades(const QJsonArray& trades);
    void setPendingOrders(const QJsonArray& orders);
    // Puts a poll's list on show in place of `records` and `rows` unless it holds the same
    // records; the grid repaints only the rows that differ.
    void applyList(trades_table::ListRead read, QJsonArray& records,
                   std::shared_ptr<const trades_table::TradeRows>& rows,
                   trades_table::TradesGrid* grid, bool& dirty);
    trades_table::EmptyAnswerGuard openGuard_;
    trades_table::EmptyAnswerGuard pendingGuard_;
    // Set by the pane's own successful close, cancel or close-all run: the next poll to start
    // shows its answers as they are, an empty list included.
    bool takeNextAnswersAsIs_ = false;
    // The feed is stale: prices and the figures made from them fade.
    bool feedStale_ = false;
    int reconnectionsSeen_ = 0;
    bool loaded_ = false;
    std::optional<QString> error_;
    qint64 lastAccountId_ = 0;
    // When the lists and figures on show were last read; once that is more than
    // kStaleAfter ago the strip says so, so frozen figures never pass for live ones.
    static constexpr std::chrono::milliseconds kStaleAfter{10000};
    QDateTime lastGoodRead_;
    bool readIsOld_ = false;
    QPointer<QObject> staleTimer_;
    void noteGoodRead();
    bool closingAll_ = false;
    bool openDirty_ = true;
    bool pendingDirty_ = true;

    // What the pane watches.
    qint64 accountId_ = 0;
    QuoteMap quotes_;
    QJsonArray accounts_;
    DesktopAccountState money_;
    // Polls since the pane last asked for the account figures; they are asked for every
    // kPollsPerAccountRead polls, so that balance and equity follow what others change too.
    int pollsSinceAccountRead_ = 0;

    trades_table::AccountStrip* strip_ = nullptr;
    QWidget* stripDivider_ = nullptr;
    trades_table::TabBar* tabBar_ = nullptr;
    QStackedWidget* lower_ = nullptr;
    QWidget* spinnerPage_ = nullptr;
    trades_table::EmptyState* emptyPage_ = nullptr;
    trades_table::TradesGrid* openGrid_ = nullptr;
    trades_table::TradesGrid* pendingGrid_ = nullptr;
};
