#pragma once

// The trades tab's smart close: the positions grouped (all, profitable, losing, buys, sells and
// one group per symbol) with each group's count and summed profit, and the "Close Positions"
// sheet that offers them. The sheet sends nothing itself: a tap hands the chosen group to the
// page, which asks for confirmation and closes the group's positions one after the other.

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <functional>

namespace trades_tab {

struct CloseGroup {
    QString label; // what the confirmation and the inbox call the group
    QList<QJsonObject> trades;
    double total = 0; // the members' summed profit
};

struct CloseGroups {
    CloseGroup all;
    CloseGroup profitable;      // profit above 0
    CloseGroup losing;          // profit below 0
    CloseGroup buys;            // side exactly "BUY"
    CloseGroup sells;           // side exactly "SELL"
    QList<CloseGroup> bySymbol; // in order of first appearance; "?" without a symbol
};

// Groups the positions in the order given, once.
CloseGroups closeGroups(const QList<QJsonObject>& positions);

// "1 trade", "3 trades".
QString tradeCountText(int count);

// The content of the "Close Positions" sheet.
class SmartCloseSheet : public QWidget {
    Q_OBJECT
public:
    explicit SmartCloseSheet(const CloseGroups& groups, QWidget* parent = nullptr);

signals:
    void chosen(const trades_tab::CloseGroup& group);
};

} // namespace trades_tab
