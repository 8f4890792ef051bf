#pragma once

// The order ticket of the desktop workspace's right pane: the trading account orders go to (with
// a menu to switch it), the order type, the symbol's live prices and spread, the volume, the
// entry price of a limit or stop order, optional stop-loss and take-profit, an estimate of the
// margin, and the SELL and BUY buttons. It places orders through ApiService::openTrade and keeps
// no list of orders: the trades table and the charts show a new order with their next polls.
//
// The shell creates the ticket with the active chart's symbol and hands it the symbol again with
// setSymbol() at every rebuild; a new symbol keeps the order type and the volume, while the
// stop-loss, take-profit and entry prices, typed for the old symbol, are cleared and unticked.
// Collapsing the pane deletes the ticket; a new one starts afresh.
//
// An order is sent with exactly what the ticket shows: a volume typed without Enter is taken
// before sending, and a text that is no volume or price stops the order with a message under
// its field. One press sends one order (trades_kit::GestureGuard). An order without an answer
// is never reported as failed: the ticket says that the result is not known and stays busy
// until every pane has read the positions, orders and accounts again.

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include <QCoro/QCoroTask>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace buy_sell_panel_suite {
class TestBuySellPanel;
}

namespace trades_kit {
class GestureGuard;
}

namespace ticket {
class TextController;
class QuickVolumeRow;
class VolumeRow;
class OptionalField;
class EntryPriceField;
} // namespace ticket

class DesktopBuySellPanel : public QWidget {
    Q_OBJECT
public:
    enum class OrderType { market, limit, stop };

    explicit DesktopBuySellPanel(const QString& symbol, QWidget* parent = nullptr);
    ~DesktopBuySellPanel() override;

    // The active chart's symbol, given by the shell at every rebuild.
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }

    // What the ticket holds, for the shell's tests and the ticket's own.
    OrderType orderType() const { return orderType_; }
    double volume() const { return volume_; }
    bool isSubmitting() const { return submitting_; }
    bool isLoadingAccounts() const { return loadingAccounts_; }
    // The tradeable accounts, highest balance first.
    const QJsonArray& accounts() const { return accounts_; }
    QString entryText() const;
    QString stopLossText() const;
    QString takeProfitText() const;
    bool isStopLossEnabled() const { return slEnabled_; }
    bool isTakeProfitEnabled() const { return tpEnabled_; }
    // The texts shown by the account strip, the quotes and the margin estimate.
    QString accountTitle() const;
    QString accountBalanceText() const; // "$1500.00"; empty when no balance is shown
    QString sellPriceText() const;
    QString buyPriceText() const;
    QString spreadText() const; // empty when no spread line is shown
    bool quotesDimmed() const;  // the prices and the spread drawn faded (feed stale)
    // What the order buttons say: "SELL" and "BUY", or "No connection" while the feed is stale.
    QString sellLabel() const;
    QString buyLabel() const;
    QString marginText() const;
    // The menu entries of the account strip: label and the id an entry selects.
    QList<QPair<QString, qint64>> accountMenuEntries() const;
    QAbstractButton* sellButton() const;
    QAbstractButton* buyButton() const;
    // The message under the volume, entry, stop-loss or take-profit field ("volumeMessage",
    // "entryMessage", "stopLossMessage", "takeProfitMessage").
    QLabel* fieldMessage(const QString& name) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend class buy_sell_panel_suite::TestBuySellPanel;

    class AccountSelector;
    class OrderTypeTabs;
    class SymbolQuotes;
    class MarginPreview;
    class ActionButtons;

    void build();
    void setOrderType(OrderType type);
    void changeVolume(double delta);
    void setVolume(double volume);
    void takeIntent();
    void selectAccount(qint64 accountId);
    // The instrument's details record once it has been read.
    std::optional<QJsonObject> details() const;
    // The margin the order would take, in dollars; nothing when it cannot be told.
    std::optional<double> estMargin(qint64 leverage, double price) const;
    // The estimate as shown: one figure, or the SELL's and the BUY's when they differ.
    QString marginFigures(qint64 leverage) const;
    // Why a pending order of `side` at `entry` would be refused at the live price; nothing when
    // it would not (or while there is no price to judge it by).
    std::optional<QString> entryRefusal(const QString& side, double entry) const;
    QCoro::Task<> loadAccounts();
    QCoro::Task<> submit(QString side);
    void showSuccess(const QString& text);
    void showError(const QString& text);
    void showNotice(const QString& text, int durationMs = 4000);
    void orderSettled(const QByteArray& key, int how, const QString& message);
    void setFieldMessage(QLabel* label, const QString& text);

    QString symbol_;
    OrderType orderType_ = OrderType::market;
    double volume_ = 0.01;
    // False while the volume field holds a text that is no volume: no figure is shown for it.
    bool volumeValid_ = true;
    bool slEnabled_ = false;
    bool tpEnabled_ = false;
    ticket::TextController* slCtrl_;
    ticket::TextController* tpCtrl_;
    ticket::TextController* entryCtrl_;
    bool submitting_ = false;
    // The order whose outcome is not known yet (its attempt's key), and how it reads on screen:
    // how it ends is shown when the back end answers for it.
    QByteArray unknownOrder_;
    QString unknownOrderText_;
    // The feed has fallen silent: prices fade and the order buttons send nothing.
    bool feedStale_ = false;
    bool disposed_ = false;
    QJsonArray accounts_;
    bool loadingAccounts_ = true;

    // From the providers, as of the last change.
    QMap<QString, QJsonObject> quotes_;
    qint64 selectedId_ = 0;
    double bid_ = 0;
    double ask_ = 0;

    QObject* subscriptions_ = nullptr;
    QScrollArea* scroll_;
    AccountSelector* accountSelector_;
    OrderTypeTabs* tabs_;
    SymbolQuotes* quotesView_;
    ticket::QuickVolumeRow* quickVolumes_;
    ticket::VolumeRow* volumeRow_;
    ticket::EntryPriceField* entryField_;
    ticket::OptionalField* slField_;
    ticket::OptionalField* tpField_;
    MarginPreview* marginPreview_;
    ActionButtons* actions_;
    QLabel* volumeMessage_;
    QLabel* entryMessage_;
    QLabel* slMessage_;
    QLabel* tpMessage_;
    trades_kit::GestureGuard* guard_;
};
