#include "providers/selected_account.h"

#include "platform/preferences.h"

#include <QDebug>

qint64 initialSelectedAccountId = 0;

const state::NotifierProvider<SelectedAccountNotifier>
    selectedAccountProvider(QStringLiteral("selectedAccountProvider"));

qint64 SelectedAccountNotifier::build() {
    return initialSelectedAccountId;
}

bool SelectedAccountNotifier::select(qint64 accountId) {
    setState(accountId);
    // Written also when the id did not change: the store then holds what the user chose last.
    const bool stored =
        platform::Preferences::instance().setInt(QStringLiteral("selected_account_id"), accountId);
    if (!stored)
        qWarning().noquote() << "[selected_account] could not store the selected account";
    return stored;
}
