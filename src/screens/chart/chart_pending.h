#pragma once

// The pending orders of the phone chart's symbol as lines that take input: the line under a
// point, and what the page holds of an order across a poll that rebuilds the list. Orders are
// acted on by id, never by a place in the list, because every overview snapshot may put new
// orders before the one the user chose.

#include "phone_chart/phone_chart_records.h"
#include "screens/chart/chart_gestures.h"
#include "screens/chart/chart_hit_tests.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace chart_screen {

// The line nearest to the point's height within hitReach: orders in list order, each its entry,
// then its TP, then its SL; on equal distances the earlier one wins. Nothing outside the price
// panel.
PendingHit hitTestPendingLines(const QList<phone_chart::PendingOrder>& orders, const QPointF& p,
                               const HitView& v);

// "BUY" or "SELL".
QString pendingSide(const phone_chart::PendingOrder& order);

// The selected and the dragged order by id, taken before the list is replaced.
struct PendingHold {
    QStringList ids; // the list's ids before
    std::optional<QString> selectedId;
    std::optional<QString> dragId;
};

} // namespace chart_screen
