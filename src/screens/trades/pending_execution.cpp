#include "screens/trades/pending_execution.h"

#include "services/api_exception.h"
#include "services/api_service.h"

#include <QCoreApplication>

namespace pending_orders {

QString failureText(std::exception_ptr error, const QString& fallback) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception: ") + fallback;
    }
}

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
        emit cancelFailed(failureText(error, QStringLiteral("Cancel Failed")));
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
        emit openFailed(failureText(error, QStringLiteral("Trade Failed")));
    else
        emit executed();
    deleteLater();
}

} // namespace pending_orders
