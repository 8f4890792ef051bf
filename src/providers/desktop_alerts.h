#pragma once

// The signed-in user's price alerts as the desktop chart draws them. Read when first watched,
// again on every change of the session state and when a chart invalidates it after creating,
// moving or cancelling an alert; it does not poll. Disposed when nothing watches it.

#include "state/providers.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

// One price alert of the desktop chart.
struct ChartAlert {
    std::optional<qint64> id; // the server's alert id
    QString symbol;           // upper case
    double price = 0;         // the target price, always above 0 in the provider's list
    QString direction;        // as the server sent it, "ABOVE" when it sent none

    bool operator==(const ChartAlert&) const = default;
};

// Empty when signed out and whenever the alerts cannot be read.
extern const state::FutureProvider<QList<ChartAlert>> desktopAlertsProvider;

namespace desktop_alerts {

// The alerts of AlertRecord objects in their order, without those whose price is unreadable,
// 0 or negative.
QList<ChartAlert> fromRecords(const QJsonArray& records);

} // namespace desktop_alerts
