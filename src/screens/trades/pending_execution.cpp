#include "screens/trades/pending_execution.h"

#include "screens/trades/trade_actions_kit.h"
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
    std::exception_ptr error;
    try {
        co_await ApiService::instance().cancelOrder(orderId_);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        emit cancelFailed(trade_actions::failureText(error, QStringLiteral("Cancel Failed")));
        deleteLater();
        co_return;
    }
    // No test of the page here: the order is gone, so its trade must be opened either way.
    try {
        co_await ApiService::instance().openTrade(order_.accountId, order_.symbol, order_.side,
                                                  order_.volume, order_.sl, order_.tp);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        emit openFailed(trade_actions::failureText(error, QStringLiteral("Trade Failed")));
    else
        emit executed();
    deleteLater();
}

} // namespace pending_orders
