#pragma once

// Market and account data that several screens share: the symbols whose quotes are polled, the
// live quote feed, the signed-in user's trading accounts and the newest daily bar of every
// watched symbol.
//
// marketFeedProvider asks the back end for the quotes of the watched symbols at once and then
// every second, priced for the type of the selected account (the desktop selection when there
// is one, else the phone's), and emits the merged map of every quote received since it was
// built. It starts afresh whenever the symbols, either selection or the accounts change.

#include "state/providers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Symbol -> QuoteRecord.
using QuoteMap = QMap<QString, QJsonObject>;
// Symbol -> CandleRecord of the symbol's newest daily bar.
using DailyCandleMap = QMap<QString, QJsonObject>;

// The symbols whose quotes the feed polls. Screens replace the whole list with set().
class WatchlistSymbolsNotifier : public state::Notifier<QStringList> {
public:
    QStringList build() override;
    void set(QStringList symbols) { setState(std::move(symbols)); }
};

extern const state::NotifierProvider<WatchlistSymbolsNotifier> watchlistSymbolsProvider;

// The symbols of the chart pages open now (the chart tab and every chart pushed over a page),
// sorted. The feed polls them too, whatever list the Markets tab has set: a chart of a symbol
// outside it would otherwise never move.
class OpenChartSymbolsNotifier : public state::Notifier<QStringList> {
public:
    QStringList build() override { return {}; }
    // One page more, or one less, shows `symbol`.
    void add(const QString& symbol);
    void remove(const QString& symbol);

private:
    QMap<QString, int> pages_;
};

extern const state::NotifierProvider<OpenChartSymbolsNotifier> openChartSymbolsProvider;

// The quotes received since the instance was built; loading until the first non-empty answer.
// Disposed, with its timer, when nothing watches it.
extern const state::StreamProvider<QuoteMap> marketFeedProvider;

// Whether the quote feed is live: true while the last good quote answer came at most
// market::staleAfter ago on the polling clock; false before the first one and after a gap.
// Liveness is measured from answers alone: a request that hangs with its connection open is as
// silent as a refused one. The first good answer after a gap is a reconnection: every list the
// screens show (positions, pending orders, accounts, alerts, balances) is read again from the
// back end, so nothing from before the gap stays on the screen.
//
// `stale` is what every screen dims its prices by, and what holds the order buttons back: set
// when a live feed falls silent, cleared by the next answer. Before the first answer nothing is
// stale yet (the screens show their loading state).
struct FeedHealth {
    bool live = false;
    bool stale = false;
    // Counts the reconnections since the instance was built.
    int reconnections = 0;

    bool operator==(const FeedHealth&) const = default;
};

class FeedHealthNotifier : public state::Notifier<FeedHealth> {
public:
    FeedHealth build() override;
    // A quote answer with at least one quote arrived now.
    void answered();
    // One period of the feed has passed on the polling clock.
    void polled();

private:
    void goStale();
    void rereadLists();

    int silentPeriods_ = 0;
    bool answeredBefore_ = false;
};

extern const state::NotifierProvider<FeedHealthNotifier> feedHealthProvider;

// The signed-in user's trading accounts (TradingAccountRecord objects) in the server's order,
// one per id. Empty when signed out; an error when the user's or an account's id is not an
// integer. Recomputed on every change of the session state and on invalidation.
extern const state::FutureProvider<QJsonArray> userAccountsProvider;

// The newest daily bar of every watched symbol that has one. Recomputed when the symbols
// change and on invalidation.
extern const state::FutureProvider<DailyCandleMap> dailyCandlesProvider;

namespace market {

inline constexpr std::chrono::milliseconds feedPeriod{1000};
// How long the feed counts as live after its last good answer: three of its periods.
inline constexpr std::chrono::milliseconds staleAfter{3 * feedPeriod};
// What an order button says while the feed is stale, instead of its side.
inline QString noConnectionText() {
    return QStringLiteral("No connection");
}
// Daily bars are requested this many at a time, one batch after the other.
inline constexpr int dailyCandleBatch = 6;

// The account type code the feed sends for the selected account: "RAW", "STANDARD" or "DEMO";
// nothing when no account of the list has that id (so also for id 0).
std::optional<QString> accountTypeCode(const QJsonArray& accounts, qint64 selectedId);

// The accounts in their order with repeated ids removed: a repeated id replaces the values of
// the account seen first but keeps its place. Throws std::runtime_error when an account's "id"
// is not an integer (or a text of digits).
QJsonArray uniqueAccounts(const QJsonArray& accounts);

} // namespace market
