#pragma once

// The phone layout's one source of the user's money holders: the USD wallet and the trading
// accounts, read together, merged into one list and read again 3 seconds after each value while
// a page watches it. A change of the session restarts it; an invalidation (after every funds
// action) starts a new cycle at once while the last value stays on show.
//
// Each cycle's value says whether both reads answered. A failed read still counts as an empty
// list in the merged value, as before; but a page must not take such a value for "this user has
// no wallet" and create one.

#include "state/providers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>

struct WalletDataRecord {
    // {"accounts": [...]}; {"wallets": [], "accounts": []} when no signed-in user id is known.
    QJsonObject data;
    // A read of this cycle failed (its list was taken as empty).
    bool readFailed = false;

    // The "accounts" list (empty when absent).
    QJsonArray accounts() const;

    bool operator==(const WalletDataRecord&) const = default;
};

// Auto-disposed; restarted when the session state changes.
extern const state::StreamProvider<WalletDataRecord> walletDataProvider;

namespace wallet_data {

inline constexpr std::chrono::milliseconds pausePeriod{3000};

// The wallets, each tagged "type": "wallet" when its type is absent, null or empty, followed by
// the trading accounts, folded by raw "id": a later entry with an id already seen replaces that
// entry in its place; entries without an id share one place, the last one winning. Ids compare
// as they came (the number 5 and the text "5" are two entries).
QJsonArray merge(const QJsonArray& wallets, const QJsonArray& accounts);

} // namespace wallet_data
