#pragma once

// Executing a pending order at market: the order is cancelled, then the same trade is opened at
// the market price. The two requests run on an object of the application's, not of the page that
// asked, so the market order still goes out when that page closes between them; the page hears
// the outcome through the signals while it lives. The object deletes itself when done.

#include "screens/desktop/chart/pending_order_menu.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace pending_orders {

class MarketExecution : public QObject {
    Q_OBJECT
public:
    // Made, not started: connect first, then start().
    MarketExecution(QString orderId, chart::MarketOrder order);
    void start();

    const chart::MarketOrder& order() const { return order_; }

signals:
    // The cancel was refused or unreachable; nothing was opened. The text reads
    // "Exception: " and the reason.
    void cancelFailed(const QString& error);
    // Both requests succeeded.
    void executed();
    // The order is cancelled, but the market order failed.
    void openFailed(const QString& error);
    // One of the two requests got no answer that tells whether it was carried out (a cancel
    // without one stops before the market order).
    void outcomeUnknown();

private:
    QCoro::Task<> run();

    QString orderId_;
    chart::MarketOrder order_;
};

} // namespace pending_orders
