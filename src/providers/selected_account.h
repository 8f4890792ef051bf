#pragma once

// The start-up seed of the phone layout's selected account: "selected_account_id" as read
// before the view tree starts, 0 (none) when absent.

#include <QtGlobal>

extern qint64 initialSelectedAccountId;
