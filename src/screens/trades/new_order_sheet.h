#pragma once

// The content of the trades tab's new-order sheet: symbol with suggestions, order type, volume
// with quick volumes, entry price for pending orders, stop-loss and take-profit steppers that
// follow the symbol, the live quote box, and the SELL/BUY or PLACE ORDER buttons. It sends
// nothing itself: a press hands the order read from the fields to the page, which sends it and
// tells the sheet when the answer is in.

#include "screens/trades/trade_symbols.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QAbstractButton;

namespace order_sheet_kit {
class SuggestionList;
}

namespace trades_tab {

// One order as the sheet read it from its fields.
struct OrderRequest {
    QString side;   // "BUY" or "SELL"
    QString symbol; // as typed
    double lots = 0.01;
    std::optional<double> sl;
    std::optional<double> tp;
    std::optional<QString> orderType; // "LIMIT" or "STOP" for a pending order
    std::optional<double> entryPrice;

    bool operator==(const OrderRequest&) const = default;
};

// A labelled price field between a minus and a plus button that move it by the step and write
// it back with the given decimals. The trades tab's edit sheets use it too.
class SymbolStepper : public QWidget {
    Q_OBJECT
public:
    SymbolStepper(const QString& label, QColor colour, QWidget* parent = nullptr);

    void setDecimals(int decimals) { decimals_ = decimals; }
    void setStep(double step) { step_ = step; }
    // Writes `value` with the stepper's decimals.
    void setValue(double value);
    QLineEdit* field() const { return field_; }
    QAbstractButton* minusButton() const { return minus_; }
    QAbstractButton* plusButton() const { return plus_; }

signals:
    // A button moved the price.
    void stepped();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void move(double sign);

    QColor colour_;
    int decimals_ = 5;
    double step_ = 0.0001;
    QLineEdit* field_;
    QAbstractButton* minus_;
    QAbstractButton* plus_;
};

class NewOrderSheet : public QWidget {
    Q_OBJECT
public:
    using QuotesSource = std::function<trade_symbols::QuoteMap()>;

    NewOrderSheet(QStringList instruments, QuotesSource quotes, QWidget* parent = nullptr);

    // While an order is out every button is disabled and the pressed one spins.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

    // The decimals and step the sheet works with for the symbol typed.
    int decimals() const { return decimals_; }
    double step() const { return step_; }

signals:
    void submitted(const trades_tab::OrderRequest& order);

private:
    // Recomputes what follows from the symbol, the order type and the quotes of the moment.
    void refresh();
    void press(QAbstractButton* button, const QString& side);

    QStringList instruments_;
    QuotesSource quotes_;
    int decimals_ = 5;
    double step_ = 0.0001;
    bool busy_ = false;

    QLineEdit* symbol_ = nullptr;
    order_sheet_kit::SuggestionList* suggestions_ = nullptr;
    QComboBox* orderType_ = nullptr;
    QLineEdit* volume_ = nullptr;
    QList<QAbstractButton*> chips_;
    QWidget* entryRow_ = nullptr;
    QLineEdit* entry_ = nullptr;
    SymbolStepper* stopLoss_ = nullptr;
    SymbolStepper* takeProfit_ = nullptr;
    QWidget* quoteBox_ = nullptr;
    QLabel* bid_ = nullptr;
    QLabel* spread_ = nullptr;
    QLabel* ask_ = nullptr;
    QWidget* marketButtons_ = nullptr;
    QList<QAbstractButton*> actionButtons_;
    QAbstractButton* placeOrder_ = nullptr;
};

} // namespace trades_tab
