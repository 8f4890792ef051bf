#include "providers/market_providers.h"

#include "providers/account_overview.h"
#include "providers/auth_provider.h"
#include "providers/desktop_alerts.h"
#include "providers/desktop_selected_account.h"
#include "providers/desktop_trading_streams.h"
#include "providers/selected_account.h"
#include "providers/wallet_data.h"
#include "services/api_service.h"
#include "services/records.h"
#include "state/poll_clock.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <vector>

namespace market {

std::optional<QString> accountTypeCode(const QJsonArray& accounts, qint64 selectedId) {
    if (selectedId == 0)
        return std::nullopt;
    for (const QJsonValue& value : accounts) {
        const QJsonObject account = value.toObject();
        if (records::account::id(account) != selectedId)
            continue;
        const QString code =
            records::account::typeCode(account, records::keys::feedAccountTypeCode).toUpper();
        if (code == QLatin1String("RAW") || code == QLatin1String("STANDARD") ||
            code == QLatin1String("DEMO"))
            return code;
        if (records::account::typeName(account).toUpper().contains(QLatin1String("RAW")) ||
            records::account::typeId(account) == 2)
            return QStringLiteral("RAW");
        return QStringLiteral("STANDARD");
    }
    return std::nullopt;
}

QJsonArray uniqueAccounts(const QJsonArray& accounts) {
    std::vector<qint64> order;
    QMap<qint64, QJsonObject> byId;
    for (const QJsonValue& value : accounts) {
        const QJsonObject account = value.toObject();
        const auto id = records::account::id(account);
        if (!value.isObject() || !id)
            throw std::runtime_error("A trading account's id is not an integer");
        if (!byId.contains(*id))
            order.push_back(*id);
        byId.insert(*id, account);
    }
    QJsonArray unique;
    for (const qint64 id : order)
        unique.append(byId.value(id));
    return unique;
}

} // namespace market

