#include "screens/trades/pending_execution.h"

#include "screens/trades/trade_actions_kit.h"
#include "services/action_keys.h"
#include "services/action_label.h"
#include "services/api_service.h"

#include <QCoreApplication>

namespace pending_orders {

MarketExecution::MarketExecution(QString orderId, chart::MarketOrder order)
    : QObject(QCoreApplication::instance())
    , orderId_(std::move(orderId))
    , order_(std::move(order)) {}

void MarketExecution::start() {
    run();
}

QCoro::Task<> MarketExecution::run() {
    auto cancel = ApiService::instance().cancelOrder(orderId_);
    // The trade follows only a cancel done within its deadline.
    ActionKeys::instance().describe(
        ActionKeys::instance().lastBegun().key,
        executeNowCancelLabel(orderId_, order_.side, order_.symbol, order_.volume));
    const std::exception_ptr cancelError = co_await trade_actions::failureOf(std::move(cancel));
    if (trade_actions::isUnknown(cancelError)) {
        // Whether the order is gone is not known: opening its trade now could trade twice.
        emit outcomeUnknown();
        deleteLater();
        co_return;
    }
    if (cancelError) {
        emit cancelFailed(trade_actions::failureText(cancelError, QStringLiteral("Cancel Failed")));
        deleteLater();
        co_return;
    }
    // No test of the page here: the order is gone, so its trade must be opened either way.
    const std::exception_ptr openError =
        co_await trade_actions::failureOf(ApiService::instance().openTrade(
            order_.accountId, order_.symbol, order_.side, order_.volume, order_.sl, order_.tp));
    if (trade_actions::isUnknown(openError))
        emit outcomeUnknown();
    else if (openError)
        emit openFailed(trade_actions::failureText(openError, QStringLiteral("Trade Failed")));
    else
        emit executed();
    deleteLater();
}

} // namespace pending_orders
