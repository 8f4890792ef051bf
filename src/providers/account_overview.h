#pragma once

// The phone layout's one live view of the selected trading account: its figures, its open
// positions and its pending orders, read together 2 seconds after the provider is first watched
// and again 2 seconds after each snapshot, so that two polls never overlap. The chart page and
// the trades tab both watch it; a trading action that succeeded invalidates it, which starts the
// wait afresh while the last snapshot stays on show.
//
// A failed read never shows as an empty account: the part that failed (or an overview that came
// back empty, which only a failure gives) is carried over from the previous snapshot of the same
// account; when there is none (the first read of an account), the stream carries the failure
// instead of a snapshot. Each snapshot names the account it was polled for, and readers take one of
// another account than the selected one as no value, so the old account's lists are never shown or
// acted on after a switch.

#include "state/providers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <optional>

struct OverviewSnapshotRecord {
    qint64 accountId = 0;
    QJsonObject account;      // AccountOverviewRecord, empty when none was read
    QJsonArray openTrades;    // OpenTradeRecord objects, all symbols, in the server's order
    QJsonArray pendingOrders; // PendingOrderRecord objects, all symbols, in the server's order
    // When the poll that read it started (ms since the epoch), so that a page can tell whether
    // it may predate a change the page made. Not part of the value: the same lists read again
    // announce nothing.
    qint64 polledAtMs = 0;

    bool operator==(const OverviewSnapshotRecord& other) const {
        return accountId == other.accountId && account == other.account &&
               openTrades == other.openTrades && pendingOrders == other.pendingOrders;
    }
};

// Auto-disposed; re-created when the session state or the selected account changes.
extern const state::StreamProvider<OverviewSnapshotRecord> accountOverviewProvider;

namespace account_overview {

inline constexpr std::chrono::milliseconds pollPeriod{2000};

// The snapshot a reader may use for the selected account: none while loading without a value,
// and none when the value was polled for another account.
std::optional<OverviewSnapshotRecord>
snapshotFor(const state::AsyncValue<OverviewSnapshotRecord>& value, qint64 selectedAccountId);

// One poll's parts, each empty when its read failed.
struct PollParts {
    std::optional<QJsonObject> account; // none when the overview came back empty
    std::optional<QJsonArray> openTrades;
    std::optional<QJsonArray> pendingOrders;
};

// The snapshot of one poll: every part that failed is taken from `previous` when that snapshot
// belongs to the same account, else it is empty.
OverviewSnapshotRecord merge(qint64 accountId, const PollParts& parts,
                             const std::optional<OverviewSnapshotRecord>& previous);

} // namespace account_overview
