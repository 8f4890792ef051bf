#pragma once

// The texts the trades tab's position actions write into the in-app inbox, apart from any
// widget. Their numbers are written in the shortest form that reads back as the same number,
// with at least one decimal (1.085, 0.05, 1.0).

#include <QString>

#include <optional>

namespace trades_tab {

struct InboxText {
    QString title;
    QString body;
    bool operator==(const InboxText&) const = default;
};

// "SL/TP Modified": "<symbol> — SL: <sl>, TP: <tp>", each level only when above 0; an empty
// symbol reads "Trade #<id>".
InboxText modifyInbox(const QString& id, const QString& symbol, double sl, double tp);
// "Partial Close": "<symbol> — closed <lots> lots".
InboxText partialCloseInbox(const QString& symbol, double lots);
// "Trade Closed": "<side> <lots, 2 decimals> <symbol>"; none for an empty symbol.
std::optional<InboxText> closeInbox(const QString& side, double lots, const QString& symbol);

} // namespace trades_tab
