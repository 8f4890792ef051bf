#pragma once

// The content of a position's Modify sheet, shared by the phone chart and the trades tab: the
// header, the stop-loss and take-profit fields with the P&L each level would make, "UPDATE SL /
// TP", and the partial close folded under its toggle row. It sends nothing itself: a press
// hands what was typed to its page, which sends it and tells the sheet how it went.
//
// The sheet rebuilds (projections, chips, the partial button) after a stepper press, a chip,
// the toggle or typing in the lots field; typing a level changes its projection only at the next
// rebuild.

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace ui_kit {
class SpinnerButton;
}

namespace trades_tab {

class SymbolStepper;

class ModifySheet : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString symbol;
        // The side badge beside the title; none: no badge.
        std::optional<QString> badge;
        QColor badgeColour;
        int decimals = 5;
        double step = 0.00001;
        double sl = 0; // 0 or less: the field starts at zero
        double tp = 0;
        double lots = 0;
        // The P&L in dollars of closing the whole position at a level; none while the symbol's
        // quote currency has no known rate, and then the line is left off.
        std::function<std::optional<double>(double level)> projection;
    };

    explicit ModifySheet(Setup setup, QWidget* parent = nullptr);

    SymbolStepper* stopLoss() const { return stopLoss_; }
    SymbolStepper* takeProfit() const { return takeProfit_; }
    QAbstractButton* updateButton() const;
    QAbstractButton* dismissButton() const { return dismiss_; }
    QAbstractButton* partialToggle() const { return toggle_; }
    QLineEdit* lotsField() const { return lots_; }
    QList<QAbstractButton*> chips() const { return chips_; }
    QAbstractButton* lotsMinus() const { return minus_; }
    QAbstractButton* lotsPlus() const { return plus_; }
    QAbstractButton* partialButton() const;
    // The projection lines as the last rebuild wrote them (empty while hidden).
    QString slProjection() const;
    QString tpProjection() const;
    // The chips lit now (their values equal the lots field's text).
    QStringList litChips() const;
    bool isPartialOpen() const { return partialOpen_; }
    void setPartialOpen(bool open);
    // The lots the partial close would send, as the last rebuild read them.
    double partialLots() const { return partialLots_; }

    // While a request runs every control is disabled and the pressed button spins.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // A refusal of what was typed, shown under the update button until the next press.
    void showRefusal(const QString& text);
    QString refusal() const;

signals:
    void updateRequested(const QString& slText, const QString& tpText);
    void partialRequested(double lots);
    void dismissed();

private:
    void rebuild();

    Setup setup_;
    bool partialOpen_ = false;
    bool busy_ = false;
    double partialLots_ = 0;
    QAbstractButton* pressed_ = nullptr;
    QAbstractButton* dismiss_ = nullptr;
    SymbolStepper* stopLoss_ = nullptr;
    SymbolStepper* takeProfit_ = nullptr;
    QLabel* slLine_ = nullptr;
    QLabel* tpLine_ = nullptr;
    ui_kit::SpinnerButton* update_ = nullptr;
    QLabel* refusal_ = nullptr;
    QAbstractButton* toggle_ = nullptr;
    QWidget* section_ = nullptr;
    QList<QAbstractButton*> chips_;
    QLineEdit* lots_ = nullptr;
    QAbstractButton* minus_ = nullptr;
    QAbstractButton* plus_ = nullptr;
    ui_kit::SpinnerButton* close_ = nullptr;
};

} // namespace trades_tab
