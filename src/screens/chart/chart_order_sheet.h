#pragma once

// The content of the phone chart's new-order sheet: symbol with suggestions, order type, volume
// with quick volumes, entry price for pending orders, stop-loss and take-profit steppers, and
// SELL / BUY or PLACE ORDER. It sends nothing itself: a press hands the order read from the
// fields to the page, which sends it and tells the sheet when the answer is in, so that a
// refused order leaves every field as typed.

#include <QWidget>

#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace trades_tab {
class SymbolStepper;
}

namespace order_sheet_kit {
class SuggestionList;
}

namespace ui_kit {
class SpinnerButton;
}

namespace chart_screen {

// One order from the chart: the side and lots, and what the sheet adds (none of it from the
// drawer's one-tap buttons).
struct ChartOrder {
    QString side; // "BUY" or "SELL"
    double lots = 0.01;
    std::optional<QString> symbol; // as typed; none: the chart symbol
    std::optional<double> price;   // entry of a pending order
    std::optional<double> sl;
    std::optional<double> tp;
    std::optional<QString> orderType; // "LIMIT", "STOP" (or "MARKET")

    bool operator==(const ChartOrder&) const = default;
};

class ChartOrderSheet : public QWidget {
    Q_OBJECT
public:
    // `symbols` is the list suggestions come from; `entry` the entry field's first text.
    ChartOrderSheet(const QString& chartSymbol, QStringList symbols, const QString& entry,
                    QWidget* parent = nullptr);

    // While an order is out every button is disabled and the pressed one spins.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

    // The suggestions shown now (empty while the list is hidden).
    QStringList suggestions() const;

signals:
    void submitted(const chart_screen::ChartOrder& order);

private:
    // The sheet's rebuild: after a symbol edit, a pick, a type, a quick volume or a step.
    void refresh();
    void press(QAbstractButton* button, const QString& side, bool pending);

    QString chartSymbol_;
    QStringList symbols_;
    bool busy_ = false;

    QLineEdit* symbol_ = nullptr;
    order_sheet_kit::SuggestionList* suggestions_ = nullptr;
    QComboBox* orderType_ = nullptr;
    QLineEdit* volume_ = nullptr;
    QList<QAbstractButton*> chips_;
    QWidget* entryRow_ = nullptr;
    QLineEdit* entry_ = nullptr;
    trades_tab::SymbolStepper* stopLoss_ = nullptr;
    trades_tab::SymbolStepper* takeProfit_ = nullptr;
    QWidget* marketButtons_ = nullptr;
    QList<QAbstractButton*> buttons_;
    ui_kit::SpinnerButton* placeOrder_ = nullptr;
};

} // namespace chart_screen
