#pragma once

// The desktop workspace's selected trading account: a plain account id, 0 when none is selected.
// It starts at 0 at every launch, is never stored, and lives as long as the process. It returns
// to 0 whenever the signed-in session ends or changes hands, so the next user never acts on the
// previous user's account.

#include "state/providers.h"

#include <QString>

class DesktopSelectedAccountNotifier : public state::Notifier<qint64> {
public:
    qint64 build() override;
    // Selects an account (0 clears the selection).
    void set(qint64 accountId) { setState(accountId); }

private:
    QString sessionToken_;
};

extern const state::NotifierProvider<DesktopSelectedAccountNotifier> desktopSelectedAccountProvider;
