#include "providers/desktop_account_state.h"

#include "providers/auth_provider.h"
#include "providers/desktop_selected_account.h"
#include "services/api_client.h"
#include "services/api_service.h"
#include "services/json_util.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QElapsedTimer>
#include <QPromise>

#include <memory>
#include <utility>

const state::NotifierProvider<DesktopAccountNotifier>
    desktopAccountProvider(QStringLiteral("desktopAccountProvider"));

const state::NotifierProvider<InstrumentDetailsNotifier>
    instrumentDetailsProvider(QStringLiteral("instrumentDetailsProvider"));

std::optional<QJsonObject> DesktopAccountState::overviewOf(qint64 accountId) const {
    if (accountId == 0 || overviewAccount != accountId)
        return std::nullopt;
    return overview;
}

namespace {

double profitsOf(const QJsonArray& positions) {
    double sum = 0;
    for (const QJsonValue& position : positions)
        sum += json::toMoney(position.toObject().value(QLatin1String("profit"))).value_or(0.0);
    return sum;
}

// Two thousand positions take longer to read than a frame may wait: they are summed, and let go
// of, on the threads that decode the answers.
QCoro::Task<double> profitsOffThread(QJsonArray positions) {
    if (!QCoreApplication::instance())
        co_return profitsOf(positions);
    auto sum = std::make_shared<double>(0.0);
    // Shared: the pool keeps its tasks as copyable functions.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> summed = promise->future();
    promise->start();
    decodePool().start([promise, sum, positions = std::move(positions)]() mutable {
        *sum = profitsOf(positions);
        positions = QJsonArray();
        promise->finish();
    });
    co_await summed;
    co_return *sum;
}

} // namespace

DesktopAccountState DesktopAccountNotifier::build() {
    sessionToken_ = ref().read(authProvider).token;
    // Listened to, not watched: a rebuild would forget the figures and start the reads afresh.
    ref().listen(authProvider, [this](const AuthState& auth) {
        if (auth.token == sessionToken_)
            return;
        // Another session: nothing of the previous user's money may show.
        sessionToken_ = auth.token;
        DesktopAccountState fresh;
        fresh.reads = state().reads;
        setState(std::move(fresh));
        refresh();
    });
    ref().listen(desktopSelectedAccountProvider, [this](qint64) {
        DesktopAccountState next = state();
        next.overview.reset();
        next.overviewAccount = 0;
        next.overviewProfits.reset();
        setState(std::move(next));
        refresh();
    });
    refresh();
    return {};
}

void DesktopAccountNotifier::refresh(Positions positions) {
    if (reading_) {
        again_ = true;
        return;
    }
    read(positions);
}

QCoro::Task<> DesktopAccountNotifier::read(Positions withPositions) {
    const std::weak_ptr<int> alive = life_;
    reading_ = true;
    do {
        again_ = false;
        // Only the first round goes with a poll of the positions; one more round follows some
        // other change, whose positions the pane reads itself.
        const bool readPositions = std::exchange(withPositions, Positions::no) == Positions::yes;
        auto& scope = this->scope();
        const QString session = sessionToken_;
        const auto userId = scope.read(authProvider).userId();
        const qint64 accountId = scope.read(desktopSelectedAccountProvider);
        if (!userId)
            break;
        std::optional<QJsonArray> accounts;
        QJsonObject overview;
        std::optional<QJsonArray> positions;
        try {
            ApiService& api = ApiService::instance();
            // All in flight together, so that the balance, the equity and the profits it counted
            // come from one moment. The trades pane's poll joins the positions' read.
            auto accountsRead = api.getUserAccountsStrict(*userId);
            std::optional<QCoro::Task<QJsonObject>> overviewRead;
            std::optional<QCoro::Task<QJsonArray>> positionsRead;
            if (accountId != 0) {
                overviewRead.emplace(api.getAccountOverview(accountId));
                if (readPositions)
                    positionsRead.emplace(api.getOpenTradesShared(accountId));
            }
            try {
                accounts = co_await std::move(accountsRead);
            } catch (const std::exception& e) {
                qDebug().noquote() << "[desktop_account] accounts failed:" << e.what();
            }
            if (positionsRead) {
                try {
                    positions = co_await std::move(*positionsRead);
                } catch (const std::exception& e) {
                    qDebug().noquote() << "[desktop_account] positions failed:" << e.what();
                }
            }
            if (overviewRead)
                overview = co_await std::move(*overviewRead);
        } catch (const std::exception& e) {
            qDebug().noquote() << "[desktop_account] overview failed:" << e.what();
        } catch (...) {
            qDebug().noquote() << "[desktop_account] read failed";
        }
        std::optional<double> profits;
        if (positions) {
            const double sum = co_await profitsOffThread(std::move(*positions));
            profits = sum;
        }
        if (alive.expired())
            co_return;
        // The previous user's answers never show in the next session.
        if (session != sessionToken_)
            continue;
        DesktopAccountState next = state();
        ++next.reads;
        // A failed read keeps the last good figures rather than blanking them.
        if (accounts)
            next.accounts = std::move(accounts);
        // An overview read for an account the user has left meanwhile is not this account's.
        if (!overview.isEmpty() &&
            this->scope().read(desktopSelectedAccountProvider) == accountId) {
            next.overview = std::move(overview);
            next.overviewAccount = accountId;
            next.overviewProfits = profits;
        }
        setState(std::move(next));
    } while (again_ && !alive.expired());
    if (!alive.expired())
        reading_ = false;
}

void desktop_account::ownActionSucceeded() {
    if (!state::ProviderScope::hasCurrent())
        return;
    state::ProviderScope::current().notifier(desktopAccountProvider).refresh();
}

// ---- Instrument details ----------------------------------------------------------------------

std::optional<QJsonObject> InstrumentDetailsNotifier::want(const QString& symbol) {
    if (symbol.isEmpty())
        return std::nullopt;
    const auto it = state().bySymbol.constFind(symbol);
    if (it != state().bySymbol.constEnd())
        return *it;
    if (reading_.contains(symbol))
        return std::nullopt;
    // A symbol the back end could not describe is asked for again only now and then: the ticket
    // asks with every quote.
    const auto failed = failedAt_.constFind(symbol);
    if (failed != failedAt_.constEnd() && !failed->hasExpired(kRetryMs))
        return std::nullopt;
    read(symbol);
    return std::nullopt;
}

QCoro::Task<> InstrumentDetailsNotifier::read(QString symbol) {
    const std::weak_ptr<int> alive = life_;
    reading_.insert(symbol);
    QJsonObject details;
    try {
        details = co_await ApiService::instance().getInstrumentDetails(symbol);
    } catch (const std::exception& e) {
        // The symbol tables stand in; the next ask tries again.
        qDebug().noquote() << "[instrument_details]" << symbol << e.what();
    } catch (...) {
    }
    if (alive.expired())
        co_return;
    reading_.remove(symbol);
    if (details.isEmpty()) {
        QElapsedTimer since;
        since.start();
        failedAt_.insert(symbol, since);
        co_return;
    }
    failedAt_.remove(symbol);
    InstrumentDetailsState next = state();
    next.bySymbol.insert(symbol, details);
    setState(std::move(next));
}
