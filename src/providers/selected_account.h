#pragma once

// The phone layout's selected trading account: a plain account id, 0 when none is selected. It
// survives restarts through "selected_account_id", which the start-up reads into
// initialSelectedAccountId before the view tree starts; the provider starts from that seed and
// lives as long as the process. Signing out does not reset it.

#include "state/providers.h"

#include <QtGlobal>

// The start-up seed: "selected_account_id" as read before the view tree starts, 0 (none) when
// absent.
extern qint64 initialSelectedAccountId;

class SelectedAccountNotifier : public state::Notifier<qint64> {
public:
    qint64 build() override;

    // Selects an account: the state changes first, so every watcher rebuilds with it at once,
    // then the id is written under "selected_account_id". A failed write is logged and leaves
    // the choice in memory only. Returns whether the write succeeded.
    bool select(qint64 accountId);
};

extern const state::NotifierProvider<SelectedAccountNotifier> selectedAccountProvider;