namespace {

// One running instance of the feed: what it was built with and what it has received.
struct FeedRun {
    QPointer<state::ProviderScope> scope;
    QStringList symbols;
    std::optional<QString> typeCode;
    QuoteMap quotes;
    bool busy = false;
};

// Started without being awaited (at once and on every tick): catches everything itself.
QCoro::Task<> fetchQuotes(std::shared_ptr<FeedRun> run, state::StreamSink<QuoteMap> sink) {
    // A tick that finds the previous request still running is skipped, so a slow back end is
    // asked at most once per answer.
    if (run->busy || run->symbols.isEmpty())
        co_return;
    run->busy = true;
    bool received = false;
    const QuoteMap before = run->quotes;
    try {
        const QJsonObject answer =
            co_await ApiService::instance().getBulkPrices(run->symbols, run->typeCode);
        // An empty answer (every failure is one) keeps the last map on the screens; symbols
        // that an answer leaves out keep their last quote.
        for (auto it = answer.begin(); it != answer.end(); ++it) {
            if (it->isObject()) {
                run->quotes.insert(it.key(), it->toObject());
                received = true;
            }
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "[market_feed] quote request failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "[market_feed] quote request failed";
    }
    run->busy = false;
    if (received && run->scope)
        run->scope->notifier(feedHealthProvider).answered();
    // A sink whose instance was disposed meanwhile emits nothing. An answer that changes no
    // quote (a market at rest) is not passed on: every screen would build and paint again.
    if (received && run->quotes != before)
        sink.push(run->quotes);
}

QCoro::Task<QJsonArray> loadAccounts(std::optional<QJsonObject> user) {
    if (!user)
        co_return QJsonArray();
    const auto userId = records::user::id(*user);
    if (!userId)
        throw std::runtime_error("The signed-in user's id is not an integer");
    // A failed or timed-out read is an error, not "no accounts": the provider then keeps the
    // last list it had, marked by the error, and the screens go on showing it.
    const QJsonArray answer = co_await ApiService::instance().getUserAccountsStrict(*userId);
    co_return market::uniqueAccounts(answer);
}

QCoro::Task<DailyCandleMap> loadDailyCandles(QStringList symbols) {
    DailyCandleMap bars;
    for (qsizetype start = 0; start < symbols.size(); start += market::dailyCandleBatch) {
        const QStringList batch = symbols.mid(start, market::dailyCandleBatch);
        // Tasks start at once: the whole batch is in flight before the first is awaited.
        std::vector<QCoro::Task<std::optional<QJsonObject>>> pending;
        pending.reserve(std::size_t(batch.size()));
        for (const QString& symbol : batch)
            pending.push_back(ApiService::instance().getDailyCandle(symbol));
        for (std::size_t i = 0; i < pending.size(); ++i) {
            try {
                const std::optional<QJsonObject> bar = co_await std::move(pending[i]);
                if (bar)
                    bars.insert(batch[qsizetype(i)], *bar);
            } catch (...) {
                // A symbol whose bar cannot be read is simply missing.
            }
        }
    }
    co_return bars;
}

} // namespace

QStringList WatchlistSymbolsNotifier::build() {
    return {QStringLiteral("EURUSD"), QStringLiteral("GBPUSD"), QStringLiteral("XAUUSD"),
            QStringLiteral("BTCUSD"), QStringLiteral("USDJPY"), QStringLiteral("US30"),
            QStringLiteral("USTEC"),  QStringLiteral("US500"),  QStringLiteral("JP225"),
            QStringLiteral("DE30"),   QStringLiteral("USDCAD"), QStringLiteral("AUDUSD")};
}

const state::NotifierProvider<WatchlistSymbolsNotifier>
    watchlistSymbolsProvider(QStringLiteral("watchlistSymbolsProvider"));

void OpenChartSymbolsNotifier::add(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    ++pages_[symbol];
    setState(pages_.keys());
}

void OpenChartSymbolsNotifier::remove(const QString& symbol) {
    const auto it = pages_.find(symbol);
    if (it == pages_.end())
        return;
    if (--it.value() <= 0)
        pages_.erase(it);
    setState(pages_.keys());
}

const state::NotifierProvider<OpenChartSymbolsNotifier>
    openChartSymbolsProvider(QStringLiteral("openChartSymbolsProvider"));

const state::StreamProvider<QuoteMap> marketFeedProvider(
    QStringLiteral("marketFeedProvider"),
    [](state::Ref& ref, state::StreamSink<QuoteMap> sink) {
        auto run = std::make_shared<FeedRun>();
        run->scope = &ref.scope();
        run->symbols = ref.watch(watchlistSymbolsProvider);
        for (const QString& symbol : ref.watch(openChartSymbolsProvider)) {
            if (!run->symbols.contains(symbol))
                run->symbols.append(symbol);
        }
        const qint64 phoneSelection = ref.watch(selectedAccountProvider);
        const qint64 desktopSelection = ref.watch(desktopSelectedAccountProvider);
        // The last list the accounts produced; none yet (first read running or failed) is
        // an empty one, and the feed then asks for the default prices.
        const QJsonArray accounts = ref.watch(userAccountsProvider).valueOr(QJsonArray());
        run->typeCode = market::accountTypeCode(accounts, desktopSelection != 0 ? desktopSelection
                                                                                : phoneSelection);

        fetchQuotes(run, sink);
        // The timer belongs to this build: a rebuild or the disposal stops it.
        state::PollClock::current().every(ref.context(), market::feedPeriod, [run, sink] {
            // A request that hangs is silence too: a back end that stopped answering with the
            // connection open must not pass for live until the request's own limit ends it.
            if (run->scope)
                run->scope->notifier(feedHealthProvider).polled();
            fetchQuotes(run, sink);
        });
    },
    state::Lifetime::autoDispose);

FeedHealth FeedHealthNotifier::build() {
    return FeedHealth{};
}

void FeedHealthNotifier::answered() {
    silentPeriods_ = 0;
    if (state().live)
        return;
    FeedHealth next = state();
    next.live = true;
    next.stale = false;
    if (answeredBefore_) {
        ++next.reconnections;
        // Out of the feed's own answer: the re-read rebuilds providers the feed depends on.
        QTimer::singleShot(0, ref().context(), [this] { rereadLists(); });
    }
    answeredBefore_ = true;
    setState(next);
}

void FeedHealthNotifier::polled() {
    // Counted on the feed's own ticks, so no timer of its own outlives the feed. An answer
    // exactly staleAfter old still counts.
    ++silentPeriods_;
    if (state().live && silentPeriods_ * market::feedPeriod > market::staleAfter)
        goStale();
}

void FeedHealthNotifier::goStale() {
    FeedHealth next = state();
    next.live = false;
    next.stale = true;
    setState(next);
}

void FeedHealthNotifier::rereadLists() {
    state::ProviderScope& scope = ref().scope();
    // A fresh instance delivers the back end's list as it is now, also an empty one: what the
    // old one held from before the gap is gone with it.
    for (const state::ProviderBase* provider : std::initializer_list<const state::ProviderBase*>{
             &desktopOpenTradesProvider, &desktopPendingOrdersProvider, &userAccountsProvider,
             &desktopAlertsProvider, &accountOverviewProvider, &walletDataProvider}) {
        if (scope.contains(*provider))
            scope.invalidate(*provider);
    }
}

const state::NotifierProvider<FeedHealthNotifier>
    feedHealthProvider(QStringLiteral("feedHealthProvider"));

const state::FutureProvider<QJsonArray> userAccountsProvider(
    QStringLiteral("userAccountsProvider"),
    [](state::Ref& ref) { return loadAccounts(ref.watch(authProvider).dbUser); },
    state::Lifetime::autoDispose);

const state::FutureProvider<DailyCandleMap> dailyCandlesProvider(
    QStringLiteral("dailyCandlesProvider"),
    [](state::Ref& ref) { return loadDailyCandles(ref.watch(watchlistSymbolsProvider)); },
    state::Lifetime::autoDispose);
