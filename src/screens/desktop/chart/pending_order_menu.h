#pragma once

// The menu of a pending order on the chart, opened by a right click on one of its lines: execute
// it at market now, cancel it, or drop its unsaved edit. Executing asks first and then takes two
// requests: the pending order is cancelled, then a market position with its symbol, side, volume
// and levels is opened.

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace ui_kit {
class DialogSurface;
}

namespace chart {

using ChartOverlay = ui_kit::DialogSurface;
class TradeLinesLayer;
namespace trading {
class ChartPopupMenu;
class TradingButton;
} // namespace trading

// The market order that replaces a pending one.
struct MarketOrder {
    qint64 accountId = 0;
    QString symbol;
    QString side; // "BUY" or "SELL"
    double volume = 0;
    std::optional<double> sl; // none when absent or not above 0
    std::optional<double> tp;
    bool operator==(const MarketOrder&) const = default;
};

// What executing a pending order at market would send, or the text that refuses it:
// "Pending order not found" when the id is not in the list, "Invalid order data" without an
// account, a symbol, a volume above 0 or a side of "BUY" or "SELL". Everything is checked
// before anything is cancelled.
struct ExecutionPlan {
    std::optional<MarketOrder> order;
    QString error;
};
ExecutionPlan planMarketExecution(const QJsonArray& orders, const QString& orderId,
                                  qint64 accountId);

trading::ChartPopupMenu* showPendingContextMenu(TradeLinesLayer& layer, const QPoint& globalPos,
                                                const QString& orderId);

// Cancels the order at once, without asking.
QCoro::Task<> cancelPendingOrder(QPointer<TradeLinesLayer> layer, QString orderId);

class ExecuteConfirmDialog;
// Checks the order and asks; the dialog's Execute runs executeAtMarket. Nothing (a null result)
// when the order cannot be executed; the reason is shown.
ExecuteConfirmDialog* executePendingNow(TradeLinesLayer& layer, const QString& orderId);
// The two requests of an execution: cancel, then the market open.
QCoro::Task<> executeAtMarket(QPointer<TradeLinesLayer> layer, QString orderId, MarketOrder order);

// "Execute Now?": the side, symbol, volume and levels of the order about to open.
class ExecuteConfirmDialog : public QWidget {
    Q_OBJECT
public:
    ExecuteConfirmDialog(const MarketOrder& order, int digits, QWidget* parent = nullptr);

    ChartOverlay* overlay() const;
    trading::TradingButton* executeButton() const { return execute_; }
    trading::TradingButton* cancelButton() const { return cancel_; }
    QString message() const { return message_; }
    // The "SL: … · TP: …" line; empty when neither level is set.
    QString levelsText() const { return levels_; }

signals:
    void confirmed();

private:
    QString message_;
    QString levels_;
    trading::TradingButton* execute_;
    trading::TradingButton* cancel_;
};

} // namespace chart
