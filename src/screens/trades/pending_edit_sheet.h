#pragma once

// The Edit sheet of one pending order, shared by the chart and the trades tab: a header with the
// order's kind and symbol, entry, stop-loss and take-profit price fields with the profit each
// level would make, and the UPDATE ORDER and CANCEL ORDER buttons. It sends nothing itself: the
// page reads the prices, sends them and tells the sheet how the request went, so a refusal
// leaves what was typed in place.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace ui_kit {
class SpinnerButton;
}

namespace trades_tab {

class SymbolStepper;

struct PendingEditSetup {
    QString title; // "Edit BUY LIMIT"
    QString symbol;
    QColor accent; // the symbol's and the entry field's colour
    int digits = 5;
    double step = 0.0001;
    double entry = 0;
    double sl = 0; // 0: no level
    double tp = 0;
    // The profit if the price went from `entry` to `level` (both above 0); none hides the hint.
    std::function<std::optional<double>(double level, double entry)> projection;
};

// The prices as the sheet sends them: each level only when above 0.
struct PendingEditValues {
    double entry = 0;
    std::optional<double> sl;
    std::optional<double> tp;
};

// A price field's value: 0 when its text is not a finite number.
double pendingFieldValue(const QString& text);

class PendingEditSheet : public QWidget {
    Q_OBJECT
public:
    explicit PendingEditSheet(PendingEditSetup setup, QWidget* parent = nullptr);

    SymbolStepper* entryStepper() const { return entry_; }
    SymbolStepper* slStepper() const { return sl_; }
    SymbolStepper* tpStepper() const { return tp_; }
    QLabel* slHint() const { return slHint_; }
    QLabel* tpHint() const { return tpHint_; }
    ui_kit::SpinnerButton* updateButton() const { return update_; }
    QAbstractButton* cancelOrderButton() const { return cancelOrder_; }
    QAbstractButton* closeButton() const { return close_; }

    PendingEditValues values() const;
    // While the update runs its button spins and neither button sends anything.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

signals:
    // UPDATE ORDER with an entry above 0; the page reads values().
    void updateRequested();
    // UPDATE ORDER with an entry that is 0, below or not a number.
    void invalidEntry();
    void cancelOrderRequested();
    void dismissed();

private:
    void refreshHints();

    PendingEditSetup setup_;
    bool busy_ = false;
    SymbolStepper* entry_;
    SymbolStepper* sl_;
    SymbolStepper* tp_;
    QLabel* slHint_;
    QLabel* tpHint_;
    ui_kit::SpinnerButton* update_;
    QAbstractButton* cancelOrder_;
    QAbstractButton* close_;
};

} // namespace trades_tab
