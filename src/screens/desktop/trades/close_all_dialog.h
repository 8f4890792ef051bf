#pragma once

// The chooser behind the trades table's "Close All": every open position, or only the
// profitable ones, the losing ones, the buys, the sells or those of one symbol, each with its
// count (and for the full-width choices the summed P/L, as the rows showed it). Picking a choice
// is the confirmation: the chooser closes and hands the chosen positions to its callback. Its
// lists are a snapshot taken when it opened; later polls and quotes do not change them.

#include "screens/desktop/trades/trades_table_state.h"

#include <QJsonArray>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace ui_kit {
class DialogSurface;
}

namespace trades_table {

class CloseAllDialog : public QWidget {
    Q_OBJECT
public:
    using OnChoose = std::function<void(const QString& label, const QJsonArray& positions)>;

    static CloseAllDialog* open(QWidget* context, CloseSnapshot snapshot, OnChoose onChoose);

    ui_kit::DialogSurface* surface() const;
    const CloseSnapshot& snapshot() const { return snapshot_; }
    // The choice or chip of a label ("Close All", "BUYs", "EURUSD", ...), if shown.
    QAbstractButton* choice(const QString& label) const;
    // The labels shown, in order: the full-width choices, then the chips as "EURUSD (2)".
    QStringList shownChoices() const;
    // What a full-width choice shows under and beside its label: "2 trades +$10.00"; empty when
    // the choice is not shown.
    QString choiceFigures(const QString& label) const;
    QAbstractButton* cancelButton() const { return cancel_; }

private:
    CloseAllDialog(CloseSnapshot snapshot, OnChoose onChoose);
    void choose(const CloseGroup& group);

    CloseSnapshot snapshot_;
    OnChoose onChoose_;
    QList<QPair<QString, QAbstractButton*>> choices_;
    QAbstractButton* cancel_ = nullptr;
};

} // namespace trades_table
