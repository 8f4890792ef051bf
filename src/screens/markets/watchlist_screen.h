#pragma once

// The markets tab of the phone layout: the header card with the account and the tab's buttons,
// the category chips, and one page of quote rows per category in a sideways pager. The phone
// layout keeps the tab built, so its announcement check (every 30 s) and alert refresh (every
// 10 s) run whichever tab is in front, until the tab goes.
//
// The tab publishes the symbols to quote only when the user changes category (or taps the chip
// shown, or changes the favourites while they are shown), never at start: until then the feed
// serves the list it already holds.

#include "providers/market_providers.h"
#include "screens/markets/quote_row_values.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QPointer>
#include <QWidget>

#include <functional>

class PageView;

namespace ui_kit {
class BottomSheet;
class ConfirmDialog;
} // namespace ui_kit

namespace markets {
class CategoryStrip;
class ManageAlertsForm;
class MarketsHeader;
class QuoteRow;
} // namespace markets

class WatchlistScreen : public QWidget {
    Q_OBJECT
public:
    using SymbolTap = std::function<void(const QString&)>;

    static constexpr std::chrono::seconds announcementPeriod{30};
    static constexpr std::chrono::seconds alertsPeriod{10};
    static constexpr std::chrono::milliseconds refreshHold{500};

    explicit WatchlistScreen(SymbolTap onSymbolTap, QWidget* parent = nullptr);
    ~WatchlistScreen() override;

    QString selectedCategory() const { return selectedCategory_; }
    int selectedIndex() const { return selectedIndex_; }
    const QStringList& favorites() const { return favorites_; }
    // Replaces the favourites; shown, they are published to the feed at once.
    void setFavorites(const QStringList& favorites);

    markets::MarketsHeader* header() const { return header_; }
    markets::CategoryStrip* strip() const { return strip_; }
    PageView* pages() const { return pages_; }
    // The row of `symbol` on the page of category `index`, if that page has one.
    markets::QuoteRow* row(int index, const QString& symbol) const;
    QStringList pageSymbols(int index) const;

    // One value of the quote feed and of the daily candles, as the tab's watchers hand them on:
    // the rows in view take their new values in place.
    void takeQuotes(const QuoteMap& quotes);
    void takeCandles(const DailyCandleMap& candles);

    // The pull to refresh of the pages: invalidates the quotes, the accounts and the daily
    // candles, then holds the indicator for a moment without waiting for the new data.
    QCoro::Task<> refresh();

    // --- Price alerts ---------------------------------------------------------------------
    // The user's alerts as the last refresh read them (kept alert maps, every symbol).
    const QJsonArray& alerts() const { return alerts_; }
    bool isRefreshingAlerts() const { return alertsRefreshing_; }
    // Reads the alerts again; returns at once while another read runs.
    QCoro::Task<> refreshAlertsFromServer();
    // "Manage Alerts": create an alert for any catalogue symbol, list and delete them all.
    ui_kit::ConfirmDialog* showAddAlertDialog();
    // The quick alert of one symbol, its target prefilled with `price` at `digits` decimals.
    ui_kit::ConfirmDialog* showAddAlertForSymbol(const QString& symbol, int digits, double price);

    // --- Sheets -----------------------------------------------------------------------------
    // Each opens its sheet over the tab and returns it at once.
    // The search over the catalogue: star a symbol, or tap it to open its chart.
    ui_kit::BottomSheet* showSearchSheet();
    // The favourites editor (offered on the Favorites page): add, remove, drag to reorder.
    ui_kit::BottomSheet* showEditWatchlist();
    // One instrument's actions; `bid` is the price the row showed when pressed (0 for none).
    ui_kit::BottomSheet* showQuickActions(const QString& symbol, int digits, double bid);
    // Reads the accounts again and lets the user pick the one the phone layout trades with.
    ui_kit::BottomSheet* showAccountSwitch();
    // Marks the whole inbox read, then lists it.
    ui_kit::BottomSheet* showNotifications();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void onTabSelected(const QString& key);
    void onPageSwiped(int index);
    void publishSymbols(const QString& category);
    void updateHeader();
    void updatePage(int index);
    void updateVisiblePages();
    void onNotiChange();
    void fillPage(int index);

    QCoro::Task<> loadAlerts();
    // Started by the dialogs' buttons and awaited by nobody: each catches everything itself.
    QCoro::Task<> createFromManageDialog(QPointer<markets::ManageAlertsForm> form);
    QCoro::Task<> deleteFromManageDialog(QPointer<markets::ManageAlertsForm> form,
                                         QJsonObject alert);
    QCoro::Task<> createQuickAlert(QString symbol, int digits, double price, double target);
    // An alert action without a known outcome: the list is read again.
    void showAlertNoAnswer();
    void showAlertFailure();
    // After the re-read that followed an alert action whose outcome is unknown (`key` its
    // attempt): while the attempt stays open the page keeps saying that the result of `action`
    // is unknown; once the back end answers for it, the alerts are read again (into `form` when
    // it is still open) and the page says `doneText` (nothing when empty) or that it failed.
    void followAlertUnknown(const QByteArray& key, const QString& action, const QString& doneText,
                            QPointer<markets::ManageAlertsForm> form);
    QCoro::Task<> settleAlert(bool done, bool refused, QString doneText,
                              QPointer<markets::ManageAlertsForm> form);

    void toggleFavorite(const QString& symbol);

    SymbolTap onSymbolTap_;
    QString selectedCategory_;
    int selectedIndex_ = 0;
    bool alertsRefreshing_ = false;
    markets::LastPrices lastPrices_;
    QStringList favorites_;
    QJsonArray alerts_;

    QuoteMap quotes_;
    DailyCandleMap candles_;
    bool pricesStale_ = false;
    std::optional<QJsonArray> accounts_;
    qint64 selectedAccount_ = 0;

    markets::MarketsHeader* header_;
    markets::CategoryStrip* strip_;
    PageView* pages_;
    std::vector<QList<markets::QuoteRow*>> rows_;
    std::vector<QWidget*> pageContents_;
    QPointer<QObject> announcementTimer_;
    QPointer<QObject> alertsTimer_;
    QMetaObject::Connection inboxListener_;
};
